// tarvik-grab --new-only: two runs over a loopback page that gained three
// links, the record beside --settings, a damaged record, and what the flag
// does not go with.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "main/seenlinks.h"
#include "support/run_grab.h"
#include "support/tempdir.h"

namespace {

using tv::test::GrabRun;
using tv::test::TempDir;

// One page whose body the test changes between runs.
class ChangingPage {
  public:
    ChangingPage() {
        server_.Get("/index.html", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(m_);
            res.set_content(body_, "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ChangingPage() {
        server_.stop();
        thread_.join();
    }
    void set(std::string body) {
        std::lock_guard<std::mutex> lock(m_);
        body_ = std::move(body);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/index.html"; }

  private:
    httplib::Server server_;
    std::mutex m_;
    std::string body_;
    int port_ = 0;
    std::thread thread_;
};

// Standard output and standard error apart: the rows, then the count.
struct Outcome {
    int status;
    std::string out, err;
};

Outcome grab(const TempDir& dir, const std::string& args) {
    const std::string err = dir / "stderr";
    GrabRun r = tv::test::runGrab(args + " </dev/null 2>" + err);
    return {r.status, r.out, tv::test::readBytes(err)};
}

const char* kBefore = "<a href=a.html></a> <a href=b.html></a> <a href=c.html></a>";
const char* kAfter =
    "<a href=a.html></a> <a href=n1.html></a> <a href=B.HTML></a> <a href=n2.html></a>"
    " <a href=c.html></a> <a href=n3.html></a>";

TEST(TarvikGrabNewOnly, TwoRunsOverAPageThatGainedThreeLinks) {
    TempDir dir;
    ChangingPage page;
    tv::test::writeBytes(dir / "tarvik.ini", "nettimeout=5000\r\n");
    const std::string args = "--new-only --settings " + dir / "tarvik.ini" + " " + page.url();

    page.set(kBefore);
    Outcome first = grab(dir, args);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "a.html\nb.html\nc.html\n");
    EXPECT_EQ(first.err, "3 new of 3 links\n");

    page.set(kAfter);
    // A dry run previews only the new rows and leaves the record alone.
    const std::string recorded = tv::test::readBytes(dir / tv::kSeenLinksFileName);
    Outcome dry = grab(dir, args + " --download " + dir.path() + " --dry-run");
    EXPECT_EQ(dry.err, "3 new of 6 links\n");
    EXPECT_NE(dry.out.find("/n3.html\t"), std::string::npos) << dry.out;
    EXPECT_EQ(dry.out.find("/a.html\t"), std::string::npos) << dry.out;
    EXPECT_EQ(tv::test::readBytes(dir / tv::kSeenLinksFileName), recorded);

    Outcome second = grab(dir, args);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "n1.html\nn2.html\nn3.html\n");
    EXPECT_EQ(second.err, "3 new of 6 links\n");

    // Nothing new: no rows, exit status 1 as for a page without links.
    Outcome third = grab(dir, args);
    EXPECT_EQ(third.status, 1);
    EXPECT_EQ(third.out, "");
    EXPECT_EQ(third.err, "0 new of 6 links\n");

    // The record is the window's: its file beside the settings, the page
    // under the fetched address with the whole set of the last run.
    const std::string record = tv::test::readBytes(dir / tv::kSeenLinksFileName);
    EXPECT_EQ(record.substr(0, record.find("L ")),
              std::string(tv::kSeenLinksHeader) + "\r\nP " + page.url() + "\r\n");
    EXPECT_NE(record.find("L n3.html\r\n"), std::string::npos);

    // Without the flag every link is printed and the record stays.
    Outcome plain = grab(dir, "--settings " + dir / "tarvik.ini" + " " + page.url());
    EXPECT_EQ(plain.out, "a.html\nn1.html\nB.HTML\nn2.html\nc.html\nn3.html\n");
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(tv::test::readBytes(dir / tv::kSeenLinksFileName), record);
}

// A damaged record reads as empty and is written anew; a file INPUT is known
// by its full path unless --base names the page.
TEST(TarvikGrabNewOnly, ADamagedRecordAndFileInputs) {
    TempDir dir;
    tv::test::writeBytes(dir / "tarvik.ini", "");
    tv::test::writeBytes(dir / tv::kSeenLinksFileName, std::string("P \r\n\0\xfe L x", 10));
    tv::test::writeBytes(dir / "page.html", kBefore);
    const std::string args = "--new-only --settings " + dir / "tarvik.ini";
    Outcome damaged = grab(dir, args + " " + dir / "page.html");
    EXPECT_EQ(damaged.status, 0);
    EXPECT_EQ(damaged.err, "3 new of 3 links\n");
    EXPECT_NE(tv::test::readBytes(dir / tv::kSeenLinksFileName)
                  .find("\r\nP " + dir / "page.html" + "\r\n"),
              std::string::npos);
    EXPECT_EQ(grab(dir, args + " " + dir / "page.html").err, "0 new of 3 links\n");
    EXPECT_EQ(grab(dir, args + " --base http://h/p.html " + dir / "page.html").err,
              "3 new of 3 links\n");
}

TEST(TarvikGrabNewOnly, WhatItDoesNotGoWith) {
    TempDir dir;
    for (const char* args : {"--new-only --list x", "--new-only --crawl http://127.0.0.1:1/",
                             "--new-only --import-map x", "--new-only -"}) {
        Outcome r = grab(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("--new-only"), std::string::npos) << args << r.err;
    }
}

}  // namespace
