// tarvik-grab --crawl against the loopback site: the collected addresses in
// list order on standard output, the scanner's log lines on standard error,
// the level options and their defaults from the settings, the scan filter,
// and the exit status of each outcome.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_grab.h"
#include "support/scan_site.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

class GrabCrawlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A remote page that links a local folder.
        site.pages["/hostile/index.html"] = {
            200,
            "text/html",
            test::anchorPage({"file://" + dir.path() + "local/", "page.html"}),
            {}};
        site.start();
        ini = dir / "tarvik.ini";
        settingsText("");
    }
    void settingsText(const std::string& text) {
        test::writeBytes(ini, "nettimeout=5000\r\n" + text);
    }
    // Standard output in `out`, standard error in `err`.
    test::GrabRun grab(const std::string& args) {
        test::GrabRun r =
            test::runGrab("--settings " + ini + " " + args + " 2>" + (dir / "err.txt"));
        err = test::readBytes(dir / "err.txt");
        return r;
    }
    std::string lines(const std::vector<std::string>& paths) const {
        std::string out;
        for (const std::string& p : paths)
            out += (p.find(':') == std::string::npos ? site.url(p) : p) + "\n";
        return out;
    }
    std::string quoted(const std::string& path) const { return "'" + site.url(path) + "'"; }

    test::ScanSite site;
    test::TempDir dir;
    std::string ini, err;
};

TEST_F(GrabCrawlTest, PrintsTheCollectedListAndLogsOnStandardError) {
    test::GrabRun r = grab("--crawl " + quoted("/site/index.html"));
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, so a changed order, a repeated row or a lost final newline
    // fails here.
    EXPECT_EQ(r.out, lines({"/site/index.html", "http://other.example/x.html", "/site/pic.png",
                            "/site/file.zip", "/site/b.html", "mailto:me@other.example",
                            "/site/a/page1.html", "/site/a/img.gif", "/site/big.html",
                            "/site/a/page2.html", "/site/near.html"}));
    EXPECT_EQ(err, "Scanner: Redirected to: " + site.url("/site/index.html") +
                       " from: " + site.url("/site/back") + "\n" + "Scanner: Redirected to: " +
                       site.url("/outside/o.html") + " from: " + site.url("/site/go-out") + "\n" +
                       "Scanner: Not Found: " + site.url("/site/missing.html") +
                       " [General: URL could have been redirected]\n");
}

TEST_F(GrabCrawlTest, LevelsFromTheOptionsOrTheSettings) {
    EXPECT_EQ(grab("--crawl --level-mode 1 " + quoted("/tree/l0.html")).out,
              lines({"/tree/l0.html", "/tree/f0.zip", "/tree/l1.html"}));
    // Mode 1 stopped at l1.html. With mode 2 and depth 1 the links of l1.html, f1.zip and l2.html,
    // are listed as well.
    EXPECT_EQ(
        grab("--crawl --level-mode 2 --depth 1 " + quoted("/tree/l0.html")).out,
        lines({"/tree/l0.html", "/tree/f0.zip", "/tree/l1.html", "/tree/f1.zip", "/tree/l2.html"}));
    settingsText("Scanner_LevelMode=2\r\nScanner_LevelDepth=0\r\n");
    EXPECT_EQ(grab("--crawl " + quoted("/tree/l0.html")).out,
              lines({"/tree/l0.html", "/tree/f0.zip", "/tree/l1.html"}));
    // The option replaces only the depth of 0 from the settings; mode 2 still comes from the file.
    EXPECT_EQ(
        grab("--crawl --depth 1 " + quoted("/tree/l0.html")).out,
        lines({"/tree/l0.html", "/tree/f0.zip", "/tree/l1.html", "/tree/f1.zip", "/tree/l2.html"}));
    // The settings' take-over of the main list never applies here.
    settingsText("Scanner_ListTake=1\r\n");
    EXPECT_EQ(grab("--crawl --level-mode 1 " + quoted("/tree/l0.html")).status, 0);
}

TEST_F(GrabCrawlTest, TheScanFilterLimitsWhatIsQueued) {
    test::GrabRun r =
        grab("--crawl --scan-filter " + quoted("/site/a/") + " " + quoted("/site/index.html"));
    EXPECT_EQ(r.status, 0);
    // The start page is opened but lies outside the filter; of its links only
    // those under a/ are visited.
    const std::vector<std::string> paths = site.paths();
    EXPECT_EQ(paths, (std::vector<std::string>{"/site/index.html", "/site/a/page1.html",
                                               "/site/a/img.gif", "/site/a/page2.html"}));
    // b.html was never visited, yet it heads the output: the filter limits what is opened, not
    // what is collected.
    EXPECT_TRUE(r.out.starts_with(site.url("/site/b.html") + "\n")) << r.out;
}

// An empty filter stays in the start page's folder, and no filter makes a
// crawl from a remote page open a local address: the local folder is
// collected as text, its listing never read.
TEST_F(GrabCrawlTest, ARemoteStartPageNeverWalksTheLocalDisk) {
    std::filesystem::create_directories(dir / "local/inner");
    test::writeBytes(dir / "local/inner/deep.txt", "private");
    const std::string local = "file://" + dir.path() + "local/";
    test::GrabRun r = grab("--crawl --scan-filter '' " + quoted("/hostile/index.html"));
    EXPECT_EQ(r.status, 0) << err;
    EXPECT_EQ(r.out, lines({"/hostile/index.html", local}));
    EXPECT_EQ(err, "Scanner: Not Found: " + site.url("/hostile/page.html") +
                       " [General: URL could have been redirected]\n");

    r = grab("--crawl --scan-filter file:// " + quoted("/hostile/index.html"));
    EXPECT_EQ(r.out.find("inner"), std::string::npos) << r.out;
    EXPECT_NE(err.find("Scanner: Error: a local file is not opened for links from a remote page - "
                       "Url: " +
                       local + "\n"),
              std::string::npos)
        << err;
}

// How much of a page is read comes from --scan-read-max, else the settings:
// the link 300,000 bytes down the big page is found only past the default.
TEST_F(GrabCrawlTest, TheReadLimitFromTheOptionOrTheSettings) {
    const std::string far = site.url("/site/far.html") + "\n";
    struct Case {
        std::string settings, args;
        bool far;
    } cases[] = {
        {"", "", false},
        {"", "--scan-read-max 400000 ", true},
        {"", "--scan-read-max 0 ", true},
        {"Scanner_ReadMax=0\r\n", "", true},
        {"Scanner_ReadMax=0\r\n", "--scan-read-max 1000 ", false},
    };
    for (const Case& c : cases) {
        settingsText(c.settings);
        test::GrabRun r = grab("--crawl " + c.args + quoted("/site/big.html"));
        EXPECT_EQ(r.status, 0) << c.args << err;
        EXPECT_NE(r.out.find(site.url("/site/near.html") + "\n"), std::string::npos) << c.args;
        EXPECT_EQ(r.out.find(far) != std::string::npos, c.far) << c.settings << c.args;
    }
}

TEST_F(GrabCrawlTest, ExitStatusOfEachOutcome) {
    struct Case {
        std::string args;
        int status;
        std::string err;  // the start of standard error
    };
    const std::vector<Case> cases = {
        {"--crawl " + quoted("/site/missing.html"), 1, "Scanner: Not Found: "},
        {"--crawl www.site.example/", 2,
         "tarvik-grab: --crawl: the start address \"www.site.example/\" is not an address; "
         "give it in full"},
        {"--crawl notaurl", 2, "tarvik-grab: --crawl: the start address \"notaurl\" is not"},
        {"--crawl '  '", 2, "tarvik-grab: --crawl: the start address \"  \" is not an address"},
        {"--crawl --level-mode 3 x", 2, "tarvik-grab: --level-mode takes 0, 1 or 2"},
        {"--crawl --depth -1 x", 2, "tarvik-grab: --depth takes a whole number"},
        {"--crawl --scan-read-max 1k x", 2, "tarvik-grab: --scan-read-max takes a whole number"},
        {"--scan-read-max 1 " + quoted("/site/index.html"), 2, "tarvik-grab: --scan-filter"},
        {"--depth 1 " + quoted("/site/index.html"), 2, "tarvik-grab: --scan-filter, --level-mode"},
        {"--crawl --full x", 2, "tarvik-grab: --crawl takes only"},
    };
    for (const Case& c : cases) {
        test::GrabRun r = grab(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_TRUE(err.starts_with(c.err)) << c.args << ": " << err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    const std::string help = test::runGrab("--help").out;
    EXPECT_NE(help.find("--crawl [--scan-filter PREFIX]"), std::string::npos);
    EXPECT_NE(help.find("--scan-read-max BYTES"), std::string::npos);
}

}  // namespace
}  // namespace tv
