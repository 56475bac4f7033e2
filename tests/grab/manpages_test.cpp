// The manual pages and the shell completions made from tarvik-grab's option
// table: every row is in them as --help has it, nothing in them reads as a
// request it is not, and the examples are the README's.
#include "grab/manpages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/cmdline.h"
#include "grab/options.h"
#include "support/tempdir.h"

namespace {

using tv::grab::OptionRow;
using tv::grab::ValueKind;

const std::string kGrabPage = tv::grab::grabManPage("9.9", "2027-01-01");
const std::string kTarvikPage = tv::grab::tarvikManPage("9.9", "2027-01-01");

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The words of a space-separated list.
std::vector<std::string> words(std::string_view list) {
    std::istringstream in{std::string(list)};
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string section(const std::string& page, const std::string& name) {
    const std::size_t from = page.find(".SH " + name + "\n");
    if (from == std::string::npos) return {};
    const std::size_t to = page.find("\n.SH ", from + 1);
    return page.substr(from, to == std::string::npos ? to : to + 1 - from);
}

TEST(ManPages, RoffTextNeverReadsAsARequest) {
    const struct {
        const char* text;
        const char* roff;
    } cases[] = {
        {".fdk files", "\\&.fdk files"},     {"'quoted", "\\&'quoted"},
        {"a\n.b\n'c", "a\n\\&.b\n\\&'c"},    {"a.b 'c'", "a.b 'c'"},
        {"\\t and \\\\", "\\et and \\e\\e"}, {"--full -", "\\-\\-full \\-"},
    };
    for (const auto& c : cases) EXPECT_EQ(tv::grab::roffText(c.text), c.roff) << c.text;
}

// Every line that begins as a request is one the pages mean to make: no text
// of the table or of a file's description ends up as one.
TEST(ManPages, EveryRequestIsOneOfTheirOwn) {
    const std::set<std::string> own = {".\\\"", ".TH", ".nh", ".ad", ".SH", ".PP", ".TP",
                                       ".in",   ".ti", ".RS", ".RE", ".EX", ".EE"};
    for (const std::string* page : {&kGrabPage, &kTarvikPage}) {
        std::istringstream in(*page);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
            EXPECT_TRUE(own.count(line.substr(0, line.find(' ')))) << line;
        }
    }
}

TEST(ManPages, EachHasItsSectionsInOrder) {
    for (const std::string* page : {&kGrabPage, &kTarvikPage}) {
        std::size_t last = 0;
        for (const char* name : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                                 "FILES", "EXAMPLES", "SEE ALSO"}) {
            const std::size_t at = page->find(std::string(".SH ") + name + "\n");
            ASSERT_NE(at, std::string::npos) << name;
            EXPECT_GT(at, last) << name;
            last = at;
        }
        const std::string files = section(*page, "FILES");
        for (const char* file : {"the program folder", "tarvik.ini", "tarvik.hst", "tarvik.dir.hst",
                                 "seenlinks.txt", "$XDG_STATE_HOME/tarvik/"})
            EXPECT_NE(files.find(file), std::string::npos) << file;
        EXPECT_EQ(page->find(".TH "), page->find('\n') + 1);
        EXPECT_NE(page->find("\"tarvik 9.9\""), std::string::npos);
    }
}

// The page lists each row of the table once, its names and value's name in
// the head and the whole help text under it, as --help has them; the
// synopsis is the help's usage, and the exit statuses are the help's.
TEST(ManPages, TheGrabPageNamesEveryOptionOfTheTable) {
    using tv::grab::roffText;
    const std::string options = section(kGrabPage, "OPTIONS");
    int rows = 0;
    for (const OptionRow& row : tv::grab::optionRows()) {
        std::string entry;
        if (row.name.empty()) {
            entry = ".PP\n" + roffText(row.help) + "\n";
        } else {
            entry = ".TP\n\\fB" + roffText(row.name) + "\\fR";
            if (!row.alias.empty()) entry += ", \\fB" + roffText(row.alias) + "\\fR";
            if (!row.argument.empty()) entry += " \\fI" + roffText(row.argument) + "\\fR";
            entry += "\n" + roffText(row.help) + "\n";
            ++rows;
        }
        EXPECT_EQ(count(options, entry), 1u) << entry;
    }
    EXPECT_EQ(count(options, ".TP\n"), static_cast<std::size_t>(rows));

    const std::string synopsis = section(kGrabPage, "SYNOPSIS");
    for (const std::string& w : words(tv::grab::usageText())) {
        const std::size_t dash = w.find("--");
        if (dash == std::string::npos) continue;
        const std::string name = w.substr(dash, w.find_first_of("]|", dash) - dash);
        EXPECT_NE(synopsis.find("\\fB" + roffText(name) + "\\fR"), std::string::npos) << name;
    }
    EXPECT_EQ(count(synopsis, ".PP\n"), 2u);  // the two forms of the usage

    const std::string status = section(kGrabPage, "EXIT STATUS");
    for (const tv::grab::ExitStatusRow& e : tv::grab::exitStatusRows())
        EXPECT_NE(status.find(roffText(e.text)), std::string::npos) << e.text;
}

// tarvik(1) tells the command line as the program reads it: the first word
// an address (or a list or pad file), the rest unread; a hand-off file only
// by its one name, else the message the page quotes; nothing after "--" for
// Qt; --paste-list and --version alone.
TEST(ManPages, TheTarvikPageTellsTheCommandLineAsItIsRead) {
    const std::string options = section(kTarvikPage, "OPTIONS");
    const tv::CommandLineStart plain = tv::CommandLine_Split("https://example.org/files/ more");
    EXPECT_EQ(plain.form, tv::CommandLineStart::Form::Plain);
    EXPECT_EQ(plain.address, "https://example.org/files/");
    EXPECT_NE(options.find("the words after it are not read"), std::string::npos);

    const tv::CommandLineStart handoff = tv::CommandLine_Split("/u:https://a.example/s:tarvik.l07");
    EXPECT_EQ(handoff.form, tv::CommandLineStart::Form::Handoff);
    EXPECT_EQ(handoff.handoffFile, "tarvik.l07");
    EXPECT_NE(options.find("\\fB/u:ADDRESS/s:tarvik.lNN\\fR"), std::string::npos);
    const std::string refused = tv::CommandLine_Split("/u:https://a.example/s:tarvik.l7x").error;
    const std::string quoted = "Invalid hand\\-off file name: ";
    EXPECT_EQ(refused.rfind("Invalid hand-off file name: ", 0), 0u) << refused;
    EXPECT_NE(options.find(quoted + "NAME"), std::string::npos);

    const char* argv[] = {"tarvik", "-style", "fusion", "--", "-platform"};
    EXPECT_EQ(tv::OptionsEnd(5, argv), 3);
    EXPECT_NE(options.find(".TP\n\\fB\\-\\-\\fR\n"), std::string::npos);

    tv::test::TempDir dir;
    tv::test::writeBytes(dir / "links.tls", "http://a.example/\r\n");
    tv::test::writeBytes(dir / "my.fdk", "");
    EXPECT_EQ(tv::CommandLine_Split(dir / "links.tls").form, tv::CommandLineStart::Form::ListFile);
    EXPECT_EQ(tv::CommandLine_Split(dir / "my.fdk").form, tv::CommandLineStart::Form::PadFile);
    EXPECT_NE(options.find("\\fBFILE.tls, FILE.fdk\\fR"), std::string::npos);

    EXPECT_EQ(tv::CommandLine_Split(tv::kPasteListOption).form,
              tv::CommandLineStart::Form::PasteList);
    EXPECT_NE(options.find("\\fB" + tv::grab::roffText(tv::kPasteListOption) + "\\fR"),
              std::string::npos);
    const char* version[] = {"tarvik", "--version"};
    EXPECT_EQ(tv::EarlyAnswer(2, version), std::string("tarvik ") + TARVIK_VERSION + "\n");
    EXPECT_NE(options.find("\\fB\\-\\-version\\fR\nAlone on the command line: prints "
                           "\"tarvik\" and the version"),
              std::string::npos);
}

// Each example is a command the README gives, so the page and the README
// never tell two stories.
TEST(ManPages, TheExamplesAreTheReadmes) {
    auto oneLine = [](std::string_view text) {
        std::string out;
        for (const std::string& w : words(text)) out += (out.empty() ? "" : " ") + w;
        return out;
    };
    const std::string readme =
        oneLine(tv::test::readBytes(std::string(TARVIK_FIXTURES) + "/../../README.md"));
    ASSERT_FALSE(readme.empty());
    const struct {
        const std::string* page;
        std::span<const tv::grab::ManExample> examples;
    } pages[] = {{&kGrabPage, tv::grab::grabExamples()},
                 {&kTarvikPage, tv::grab::tarvikExamples()}};
    for (const auto& p : pages) {
        EXPECT_FALSE(p.examples.empty());
        for (const tv::grab::ManExample& e : p.examples) {
            EXPECT_NE(readme.find(oneLine(e.command)), std::string::npos) << e.command;
            EXPECT_NE(section(*p.page, "EXAMPLES").find(".EX\n" + tv::grab::roffText(e.command)),
                      std::string::npos)
                << e.command;
        }
    }
}

// What the bash completion offers when the last of `words` is typed, sorted
// and separated by spaces, run in `folder`.
std::string bashOffers(const std::string& script, const std::string& folder,
                       const std::vector<std::string>& words) {
    std::string cmd =
        "bash -c 'source \"$0\"; cd \"$1\"; shift; COMP_WORDS=(\"$@\"); "
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tarvik_grab; "
        "printf \"%s\\n\" \"${COMPREPLY[@]}\" | sort' " +
        script + " " + folder + " tarvik-grab";
    for (const std::string& w : words) cmd += " '" + w + "'";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "(no bash)";
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out.empty() ? out : out.substr(0, out.size() - 1);
}

// For each row, bash completes its name, and its value as the row says it
// is: one of its choices, a file's or a folder's name, or nothing to offer.
TEST(Completions, BashCompletesEveryOptionAndItsValue) {
    tv::test::TempDir dir;
    const std::string script = dir / "tarvik-grab";
    tv::test::writeBytes(script, tv::grab::bashCompletion());
    std::filesystem::create_directory(dir / "work");
    std::filesystem::create_directory(dir / "work/folder");
    tv::test::writeBytes(dir / "work/file.txt", "");
    const std::string work = dir / "work";
    for (const OptionRow& row : tv::grab::optionRows()) {
        for (std::string_view name : {row.name, row.alias}) {
            if (name.empty()) continue;
            const std::string offers = " " + bashOffers(script, work, {std::string(name)}) + " ";
            EXPECT_NE(offers.find(" " + std::string(name) + " "), std::string::npos) << name;
        }
        if (row.argument.empty()) continue;
        const std::string value = row.value == ValueKind::Choice   ? std::string(row.choices)
                                  : row.value == ValueKind::File   ? "file.txt folder"
                                  : row.value == ValueKind::Folder ? "folder"
                                                                   : "";
        std::vector<std::string> sorted = words(value);
        std::sort(sorted.begin(), sorted.end());
        std::string want;
        for (const std::string& w : sorted) want += (want.empty() ? "" : " ") + w;
        EXPECT_EQ(bashOffers(script, work, {"--links", std::string(row.name), ""}), want)
            << row.name;
    }
    // A value is the word after its option, whatever it begins with: the
    // title "--exists" leaves INPUT to be typed.
    EXPECT_EQ(bashOffers(script, work, {"--title", "--exists", "f"}), "file.txt folder");
    EXPECT_EQ(bashOffers(script, work, {"--exists", "sk"}), "skip");
}

// zsh offers every name once, and for a value what the row says it is; it
// also keeps apart what the rules exclude.
TEST(Completions, ZshSpecsFollowTheRows) {
    const std::string zsh = tv::grab::zshCompletion();
    EXPECT_EQ(zsh.rfind("#compdef tarvik-grab\n", 0), 0u);
    for (const OptionRow& row : tv::grab::optionRows()) {
        for (std::string_view name : {row.name, row.alias}) {
            if (!name.empty()) {
                EXPECT_EQ(count(zsh, std::string(name) + "["), 1u) << name;
            }
        }
        if (row.argument.empty()) continue;
        std::string action = row.value == ValueKind::Choice   ? "(" + std::string(row.choices) + ")"
                             : row.value == ValueKind::File   ? "_files"
                             : row.value == ValueKind::Folder ? "_files -/"
                                                              : " ";
        EXPECT_NE(zsh.find("]:" + std::string(row.argument) + ":" + action + "' \\\n"),
                  std::string::npos)
            << row.name;
    }
    // --save-list, --export-html, --download and --reroute exclude each other.
    EXPECT_NE(zsh.find("'(--crawl --export-html --reroute --save-list)--download["),
              std::string::npos);
    EXPECT_NE(zsh.find("'(--download --reroute --save-list)--export-html["), std::string::npos);
}

TEST(Completions, ShortHelpIsTheFirstClauseOnOneLine) {
    const struct {
        const char* help;
        const char* shortHelp;
    } cases[] = {
        {"images and backgrounds", "images and backgrounds"},
        {"read INPUT (a file or -) as a list\nfile: every line",
         "read INPUT as a list file: every line"},
        {"with --download: request nothing and write nothing; print one",
         "with --download: request nothing and write nothing"},
        {"hand the rows to the download manager ID instead of printing\nthem: the page",
         "hand the rows to the download manager ID instead of printing them"},
        {"the title of the page it makes. More", "the title of the page it makes"},
        {"apply the checked groups and filters of the filter pad file PAD to the rows, in the "
         "pad's order",
         "apply the checked groups and filters of the filter pad file PAD to the rows"},
    };
    for (const auto& c : cases) EXPECT_EQ(tv::grab::shortHelp(c.help), c.shortHelp) << c.help;
}

}  // namespace
