// tarvik-grab's command line: one table row per option (its name, the name
// of its value, its help text and how it is applied), the rules between
// options, the reader of an argument vector and the --help text, both driven
// by those rows. Nothing here reads a file or prints, so the tests and the
// fuzzer drive it directly; the man page and the shell completions are made
// from the same rows (grab/manpages.h), which is why each row keeps its own
// texts and says what its value is.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "url/listorigin.h"

namespace tv::grab {

// What the command line asked for.
struct Options {
    bool help = false;  // --help: print the help, do nothing else
    int modes = 0;      // the scan mode flags, 0 for the settings' modes
    std::string settingsFile;
    std::string base;
    bool full = false;
    bool acceptNonHtml = false;
    std::string input;                // the INPUT being read: the first, then each in turn
    std::vector<std::string> inputs;  // every INPUT, in the order given
    std::optional<std::string> downloadFolder;
    std::optional<int> naming;
    std::optional<int> exists;
    std::optional<int> limitRate;  // --limit-rate in bytes per second; 0: none
    std::optional<int> parallel;   // --parallel: downloads at once
    std::optional<int> perServer;  // --per-server: at most this many to one host
    bool dryRun = false;
    bool list = false;
    std::optional<std::string> filterPad;
    bool explain = false;
    std::optional<std::string> rerouteId;
    std::optional<std::string> saveList;
    std::optional<std::string> exportHtml;
    std::optional<std::string> title;
    bool headline = false;
    bool newWindow = false;
    std::optional<std::string> description;
    std::optional<std::string> importMap;
    bool crawl = false;
    bool newOnly = false;
    std::optional<std::string> scanFilter;
    std::optional<int> levelMode;
    std::optional<int> depth;
    std::optional<std::string> cookies;  // --cookies: over the settings' netcookiefile
    bool noNetrc = false;
    std::optional<int> scanReadMax;
    // Not an option: the rows came from a fetched page that is not a local
    // file, so their file: addresses are text only. Set once the page is read.
    tv::ListOrigin origin = tv::ListOrigin::Local;
};

// What an option's value is, so a shell completes it: a word of the row's
// `choices`, a file's or a folder's name, or text the user types.
enum class ValueKind { Text, Choice, File, Folder };

// One option. Adding an option to tarvik-grab is adding one row (and, when
// it does not go with others, a rule).
struct OptionRow {
    std::string_view name = {};      // "--links"; empty for a note between the options
    std::string_view argument = {};  // the value's name in the help ("FILE"); empty for a switch
    // The help text, lines separated by '\n' and wrapped to fit beside the
    // names.
    std::string_view help = {};
    // Applies the option to the options read so far (`value` is empty for a
    // switch); returns the error text when the value is refused, else null.
    const char* (*apply)(Options& options, const std::string& value) = nullptr;
    std::string_view alias = {};  // a second name ("-h")
    // An empty value counts as not given, for the rules: an empty --base
    // leaves the page address to be found as without one.
    bool emptyIsAbsent = false;
    ValueKind value = ValueKind::Text;  // what the value is; Text for a switch
    // The values it takes, separated by spaces ("overwrite skip smaller"),
    // for a Choice; the applier still decides.
    std::string_view choices = {};
    bool inHelp = true;  // false: only the man page lists it (--help itself)
};

// How a rule between options reads its names.
enum class RuleKind {
    Needs,      // any of `names` needs the option `others`
    Excludes,   // the option `names` goes with none of `others`
    AtMostOne,  // at most one of `names`
    Check,      // `broken` says it: a rule on values or on INPUT
};

// A rule between options, checked in table order once every argument is
// read; the first one broken is the error.
struct OptionRule {
    RuleKind kind;
    // The options the rule is about, separated by spaces (a Check names
    // them for the reader only), and the other options it speaks of.
    std::string_view names;
    std::string_view others;
    std::string_view message;                          // the error text
    bool (*broken)(const Options& options) = nullptr;  // Check only
};

// The rows in the order --help lists them, and the rules.
std::span<const OptionRow> optionRows();
std::span<const OptionRule> optionRules();

struct ParsedOptions {
    Options options;
    std::string error;  // empty when `options` holds what was asked
};

// Reads the arguments after the program's name. Each value is the next
// argument as it stands, whatever it begins with; one argument that is no
// option (a lone "-" included) is an INPUT, in the order given. The first error ends the reading;
// so does --help, whatever follows it.
ParsedOptions parseOptions(std::span<const std::string> args);

// The texts around the rows, shared by --help and the man page: the usage
// lines as --help prints them, the description, and the exit status, one row
// per way of running ("" for the plain one, else the option that makes it).
std::string_view usageText();
std::string_view descriptionText();
struct ExitStatusRow {
    std::string_view with;  // "--crawl"; empty for a run without such an option
    std::string_view text;  // lines separated by '\n', wrapped as the help prints them
};
std::span<const ExitStatusRow> exitStatusRows();

// The text of --help.
std::string helpText();

}  // namespace tv::grab
