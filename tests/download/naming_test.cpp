// Download names by naming mode, names that try to leave the download folder,
// and the modFs helpers around them.
#include "download/naming.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "download/modfs.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

struct NameCase {
    const char* address;
    int mode;
    const char* name;
};

TEST(DownloadNaming, ModesTable) {
    const NameCase cases[] = {
        {"http://h:8080/dir/sub/file.zip?x=1", 0, "h_8080_dir_sub_file.zip_x=1"},
        {"http://h:8080/dir/sub/file.zip?x=1", 1, "file.zip_x=1"},
        {"http://h:8080/dir/sub/file.zip?x=1", 2, "h/file.zip_x=1"},
        {"http://h:8080/dir/sub/file.zip?x=1", 3, "h/dir/sub/file.zip_x=1"},
        {"http://h/dir/", 0, "h_dir_"},
        {"http://h/dir/", 1, ""},
        {"http://h/dir/", 2, "h/"},  // names a folder: no file can go there
        {"http://h/dir/", 3, "h/dir/index.html"},
        {"http://h", 3, "h"},
        {"http://h/", 3, "h/index.html"},
        {"http://h/a.php?u=/x/y", 1, "y"},
        {"http://h/a.php?u=/x/y", 3, "h/a.php_u=/x/y"},
        {"http://u:pw@h:81/a/b.zip", 0, "u_pw@h_81_a_b.zip"},
        {"http://u:pw@h:81/a/b.zip", 2, "h/b.zip"},
        {"http://h/a*b?c\"d<e>f|g", 1, "a_b_c_d_e_f_g"},
        {"http://h/x/file.zip", 4, ""},
        {"http://h/x/file.zip", 7, ""},
        {"http://h/x/file.zip", -1, ""},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(doSuck_BuildFilename(c.address, c.mode), c.name)
            << c.address << " mode " << c.mode;
}

TEST(DownloadNaming, LongNamingOfAnInvalidAddressWarns) {
    std::vector<std::string> lines;
    auto log = [&](const std::string& t) { lines.push_back(t); };
    EXPECT_EQ(doSuck_BuildFilename("www.x/a.zip", 0, log), "www.x_a.zip");
    EXPECT_EQ(doSuck_BuildFilename("", 1, log), "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Warning: Can't build Filename of URL: www.x/a.zip");
}

TEST(DownloadNaming, SafeNameGate) {
    const std::pair<std::string, std::string> cases[] = {
        {"../../x", "x"},
        {"/etc/passwd", "etc/passwd"},
        {"a\\..\\..\\b", "a/b"},
        {"\\\\server\\share\\f", "server/share/f"},
        {"a//./b", "a/b"},
        {"a/..", "a/"},
        {"..", ""},
        {"/", ""},
        {"", ""},
        // A name from outside is never a hidden one.
        {"...", "_.."},
        {".hidden", "_hidden"},
        {"a/.tvpart/.x.tvresume", "a/_tvpart/_x.tvresume"},
        {"a\x01\x1f\x7f"
         "b",
         "a___b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(SafeDownloadName(in), out) << in;
    EXPECT_EQ(SafeDownloadName(std::string("x\0y", 3)), "x_y");
}

// Parts longer than a file system takes keep their first 255 bytes, never
// half of a UTF-8 character; shorter parts and the folders stay whole.
TEST(DownloadNaming, SafeNameCutsLongParts) {
    const std::string e = "\xC3\xA9";  // two bytes
    const std::pair<std::string, std::string> cases[] = {
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(300, 'a'), std::string(255, 'a')},
        {"d/" + std::string(254, 'a') + e + "z", "d/" + std::string(254, 'a')},
        {std::string(253, 'a') + e + "z", std::string(253, 'a') + e},
        {std::string(300, 'b') + "/" + std::string(256, 'c') + "/",
         std::string(255, 'b') + "/" + std::string(255, 'c') + "/"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(SafeDownloadName(in), out) << in.size();
}

// Every mode, for addresses that climb once canonicalised (escaped slashes
// decode to real ones), carry backslashes, or hide control characters: the
// folder the name lands in is the download folder or below it.
TEST(DownloadNaming, EscapeAttemptsStayInside) {
    const char* addresses[] = {
        "http://h/..%2f..%2fx",
        "http://h/%2e%2e/%2e%2e/etc/passwd",
        "http://h/a\\..\\..\\..\\x",
        "http://h/..\\..\\x",
        "http://h//..//..//x",
        "http://h/x%00y/%0d%0a.zip",
        "http://../../x",
        "http://h/get.php/\"../../x\"",
        "http://h/%5c..%5c..%5cx.zip",
        "file:///../../etc/passwd",
    };
    const std::filesystem::path folder = "/dl/";
    for (const char* a : addresses) {
        std::string canonical = CanonicalizeUrl(a);
        for (const std::string& address : {std::string(a), canonical}) {
            for (int mode = 0; mode <= 3; ++mode) {
                std::string name = doSuck_BuildFilename(address, mode);
                SCOPED_TRACE(address + " mode " + std::to_string(mode) + " -> " + name);
                std::filesystem::path p(name);
                EXPECT_FALSE(p.is_absolute());
                for (const auto& part : p) {
                    EXPECT_NE(part, "..");
                    EXPECT_NE(part, ".");
                }
                for (char c : name) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
                std::string joined = (folder / p).lexically_normal().string();
                EXPECT_EQ(joined.rfind("/dl/", 0), 0u);
            }
        }
    }
}

TEST(ModFs, SmallHelpers) {
    EXPECT_EQ(EnsureTrailingBackslash(""), "/");
    EXPECT_EQ(EnsureTrailingBackslash("/a"), "/a/");
    EXPECT_EQ(EnsureTrailingBackslash("/a/"), "/a/");
    EXPECT_EQ(FileNameOfPath("/a/b/c.zip"), "c.zip");
    EXPECT_EQ(FileNameOfPath("c.zip"), "c.zip");
    EXPECT_EQ(FileNameOfPath("/a/"), "");
}

TEST(ModFs, ExistenceTests) {
    test::TempDir dir;
    test::writeBytes(dir / "empty", "");
    test::writeBytes(dir / "one", "x");
    EXPECT_FALSE(FileExistsNonEmpty(dir / "empty"));
    EXPECT_TRUE(FileExistsNonEmpty(dir / "one"));
    EXPECT_FALSE(FileExistsNonEmpty(dir / "missing"));
    EXPECT_FALSE(FileExistsNonEmpty(dir.path()));
    EXPECT_TRUE(DirExists(dir / "one"));
    EXPECT_TRUE(DirExists(dir.path()));
    EXPECT_FALSE(DirExists(dir / "missing"));
    EXPECT_FALSE(DirExists(dir / "one/below"));
}

TEST(ModFs, IsNotFolder) {
    test::TempDir dir;
    EXPECT_FALSE(IsNotFolder(dir.path()));  // the download folder itself
    EXPECT_FALSE(IsNotFolder(dir / "h/"));
    EXPECT_TRUE(IsNotFolder(dir / "file.zip"));
    test::writeBytes(dir / "file.zip", "x");
    EXPECT_TRUE(IsNotFolder(dir / "file.zip"));
    EXPECT_FALSE(IsNotFolder(dir / std::string(300, 'n')));
    // The folder on the way could not be made: a file stands there, or it is missing.
    EXPECT_FALSE(IsNotFolder(dir / "file.zip/x.zip"));
    EXPECT_FALSE(IsNotFolder(dir / "missing/x.zip"));
}

// The temporary file is made here, new and empty, under a hidden name of
// its own beside the target; a folder that cannot take it gives -1.
TEST(ModFs, CreateTempBesideMakesANewHiddenFile) {
    test::TempDir dir;
    const std::string target = dir / "file.zip";
    std::string a, b;
    int fa = CreateTempBeside(target, a);
    int fb = CreateTempBeside(target, b);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    EXPECT_NE(a, b);
    for (const std::string& t : {a, b}) {
        EXPECT_EQ(t.rfind(dir / ".file.zip.", 0), 0u) << t;
        EXPECT_EQ(t.substr(t.size() - 5), ".part");
        struct stat st {};
        ASSERT_EQ(::lstat(t.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
    }
    EXPECT_EQ(::write(fa, "abc", 3), 3);
    ::close(fa);
    ::close(fb);
    EXPECT_EQ(test::readBytes(a), "abc");
    EXPECT_FALSE(std::filesystem::exists(target));

    std::string none = "unchanged";
    EXPECT_EQ(CreateTempBeside(dir / "missing/file.zip", none), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(none, "unchanged");
    const std::string longLeaf = dir / std::string(255, 'n');
    int fl = CreateTempBeside(longLeaf, none);  // the hidden name still fits
    EXPECT_GE(fl, 0);
    ::close(fl);
}

// A download killed in the instant between naming its file and renaming it
// leaves a hidden name; the next run removes it, as its journal names the
// target and the process is gone. Every other hidden name stays, and so
// does the journal of a process still running.
TEST(ModFs, ARunStartRemovesTheFileAKilledRunNamed) {
    test::TempDir dir, state;
    std::filesystem::create_directories(dir / "sub");
    test::writeBytes(state / "999999999-abcdefgh.tvrun", "tvrun 1\n" + dir / "sub/a.zip\n");
    test::writeBytes(state / "1-abcdefgh.tvrun", "tvrun 1\n" + dir / "sub/a.zip\n");
    const std::pair<const char*, bool> names[] = {
        {"sub/.a.zip.999999999-abcdefgh.part", false},  // the killed run's
        {"sub/.a.zip.1-abcdefgh.part", true},           // a run still going
        {"sub/.b.zip.999999999-abcdefgh.part", true},   // a target it never noted
        {"sub/.a.zip.999999999-abcdefgh", true},        // not a download's name
        {"sub/.a.zip.999999999-abcdefg.part", true},
    };
    for (const auto& [name, stays] : names) test::writeBytes(dir / name, "x");
    EXPECT_EQ(SweepKilledWriters(state.path()), 1);
    for (const auto& [name, stays] : names)
        EXPECT_EQ(std::filesystem::exists(dir / name), stays) << name;
    EXPECT_FALSE(std::filesystem::exists(state / "999999999-abcdefgh.tvrun"));
    EXPECT_TRUE(std::filesystem::exists(state / "1-abcdefgh.tvrun"));
}

// A killed run's resumable part file goes at the next start unless a record
// binds it: bytes with a record are continued, bytes without one are nobody's.
TEST(ModFs, ARunStartRemovesAKilledRunsUnrecordedResumablePart) {
    test::TempDir dir, state;
    const std::string kept = dir / "kept.zip", gone = dir / "gone.zip";
    test::writeBytes(ResumePartName(kept), "01234");
    test::writeBytes(ResumePartName(gone), "01234");
    ResumeRecord r;
    r.address = "http://h/kept.zip";
    r.target = kept;
    r.etag = "\"e\"";
    r.total = 10;
    const int fd = ::open(ResumePartName(kept).c_str(), O_RDONLY);
    ASSERT_TRUE(BindResumePart(fd, r));
    ::close(fd);
    ASSERT_TRUE(WriteResumeRecord(ResumeRecordName(state.path(), kept), r));
    test::writeBytes(state / "999999999-abcdefgh.tvrun",
                     "tvrun 1\n\x1f" + kept + "\n\x1f" + gone + "\n");
    EXPECT_EQ(SweepKilledWriters(state.path()), 1);
    EXPECT_TRUE(std::filesystem::exists(ResumePartName(kept)));
    EXPECT_FALSE(std::filesystem::exists(ResumePartName(gone)));
}

// The state folder is made private; one that others may write, or a link,
// keeps no record.
TEST(ModFs, PrivateStateFolder) {
    test::TempDir dir;
    const std::string made = dir / "a/b/tarvik/";
    EXPECT_EQ(PrivateStateFolder(made), made);
    EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    std::filesystem::create_directory(dir / "open");
    ::chmod((dir / "open").c_str(), 0777);
    EXPECT_EQ(PrivateStateFolder(dir / "open"), "");
    std::filesystem::create_directory_symlink(made, dir / "link");
    EXPECT_EQ(PrivateStateFolder(dir / "link"), "");
    EXPECT_EQ(PrivateStateFolder("relative/tarvik"), "");
}

TEST(ModFs, CreateDirectoryPathMakesFoldersNotTheFile) {
    test::TempDir dir;
    test::ScriptedHost host{MsgResult::Ok};
    std::string path = dir / "h/dir/index.html";
    CreateDirectoryPath(path, &host, "T");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "h/dir"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(host.messages.empty());
}

TEST(ModFs, CreateDirectoryPathReportsEachFailure) {
    test::TempDir dir;
    test::writeBytes(dir / "f", "x");  // a file where a folder should be
    test::ScriptedHost host{MsgResult::Ok};
    std::string path = dir / "f/sub/deeper/x.zip";
    CreateDirectoryPath(path, &host, "T");
    ASSERT_EQ(host.messages.size(), 2u);  // "f/sub", then the next folder "f/sub/deeper"
    EXPECT_EQ(host.messages[0].text, "Failed to create Directory:\r\n" + (dir / "f/sub") +
                                         "\r\nfor file:\r\n" + path +
                                         "\r\n\r\nReason 20:\r\nNot a directory");
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(host.messages[0].title, "T");
}

// The copy's name under Keep Both, as the web browsers give it.
TEST(KeepBothName, PutsTheNumberBeforeTheExtension) {
    const std::string longStem(250, 'x');
    struct Case {
        std::string path;
        int n;
        std::string expected;
    } cases[] = {
        {"/d/index.html", 1, "/d/index (1).html"},
        {"/d/index.html", 12, "/d/index (12).html"},
        {"/d/README", 1, "/d/README (1)"},
        {"/d/a.b.c.txt", 2, "/d/a.b.c (2).txt"},
        {"/d/archive.tar.gz", 1, "/d/archive (1).tar.gz"},
        {"/d/archive.TAR.xz", 1, "/d/archive (1).TAR.xz"},
        {"/d/x.tar", 1, "/d/x (1).tar"},
        {"/d/.tar.gz", 1, "/d/_tar (1).gz"},
        {"/d/.profile", 1, "/d/_profile (1)"},
        {"/d/name.", 1, "/d/name (1)."},
        {"/d.x/file", 3, "/d.x/file (3)"},
        {"plain.zip", 1, "plain (1).zip"},
        {"/d/" + longStem + ".zip", 1, "/d/" + std::string(247, 'x') + " (1).zip"},
        // A stem is cut before a UTF-8 sequence, never inside it.
        {"/d/" + std::string(245, 'x') + "\xc3\xa9\xc3\xa9.zip", 1,
         "/d/" + std::string(245, 'x') + "\xc3\xa9 (1).zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(KeepBothName(c.path, c.n), c.expected);
        const std::string leaf = c.expected.substr(c.expected.rfind('/') + 1);
        EXPECT_LE(leaf.size(), 255u);
        EXPECT_NE(leaf.front(), '.');
    }
}

TEST(KeepBothName, ClaimOffersTheNamesInOrderAndStopsOnAFailure) {
    std::vector<std::string> offered;
    auto takenUpTo = [&](int n) {
        return [&offered, n](const std::string& name) {
            offered.push_back(name);
            return static_cast<int>(offered.size()) > n ? 0 : EEXIST;
        };
    };
    EXPECT_EQ(ClaimKeepBothName("/d/a.zip", takenUpTo(0)), "/d/a.zip");
    offered.clear();
    EXPECT_EQ(ClaimKeepBothName("/d/a.zip", takenUpTo(2)), "/d/a (2).zip");
    EXPECT_EQ(offered, (std::vector<std::string>{"/d/a.zip", "/d/a (1).zip", "/d/a (2).zip"}));
    offered.clear();
    errno = 0;
    EXPECT_EQ(ClaimKeepBothName("/d/a.zip", [](const std::string&) { return EACCES; }), "");
    EXPECT_EQ(errno, EACCES);
    int calls = 0;
    EXPECT_EQ(ClaimKeepBothName("/d/a.zip",
                                [&calls](const std::string&) {
                                    ++calls;
                                    return EEXIST;
                                }),
              "");
    EXPECT_EQ(calls, kKeepBothMax + 1);
}

}  // namespace
}  // namespace tv
