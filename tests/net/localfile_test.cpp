// file: addresses: made-up headers and statuses, the folder listing page with
// its symbolic links, other hosts, reading and limits.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>

#include "net/localfile.h"
#include "net/tvnetget.h"
#include "support/net_support.h"
#include "support/scripted_host.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// The folder's path follows directly after "Index of ", so a test appends its path and the rest of
// the page to this.
const char* const kPageStart =
    "<html><head><title>TvNetGet Directoryfile</title><meta name=\"generator\" "
    "value=\"TvNetGet\"></head><body>\r\n<h1>Index of ";

// Each test gets a temporary tree of its own, with plain files, an empty file, a subfolder and
// three kinds of symbolic link. Questions raised by a read go to the scripted host, which answers
// Abort unless a test changes its fallback.
class NetLocal : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tvnet_localXXXXXX";
        root = ::mkdtemp(tmpl);
        // The trailing slash lets the tests append file names directly.
        dir = root + "/dir/";
        fs::create_directories(dir + "sub");
        fs::create_directories(root + "/elsewhere/folder");
        write(dir + "a.txt", "hello");
        write(dir + "empty.txt", "");
        write(root + "/elsewhere/y.zip", "zip");
        fs::create_symlink(root + "/elsewhere/y.zip", dir + "b.zip");
        // A relative target counts from the folder holding the link: dir/../elsewhere/folder is
        // root/elsewhere/folder. The listing must show it resolved.
        fs::create_symlink("../elsewhere/folder", dir + "c-folder");
        fs::create_symlink(root + "/missing", dir + "d-dangling");
        net.NetInit("a", 0, "");
    }
    // remove_all deletes the links themselves without following them, and a file of mode 0 goes
    // too, since deleting needs rights on its folder only.
    void TearDown() override { fs::remove_all(root); }
    static void write(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a test opens it.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string url(const std::string& path) const { return "file://" + path; }

    std::string root, dir;
    // Declared before net, which is given its address: members are destroyed in reverse order, so
    // the host outlives net.
    test::ScriptedHost host{MsgResult::Abort};
    TvNetGet net{&host};
};

TEST_F(NetLocal, FolderListingPage) {
    ASSERT_TRUE(net.NetUrlOpen(url(dir), ""));
    EXPECT_EQ(net.statusCode(), 200);
    EXPECT_EQ(net.NetUrlHeader(3), "text/html");
    // Entries come in name order, with files, links and folders mixed. A link shows its own name
    // but its href is the absolute target, with a slash added if that is a folder; a dangling link
    // is still listed, without the slash.
    const std::string expected = std::string(kPageStart) + dir + "</h1>" +
                                 "<a href=\"../\">..</a><br />\r\n"
                                 "<a href=\"a.txt\">a.txt</a><br />\r\n"
                                 "<a href=\"file://" +
                                 root +
                                 "/elsewhere/y.zip\">b.zip</a><br />\r\n"
                                 "<a href=\"file://" +
                                 root +
                                 "/elsewhere/folder/\">c-folder</a><br />\r\n"
                                 "<a href=\"file://" +
                                 root +
                                 "/missing\">d-dangling</a><br />\r\n"
                                 "<a href=\"empty.txt\">empty.txt</a><br />\r\n"
                                 "<a href=\"sub/\">sub</a><br />\r\n"
                                 "</body></html>\r\n";
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, expected);
    // The size is that of the generated page, and Content-Length must agree with it.
    EXPECT_EQ(net.UrlSize(), static_cast<int>(expected.size()));
    EXPECT_EQ(net.NetUrlHeaderByName("Content-Length"), std::to_string(expected.size()));
    EXPECT_EQ(net.NetUrlHeaderRequestName(), url(dir));
}

TEST_F(NetLocal, MadeUpHeadersForEachSituation) {
    struct Case {
        std::string address;
        int status;
        std::string statusLine, type, size;
        bool reads;
    };
    // An empty file is answered like a missing one, 404 with size 0. The host "localhost" means
    // this machine, and a link is followed: b.zip has size 3, the length of "zip" in its target.
    const Case cases[] = {
        {url(dir + "a.txt"), 200, "HTTP/1.0 200 OK", "TvNetGetFile/file", "5", true},
        {"file://localhost" + dir + "a.txt", 200, "HTTP/1.0 200 OK", "TvNetGetFile/file", "5",
         true},
        {url(dir + "b.zip"), 200, "HTTP/1.0 200 OK", "TvNetGetFile/file", "3", true},
        {url(dir + "nothing.txt"), 404, "HTTP/1.0 404 Not Found", "TvNetGetFile/unknown", "0",
         false},
        {url(dir + "empty.txt"), 404, "HTTP/1.0 404 Not Found", "TvNetGetFile/unknown", "0", false},
        {"file://otherhost/share/a.txt", 404, "HTTP/1.0 404 Not Found", "TvNetGetFile/unknown", "0",
         false},
    };
    // Groups 2 and 3 are the weekday and the month, which is why the type is read from group 4 and
    // the length from group 5. regex_match must cover the whole block, so an added, missing or
    // reordered header fails.
    const std::regex headers(
        "(HTTP/1\\.0 [^\r\n]*)\r\nVia: FILE/1\\.0 TvNetGet \\(FILE-PROTOCOL-HANDLER\\)\r\n"
        "Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|"
        "Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d\r\nServer: Filesystem \\(Windows/DOS\\)\r\n"
        "Content-Type: ([^\r\n]*)\r\nContent-Length: (\\d+)\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Opening succeeds for a 404 as well; the failure shows in the status and in the later
        // read returning false.
        ASSERT_TRUE(net.NetUrlOpen(c.address, ""));
        EXPECT_TRUE(net.isLocal());
        EXPECT_EQ(net.statusCode(), c.status);
        std::smatch m;
        const std::string h = net.NetUrlHeader(0);
        ASSERT_TRUE(std::regex_match(h, m, headers)) << h;
        EXPECT_EQ(m[1], c.statusLine);
        EXPECT_EQ(m[4], c.type);
        EXPECT_EQ(m[5], c.size);
        EXPECT_EQ(net.NetUrlHeader(1), "GET " + c.address + " HTTP/1.0");
        EXPECT_EQ(net.NetUrlHeaderRequestName(), c.address);
        EXPECT_EQ(net.NetUrlRead(false, -1), c.reads);
    }
}

TEST_F(NetLocal, FileBytesIntoMemoryAndIntoAFile) {
    ASSERT_TRUE(net.NetUrlOpen(url(dir + "a.txt"), ""));
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, "hello");

    // The old content is longer than "hello", so bytes left over from it would show if the file
    // were not cut to the new length.
    write(root + "/copy", "a much longer old content");
    net.DataFilename = root + "/copy";
    ASSERT_TRUE(net.NetUrlOpen(url(dir + "a.txt"), ""));
    ASSERT_TRUE(net.NetUrlRead(true, -1));
    EXPECT_EQ(nettest::readFile(root + "/copy"), "hello");
}

TEST_F(NetLocal, LimitEndsAtTheChunkBoundary) {
    write(dir + "big.bin", nettest::patternBody(1 << 20));
    ASSERT_TRUE(net.NetUrlOpen(url(dir + "big.bin"), ""));
    // Data moves in chunks of 256 bytes and a chunk is never split for the limit: 976 chunks are
    // 249856 bytes, still below 250000, so the 977th is taken whole and the read ends at 250112.
    ASSERT_TRUE(net.NetUrlRead(false, 250000));
    EXPECT_EQ(net.DataText, nettest::patternBody(250112));
}

TEST_F(NetLocal, IgnoreDropsOnlyTheChunkThatCouldNotBeWritten) {
    // The output may grow to 600 bytes: chunks 1 and 2 are written, chunk 3
    // fails part way and chunk 4 fails; each failing chunk is asked about once
    // and the file keeps exactly the chunks that were written.
    write(dir + "src.bin", nettest::patternBody(1000));
    const std::string out = root + "/out.bin";
    // Runs in the child process of EXPECT_EXIT, so the file size limit, the ignored signal and the
    // changed fallback never reach the test process.
    auto copyUnderLimit = [&] {
        // Passing the size limit raises SIGXFSZ, which would end the process; once ignored, the
        // write fails with an error instead and the host can be asked.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        lim.rlim_cur = lim.rlim_max = 600;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        host.fallback = MsgResult::Ignore;
        net.DataFilename = out;
        bool ok = net.NetUrlOpen(url(dir + "src.bin"), "") && net.NetUrlRead(true, -1);
        // The exit code carries the number of questions to the parent, 100 standing for a failed
        // open or read. _Exit also skips TearDown, which would delete the tree the parent still
        // has to look at.
        std::_Exit(ok ? static_cast<int>(host.messages.size()) : 100);
    };
    EXPECT_EXIT(copyUnderLimit(), ::testing::ExitedWithCode(2), "");
    // Chunk 3 would cover bytes 512 to 767 and only 88 of them fit below 600; that part must be
    // taken back, leaving 512.
    EXPECT_EQ(nettest::readFile(out), nettest::patternBody(512));
}

TEST_F(NetLocal, StopAtAnIgnoredChunkAsksNoFurther) {
    // Chunk 3 of a 1 MB file is the first that cannot be written (the output
    // may grow to 600 bytes). Ignore drops it, and the stop asked for from its
    // status ends the read there: one question, not one per chunk of the block.
    write(dir + "src.bin", nettest::patternBody(1 << 20));
    const std::string out = root + "/out.bin";
    auto copyUnderLimit = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        lim.rlim_cur = lim.rlim_max = 600;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        host.fallback = MsgResult::Ignore;
        nettest::StatusLog log(net);
        log.onStatus = [&] {
            // One status comes per chunk, so the third belongs to the chunk that was just dropped.
            if (log.events.size() == 3) net.NetUrlReadStop();
        };
        net.DataFilename = out;
        bool ok = net.NetUrlOpen(url(dir + "src.bin"), "") && net.NetUrlRead(true, -1);
        // The codes are the other way round here: a stopped read returns false, so the question
        // count is on that branch and 200 means the read ran to its end. The cap keeps the count
        // apart from 200 and from wrapping, as an exit status has 8 bits and 257 would look like
        // 1.
        std::_Exit(ok ? 200 : static_cast<int>(std::min<std::size_t>(host.messages.size(), 199)));
    };
    EXPECT_EXIT(copyUnderLimit(), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(nettest::readFile(out), nettest::patternBody(512));
}

TEST_F(NetLocal, AnotherHostListsNoShares) {
    // Both spellings give the same page, with the slash added to the name. It has no ".." entry
    // and no line break after the heading, unlike a real folder's.
    for (const char* a : {"file://server/", "file://server"}) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(net.NetUrlOpen(a, ""));
        EXPECT_EQ(net.statusCode(), 200);
        ASSERT_TRUE(net.NetUrlRead(false, -1));
        EXPECT_EQ(net.DataText, std::string(kPageStart) + "//server/</h1></body></html>\r\n");
    }
}

TEST_F(NetLocal, UnreadableFileIsForbidden) {
    ::chmod((dir + "a.txt").c_str(), 0);
    // Mode 0 stops only ordinary users, so the direct check works for them alone.
    if (::geteuid() != 0) {
        ASSERT_TRUE(net.NetUrlOpen(url(dir + "a.txt"), ""));
        EXPECT_EQ(net.statusCode(), 403);
        EXPECT_EQ(net.NetUrlHeader(0).rfind("HTTP/1.0 403 Forbidden\r\n", 0), 0u);
        EXPECT_FALSE(net.NetUrlRead(false, -1));
        return;
    }
    // root reads every file: probe from a child that gave up root.
    ::chmod(root.c_str(), 0755);
    // mkdtemp makes the folder accessible to its owner only; it was opened up so that the child
    // can reach a.txt and the 403 comes from the file's own mode.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first, because after setuid the process may no longer change it. Code 2
        // tells a failed switch from a wrong status, which is 1.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(ProbeLocalPath(dir + "a.txt").status == 403 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ProbeLocalPath(dir + "a.txt").status, 200);  // root itself may read it
}

TEST(LocalHeaderDate, EnglishNamesWhateverTheLocale) {
    std::time_t t = 0;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    std::string d = LocalHeaderDate(t);
    // Time 0 is shown in local time, so it falls on 31 Dec 1969 west of Greenwich and on 01 Jan
    // 1970 elsewhere; both are accepted.
    EXPECT_TRUE(
        std::regex_match(d, std::regex(R"((Wed|Thu), (31 Dec 1969|01 Jan 1970) \d\d:\d\d:\d\d)")))
        << d;
}

}  // namespace
}  // namespace tv
