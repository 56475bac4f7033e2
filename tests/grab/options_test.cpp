// tarvik-grab's option table read without starting the program: what each
// argument vector answers, and the help printed from the same rows.
#include "grab/options.h"

#include <gtest/gtest.h>

#include "reroute/reroute.h"

#include <sstream>
#include <string>
#include <vector>
#include "download/overwrite.h"

namespace {

using tv::grab::Options;
using tv::grab::parseOptions;

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string errorOf(const std::vector<std::string>& args) {
    return parseOptions(args).error;
}

TEST(TarvikGrabOptions, RefusesWhatDoesNotGoTogether) {
    const struct {
        const char* args;
        const char* error;  // exact; "" when the options are taken
    } cases[] = {
        {"--links page.html", ""},
        {"", "no INPUT given (see --help)"},
        {"--bogus x", "unknown option --bogus (see --help)"},
        // "--" ends nothing: it is an unknown option like any other.
        {"-- x", "unknown option -- (see --help)"},
        {"-x", "unknown option -x (see --help)"},
        // Several INPUTs are scanned and printed, each as a run of its own.
        {"--full --base http://a/ --accept-non-html --settings s a - http://b/", ""},
        {"--new-only a b", ""},
        {"- a -", "standard input (-) may be only one of the INPUTs"},
        {"--crawl http://a/ http://b/", "--crawl takes one start address, not several INPUTs"},
        {"--list a b",
         "several INPUTs are scanned and printed only: not with --list, --filter, --download, "
         "--reroute, --save-list or --export-html"},
        {"--filter f a b",
         "several INPUTs are scanned and printed only: not with --list, --filter, --download, "
         "--reroute, --save-list or --export-html"},
        {"a --download d b",
         "several INPUTs are scanned and printed only: not with --list, --filter, --download, "
         "--reroute, --save-list or --export-html"},
        {"--reroute wget a b",
         "several INPUTs are scanned and printed only: not with --list, --filter, --download, "
         "--reroute, --save-list or --export-html"},
        {"--save-list s a b",
         "several INPUTs are scanned and printed only: not with --list, --filter, --download, "
         "--reroute, --save-list or --export-html"},
        {"--export-html e a b",
         "several INPUTs are scanned and printed only: not with --list, --filter, --download, "
         "--reroute, --save-list or --export-html"},
        {"--new-only --base http://a/ a b",
         "--new-only with several INPUTs keeps a record for each page under its own address: "
         "no --base and no -"},
        {"--new-only a -",
         "--new-only with several INPUTs keeps a record for each page under its own address: "
         "no --base and no -"},
        {"--import-map m a b", "--import-map takes the rows from its FILE: no INPUT and no --list"},
        {"x --save-list", "--save-list needs a value"},
        {"x --naming", "--naming needs a value"},
        {"--download d --naming 4 x", "--naming takes 0, 1, 2 or 3"},
        {"--download d --exists keep x", "--exists takes overwrite, skip, smaller or rename"},
        {"--crawl --level-mode 3 x", "--level-mode takes 0, 1 or 2"},
        {"--crawl --depth -1 x", "--depth takes a whole number from 0 up"},
        {"--crawl --depth 1234567890 x", "--depth takes a whole number from 0 up"},
        {"--import-map m x", "--import-map takes the rows from its FILE: no INPUT and no --list"},
        {"--import-map m --list",
         "--import-map takes the rows from its FILE: no INPUT and no --list"},
        {"--import-map m --save-list s", ""},
        {"--new-only --crawl x",
         "--new-only goes with a page to scan, not with --crawl, --list or --import-map"},
        {"--new-only -", "--new-only with standard input needs --base ADDRESS to know the page"},
        {"--new-only --base http://a/ -", ""},
        {"--headline -",
         "--title, --headline, --new-window and --description go with --export-html"},
        {"--export-html e --headline --title t -", ""},
        {"--save-list a --export-html b -",
         "--save-list, --export-html, --download and --reroute exclude each other"},
        {"--download d --reroute wget -",
         "--save-list, --export-html, --download and --reroute exclude each other"},
        {"--explain -", "--explain goes with --filter"},
        {"--exists skip -", "--naming and --exists go with --download"},
        {"--dry-run -", "--dry-run goes with --download"},
        {"--limit-rate 2m -", "--limit-rate goes with --download"},
        {"--download d --limit-rate fast -",
         "--limit-rate takes bytes per second, e.g. 500k or 2m"},
        {"--download d --limit-rate -1 -", "--limit-rate takes bytes per second, e.g. 500k or 2m"},
        {"--download d --limit-rate 1e30 -",
         "--limit-rate takes bytes per second, e.g. 500k or 2m"},
        {"--download d --dry-run --exists skip --naming 0 -", ""},
        {"--filter f --explain -", ""},
        {"--crawl --scan-filter p --level-mode 0 --depth 0 --scan-read-max 0 x", ""},
        {"--depth 2 x", "--scan-filter, --level-mode, --depth and --scan-read-max go with --crawl"},
        {"--scan-read-max 2 x",
         "--scan-filter, --level-mode, --depth and --scan-read-max go with --crawl"},
        {"--crawl --scan-read-max 2k x", "--scan-read-max takes a whole number from 0 up"},
        {"--crawl --full x",
         "--crawl takes only --scan-filter, --level-mode, --depth, --scan-read-max, --settings "
         "and the mode flags"},
        {"--crawl --base http://a/ x",
         "--crawl takes only --scan-filter, --level-mode, --depth, --scan-read-max, --settings "
         "and the mode flags"},
        {"--crawl --save-list s --images x", ""},
        // Help ends the reading, whatever follows; an error before it stands.
        {"--help --bogus", ""},
        {"--bogus --help", "unknown option --bogus (see --help)"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(words(c.args)), c.error) << c.args;
}

TEST(TarvikGrabOptions, TakesValuesAsTheyStand) {
    // A value is the next argument even when it looks like an option, and an
    // empty --base is no --base for the rules.
    const tv::grab::ParsedOptions r = parseOptions(
        std::vector<std::string>{"--crawl", "--base", "", "--scan-filter", "--links",
                                 "--level-mode", "2", "--wild-src", "--plain", "http://a/"});
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.crawl);
    EXPECT_EQ(o.scanFilter, "--links");
    EXPECT_EQ(o.levelMode, 2);
    EXPECT_EQ(o.modes, 4 | 8);
    EXPECT_EQ(o.input, "http://a/");

    const tv::grab::ParsedOptions dr =
        parseOptions(words("--download out --naming 3 --exists smaller --dry-run -"));
    ASSERT_EQ(dr.error, "");
    const Options& d = dr.options;
    EXPECT_EQ(d.downloadFolder, "out");
    EXPECT_EQ(d.naming, 3);
    EXPECT_EQ(d.exists, 3);
    EXPECT_TRUE(d.dryRun);
    EXPECT_EQ(d.input, "-");
    EXPECT_EQ(parseOptions(words("--download out --exists rename -")).options.exists,
              tv::kExistsKeepBoth);

    // The INPUTs in the order given, wherever they stand; the first is the one read first.
    const Options several = parseOptions(words("b --full - --base http://a/ a")).options;
    EXPECT_EQ(several.inputs, (std::vector<std::string>{"b", "-", "a"}));
    EXPECT_EQ(several.input, "b");

    // A rate reads as the preferences' size boxes read it.
    const struct {
        const char* text;
        int rate;
    } rates[] = {{"500k", 512000}, {"2m", 2097152}, {"1000", 1000}, {"0", 0}, {"1.5kb", 1536}};
    for (const auto& c : rates) {
        const auto p =
            parseOptions(words(std::string("--download d --limit-rate ") + c.text + " -"));
        EXPECT_EQ(p.error, "") << c.text;
        EXPECT_EQ(p.options.limitRate, c.rate) << c.text;
    }

    EXPECT_TRUE(parseOptions(words("x -h")).options.help);
    EXPECT_FALSE(parseOptions(words("x")).options.help);
}

// Every option the reader takes the help lists with its value's name, once,
// except --help itself; so a row is both at once.
TEST(TarvikGrabOptions, TheHelpListsEveryRowOnce) {
    const std::string help = tv::grab::helpText();
    for (const tv::grab::OptionRow& row : tv::grab::optionRows()) {
        if (row.name.empty() || !row.inHelp) continue;
        std::string head = "\n  " + std::string(row.name);
        if (!row.argument.empty()) head += " " + std::string(row.argument);
        head += "  ";
        const std::size_t at = help.find(head);
        EXPECT_NE(at, std::string::npos) << head;
        EXPECT_EQ(help.find(head, at + 1), std::string::npos) << head;
        EXPECT_NE(help.find(std::string(row.help.substr(0, row.help.find('\n')))),
                  std::string::npos)
            << row.name;
    }
    EXPECT_EQ(help.find("\n  --help"), std::string::npos);
    EXPECT_EQ(help.rfind("usage: tarvik-grab ", 0), 0u);
}

// The choices the completions offer for a value are values the option takes
// and the help names; and only a Choice row has them.
TEST(TarvikGrabOptions, EveryChoiceIsTakenAndNamedInTheHelp) {
    int rows = 0;
    for (const tv::grab::OptionRow& row : tv::grab::optionRows()) {
        const bool choice = row.value == tv::grab::ValueKind::Choice;
        EXPECT_EQ(choice, !row.choices.empty()) << row.name;
        EXPECT_TRUE(row.value == tv::grab::ValueKind::Text || !row.argument.empty()) << row.name;
        if (!choice) continue;
        ++rows;
        for (const std::string& value : words(std::string(row.choices))) {
            Options o;
            EXPECT_EQ(row.apply(o, value), nullptr) << row.name << " " << value;
            EXPECT_NE(row.help.find(value), std::string_view::npos) << row.name << " " << value;
            if (row.name == "--reroute") {
                EXPECT_GE(tv::ReRouteFind(value), 0) << value;
            }
        }
    }
    EXPECT_GT(rows, 0);
}

}  // namespace
