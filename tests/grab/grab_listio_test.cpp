// tarvik-grab's list file, HTML export and site-map flags, as a script uses
// them: the bytes of the files they write, their errors, and their rules
// with the other flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_grab.h"
#include "support/tempdir.h"

namespace {

using tv::test::GrabRun;
using tv::test::readBytes;
using tv::test::TempDir;
using tv::test::writeBytes;

// Standard error joined to standard output.
GrabRun grab(const std::string& args) {
    // Joining the streams lets one string hold both rows and messages. The empty standard input
    // keeps a "-" argument from blocking.
    return tv::test::runGrab(args + " 2>&1 </dev/null");
}

std::string fixture(const char* name) {
    return std::string(TARVIK_FIXTURES) + "/" + name;
}

TEST(TarvikGrabListFile, SavesTheRowsAsAListFile) {
    TempDir dir;
    // Relative rows and an empty last row come back; a LF ends a row too,
    // and the saved file ends each with CR LF.
    writeBytes(dir / "in.tls", "a\r\nb\nc\r\nhttp://h/d\r\n\r\n");
    GrabRun r = grab("--list " + dir / "in.tls" + " --save-list " + dir / "out.tls");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readBytes(dir / "out.tls"), "a\r\nb\r\nc\r\nhttp://h/d\r\n\r\n");

    writeBytes(dir / "p.html", "<a href=\"x.zip\"> <a href=\"ftp://o/y\">");
    r = grab("--full --base http://h/d/p.html --save-list " + dir / "full.tls" + " " +
             dir / "p.html");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readBytes(dir / "full.tls"), "http://h/d/x.zip\r\nftp://o/y\r\n");
}

// A list that is only printed or saved goes from the file to the output
// without a list in between; a pad that changes nothing sends it through the
// list. Both give the same bytes and exit status for every kind of line.
TEST(TarvikGrabListFile, RowsPassedStraightThroughAreTheListsRows) {
    TempDir dir;
    writeBytes(dir / "none.fdk", "<filterdeck selected=\"0\">\r\n</filterdeck>\r\n");
    const std::string throughList = " --filter " + dir / "none.fdk";
    const char* const texts[] = {
        "",
        "\r\n",
        "a",
        "a\r\nb\nc\rd",
        "a\r\r\nb\n\n\rc\r",
        " sp \r\nA\r\na\r\nx.zip\r\nhttp://o/y\r\n",
    };
    for (const char* text : texts) {
        writeBytes(dir / "in.tls", text);
        for (const char* full : {"", " --full --base http://h/d/p.html"}) {
            const std::string in = " --list " + dir / "in.tls" + full;
            GrabRun direct = grab(in + " --save-list " + dir / "direct.tls");
            GrabRun listed = grab(in + throughList + " --save-list " + dir / "listed.tls");
            EXPECT_EQ(direct.status, listed.status) << text << full;
            EXPECT_EQ(direct.out, "") << text << full;
            EXPECT_EQ(readBytes(dir / "direct.tls"), readBytes(dir / "listed.tls")) << text << full;
            direct = grab(in);
            listed = grab(in + throughList);
            EXPECT_EQ(direct.status, listed.status) << text << full;
            EXPECT_EQ(direct.out, listed.out) << text << full;
        }
    }
    EXPECT_EQ(grab("--list " + dir / "missing.tls").out,
              "tarvik-grab: cannot read " + dir / "missing.tls" + ": No such file or directory\n");
}

TEST(TarvikGrabListFile, AFileThatCannotBeWrittenIsAnError) {
    TempDir dir;
    writeBytes(dir / "in.tls", "a\r\n");
    std::filesystem::create_directory(dir / "sub");
    for (const char* flag : {"--save-list ", "--export-html "}) {
        // The parent folder "no" does not exist, so the file cannot be created; the writer is not
        // expected to make missing folders.
        const std::string target = dir / "no/such.file";
        GrabRun r = grab(std::string("--list ") + dir / "in.tls" + " " + flag + target);
        EXPECT_EQ(r.status, 2) << flag;
        EXPECT_EQ(r.out, "tarvik-grab: cannot write " + target + ": No such file or directory\n");
        // A folder where the file should be: it stays a folder.
        r = grab(std::string("--list ") + dir / "in.tls" + " " + flag + dir / "sub");
        EXPECT_EQ(r.status, 2) << flag;
        EXPECT_EQ(r.out, "tarvik-grab: cannot write " + dir / "sub" + ": Is a directory\n");
        // This would fail if the writer removed the target or put a file in its place.
        EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    }
}

TEST(TarvikGrabExport, PagesMatchTheWindowsExport) {
    TempDir dir;
    writeBytes(dir / "example.tls", "a.zip\r\nftp://o/b.zip\r\n");
    GrabRun r =
        grab("--list " + dir / "example.tls" +
             " --base http://h/x.html --title T --headline --export-html " + dir / "example.html");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The fixture is compared byte for byte, so line ends and spacing count as much as the markup.
    EXPECT_EQ(readBytes(dir / "example.html"), readBytes(fixture("export_example.html")));

    // These rows hold the characters that mean something in HTML: the angle brackets, the
    // ampersand and the double quote.
    writeBytes(dir / "escaped.tls", "a<b&c\".zip\r\nhttp://o/?q=\"x\"&y=>\r\n");
    // The shell takes part here. Single quotes carry the title through unchanged, printf turns the
    // escapes into a real CR and LF, and the double quotes around it keep the description a single
    // argument.
    r = grab("--list " + dir / "escaped.tls" +
             " --base http://h/d/p.html --title 'Tom & \"Jerry\" <3' --headline --new-window"
             " --description \"$(printf 'Links <b>we</b> like:\\r\\n<i>all</i> of them')\""
             " --export-html " +
             dir / "escaped.html");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readBytes(dir / "escaped.html"), readBytes(fixture("export_escaped.html")));

    // The title defaults to the page address; an empty list is a page
    // without links and exit status 1.
    writeBytes(dir / "empty.tls", "");
    r = grab("--list " + dir / "empty.tls" + " --base http://h/p.html --export-html " +
             dir / "empty.html");
    // Status 1 only says that there were no rows; the page is written all the same.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readBytes(dir / "empty.html"),
              "<html>\r\n<head><title>http://h/p.html</title></head>\r\n<body>\r\n</body>\r\n"
              "</html>\r\n");
}

TEST(TarvikGrabMap, RowsFromASiteMap) {
    TempDir dir;
    writeBytes(dir / "site.map",
               "### SITEMAP1 INTELLITAMPER\r\nDOMAIN##h\r\nFOLDER##/a/\r\nFILE##x.html\t12\r\n"
               "FILE##X.HTML\r\nEXTRALINK##ftp://o/b\r\n");
    GrabRun r = grab("--import-map " + dir / "site.map");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "http://h/a/x.html\nftp://o/b\n");

    writeBytes(dir / "other.map", "SITEMAP\r\nEXTRALINK##http://e/\r\n");
    r = grab("--import-map " + dir / "other.map" + " --save-list " + dir / "m.tls");
    EXPECT_EQ(r.status, 0);
    // An unexpected first line brings a warning but does not stop the import: the status is 0 and
    // the row is saved. The rows go to the file, so the message is all that is printed.
    EXPECT_EQ(r.out, "tarvik-grab: Not an Intellitemper Map File maybe\n");
    EXPECT_EQ(readBytes(dir / "m.tls"), "http://e/\r\n");

    r = grab("--import-map " + dir / "gone.map");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out,
              "tarvik-grab: cannot read " + dir / "gone.map" + ": No such file or directory\n");
}

TEST(TarvikGrabListFile, FlagsThatDoNotGoTogether) {
    // Each message is a part of the expected text, which lets one case check the start of a
    // sentence and another its end.
    const struct {
        std::string args, message;
    } cases[] = {
        {"--title T -",
         "--title, --headline, --new-window and --description go with --export-html"},
        {"--headline -", "go with --export-html"},
        {"--import-map a.map b.html", "--import-map takes the rows from its FILE"},
        {"--import-map a.map --list", "--import-map takes the rows from its FILE"},
        {"--save-list a --export-html b -", "exclude each other"},
        {"--save-list a --download d -", "exclude each other"},
        {"--export-html b --reroute wget -", "exclude each other"},
        {"--save-list", "--save-list needs a value"},
    };
    for (const auto& c : cases) {
        GrabRun r = grab(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        // Status 2 alone would not do, because an unreadable file gives it too; the text shows
        // that the combination was refused.
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << ": " << r.out;
    }
    GrabRun help = grab("--help");
    for (const char* flag : {"--save-list FILE", "--export-html FILE", "--title TEXT", "--headline",
                             "--new-window", "--description TEXT", "--import-map FILE"}) {
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
