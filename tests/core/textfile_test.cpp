#include "core/textfile.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "core/history.h"
#include "core/paths.h"
#include "core/settings.h"
#include "listio/itmap.h"
#include "listio/listfile.h"
#include "main/seenlinks.h"
#include "support/fifo.h"
#include "support/lineends.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/linklist.h"
#include "url/scanfile.h"

namespace tv {
namespace {

struct ReadTextCase {
    std::string file, text;
    int lines;
};

void PrintTo(const ReadTextCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.file);
}

class FileReadTextTest : public ::testing::TestWithParam<ReadTextCase> {};

TEST_P(FileReadTextTest, LineEnds) {
    const ReadTextCase& c = GetParam();
    test::TempDir dir;
    test::writeBytes(dir / "f.txt", c.file);
    test::ScriptedHost host;
    std::optional<std::string> text = File_ReadText(dir / "f.txt", &host);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.text);
    EXPECT_EQ(host.yields, c.lines);
    EXPECT_EQ(host.yieldsWhileBusy, c.lines);
    EXPECT_EQ(host.busyCalls, 1);
    EXPECT_FALSE(host.busy());
    EXPECT_EQ(static_cast<int>(splitTextLines(c.file).size()), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileReadTextTest,
    ::testing::Values(ReadTextCase{"", "", 0}, ReadTextCase{"a", "a\r\n", 1},
                      ReadTextCase{"a\r\n", "a\r\n", 1}, ReadTextCase{"a\rb", "a\r\nb\r\n", 2},
                      // LF ends a line as CR LF does; LF CR are two line ends.
                      ReadTextCase{"a\nb", "a\r\nb\r\n", 2}, ReadTextCase{"a\n", "a\r\n", 1},
                      ReadTextCase{"a\n\rb", "a\r\n\r\nb\r\n", 3},
                      ReadTextCase{"\n\n", "\r\n\r\n", 2},
                      ReadTextCase{"a\r\n\nb\rc\n", "a\r\n\r\nb\r\nc\r\n", 4},
                      ReadTextCase{"a\r\r\nb\r", "a\r\n\r\nb\r\n", 3},
                      ReadTextCase{"\r\n\r\n", "\r\n\r\n", 2},
                      ReadTextCase{std::string("x\0y", 3), std::string("x\0y\r\n", 5), 1}));

// Whatever ends the lines, they are the same lines, and the clipboard's
// reader cuts them at the same places.
TEST(TextLines, EveryLineEndGivesTheSameLines) {
    for (const test::LineEndForm& form : test::kLineEndForms) {
        const std::string text = test::withLineEnds("a\nb c\n\n d \n", form.end);
        EXPECT_EQ(splitTextLines(text), (std::vector<std::string_view>{"a", "b c", "", " d "}))
            << form.name;
        EXPECT_EQ(NextLineEnd(text, 0).at, 1u) << form.name;
        EXPECT_EQ(NextLineEnd(text, 0).length, form.end.size()) << form.name;
    }
    // Lines longer than the pieces the search goes in, a CR LF across two.
    const std::string longLines = std::string(255, 'x') + "\r\n" + std::string(300, 'y') + "\n" +
                                  std::string(600, 'z') + "\r" + std::string(513, 'w');
    std::vector<std::size_t> sizes;
    for (std::string_view line : splitTextLines(longLines)) sizes.push_back(line.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{255, 300, 600, 513}));
    EXPECT_EQ(NextLineEnd("abc", 1).at, std::string_view::npos);
    EXPECT_EQ(NextLineEnd("a\r", 0).length, 1u);  // a CR at the very end is a lone one
}

// A FIFO (or a device) where the program reads a file would hold the read
// until a writer came, for ever: every reader of its files goes through the
// one open that refuses anything but a regular file, at once.
TEST(TextFile, EveryReaderRefusesAFifoAtOnce) {
    test::ScriptedHost host;
    struct Reader {
        const char* name;
        const char* leaf;  // the FIFO's name in the folder
        // Reads; true when the reader took the FIFO for a file.
        std::function<bool(const std::string& dir, const std::string& path)> read;
    } readers[] = {
        {"the bytes of a file", "f",
         [](auto&, auto& path) { return readFileBytes(path).has_value(); }},
        {"a text file (hand-off, pad file)", "f",
         [&host](auto&, auto& path) { return File_ReadText(path, &host).has_value(); }},
        {"the settings", "tarvik.ini",
         [](auto& dir, auto&) {
             SettingsStore s;
             s.Settings_Defaults(dir, "tarvik");
             Settings defaults;
             defaults.savedir = dir + "tmp/";
             return !(s.values == defaults);
         }},
        {"a history", "tarvik.hst",
         [](auto&, auto& path) {
             HistoryList list;
             return History_Load(list, path);
         }},
        {"the seen links", "seenlinks.txt",
         [](auto&, auto& path) {
             std::vector<std::string> found{"http://h/a"};
             return SeenLinks_TakeNew(path, "http://h/", found, {}, false).fresh != 1;
         }},
        {"a list file", "list.txt",
         [](auto&, auto& path) {
             LinkList list;
             return ListFile_Load(path, list, nullptr);
         }},
        {"a site map", "map.itm",
         [&host](auto&, auto& path) {
             LinkList list;
             return ItMap_Import(path, list, host);
         }},
        {"a page file to scan", "page.html",
         [](auto&, auto& path) {
             ScanTextBuffer buf;
             std::string error;
             return ReadScanInput(path, buf, error);
         }},
        {"the user's folders", "user-dirs.dirs",
         [](auto& dir, auto&) {
             ProgramFolderInputs in;
             in.xdgConfigHome = dir;
             in.home = dir + "home";
             return defaultDownloadFolder(in, configProgramFolder(in)) !=
                    dir + "home/Downloads/tarvik/";
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        test::TempDir dir;
        test::FifoGuard fifo(dir / r.leaf);
        ASSERT_TRUE(fifo.made());
        EXPECT_FALSE(r.read(dir.path(), dir / r.leaf));
        EXPECT_FALSE(fifo.released()) << "the reader waited on the FIFO";
    }
    test::TempDir dir;
    test::FifoGuard fifo(dir / "f");
    EXPECT_EQ(openRegularFile(dir / "f"), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(openRegularFile("/dev/null"), -1);
    EXPECT_EQ(errno, EINVAL);
}

// The settings hold the aria2 secret and a proxy, the histories and the seen
// links what the user fetched: a new one is made for the owner alone, and one
// that others could read (an older tarvik made it 0644) is narrowed when it
// is next written. Files the user saves (list files, pages) keep their modes.
TEST(TextFile, TheProgramsOwnFilesAreForTheirOwnerAlone) {
    struct Writer {
        const char* name;
        std::function<bool(const std::string& path)> write;
    } writers[] = {
        {"the settings",
         [](auto& path) {
             SettingsStore s;
             s.values.ReRoute_Aria2Secret = "s3cret";
             return s.Settings_Write(path);
         }},
        {"a history",
         [](auto& path) {
             HistoryList list;
             History_Add(list, "http://h/");
             return History_Save(list, path);
         }},
        {"the seen links",
         [](auto& path) {
             std::vector<std::string> found{"http://h/a"};
             return SeenLinks_TakeNew(path, "http://h/", found).saved;
         }},
    };
    const mode_t mask = ::umask(022);
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        test::TempDir dir;
        ASSERT_TRUE(w.write(dir / "new"));
        EXPECT_EQ(std::filesystem::status(dir / "new").permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        test::writeBytes(dir / "old", "");
        ::chmod((dir / "old").c_str(), 0644);
        ASSERT_TRUE(w.write(dir / "old"));
        EXPECT_EQ(std::filesystem::status(dir / "old").permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomic(dir / "list.txt", "http://h/\r\n"));
    EXPECT_EQ(std::filesystem::status(dir / "list.txt").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    ::umask(mask);
}

TEST(FileReadText, UnreadableGivesNothing) {
    test::TempDir dir;
    test::ScriptedHost host;
    EXPECT_FALSE(File_ReadText(dir / "missing", &host));
    EXPECT_FALSE(File_ReadText(dir.path(), &host));  // a folder
    EXPECT_FALSE(host.busy());
    EXPECT_FALSE(File_ReadText(dir / "missing", nullptr));
    // The reason is the folder's, not one left from before.
    errno = ENOENT;
    EXPECT_FALSE(readFileBytes(dir.path()));
    EXPECT_EQ(errno, EISDIR);
}

TEST(WriteFileAtomic, ReplacesWholeAndKeepsMode) {
    test::TempDir dir;
    std::string path = dir / "out.txt";
    test::writeBytes(path, "old content that is longer");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(writeFileAtomic(path, "new", true));
    EXPECT_EQ(test::readBytes(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

// A settings file linked into a dotfiles folder: the write replaces the file
// the link chain ends at, beside itself, and every link stays a link.
TEST(WriteFileAtomic, FollowsSymbolicLinks) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;  // link, what it points to
        const char* file;                                        // where the bytes land
        bool exists;                                             // the file is there before
    } cases[] = {
        {"absolute link into another folder", {{"prog/t.ini", "@dots/t.ini"}}, "dots/t.ini", true},
        {"relative link", {{"prog/t.ini", "../dots/t.ini"}}, "dots/t.ini", true},
        {"chain of links",
         {{"prog/t.ini", "../dots/link.ini"}, {"dots/link.ini", "@dots/deep/t.ini"}},
         "dots/deep/t.ini",
         true},
        {"dangling link creates its target",
         {{"prog/t.ini", "../dots/t.ini"}},
         "dots/t.ini",
         false},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        for (const char* sub : {"prog", "dots", "dots/deep"}) fs::create_directory(dir / sub);
        if (c.exists) {
            test::writeBytes(dir / c.file, "old content");
            ::chmod((dir / c.file).c_str(), 0640);
        }
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to[0] == '@' ? dir / (to + 1) : std::string(to), dir / link);

        ASSERT_TRUE(writeFileAtomic(dir / "prog/t.ini", "new")) << c.name;
        EXPECT_EQ(test::readBytes(dir / c.file), "new") << c.name;
        EXPECT_FALSE(fs::is_symlink(dir / c.file)) << c.name;
        for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(dir / link)) << c.name;
        if (c.exists) {
            struct stat st {};
            ASSERT_EQ(::stat((dir / c.file).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u) << c.name;
        }
        // No temporary file is left in any folder.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, 3 + c.links.size() + 1) << c.name;
    }
}

TEST(WriteFileAtomic, LoopOfLinksFails) {
    test::TempDir dir;
    std::filesystem::create_symlink("b", dir / "a");
    std::filesystem::create_symlink("a", dir / "b");
    EXPECT_FALSE(writeFileAtomic(dir / "a", "x"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "a"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "b"));
}

TEST(WriteFileAtomic, FailureLeavesNothingBehind) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    // errno says why, for the message that names the file.
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {dir / "sub", EISDIR},               // target is a folder
        {dir / "missing/file.txt", ENOENT},  // no such folder
        {dir / "sub/", EINVAL},              // no file name
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_FALSE(writeFileAtomic(c.path, "x")) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `fn` in a child process and returns how the child ended.
int inChild(const std::function<void()>& fn) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        fn();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A process killed while it writes one of its files, or while it cuts down
// the old one after the new one took its place, leaves the old or the new
// file under the name and nothing else in the folder.
TEST(WriteFileAtomic, AKillMidWayLeavesTheOldOrTheNewFileAlone) {
    struct Case {
        const char* what;
        std::size_t before, after;
        bool newInPlace;
    };
    const Case cases[] = {
        {"while writing", 1 << 20, 3 << 20, false},
        {"while cutting down the old file", 5 << 20, 1 << 20, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::TempDir dir;
        const std::string before(k.before, 'o'), after(k.after, 'n');
        test::writeBytes(dir / "f.ini", before);
        const int status = inChild([&] {
            test::ScriptedHost host;
            host.onYield = [] { ::raise(SIGKILL); };
            writeFileAtomic(dir / "f.ini", after, &host);
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(test::readBytes(dir / "f.ini"), k.newInPlace ? after : before);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"f.ini"});
    }
}

// A complete file whose target is free is linked straight to it, with no
// hidden name on the way; one that replaces a file (or a link, which stays
// untouched behind it) takes a hidden name first, and says so beforehand.
// A name that is taken is never replaced by placeAt, and the file waits for
// another.
TEST(BesideFile, AFreeTargetTakesTheFileWithoutAHiddenName) {
    struct Case {
        const char* what;
        bool there, link;
        int namings;
    };
    const Case cases[] = {
        {"a free target", false, false, 0},
        {"an old file", true, false, 1},
        {"a link", true, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::TempDir dir;
        const std::string target = dir / "f.bin", victim = dir / "victim";
        test::writeBytes(victim, "victim");
        if (k.link) std::filesystem::create_symlink(victim, target);
        if (k.there && !k.link) test::writeBytes(target, "old");
        BesideFile file;
        int namings = 0;
        file.onNaming([&] { ++namings; });
        ASSERT_TRUE(file.create(target, 0644, ".part"));
        if (!file.nameless()) GTEST_SKIP() << "no files without a name here";
        ASSERT_EQ(::write(file.fd(), "new", 3), 3);
        ASSERT_TRUE(file.close());
        EXPECT_EQ(namesIn(dir.path()).size(), k.there ? 2u : 1u);  // still no name of its own
        ASSERT_TRUE(file.place());
        EXPECT_EQ(namings, k.namings);
        EXPECT_FALSE(std::filesystem::is_symlink(target));
        EXPECT_EQ(test::readBytes(target), "new");
        EXPECT_EQ(test::readBytes(victim), "victim");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>({"f.bin", "victim"}));
    }
    test::TempDir dir;
    BesideFile file;
    ASSERT_TRUE(file.create(dir / "f.bin", 0644));
    ASSERT_EQ(::write(file.fd(), "new", 3), 3);
    test::writeBytes(dir / "taken", "taken");
    EXPECT_FALSE(file.placeAt(dir / "taken"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(test::readBytes(dir / "taken"), "taken");
    ASSERT_TRUE(file.placeAt(dir / "free"));
    EXPECT_EQ(test::readBytes(dir / "free"), "new");
}

// A file without a name takes a given one only where nothing has it, and
// is the caller's from then on: the BesideFile no longer removes it.
TEST(BesideFile, TakeNameNeverReplacesAndHandsTheFileOver) {
    test::TempDir dir;
    test::writeBytes(dir / "taken", "taken");
    int fd = -1;
    {
        BesideFile file;
        if (!file.createNameless(dir / "f.bin", 0644)) GTEST_SKIP() << "no files without a name";
        ASSERT_EQ(::write(file.fd(), "new", 3), 3);
        EXPECT_EQ(file.takeName(dir / "taken"), -1);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_TRUE(file.nameless());
        ASSERT_TRUE(file.close());  // a closed one can still take a name
        fd = file.takeName(dir / "mine");
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(file.nameless());
    }
    EXPECT_EQ(::write(fd, "er", 2), 2);
    ::close(fd);
    EXPECT_EQ(test::readBytes(dir / "mine"), "newer");
    EXPECT_EQ(test::readBytes(dir / "taken"), "taken");
}

// A kill in the instant between naming the new file and renaming it over its
// target leaves the hidden name; the next write of that target removes what
// writers no longer running left, and nothing else.
TEST(WriteFileAtomic, TheNextWriteSweepsWhatAKilledWriterLeft) {
    const std::string me = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool stale, swept;
    };
    const Case cases[] = {
        {".f.ini.999999999-abcdefgh", true, true},        // no such process
        {".f.ini.999999999-abcdefgh.part", true, false},  // a download's: its run sweeps it
        {".f.ini." + me + "-abcdefgh", false, false},     // this process's own
        {".f.ini.1-abcdefgh", false, false},              // a process still running
        {".f.ini.999999999-abcdefg", false, false},       // not the pattern
        {".f.ini.abcdefgh", false, false},
        {".f.ini.999999999-abcdefgh.tvpart", false, false},
        {".g.ini.999999999-abcdefgh", true, false},  // beside another file
    };
    test::TempDir dir;
    for (const Case& k : cases) {
        EXPECT_EQ(IsStaleBesideName(k.name), k.stale) << k.name;
        test::writeBytes(dir / k.name, "left");
    }
    ASSERT_TRUE(writeFileAtomic(dir / "f.ini", "new"));
    std::vector<std::string> expected = {"f.ini"};
    for (const Case& k : cases)
        if (!k.swept) expected.push_back(k.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected);
}

// A write that the disk refuses (here a file size limit, the way a full disk
// refuses) fails with the system's reason, keeps the old file and leaves no
// temporary one.
TEST(WriteFileAtomic, AFullDiskKeepsTheOldFile) {
    test::TempDir dir;
    test::writeBytes(dir / "f.ini", "old");
    const int status = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = writeFileAtomic(dir / "f.ini", std::string(100000, 'n'));
        ::_exit(ok ? 1 : errno == EFBIG ? 0 : 2);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::readBytes(dir / "f.ini"), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"f.ini"});
}

// A file made a piece at a time is the pieces in order; a write that fails
// stops the pieces and keeps the old file, as does a maker that gives up.
TEST(WriteFileAtomic, PiecesMakeTheFileAndAFailureKeepsTheOld) {
    test::TempDir dir;
    const std::string path = dir / "f.tls";
    test::writeBytes(path, "old");
    ASSERT_TRUE(writeFileAtomicPieces(
        path, [](const PieceSink& put) { return put("a\r\n") && put("") && put("b\r\n"); }));
    EXPECT_EQ(test::readBytes(path), "a\r\nb\r\n");

    test::writeBytes(path, "old");
    EXPECT_FALSE(
        writeFileAtomicPieces(path, [](const PieceSink& put) { return put("x") && false; }));
    EXPECT_EQ(test::readBytes(path), "old");

    const int status = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int pieces = 0;
        const bool ok = writeFileAtomicPieces(path, [&](const PieceSink& put) {
            for (; pieces < 100; ++pieces)
                if (!put(std::string(1000, 'n'))) return false;
            return true;
        });
        ::_exit(ok ? 1 : errno != EFBIG ? 2 : pieces > 5 ? 3 : 0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::readBytes(path), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"f.tls"});
}

// A big file read or written for the window yields between mebibytes, so the
// window keeps up; the bytes are the same either way, and a small file
// yields not at all.
TEST(TextFile, BigFilesYieldBetweenPieces) {
    test::TempDir dir;
    std::string big(3 * (1 << 20) + 12345, 'x');
    for (std::size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>('a' + i % 26);
    struct Case {
        std::size_t size;
        int yields;
    };
    const Case cases[] = {{big.size(), 3}, {1 << 20, 0}, {10, 0}, {0, 0}};
    for (const Case& c : cases) {
        const std::string bytes = big.substr(0, c.size);
        test::ScriptedHost host;
        ASSERT_TRUE(writeFileAtomic(dir / "f", bytes, &host));
        EXPECT_EQ(host.yields, c.yields) << c.size;
        EXPECT_EQ(test::readBytes(dir / "f"), bytes);
        host.yields = 0;
        EXPECT_EQ(readFileBytes(dir / "f", &host), bytes);
        EXPECT_EQ(host.yields, c.size == (1 << 20) ? 1 : c.yields) << c.size;
    }
}

// Replacing a big file for the window: the old one is cut down between
// yields once the new one stands in its place, and leaves nothing behind. An
// old file that has a second name is left whole under it.
TEST(WriteFileAtomic, ABigFileReplacedForTheWindowGoesBetweenYields) {
    const std::string before(5 * (1 << 20), 'o');
    const std::string after(1 << 20, 'n');  // written in one piece: no yield of its own
    for (bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "with a second name" : "alone");
        test::TempDir dir;
        test::writeBytes(dir / "f", before);
        if (secondName) std::filesystem::create_hard_link(dir / "f", dir / "g");
        test::ScriptedHost host;
        bool newInPlace = true;
        host.onYield = [&] { newInPlace = newInPlace && test::readBytes(dir / "f") == after; };
        ASSERT_TRUE(writeFileAtomic(dir / "f", after, &host));
        EXPECT_EQ(test::readBytes(dir / "f"), after);
        EXPECT_TRUE(newInPlace);
        EXPECT_EQ(host.yields, secondName ? 0 : 5);
        if (secondName) EXPECT_EQ(test::readBytes(dir / "g"), before);
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, secondName ? 2 : 1);
    }
}

}  // namespace
}  // namespace tv
