// The site crawl against a loopback site the test builds: the visiting order
// (other files before the pages queued last), the level modes, the redirect
// rules, every log line, the collected list and the main window's State at
// the end, the cache, Pause, Continue and Stop (also during a read), the
// take-over of the main list, the Base buttons, the close rules and the one
// more try at a busy page.
#include "scanner/sitescan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "core/strutil.h"
#include "net/tvnetget.h"
#include "support/net_support.h"
#include "support/scan_site.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "tools/statusbar.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using nettest::Watchdog;
using test::RecordingScanEnv;
using test::ScanSite;
using test::ScriptedHost;

// Notes what the window would show: every caption and every State applied.
class RecordingView : public ScanView {
  public:
    explicit RecordingView(const SiteScan& scan) : scan_(scan) {}
    void stateApplied(int state) override { states.push_back(state); }
    void captionChanged() override { captions.push_back(scan_.caption()); }
    void infoChanged() override { infos.push_back(scan_.infoText()); }
    void focusStart() override { ++focused; }
    std::vector<int> states;
    std::vector<std::string> captions, infos;
    int focused = 0;

  private:
    const SiteScan& scan_;
};

class SiteScanTest : public ::testing::Test {
  protected:
    SiteScanTest() : scan(host, settings, env, bar), view(scan) {
        UrlSchemesInit();
        settings.Scanner_ListTake = false;
        settings.nettimeout = 5000;
        host.fallback = MsgResult::Yes;
        scan.setView(&view);
    }
    void SetUp() override { site.start(); }

    // A scan from `path` with the Base `basePath`, as the Start button runs it.
    void crawl(const std::string& path, const std::string& basePath = "/site/") {
        scan.setStart(site.url(path));
        scan.setBase(site.url(basePath));
        scan.zcAny_Click(0);
    }
    std::vector<std::string> collected() const { return env.list.rows(); }
    std::string u(const std::string& path) const { return site.url(path); }
    std::vector<std::string> us(const std::vector<std::string>& paths) const {
        std::vector<std::string> out;
        for (const std::string& p : paths) out.push_back(u(p));
        return out;
    }

    Watchdog watchdog;
    ScanSite site;
    ScriptedHost host;
    Settings settings;
    RecordingScanEnv env;
    StatusBarModel bar{kScanReadyStatus};
    SiteScan scan;
    RecordingView view;
};

TEST_F(SiteScanTest, CrawlOpensFilesFirstPagesLastAndCollectsTheSite) {
    crawl("/site/index.html");
    // Files found on a page go to the front of the to-do list (the last
    // found first), pages to its end; a page or file already done, or one
    // spelled in other letter case, is never opened again. The followed
    // redirects show as their two requests.
    EXPECT_EQ(site.paths(),
              (std::vector<std::string>{"/site/index.html", "/site/back", "/site/index.html",
                                        "/site/go-out", "/outside/o.html", "/site/pic.png",
                                        "/site/file.zip", "/site/b.html", "/site/a/page1.html",
                                        "/site/a/img.gif", "/site/missing.html", "/site/big.html",
                                        "/site/a/page2.html", "/site/near.html"}));
    for (const std::string& r : site.referers()) EXPECT_EQ(r, u("/site/index.html"));
    // Inside the Base in visiting order, the rest when found. The redirects
    // are not collected, nor the 404; the big page is read only up to its
    // limit (near.html, not far.html).
    EXPECT_EQ(collected(),
              (std::vector<std::string>{u("/site/index.html"), "http://other.example/x.html",
                                        u("/site/pic.png"), u("/site/file.zip"), u("/site/b.html"),
                                        "mailto:me@other.example", u("/site/a/page1.html"),
                                        u("/site/a/img.gif"), u("/site/big.html"),
                                        u("/site/a/page2.html"), u("/site/near.html")}));
    EXPECT_EQ(env.log,
              (std::vector<std::string>{
                  "Scanner: Redirected to: " + u("/site/index.html") + " from: " + u("/site/back"),
                  "Scanner: Redirected to: " + u("/outside/o.html") + " from: " + u("/site/go-out"),
                  "Scanner: Not Found: " + u("/site/missing.html") +
                      " [General: URL could have been redirected]"}));
    // The main window: busy while scanning, then its reset list and State 2.
    EXPECT_EQ(env.states, (std::vector<int>{kStateBusy, kStateReady}));
    EXPECT_EQ(env.resetLists, 1);
    EXPECT_EQ(bar.Caption(), "Scan finished.");
    EXPECT_EQ(bar.Mode(), 0);
    EXPECT_EQ(scan.State(), kScanIdle);
    EXPECT_EQ(view.states, (std::vector<int>{kScanScanning, kScanIdle}));
    EXPECT_EQ(scan.caption(), "scanner");
    EXPECT_TRUE(scan.toDo().empty());
    EXPECT_EQ(scan.net(), nullptr);  // the engine lives only while scanning
    // Done: every address opened, and the redirect target that was new.
    EXPECT_EQ(scan.done().size(), 13u);
    EXPECT_TRUE(scan.done().contains(u("/outside/o.html")));
    EXPECT_TRUE(scan.done().contains(u("/SITE/A/PAGE1.HTML")));
}

// A file the crawl only opens is asked for its first byte, so its connection
// serves the next address instead of being cut off under a body nobody
// reads; a page by its name is asked whole. An address that turns out a page
// (text/html under a name of no text type) is read whole after all, and an
// empty file (416 to the range) counts as found.
TEST_F(SiteScanTest, AFileOnlyOpenedIsAskedForItsFirstByteOnOneConnection) {
    std::vector<std::string> links;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "big" + std::to_string(i) + ".iso";
        links.push_back(name);
        site.pages["/r/" + name] =
            ScanSite::Page{200, "application/octet-stream", std::string(200000, 'b'), {}};
    }
    links.push_back("view");
    links.push_back("empty.zip");
    site.pages["/r/index.html"] = ScanSite::Page{200, "text/html", test::anchorPage(links), {}};
    site.pages["/r/view"] = ScanSite::Page{200, "text/html", test::anchorPage({"seen.pdf"}), {}};
    site.pages["/r/seen.pdf"] = ScanSite::Page{200, "application/pdf", "%PDF", {}};
    site.pages["/r/empty.zip"] = ScanSite::Page{200, "application/zip", "", {}};
    crawl("/r/index.html", "/r/");
    const std::vector<std::string> paths = site.paths(), ranges = site.ranges();
    ASSERT_EQ(paths.size(), ranges.size());
    std::vector<std::string> whole;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (ranges[i].empty())
            whole.push_back(paths[i]);
        else
            EXPECT_EQ(ranges[i], "bytes=0-0") << paths[i];
    }
    EXPECT_EQ(whole, (std::vector<std::string>{"/r/index.html", "/r/empty.zip", "/r/view"}));
    EXPECT_EQ(paths.size(), 26u);  // view and empty.zip twice
    EXPECT_EQ(site.connections(), 1u);
    EXPECT_TRUE(env.log.empty()) << env.log.front();
    const std::vector<std::string> rows = collected();
    EXPECT_EQ(rows.size(), 24u);  // the page, 20 files, view, empty.zip, seen.pdf
    EXPECT_NE(std::find(rows.begin(), rows.end(), u("/r/seen.pdf")), rows.end());
}

// The crawl reads a page up to Scanner_ReadMax bytes; 0 reads it whole. A
// small rest past the limit is read and dropped, so the connection goes on.
TEST_F(SiteScanTest, TheReadLimitIsTheSetting) {
    struct Case {
        int readMax;
        bool far;  // the link 300,000 bytes down the page is found
        std::size_t connections;
    } cases[] = {{250000, false, 1}, {400000, true, 1}, {0, true, 1}, {1000, false, 2}};
    for (const Case& c : cases) {
        env.reset();
        site.forget();
        settings.Scanner_ReadMax = c.readMax;
        crawl("/site/big.html");
        const std::vector<std::string> rows = collected();
        EXPECT_NE(std::find(rows.begin(), rows.end(), u("/site/near.html")), rows.end())
            << c.readMax;
        EXPECT_EQ(std::find(rows.begin(), rows.end(), u("/site/far.html")) != rows.end(), c.far)
            << c.readMax;
        EXPECT_EQ(site.connections(), c.connections) << c.readMax;
    }
}

TEST_F(SiteScanTest, RedirectsIntoTheBaseAndOutOfItWithForeignRedirectScan) {
    // From outside into the Base: the target is scanned and collected, the
    // address that redirected is not.
    crawl("/entry");
    std::vector<std::string> c = collected();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.front(), u("/site/index.html"));
    EXPECT_EQ(std::count(c.begin(), c.end(), u("/entry")), 0);
    ASSERT_FALSE(env.log.empty());
    EXPECT_EQ(env.log.front(),
              "Scanner: Redirected to: " + u("/site/index.html") + " from: " + u("/entry"));

    // Out of the Base, with Scanner_ForeignRedirectScan on: the foreign page
    // is parsed (its links are queued or collected) but not collected itself.
    env.reset();
    site.forget();
    settings.Scanner_ForeignRedirectScan = true;
    crawl("/site/index.html");
    c = collected();
    EXPECT_EQ(std::count(c.begin(), c.end(), u("/outside/o.html")), 0);
    EXPECT_EQ(std::count(c.begin(), c.end(), u("/outside/deep.html")), 1);
    const std::vector<std::string> paths = site.paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/outside/deep.html"), 0);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/site/index.html"), 2);  // and /site/back

    // Without Scanner_LinkCollectAll, links outside the Base are dropped.
    env.reset();
    settings.Scanner_LinkCollectAll = false;
    crawl("/site/index.html");
    for (const std::string& a : collected()) EXPECT_TRUE(a.starts_with(u("/site/"))) << a;
}

TEST_F(SiteScanTest, AnAddressTheEngineEscapesIsNoRedirect) {
    // The request line carries "%20" where the address has a space; only a
    // redirect the engine followed is logged and replaces the address.
    crawl("/site/sp ace.html");
    EXPECT_EQ(site.paths(), std::vector<std::string>{"/site/sp ace.html"});
    EXPECT_TRUE(env.log.empty()) << env.log.front();
    EXPECT_EQ(collected(), us({"/site/sp ace.html"}));
}

TEST_F(SiteScanTest, LevelModesOpenOnlyTheLevelsWithinTheLimit) {
    struct Case {
        int mode, depth;
        std::vector<std::string> opened;     // paths under /tree/
        std::vector<std::string> collected;  // likewise
    };
    const std::vector<std::string> all = {"l0.html", "f0.zip",  "l1.html", "f1.zip", "l2.html",
                                          "f2.zip",  "l3.html", "f3.zip",  "l4.html"};
    const std::vector<Case> cases = {
        {0, 0, all, all},
        {1, 0, {"l0.html"}, {"l0.html", "f0.zip", "l1.html"}},
        {2, 0, {"l0.html"}, {"l0.html", "f0.zip", "l1.html"}},
        {2,
         2,
         {"l0.html", "f0.zip", "l1.html", "f1.zip", "l2.html"},
         {"l0.html", "f0.zip", "l1.html", "f1.zip", "l2.html", "f2.zip", "l3.html"}},
        {3,
         7,  // any other mode m limits to m - 1
         {"l0.html", "f0.zip", "l1.html", "f1.zip", "l2.html"},
         {"l0.html", "f0.zip", "l1.html", "f1.zip", "l2.html", "f2.zip", "l3.html"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.mode) + " depth " + std::to_string(k.depth));
        env.reset();
        site.forget();
        settings.Scanner_LevelMode = k.mode;
        settings.Scanner_LevelDepth = k.depth;
        crawl("/tree/l0.html", "/tree/");
        std::vector<std::string> opened;
        for (const std::string& p : site.paths()) opened.push_back(p.substr(6));
        EXPECT_EQ(opened, k.opened);
        std::vector<std::string> want;
        for (const std::string& p : k.collected) want.push_back(u("/tree/" + p));
        EXPECT_EQ(collected(), want);
    }
    EXPECT_EQ(ScanLevelLimit(0, 5), -1);
    EXPECT_EQ(ScanLevelLimit(1, 5), 0);
    EXPECT_EQ(ScanLevelLimit(2, 5), 5);
    EXPECT_EQ(ScanLevelLimit(-3, 5), -4);
}

TEST_F(SiteScanTest, CaptionCountsAndStepsFollowTheLists) {
    crawl("/tree/l0.html", "/tree/");
    // t to go, k done: the percentage of k of t + k, halves to even.
    EXPECT_EQ(view.captions,
              (std::vector<std::string>{"50% scanner", "scanner", "75% scanner", "scanner",
                                        "83% scanner", "scanner", "88% scanner", "scanner"}));
    ASSERT_GE(view.infos.size(), 3u);
    EXPECT_EQ(view.infos[0], "0 to go (0 done) :" + u("/tree/l0.html"));
    EXPECT_EQ(view.infos[2], "1 to go (1 done) :" + u("/tree/f0.zip"));
    EXPECT_EQ(bar.steps(), 8);
    EXPECT_EQ(bar.step(), 8);
}

TEST_F(SiteScanTest, CacheSparesOnlyItsLatestEntries) {
    // The cache holds the most recently collected addresses; what fell out
    // of it goes to the main list again, which drops it as a duplicate.
    struct Case {
        int size;
        std::vector<std::string> added;
        std::vector<std::string> cache;
    };
    const std::vector<std::string> order = {"a", "b", "A", "c", "a"};
    for (const Case& k :
         {Case{200, {"a", "b", "c"}, {"a", "b", "c"}}, Case{2, {"a", "b", "c", "a"}, {"c", "a"}},
          Case{1, {"a", "b", "A", "c", "a"}, {"a"}}}) {
        settings.Scanner_Cache = k.size;
        SiteScan s(host, settings, env, bar);
        env.added.clear();
        for (const std::string& a : order) s.ScanLinkCollect(a);
        EXPECT_EQ(env.added, k.added) << k.size;
        std::vector<std::string> cache;
        for (std::size_t i = 0; i < s.cache().size(); ++i) cache.push_back(s.cache().at(i).address);
        EXPECT_EQ(cache, k.cache) << k.size;
    }

    settings.Scanner_Cache = 3;
    env.reset();
    crawl("/site/index.html");
    ASSERT_EQ(scan.cache().size(), 3u);
    EXPECT_EQ(scan.cache().at(0).address, u("/site/big.html"));
    EXPECT_EQ(scan.cache().at(2).address, u("/site/near.html"));
    EXPECT_EQ(collected().size(), 11u);
}

TEST_F(SiteScanTest, OpenAndReadFailuresAreLoggedAndTheCrawlGoesOn) {
    // The take-over of the main list: relative rows get the BASE, or else
    // the folder of the page address; the start address is the Referer only.
    settings.Scanner_ListTake = true;
    const int closed = test::closedPort();
    const std::string dead = "http://127.0.0.1:" + std::to_string(closed) + "/x.html";
    env.list.assign({dead, "b.html", "near.html"});
    env.baseText = "";
    env.page = u("/site/index.html");
    site.pages["/site/b.html"] = ScanSite::Page{200, "text/html", "", {}};
    crawl("/tree/l0.html", "");  // an empty Base lets every address through
    ASSERT_GE(env.log.size(), 2u);
    EXPECT_EQ(env.log[0],
              "(not shown) Scanner: Taking over 3 links of the main list (the start "
              "address is the Referer)");
    EXPECT_EQ(env.log[1],
              "Scanner: Error: The attempt to connect to the server failed. Url(Scan): " + dead);
    EXPECT_EQ(site.paths(), (std::vector<std::string>{"/site/b.html", "/site/near.html"}));
    for (const std::string& r : site.referers()) EXPECT_EQ(r, u("/tree/l0.html"));
    // Everything opened that matched is collected (the dead address was
    // already in the list); the relative rows stand in their full form, once.
    EXPECT_EQ(collected(),
              (std::vector<std::string>{dead, u("/site/b.html"), u("/site/near.html")}));

    // A body cut short is a read failure.
    env.reset();
    settings.Scanner_ListTake = false;
    crawl("/cut.html", "");
    ASSERT_EQ(env.log.size(), 1u);
    EXPECT_TRUE(env.log[0].starts_with("Error: ")) << env.log[0];
    EXPECT_TRUE(env.log[0].ends_with(" Url: " + u("/cut.html"))) << env.log[0];
    EXPECT_GT(env.log[0].size(), std::string("Error:  Url: ").size() + u("/cut.html").size());
    EXPECT_EQ(bar.Caption(), "Scan finished.");
}

// A remote page that links the local disk: a folder, whose listing leads to
// inner/deep.txt, and inner/ itself. deep.txt in the collected list means
// the crawl walked the local disk.
class LocalLinksScanTest : public SiteScanTest {
  protected:
    LocalLinksScanTest() {
        site.pages["/hostile/index.html"] = {
            200,
            "text/html",
            test::anchorPage({"file://" + local.path(),
                              "file://localhost" + local.path() + "inner/", "page.html"}),
            {}};
        site.pages["/hostile/page.html"] = {200, "text/html", test::anchorPage({}), {}};
    }
    test::TempDir local;
};

TEST_F(LocalLinksScanTest, OnlyALocalStartPageOpensLocalFiles) {
    std::filesystem::create_directories(local / "inner");
    test::writeBytes(local / "inner/deep.txt", "private");
    const std::string deep = "file://" + local.path() + "inner/deep.txt";
    const std::string refused =
        "Scanner: Error: a local file is not opened for links from a remote page - Url: ";
    struct Case {
        std::string start, base;
        bool walksDisk;
        std::vector<std::string> refusedLines;
    };
    const Case cases[] = {
        // An empty filter is the start page's folder, not every address.
        {u("/hostile/index.html"), "", false, {}},
        // A filter that takes local addresses in still opens none of them.
        {u("/hostile/index.html"),
         "file://",
         false,
         {refused + "file://" + local.path(),
          refused + "file://localhost" + local.path() + "inner/"}},
        {"file://" + local.path(), "", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + " filter " + c.base);
        env.reset();
        site.forget();
        scan.setStart(c.start);
        scan.setBase(c.base);
        scan.zcAny_Click(0);
        const std::vector<std::string> got = collected();
        EXPECT_EQ(std::count(got.begin(), got.end(), deep), c.walksDisk ? 1 : 0)
            << ::testing::PrintToString(got);
        for (const std::string& line : c.refusedLines)
            EXPECT_EQ(std::count(env.log.begin(), env.log.end(), line), 1) << line;
        for (const std::string& line : env.log)
            if (line.find("local file") != std::string::npos)
                EXPECT_EQ(std::count(c.refusedLines.begin(), c.refusedLines.end(), line), 1)
                    << line;
    }
}

// The take-over of a list that a remote page filled opens none of its local
// files, even from a local start page.
TEST_F(LocalLinksScanTest, TheTakeOverOfARemoteListOpensNoLocalFile) {
    std::filesystem::create_directories(local / "inner");
    test::writeBytes(local / "inner/deep.txt", "private");
    const std::string folder = "file://" + local.path();
    settings.Scanner_ListTake = true;
    for (ListOrigin origin : {ListOrigin::Remote, ListOrigin::Local}) {
        env.reset();
        env.list.assign({folder});
        env.origin = origin;
        scan.setStart(folder);
        scan.setBase("");
        scan.zcAny_Click(0);
        const std::vector<std::string> got = collected();
        const bool walked = std::count(got.begin(), got.end(), folder + "inner/deep.txt") == 1;
        EXPECT_EQ(walked, origin == ListOrigin::Local) << ::testing::PrintToString(got);
        EXPECT_EQ(std::count(env.log.begin(), env.log.end(),
                             "Scanner: Error: a local file is not opened for links from a remote "
                             "page - Url: " +
                                 folder),
                  origin == ListOrigin::Remote ? 1 : 0);
    }
}

// The start page as the Referer: without its user information or fragment.
TEST_F(SiteScanTest, TheRefererCarriesNoUserInformation) {
    scan.setStart("http://alice:pw@127.0.0.1:" + std::to_string(site.http.port) +
                  "/tree/l3.html#part");
    scan.setBase(u("/tree/"));
    scan.zcAny_Click(0);
    ASSERT_FALSE(site.referers().empty());
    for (const std::string& r : site.referers()) EXPECT_EQ(r, u("/tree/l3.html"));
}

TEST_F(SiteScanTest, InvalidStartAndEmptyTakeover) {
    for (const std::string start : {"", "   ", "www.site.example/index.html"}) {
        scan.setStart(start);
        scan.zcAny_Click(0);
        ASSERT_FALSE(host.messages.empty());
        EXPECT_EQ(host.messages.back().text, kScanNoStartText);
        EXPECT_EQ(host.messages.back().buttons, MsgButtons::Ok);
        EXPECT_TRUE(env.states.empty());  // nothing started
    }
    EXPECT_EQ(view.focused, 3);
    EXPECT_EQ(scan.State(), kScanIdle);
}

TEST_F(SiteScanTest, TheTakeOverSaysSoAndAnEmptyMainListScansTheTypedAddress) {
    // Nothing to take over: the typed address is scanned.
    settings.Scanner_ListTake = true;
    std::vector<std::string> captions;
    host.onYield = [&] {
        if (captions.empty() || captions.back() != bar.Caption()) captions.push_back(bar.Caption());
    };
    crawl("/tree/l0.html", "/tree/");
    ASSERT_FALSE(site.paths().empty());
    EXPECT_EQ(site.paths().front(), "/tree/l0.html");
    ASSERT_EQ(collected().size(), 9u);  // five pages and four files
    EXPECT_EQ(collected().front(), u("/tree/l0.html"));
    EXPECT_EQ(bar.Caption(), "Scan finished.");
    EXPECT_EQ(std::count_if(captions.begin(), captions.end(),
                            [](const std::string& c) { return c.starts_with("Taking over"); }),
              0);

    // A list to take over: the status line says so before the first address.
    env.reset();
    site.forget();
    captions.clear();
    env.list.assign({u("/tree/l3.html"), "l4.html"});
    env.baseText = u("/tree/");
    bool said = false;
    host.onYield = [&] {
        if (site.paths().empty() && bar.Caption() == "Taking over 2 links of the main list")
            said = true;
    };
    crawl("/tree/l0.html", "/tree/");
    host.onYield = nullptr;
    EXPECT_TRUE(said);
    const std::vector<std::string> paths = site.paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), "/tree/l3.html");
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/tree/l0.html"), 0);
}

TEST_F(SiteScanTest, ARowMetRelativeAndFullStaysOnceInItsFullForm) {
    // The main list after a Get: relative rows, one of them also there in
    // full (as another page's link gave it), in other letter case too.
    settings.Scanner_ListTake = true;
    settings.Scanner_LevelMode = 1;  // the taken rows only
    env.list.assign({"b.html", u("/site/B.HTML"), "a/page1.html", "pic.png", "b.html"});
    env.baseText = site.base();
    crawl("/site/index.html");
    const std::vector<std::string> rows = collected();
    for (const std::string& row : rows) EXPECT_TRUE(IsValidUrl(row)) << row;
    std::vector<std::string> folded;
    for (std::string row : rows) {
        for (char& ch : row) ch = asciiLower(ch);
        folded.push_back(row);
    }
    std::sort(folded.begin(), folded.end());
    EXPECT_EQ(std::adjacent_find(folded.begin(), folded.end()), folded.end());
    // The order the list had; a dropped double leaves no gap.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], u("/site/B.HTML"));
    EXPECT_EQ(rows[1], u("/site/a/page1.html"));
    EXPECT_EQ(rows[2], u("/site/pic.png"));

    // Without the take-over, a relative row left from before goes once the
    // scan has collected its full address; one it did not meet stays.
    env.reset();
    settings.Scanner_ListTake = false;
    env.list.assign({"a/page2.html", "zz.html"});
    crawl("/site/a/page1.html");
    const std::vector<std::string> after = collected();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], "zz.html");
    EXPECT_EQ(after[1], u("/site/a/page1.html"));
    EXPECT_NE(std::find(after.begin(), after.end(), u("/site/a/page2.html")), after.end());
}

TEST_F(SiteScanTest, StartRefusesWhileTheMainWindowsStateAllowsNoStart) {
    // A scan would take the State over from a running download, Get or
    // filter run and end its loop; idle (0) and ready (2) let it start.
    for (int state = kStateIdle; state <= kStateGenerating; ++state) {
        SCOPED_TRACE(state);
        env.reset();
        env.mainState = state;
        bar.setCaption(kScanReadyStatus);
        crawl("/site/index.html");
        const bool starts = state == kStateIdle || state == kStateReady;
        if (starts) {
            EXPECT_EQ(env.states, (std::vector<int>{kStateBusy, kStateReady}));
            EXPECT_EQ(bar.Caption(), "Scan finished.");
            EXPECT_FALSE(collected().empty());
        } else {
            EXPECT_TRUE(env.states.empty());
            EXPECT_TRUE(collected().empty());
            EXPECT_EQ(bar.Caption(), kScanMainBusyStatus);
            EXPECT_EQ(scan.net(), nullptr);
        }
        EXPECT_EQ(scan.State(), kScanIdle);
        EXPECT_TRUE(host.messages.empty());
    }
}

TEST_F(SiteScanTest, PauseWaitsBetweenAddressesAndStartContinues) {
    std::size_t atPause = 0;
    int pausedLooks = 0;
    host.onYield = [&] {
        if (scan.State() == kScanScanning && site.paths().size() == 2 && atPause == 0) {
            scan.zcAny_Click(1);
            EXPECT_EQ(scan.State(), kScanPauseRequested);
            EXPECT_FALSE(scan.buttonEnabled(ScanButton::Start));
            EXPECT_FALSE(scan.buttonEnabled(ScanButton::Stop));
            atPause = 2;
        } else if (scan.State() == kScanPaused) {
            EXPECT_EQ(bar.Caption(), "-*- paused -*-");
            EXPECT_TRUE(scan.buttonEnabled(ScanButton::Start));
            EXPECT_TRUE(scan.baseButtonsEnabled());
            EXPECT_FALSE(scan.buttonEnabled(ScanButton::Pause));
            EXPECT_TRUE(scan.buttonEnabled(ScanButton::Stop));
            EXPECT_EQ(site.paths().size(), atPause);  // nothing opened while paused
            if (++pausedLooks == 5) scan.zcAny_Click(0);
        }
    };
    crawl("/tree/l0.html", "/tree/");
    EXPECT_EQ(pausedLooks, 5);
    EXPECT_EQ(site.paths().size(), 9u);
    EXPECT_EQ(view.states, (std::vector<int>{kScanScanning, kScanPauseRequested, kScanPaused,
                                             kScanScanning, kScanIdle}));
    EXPECT_EQ(bar.Caption(), "Scan finished.");
}

TEST_F(SiteScanTest, StopAsksAndEndsAfterTheCurrentAddress) {
    // No and Cancel go on; Yes stops once the address in hand is done. The
    // pages found but not visited yet stay uncollected.
    host.fallback = MsgResult::Abort;
    host.answers = {MsgResult::No, MsgResult::Cancel, MsgResult::Yes};
    int asked = 0;
    host.onYield = [&] {
        // While l1's links are added and at the yield after it.
        const std::string& at = bar.Caption();
        if (scan.State() == kScanScanning && site.paths().size() == 3 && asked < 3 &&
            (at.starts_with("Add Link") || at == "done.")) {
            ++asked;
            scan.zcAny_Click(2);
        }
    };
    crawl("/tree/l0.html", "/tree/");
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[0].text, kScanStopQuestion);
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(site.paths(),
              (std::vector<std::string>{"/tree/l0.html", "/tree/f0.zip", "/tree/l1.html"}));
    // l1's links (f1.zip, l2.html) were queued but never collected.
    EXPECT_EQ(collected(), us({"/tree/l0.html", "/tree/f0.zip", "/tree/l1.html"}));
    EXPECT_EQ(bar.Caption(), "Stopped.");
    EXPECT_EQ(scan.State(), kScanIdle);
    EXPECT_TRUE(scan.toDo().empty());
    EXPECT_EQ(env.states, (std::vector<int>{kStateBusy, kStateReady}));
}

TEST_F(SiteScanTest, StopDuringAReadEndsTheReadAtOnce) {
    bool stopped = false;
    host.onYield = [&] {
        if (!stopped && scan.State() == kScanScanning && scan.net() &&
            scan.net()->NetUrl() == u("/slow.html") && bar.Caption().starts_with("reading url:")) {
            stopped = true;
            scan.zcAny_Click(2);
        }
    };
    crawl("/slow-start.html", "");
    site.release.open();
    EXPECT_TRUE(stopped);
    ASSERT_EQ(env.log.size(), 1u);
    EXPECT_EQ(env.log[0],
              "Error: " + TranslateErrorCode(kNetErrCancelled) + " Url: " + u("/slow.html"));
    EXPECT_EQ(site.paths(), (std::vector<std::string>{"/slow-start.html", "/slow.html"}));
    EXPECT_EQ(bar.Caption(), "Stopped.");
}

// The scan's clock is the host's: every yield and idle moves it 250 ms, and
// the status bar's captions at the yields are noted.
class ScanRetryTest : public SiteScanTest {
  protected:
    ScanRetryTest() {
        host.clock = Host::Clock::time_point{} + 1h;
        host.onYield = [this] {
            *host.clock += 250ms;
            if (captions.empty() || captions.back() != bar.Caption())
                captions.push_back(bar.Caption());
            if (onTick) onTick();
        };
    }
    bool countedDown(const std::string& caption) const {
        return std::find(captions.begin(), captions.end(), caption) != captions.end();
    }
    std::function<void()> onTick;
    std::vector<std::string> captions;
};

// A busy page within netretrymax is waited out and visited on the second
// answer; above it, with retries off or an unreadable value, it is the Not
// Found line at once, asked for once.
TEST_F(ScanRetryTest, ABusyPageIsAskedOnceMoreWithinTheLimit) {
    struct Case {
        int status;
        const char* after;
        int max;
        bool retried;
    };
    const Case cases[] = {
        {503, "3", 120, true},      {429, "Sat, 05 Nov 1994 08:49:37 GMT", 120, true},
        {503, "121", 120, false},   {503, "3", 0, false},
        {429, "later", 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.after + " " + std::to_string(c.max));
        settings.netretrymax = c.max;
        settings.Scanner_LevelMode = 2;
        settings.Scanner_LevelDepth = 1;
        site.forget();
        env.reset();
        captions.clear();
        site.setBusy("/tree/l1.html", {c.status, c.after, 1});
        crawl("/tree/l0.html", "/tree/");
        std::vector<std::string> paths = {"/tree/l0.html", "/tree/f0.zip", "/tree/l1.html"};
        if (c.retried) {
            paths.push_back("/tree/l1.html");
            EXPECT_TRUE(env.log.empty()) << ::testing::PrintToString(env.log);
            // The page was read: its links are collected.
            const std::vector<std::string> got = collected();
            EXPECT_NE(std::find(got.begin(), got.end(), u("/tree/f1.zip")), got.end());
        } else {
            EXPECT_EQ(env.log,
                      std::vector<std::string>{"Scanner: Not Found: " + u("/tree/l1.html") +
                                               " [General: URL could have been redirected]"});
        }
        EXPECT_EQ(site.paths(), paths);
        EXPECT_EQ(countedDown("Retry in 3 s: " + u("/tree/l1.html")),
                  c.retried && c.after[0] == '3');
        EXPECT_EQ(bar.Caption(), "Scan finished.");
    }
}

// Stop during the wait ends it at once: the Not Found line, nothing more
// opened, and the scan stops as after any address.
TEST_F(ScanRetryTest, StopDuringTheWaitEndsIt) {
    site.setBusy("/tree/f0.zip", {503, "100", 5});
    std::optional<Host::Clock::time_point> stoppedAt;
    onTick = [&] {
        if (!stoppedAt && bar.Caption().starts_with("Retry in ")) {
            scan.zcAny_Click(2);  // answered Yes
            stoppedAt = *host.clock;
        }
    };
    crawl("/tree/l0.html", "/tree/");
    ASSERT_TRUE(stoppedAt);
    EXPECT_LE(*host.clock - *stoppedAt, 1s);
    EXPECT_EQ(site.paths(), (std::vector<std::string>{"/tree/l0.html", "/tree/f0.zip"}));
    EXPECT_EQ(env.log, std::vector<std::string>{"Scanner: Not Found: " + u("/tree/f0.zip") +
                                                " [General: URL could have been redirected]"});
    EXPECT_EQ(bar.Caption(), "Stopped.");
    EXPECT_EQ(scan.State(), kScanIdle);
}

TEST_F(SiteScanTest, BaseButtonsCutTheAnchorBackLevelByLevel) {
    scan.setStart("http://h/a/b/c.html");
    scan.setBase("typed");
    struct Press {
        int button;
        const char* base;
        int level;
    };
    // [ - ] before |-> works on the empty anchor; [ + ] at level 0 does
    // nothing; cutting stops at the server.
    const Press presses[] = {
        {1, "", 1},
        {0, "http://h/a/b/c.html", 0},
        {2, "http://h/a/b/c.html", 0},
        {1, "http://h/a/b/", 1},
        {1, "http://h/a/", 2},
        {1, "http://h/", 3},
        {1, "http://h/", 4},
        {1, "http://h/", 4},
        {2, "http://h/", 3},
        {2, "http://h/a/", 2},
        {2, "http://h/a/b/", 1},
        {2, "http://h/a/b/c.html", 0},
    };
    for (const Press& p : presses) {
        scan.txtInBaseCmd_Click(p.button);
        EXPECT_EQ(scan.base(), p.base) << p.button << " " << p.base;
        EXPECT_EQ(scan.BaseLevel(), p.level) << p.button << " " << p.base;
    }
    EXPECT_EQ(scan.BaseAnchor(), "http://h/a/b/c.html");
    // The anchor is the start box as it stood when |-> was pressed.
    scan.setStart("http://h/x/");
    scan.txtInBaseCmd_Click(1);
    EXPECT_EQ(scan.base(), "http://h/a/b/");

    // While scanning the Base buttons are disabled.
    scan.setState(kScanScanning);
    scan.txtInBaseCmd_Click(0);
    EXPECT_EQ(scan.base(), "http://h/a/b/");
}

TEST_F(SiteScanTest, ButtonTableAndCloseRules) {
    struct Row {
        int state;
        bool start, pause, stop;
    };
    for (const Row& r :
         {Row{0, true, false, false}, Row{1, false, true, true}, Row{2, false, false, false},
          Row{3, true, false, true}, Row{4, false, false, false}}) {
        scan.setState(r.state);
        EXPECT_EQ(scan.buttonEnabled(ScanButton::Start), r.start) << r.state;
        EXPECT_EQ(scan.baseButtonsEnabled(), r.start) << r.state;
        EXPECT_EQ(scan.buttonEnabled(ScanButton::Pause), r.pause) << r.state;
        EXPECT_EQ(scan.buttonEnabled(ScanButton::Stop), r.stop) << r.state;
    }

    // Idle: the close question; No keeps the window.
    scan.setState(kScanIdle);
    host.answers = {MsgResult::No, MsgResult::Yes};
    EXPECT_FALSE(scan.closeRequested());
    EXPECT_TRUE(scan.closeRequested());
    EXPECT_EQ(host.messages.back().text, kScanCloseQuestion);
    EXPECT_EQ(host.messages.back().buttons, MsgButtons::YesNo);

    // Scanning: the Stop question, and the close is refused whatever the answer.
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        scan.setState(kScanScanning);
        host.answers = {answer};
        EXPECT_FALSE(scan.closeRequested());
        EXPECT_EQ(host.messages.back().text, kScanStopQuestion);
        EXPECT_EQ(scan.State(), answer == MsgResult::Yes ? kScanStopRequested : kScanScanning);
    }

    scan.zmSpref_Click();
    EXPECT_EQ(env.preferences, 1);
}

TEST_F(SiteScanTest, TextTypesAndLinkResolution) {
    const std::vector<std::string> types = ScanTextTypes(kDefaultTextTypes);
    EXPECT_EQ(types.size(), 17u);
    EXPECT_EQ(types.back(), "/");
    EXPECT_TRUE(ScanIsTextType("http://h/A.HTML", types));
    EXPECT_TRUE(ScanIsTextType("http://h/dir/", types));
    EXPECT_FALSE(ScanIsTextType("http://h/a.html?x=1", types));
    EXPECT_FALSE(ScanIsTextType("http://h/f.zip", types));
    EXPECT_TRUE(ScanIsTextType("anything", ScanTextTypes(".zip,")));  // an empty ending fits all
    EXPECT_EQ(ScanTextTypes(""), std::vector<std::string>{""});

    struct Case {
        const char* link;
        const char* want;
    };
    const char* page = "http://u@h:81/d/p.html";
    const char* base = "http://u@h:81/d/";
    for (const Case& c : {
             Case{"  x.html  ", "http://u@h:81/d/x.html"},
             Case{"", "http://u@h:81/d/"},
             Case{"/top/y.html#part", "http://u@h:81/top/y.html"},  // the port stays
             Case{"//other.example/z", "http://other.example/z"},
             Case{"../up/./a.html", "http://u@h:81/up/a.html"},
             Case{"HTTPS://e.example/a b", "HTTPS://e.example/a b"},
             Case{"mailto:me@h", "mailto:me@h"},
             Case{"#only", "http://u@h:81/d/"},
         }) {
        EXPECT_EQ(ScanLinkResolve(c.link, page, base), c.want) << c.link;
    }
    EXPECT_EQ(ScanServerRoot("ftp://h/x"), "ftp://h");
    EXPECT_EQ(ScanServerRoot("x.html"), "");
}

}  // namespace
}  // namespace tv
