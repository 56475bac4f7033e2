#include "core/cmdline.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/strutil.h"
#include "support/tempdir.h"

namespace tv {
namespace {

using Form = CommandLineStart::Form;

struct SplitCase {
    std::string line;
    Form form;
    std::string address, file, error;
};

// GoogleTest finds this by the argument's namespace, so it has to stay in the same one as
// SplitCase. A failing case then shows its command line.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.line);
}

class CommandLineSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplitTest, Splits) {
    const SplitCase& c = GetParam();
    CommandLineStart s = CommandLine_Split(c.line);
    EXPECT_EQ(s.form, c.form);
    EXPECT_EQ(s.address, c.address);
    EXPECT_EQ(s.handoffFile, c.file);
    EXPECT_EQ(s.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineSplitTest,
    ::testing::Values(
        SplitCase{"/u:http://server.dom/a page/x.html/s:tarvik.l00", Form::Handoff,
                  "http://server.dom/a page/x.html", "tarvik.l00", ""},
        SplitCase{"   /u:http://x/s:tarvik.l07  ", Form::Handoff, "http://x", "tarvik.l07", ""},
        // An occurrence inside the first three characters does not end the address.
        SplitCase{"/u:ab/s:tarvik.l00/s:tarvik.l01", Form::Handoff, "ab/s:tarvik.l00", "tarvik.l01",
                  ""},
        SplitCase{"/u:a/s:tarvik.l00", Form::Handoff, "", "",
                  "Invalid command line: /u:a/s:tarvik.l00"},
        SplitCase{"/u:http://x", Form::Handoff, "", "", "Invalid command line: /u:http://x"},
        SplitCase{"/u:http://x/s:../x", Form::Handoff, "", "",
                  "Invalid command line: /u:http://x/s:../x"},
        SplitCase{"/u:http://x/s:/etc/passwd", Form::Handoff, "", "",
                  "Invalid command line: /u:http://x/s:/etc/passwd"},
        SplitCase{"/u:http://x/s:tarvik.l0", Form::Handoff, "", "",
                  "Invalid hand-off file name: tarvik.l0"},
        SplitCase{"/u:http://x/s:tarvik.l001", Form::Handoff, "", "",
                  "Invalid hand-off file name: tarvik.l001"},
        SplitCase{"/u:http://x/s:tarvik.lab", Form::Handoff, "", "",
                  "Invalid hand-off file name: tarvik.lab"},
        SplitCase{"/u:http://x/s:tarvik.l00/../../etc/passwd", Form::Handoff, "", "",
                  "Invalid hand-off file name: tarvik.l00/../../etc/passwd"},
        SplitCase{"/u:http://x/s:tarvik.l/../x", Form::Handoff, "", "",
                  "Invalid hand-off file name: tarvik.l/../x"},
        SplitCase{"/U:http://x/s:tarvik.l00 more", Form::Plain, "/U:http://x/s:tarvik.l00", "", ""},
        SplitCase{"  server.dom/x more words", Form::Plain, "server.dom/x", "", ""},
        SplitCase{"http://a/b", Form::Plain, "http://a/b", "", ""},
        SplitCase{"--paste-list", Form::PasteList, "", "", ""},
        SplitCase{" --paste-list  ", Form::PasteList, "", "", ""},
        SplitCase{"--paste-list http://h/", Form::Plain, "--paste-list", "", ""},
        SplitCase{"   ", Form::Plain, "", "", ""}, SplitCase{"", Form::Plain, "", "", ""}));

// A file manager starts the program on a list or a pad file, by path or by
// file: address; anything that is not an existing local regular file of that
// kind stays an address to Get, so a page's address never opens a file.
TEST(CommandLine, AnExistingListOrPadFileIsOpened) {
    test::TempDir dir;
    const std::string list = dir / "my lists/a.TLS";
    const std::string pad = dir / "p.fdk";
    std::filesystem::create_directories(dir / "my lists");
    std::filesystem::create_directories(dir / "folder.tls");
    test::writeBytes(list, "http://h/a\r\n");
    test::writeBytes(pad, "<filterdeck>\r\n");
    ::mkfifo((dir / "fifo.tls").c_str(), 0600);
    std::filesystem::create_directories(dir / "http:/h");
    test::writeBytes(dir / "http:/h/x.tls", "x");
    const std::string listAddress = "file://" + replaceAll(list, " ", "%20");
    struct Case {
        std::string line;
        Form form;
        std::string file;
    } cases[] = {
        {listAddress + " more", Form::ListFile, list},
        {"file://localhost" + replaceAll(list, " ", "%20"), Form::ListFile, list},
        {"file:" + pad, Form::PadFile, pad},
        {pad, Form::PadFile, pad},
        {"  " + pad + "  ", Form::PadFile, pad},
        // Not there, not a regular file, not of this kind.
        {dir / "missing.tls", Form::Plain, ""},
        {dir / "folder.tls", Form::Plain, ""},
        {dir / "fifo.tls", Form::Plain, ""},
        {dir / "my", Form::Plain, ""},
        // Another host's file, a badly escaped one, a NUL in the path.
        {"file://server" + replaceAll(list, " ", "%20"), Form::Plain, ""},
        {"file://" + replaceAll(list, " ", "%2"), Form::Plain, ""},
        {"file://" + pad + "%00.fdk", Form::Plain, ""},
        // A page's address is no path, even when a folder "http:" makes it one.
        {"http:/h/x.tls", Form::Plain, ""},
        {"http://h/x.tls", Form::Plain, ""},
    };
    // The relative "http:/h/x.tls" resolves in the temporary folder.
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CommandLineStart s = CommandLine_Split(c.line);
        EXPECT_EQ(s.form, c.form);
        EXPECT_EQ(s.localFile, c.file);
        EXPECT_EQ(s.address,
                  std::string(trimSpaces(c.line).substr(0, trimSpaces(c.line).find(' '))));
    }
    std::filesystem::current_path(was);
}

TEST(CommandLine, VersionIsAnsweredBeforeTheProgramStarts) {
    const char* version[] = {"tarvik", "--version"};
    EXPECT_EQ(EarlyAnswer(2, version), std::string("tarvik ") + TARVIK_VERSION + "\n");
    const char* address[] = {"tarvik", "http://h/"};
    EXPECT_EQ(EarlyAnswer(2, address), "");
    const char* after[] = {"tarvik", "--", "--version"};
    EXPECT_EQ(EarlyAnswer(3, after), "");
}

// What follows the first "--" is the program's own; the toolkit sees only
// what comes before it.
TEST(OptionsEnd, TheFirstDoubleDashEndsTheOptions) {
    struct Case {
        std::vector<const char*> argv;
        int end;
    } cases[] = {
        {{"tarvik"}, 1},
        {{"tarvik", "http://h/"}, 2},
        {{"tarvik", "--", "-stylesheet=/etc/passwd"}, 1},
        {{"tarvik", "-platform", "offscreen", "--", "http://h/", "--"}, 3},
        {{"tarvik", "---", "--x"}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionsEnd(static_cast<int>(c.argv.size()), c.argv.data()), c.end)
            << ::testing::PrintToString(std::vector<std::string>(c.argv.begin(), c.argv.end()));
}

}  // namespace
}  // namespace tv
