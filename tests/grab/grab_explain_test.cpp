// tarvik-grab --filter --explain: a line on standard error for every row a
// filter removed or changed, in the order the filters ran, while standard
// output is what it is without --explain.
#include <gtest/gtest.h>

#include <string>

#include "support/run_grab.h"
#include "support/tempdir.h"

namespace {

using tv::test::GrabRun;
using tv::test::readBytes;
using tv::test::TempDir;
using tv::test::writeBytes;

// "full size" in the group "pictures", then "cut", which keeps only what
// begins with img/full/ and cuts that off.
const char kPad[] =
    "<filterdeck selected=\"0\">\r\n"
    "\t<group caption=\"pictures\" enabled=\"1\" collapsed=\"0\" >\r\n"
    "\t\t<filter type=\"Find (and Replace)\" caption=\"full size\" enabled=\"1\" collapsed=\"0\" "
    ">\r\n"
    "\t\t\t<data name=\"find\" value=\"thumb/\" />\r\n"
    "\t\t\t<data name=\"action\" value=\"2\" />\r\n"
    "\t\t\t<data name=\"replace\" value=\"full/\" />\r\n"
    "\t\t</filter>\r\n"
    "\t</group>\r\n"
    "\t<filter type=\"Pre- and Suf-fix\" caption=\"cut\" enabled=\"1\" collapsed=\"0\" >\r\n"
    "\t\t<data name=\"prefix\" value=\"img/full/\" />\r\n"
    "\t\t<data name=\"cut\" value=\"1\" />\r\n"
    "\t</filter>\r\n"
    "</filterdeck>\r\n";

struct Grab {
    TempDir dir;
    GrabRun run(const std::string& args) {
        GrabRun r = tv::test::runGrab(args + " 2>" + (dir / "stderr"));
        err = readBytes(dir / "stderr");
        return r;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        writeBytes(dir / name, bytes);
        return dir / name;
    }
    std::string err;
};

TEST(TarvikGrabExplain, PrintsEachRemovalAndChangeToStandardError) {
    Grab g;
    const std::string pad = g.file("pad.fdk", kPad);
    const std::string list =
        g.file("rows.tls", "img/thumb/a.jpg\r\nimg/b.jpg\r\nimg/thumb/t\tb.jpg\r\n");
    GrabRun plain = g.run("--list --filter " + pad + " " + list);
    EXPECT_EQ(plain.status, 0) << g.err;
    EXPECT_EQ(plain.out, "a.jpg\nt\tb.jpg\n");
    EXPECT_EQ(g.err, "");

    GrabRun explained = g.run("--list --filter " + pad + " --explain " + list);
    EXPECT_EQ(explained.status, 0);
    EXPECT_EQ(explained.out, plain.out);
    EXPECT_EQ(g.err,
              "changed\t1\tfull size\timg/thumb/a.jpg\timg/full/a.jpg\n"
              "changed\t3\tfull size\timg/thumb/t\\tb.jpg\timg/full/t\\tb.jpg\n"
              "changed\t1\tcut\timg/full/a.jpg\ta.jpg\n"
              "removed\t2\tcut\timg/b.jpg\n"
              "changed\t3\tcut\timg/full/t\\tb.jpg\tt\\tb.jpg\n");

    // No rows: nothing to explain.
    GrabRun none = g.run("--list --filter " + pad + " --explain " + g.file("empty.tls", ""));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(g.err, "");
}

TEST(TarvikGrabExplain, GoesWithFilterOnly) {
    Grab g;
    const std::string list = g.file("rows.tls", "a\r\n");
    GrabRun r = g.run("--list --explain " + list);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(g.err.find("--explain goes with --filter"), std::string::npos) << g.err;
    EXPECT_NE(g.run("--help").out.find("--explain"), std::string::npos);
}

}  // namespace
