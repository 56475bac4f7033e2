// Runs tarvik-grab with --list and --filter as a script would: list files read
// line by line, a pad's checked groups and filters applied in the pad's order
// before --full, the settings the filters read, and a pad that does not read.
#include <gtest/gtest.h>

#include <string>

#include "support/run_grab.h"
#include "support/tempdir.h"

namespace {

using tv::test::GrabRun;
using tv::test::readBytes;
using tv::test::TempDir;
using tv::test::writeBytes;

// The tests feed rows and a saved pad to the program and compare the printed rows, the error text
// and the exit status. In this pad "full size" turns thumb/ into full/, and "cut" then keeps rows
// beginning with img/full/ and takes that prefix off, so an img/thumb/ row survives only if the
// two run in this order. The two File Type filters must have no effect: one is unchecked itself,
// the other is checked inside an unchecked group.
const char kPad[] =
    "<filterdeck selected=\"0\">\r\n"
    "\t<group caption=\"on\" enabled=\"1\" collapsed=\"0\" >\r\n"
    "\t\t<filter type=\"Find (and Replace)\" caption=\"full size\" enabled=\"1\" collapsed=\"0\" "
    ">\r\n"
    "\t\t\t<data name=\"find\" value=\"thumb/\" />\r\n"
    "\t\t\t<data name=\"action\" value=\"2\" />\r\n"
    "\t\t\t<data name=\"replace\" value=\"full/\" />\r\n"
    "\t\t</filter>\r\n"
    "\t\t<filter type=\"File Type\" caption=\"off\" enabled=\"0\" collapsed=\"0\" >\r\n"
    "\t\t</filter>\r\n"
    "\t</group>\r\n"
    "\t<group caption=\"off\" enabled=\"0\" collapsed=\"0\" >\r\n"
    "\t\t<filter type=\"File Type\" caption=\"greyed\" enabled=\"1\" collapsed=\"0\" >\r\n"
    "\t\t</filter>\r\n"
    "\t</group>\r\n"
    "\t<filter type=\"Pre- and Suf-fix\" caption=\"cut\" enabled=\"1\" collapsed=\"0\" >\r\n"
    "\t\t<data name=\"prefix\" value=\"img/full/\" />\r\n"
    "\t\t<data name=\"cut\" value=\"1\" />\r\n"
    "\t</filter>\r\n"
    "</filterdeck>\r\n";

struct Grab {
    TempDir dir;
    // Runs with standard input from `input`; standard error is kept apart.
    GrabRun run(const std::string& args, const std::string& input = {}) {
        // The file is written even for empty input, so a run that reads standard input meets its
        // end at once instead of waiting for a terminal.
        writeBytes(dir / "stdin", input);
        GrabRun r = tv::test::runGrab(args + " <" + (dir / "stdin") + " 2>" + (dir / "stderr"));
        // Each run replaces err, so a test has to look at it before starting the next one.
        err = readBytes(dir / "stderr");
        return r;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        writeBytes(dir / name, bytes);
        return dir / name;
    }
    std::string err;
};

TEST(TarvikGrabList, EveryLineIsARow) {
    Grab g;
    GrabRun r = g.run("--list -", "b\r\na\r\n\r\n b \r\nb\r\nx\ny\rz");
    EXPECT_EQ(r.status, 0) << g.err;
    // The blank line, the spaces around b and the second b all stay, and z counts without a line
    // end. The lone CR is printed as LF; a lone LF looks the same here whether or not it ended a
    // row.
    EXPECT_EQ(r.out, "b\na\n\n b \nb\nx\ny\nz\n");
    EXPECT_EQ(g.run("--list " + g.file("empty.tls", "")).status, 1);
}

TEST(TarvikGrabFilter, CheckedGroupsAndFiltersRunInPadOrder) {
    Grab g;
    const std::string pad = g.file("pad.fdk", kPad);
    GrabRun r = g.run("--list --filter " + pad + " -", "img/thumb/a.jpg\r\nimg/b.jpg\r\n");
    EXPECT_EQ(r.status, 0) << g.err;
    // img/thumb/a.jpg becomes img/full/a.jpg and then a.jpg. img/b.jpg lacks the prefix and is
    // removed.
    EXPECT_EQ(r.out, "a.jpg\n");
    EXPECT_EQ(g.err, "");
}

TEST(TarvikGrabFilter, RowsAreFilteredBeforeFullAddressesAreFormed) {
    Grab g;
    const std::string pad = g.file("pad.fdk", kPad);
    GrabRun r =
        g.run("--full --base http://h/d/page.html --filter " + pad + " -",
              "<a href=\"img/thumb/a.jpg\"> <a href=\"img/full/b.jpg\"> <a href=\"c.jpg\">");
    EXPECT_EQ(r.status, 0) << g.err;
    // Had the addresses been formed first, no row would begin with img/full/ and nothing would be
    // left. c.jpg is missing because it never had the prefix.
    EXPECT_EQ(r.out, "http://h/d/a.jpg\nhttp://h/d/b.jpg\n");
}

TEST(TarvikGrabFilter, FiltersReadTheSettings) {
    Grab g;
    const std::string pad =
        g.file("pad.fdk",
               "<filterdeck selected=\"0\"><filter type=\"Cleanup\" caption=\"c\" enabled=\"1\">"
               "<data name=\"opts\" value=\"8\" /></filter></filterdeck>");
    const std::string ini = g.file("t.ini", "Scanner_TextTypes=.zip,\r\n");
    GrabRun r =
        g.run("--list --settings " + ini + " --filter " + pad + " -", "a.zip\r\nb.html\r\nc/\r\n");
    EXPECT_EQ(r.status, 0) << g.err;
    // a.zip goes because the settings list .zip; the other two rows do not match that entry.
    EXPECT_EQ(r.out, "b.html\nc/\n");
}

TEST(TarvikGrabFilter, APadThatDoesNotReadPrintsNoRows) {
    Grab g;
    // Two groups are opened but only one is closed, so the pad ends inside the outer group.
    const std::string broken =
        g.file("broken.fdk",
               "<filterdeck selected=\"0\"><group caption=\"a\" enabled=\"1\"><group caption=\"b\" "
               "enabled=\"1\"></group></filterdeck>");
    GrabRun r = g.run("--list --filter " + broken + " -", "a\r\n");
    EXPECT_EQ(r.status, 2);
    // The row is not passed through unfiltered when the pad fails to read.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(g.err, "Error: No closing Tag found.\n");

    r = g.run("--list --filter " + (g.dir / "missing.fdk") + " -", "a\r\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(g.err, "tarvik-grab: cannot read " + (g.dir / "missing.fdk") +
                         ": No such file or directory\n");

    EXPECT_EQ(g.run("--filter").status, 2);
    EXPECT_NE(g.err.find("--filter needs a value"), std::string::npos);
}

TEST(TarvikGrabFilter, HelpListsTheOptions) {
    Grab g;
    GrabRun r = g.run("--help");
    EXPECT_NE(r.out.find("--list"), std::string::npos);
    EXPECT_NE(r.out.find("--filter PAD"), std::string::npos);
}

}  // namespace
