#include "core/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using Form = CommandLineStart::Form;

struct SplitCase {
    std::string line;
    Form form;
    std::string address, file, error;
};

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
        SplitCase{"   ", Form::Plain, "", "", ""}, SplitCase{"", Form::Plain, "", "", ""}));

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
