// tarvik-grab with several INPUTs: local files, standard input and loopback
// pages in one run, each scanned with its own page address as a run with it
// alone would, the rows in INPUT order without those an earlier INPUT
// printed; a missing or failed INPUT, --new-only per page, and the options
// that take one INPUT only.
#include <gtest/gtest.h>

#include <string>

#include "main/seenlinks.h"
#include "support/page_server.h"
#include "support/run_grab.h"
#include "support/tempdir.h"

namespace {

using tv::test::GrabRun;
using tv::test::TempDir;

struct Outcome {
    int status;
    std::string out, err;
};

// Standard output and standard error apart; standard input from `input`.
Outcome grab(const TempDir& dir, const std::string& args, const std::string& input = {}) {
    tv::test::writeBytes(dir / "stdin", input);
    GrabRun r = tv::test::runGrab(args + " <" + dir / "stdin" + " 2>" + dir / "stderr");
    return {r.status, r.out, tv::test::readBytes(dir / "stderr")};
}

// Two saved pages, a page on standard input and two loopback pages with the
// same relative links under different folders.
class SeveralInputs : public ::testing::Test {
  protected:
    void SetUp() override {
        tv::test::writeBytes(dir / "tarvik.ini", "nettimeout=5000\r\n");
        tv::test::writeBytes(dir / "a.html",
                             "<a href=\"x.html\"> <a href=\"Shared.html\"> <a href=\"x.html\">");
        tv::test::writeBytes(dir / "b.html",
                             "<a href=\"SHARED.HTML\"> <a href=\"y.html\"> <a href=\" x.html \">");
        tv::test::writeBytes(dir / "empty.html", "<p>no links</p>");
        // The second one's own address is also one of its rows: as a run of
        // its own, --full prints it twice.
        server.add("/one/p.html", "text/html", "<a href=\"x.html\"> <a href=\"/top.html\">");
        server.add("/two/p.html", "text/html",
                   "<a href=\"x.html\"> <a href=\"/TOP.html\"> <a href=\"" +
                       server.url("/two/x.html") + "\">");
        server.add("/text.txt", "text/plain", "<a href=\"t.html\">");
    }
    std::string run(const std::string& args) const {
        return "--settings " + dir / "tarvik.ini" + " " + args;
    }

    TempDir dir;
    tv::test::PageServer server;
};

TEST_F(SeveralInputs, EachIsScannedAsAlone) {
    const std::string a = dir / "a.html", b = dir / "b.html", one = server.url("/one/p.html"),
                      two = server.url("/two/p.html");
    const struct {
        std::string args, out;
        int status;
        std::string err;
    } cases[] = {
        // In INPUT order; a row an earlier INPUT printed is left out, whatever its case.
        {a + " " + b + " " + one, "x.html\nShared.html\ny.html\n/top.html\n", 0, ""},
        {b + " " + a, "SHARED.HTML\ny.html\nx.html\n", 0, ""},
        // With --full each INPUT resolves against its own page address: the
        // files have none, the pages their own folders; the rows are
        // compared as printed, and one INPUT keeps what a run of it keeps.
        {"--full " + a + " " + one + " " + two,
         "x.html\nShared.html\n" + server.url("/one/x.html") + "\n" + server.url("/top.html") +
             "\n" + server.url("/two/x.html") + "\n" + server.url("/two/x.html") + "\n",
         0, ""},
        // --base is the page address of each.
        {"--full --base http://h/d/ " + a + " - " + two,
         "http://h/d/x.html\nhttp://h/d/Shared.html\nhttp://h/d/s.zip\nhttp://h/TOP.html\n" +
             server.url("/two/x.html") + "\n",
         0, ""},
        // What cannot be had is reported as for one INPUT; the others still print.
        {a + " " + dir / "missing.html" + " " + b, "x.html\nShared.html\ny.html\n", 2,
         "tarvik-grab: cannot read " + dir / "missing.html" + ": No such file or directory\n"},
        {server.url("/gone.html") + " " + a, "x.html\nShared.html\n", 2,
         "Error: Http Code not OK (200):404 - Url: " + server.url("/gone.html") + "\n"},
        {server.url("/text.txt") + " " + b, "SHARED.HTML\ny.html\nx.html\n", 2,
         "tarvik-grab: " + server.url("/text.txt") +
             " is not an HTML page (type \"text/plain\"); --accept-non-html takes it anyway\n"},
        {"--accept-non-html " + server.url("/text.txt") + " " + b,
         "t.html\nSHARED.HTML\ny.html\nx.html\n", 0, ""},
        // No links in any: exit status 1.
        {dir / "empty.html" + " " + dir / "empty.html", "", 1, ""},
    };
    for (const auto& c : cases) {
        Outcome r = grab(dir, run(c.args), "<a href=\"s.zip\"> <a href=\"/TOP.html\">");
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

// --new-only works page by page: each INPUT is taken against the record of
// its own address and records its own set; the rows printed are then those
// of several INPUTs.
TEST_F(SeveralInputs, NewOnlyKeepsARecordForEachPage) {
    const std::string a = dir / "a.html", b = dir / "b.html";
    const std::string args = run("--new-only " + a + " " + b);
    Outcome first = grab(dir, args);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "x.html\nShared.html\ny.html\n");
    EXPECT_EQ(first.err, "2 new of 2 links\n3 new of 3 links\n");
    const std::string record = tv::test::readBytes(dir / tv::kSeenLinksFileName);
    EXPECT_NE(record.find("\r\nP " + a + "\r\n"), std::string::npos) << record;
    EXPECT_NE(record.find("\r\nP " + b + "\r\n"), std::string::npos) << record;

    // b gained a link that a has: new for b, so b prints it when a does not.
    tv::test::writeBytes(b,
                         "<a href=\"SHARED.HTML\"> <a href=\"y.html\"> <a href=\"z.html\">"
                         "<a href=\"x.html\">");
    Outcome second = grab(dir, args);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "z.html\n");
    EXPECT_EQ(second.err, "0 new of 2 links\n1 new of 4 links\n");
    Outcome again = grab(dir, run("--new-only " + b + " " + a));
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "0 new of 4 links\n0 new of 2 links\n");
}

// What takes one INPUT says so, and nothing is read.
TEST_F(SeveralInputs, OptionsThatTakeOneInputRefuseMore) {
    const std::string ab = dir / "a.html" + " " + dir / "b.html";
    const struct {
        std::string args, err;
    } cases[] = {
        {"--crawl " + server.url("/one/p.html") + " " + server.url("/two/p.html"),
         "--crawl takes one start address, not several INPUTs"},
        {"--save-list " + dir / "out.tls" + " " + ab, "several INPUTs are scanned and printed"},
        {"--download " + dir.path() + " " + ab, "several INPUTs are scanned and printed"},
        {"--new-only --base http://h/ " + ab, "--new-only with several INPUTs"},
        {"- " + ab + " -", "standard input (-) may be only one of the INPUTs"},
    };
    for (const auto& c : cases) {
        Outcome r = grab(dir, run(c.args));
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err.rfind("tarvik-grab: " + c.err, 0), 0u) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(server.requests(), 0);
}

}  // namespace
