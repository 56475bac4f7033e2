// tarvik-grab --download FOLDER --dry-run: one tab-separated line per row and
// a summary on standard output, no request and nothing written.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "support/net_support.h"
#include "support/run_grab.h"
#include "support/tempdir.h"

namespace tv {
namespace {

using namespace std::chrono_literals;

TEST(GrabPreview, ListsEveryRowWithoutARequest) {
    nettest::Watchdog watchdog{20s};
    nettest::HttpServer server;
    std::atomic<int> hits{0};
    server.srv.Get(R"(/(.*))", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("x", "application/zip");
    });
    server.start();
    test::TempDir dir;
    std::filesystem::create_directories(dir / "dl");
    test::writeBytes(dir / "dl/old.zip", "12345");
    const std::string a = server.url("/f/a.zip"), old = server.url("/f/old.zip"),
                      again = server.url("/g/a.zip"), dynamic = server.url("/get?id=1");
    test::writeBytes(dir / "list.txt",
                     a + "\r\n" + old + "\r\n" + again + "\r\nrel.zip\r\n" + dynamic + "\r\n");

    test::GrabRun r = test::runGrab("--list --download " + (dir / "dl") + " --naming 1 --dry-run " +
                                    (dir / "list.txt") + " 2>&1");
    const std::string dl = dir / "dl/";
    EXPECT_EQ(r.out, "1\t" + a + "\t" + dl + "a.zip\tnew\n" +                             //
                         "2\t" + old + "\t" + dl + "old.zip\texists (local 5 bytes)\n" +  //
                         "3\t" + again + "\t" + dl + "a.zip\tsame path as row 1\n" +      //
                         "4\trel.zip\t\trefused: Error: Invalid Url (probably base is "
                         "missing) Url: rel.zip\n" +
                         "5\t" + dynamic + "\t" + dl + "get_id=1\tnew (name may change)\n" +
                         "preview: 5 row(s): 2 new, 1 exists, 1 same path, 1 refused; "
                         "no request made\n" +
                         "1 rows are relative and there is no BASE\n");
    EXPECT_EQ(r.status, 1);  // a row is refused
    EXPECT_EQ(hits.load(), 0);
    EXPECT_EQ(test::readBytes(dir / "dl/old.zip"), "12345");
    EXPECT_FALSE(std::filesystem::exists(dir / "dl/a.zip"));

    // Without a refused row it exits 0; a missing folder is not created.
    r = test::runGrab("--list --download " + (dir / "new/sub") + " --dry-run " +
                      (dir / "list.txt") + " --base " + server.url("/f/p.html") + " 2>/dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    EXPECT_EQ(hits.load(), 0);
}

// `--list -` fed what `printf 'a.gz\nb.png\n'` writes: one row a line, and
// the dry run counts two.
TEST(GrabPreview, AListWithLfLineEndsOnStandardInputIsOneRowALine) {
    test::TempDir dir;
    test::writeBytes(dir / "in.txt", "a.gz\nb.png\n");
    test::GrabRun r = test::runGrab("--list --download " + (dir / "dl") +
                                    " --base http://h.dom/f/p.html --naming 1 --dry-run - 2>&1 < " +
                                    (dir / "in.txt"));
    EXPECT_EQ(r.out, "1\thttp://h.dom/f/a.gz\t" + (dir / "dl/a.gz") + "\tnew\n" +
                         "2\thttp://h.dom/f/b.png\t" + (dir / "dl/b.png") + "\tnew\n" +
                         "preview: 2 row(s): 2 new, 0 exists, 0 same path, 0 refused; "
                         "no request made\n");
    EXPECT_EQ(r.status, 0);
}

TEST(GrabPreview, DryRunGoesWithDownload) {
    test::TempDir dir;
    test::writeBytes(dir / "list.txt", "http://h.dom/a.zip\r\n");
    test::GrabRun r = test::runGrab("--list --dry-run " + (dir / "list.txt") + " 2>&1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "tarvik-grab: --dry-run goes with --download\n");
}

}  // namespace
}  // namespace tv
