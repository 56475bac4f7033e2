#include "grab/manpages.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "grab/options.h"

namespace tv::grab {

namespace {

// A file or folder both programs use, for the FILES section of both pages.
struct ManFile {
    std::string_view name;
    std::string_view text;
};

constexpr ManFile kFiles[] = {
    {"the program folder",
     "The folder of the executable when it is writable and yours alone (neither\n"
     "your group nor others may write to it), as a build tree or an unpacked\n"
     "folder is, and the executable is not installed; otherwise\n"
     "$XDG_CONFIG_HOME/tarvik/ (default ~/.config/tarvik/), which tarvik makes\n"
     "0700 when it is missing. tarvik-grab only reads it, and\n"
     "makes it only for the record of --new-only."},
    {"tarvik.ini",
     "The settings in the program folder, the aria2 secret and the proxy among\n"
     "them, written 0600 with only the settings this process changed. tarvik-grab\n"
     "reads it unless --settings names another file."},
    {"tarvik.hst, tarvik.dir.hst",
     "The histories of the address box and of the download folder box, written\n"
     "0600 by tarvik; tarvik-grab leaves them alone."},
    {"seenlinks.txt",
     "The links that the last Get with Only New Links, or tarvik-grab --new-only,\n"
     "found on each of the 50 pages used last, written 0600. tarvik-grab keeps it\n"
     "beside the --settings FILE when one is named."},
    {"default.fdk",
     "The FilterDeck's filter pad; tarvik-grab --filter reads it, or any pad file,\n"
     "by name."},
    {"tarvik.l00 ... tarvik.l99",
     "The hand-off files of the browser integration in the program folder, written\n"
     "0600 by tvie-host, read and deleted by the tarvik it starts. No other name\n"
     "is ever read from the command line."},
    {"tmp/",
     "The default download folder when the program folder is the executable's;\n"
     "with ~/.config/tarvik/ it is your download folder (xdg-user-dir DOWNLOAD,\n"
     "else ~/Downloads) + tarvik/."},
    {"$XDG_STATE_HOME/tarvik/",
     "(default ~/.local/state/tarvik/, made 0700) tarvik's own state, never in a\n"
     "folder a download can write: the records of unfinished downloads, from\n"
     "which a broken download resumes, and the journal of each running download\n"
     "run, of the window and of tarvik-grab --download alike."},
};

// Each command stands in the README as it stands here (a test holds them to it).
constexpr ManExample kGrabExamples[] = {
    {"Print the links of a page as full addresses:",
     "tarvik-grab --full https://example.org/files/"},
    {"Download them into a folder, skipping the files that are there already:",
     "tarvik-grab --download ~/Downloads/files --exists skip https://example.org/files/"},
    {"Filter a list of links with the FilterDeck's pad:",
     "tarvik-grab --list --filter default.fdk links.txt"},
    {"Hand the links of a page to aria2, with the settings of the program:",
     "tarvik-grab --reroute aria2 --settings ~/.config/tarvik/tarvik.ini "
     "https://example.org/files/"},
    {"Hand a saved list to wget, its relative rows under the page's folder:",
     "tarvik-grab --reroute wget --list --base https://example.org/files/ saved.tls"},
    {"Collect the addresses of a site down to one level below its start page:",
     "tarvik-grab --crawl --level-mode 2 --depth 1 https://example.org/docs/index.html"},
};

constexpr ManExample kTarvikExamples[] = {
    {"Open the window and Get a page:", "tarvik https://example.org/files/"},
    {"Open it with the addresses on the clipboard in the list:", "tarvik --paste-list"},
    {"Print the version without opening a window:", "tarvik --version"},
};

// The page's head: its title line and NAME.
std::string pageHead(std::string_view name, std::string_view version, std::string_view date,
                     std::string_view summary) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string out =
        ".\\\" Made by tarvik-manpages from tarvik-grab's option table: do not edit.\n";
    out += ".TH " + roffText(upper) + " 1 \"" + roffText(date) + "\" \"tarvik " +
           roffText(version) + "\" \"User Commands\"\n";
    // No hyphenation, so an option's name is never broken, and a ragged right
    // edge, so a long name does not stretch the spaces of its line.
    out += ".nh\n.ad l\n.SH NAME\n" + roffText(name) + " \\- " + roffText(summary) + "\n";
    return out;
}

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// A word of a usage line in its font: options and program names bold, the
// names of values (all capitals) in italics, the rest as it is.
std::string usageWord(std::string_view w) {
    const bool value = w[0] >= 'A' && w[0] <= 'Z' && std::all_of(w.begin(), w.end(), [](char c) {
                           return (c >= 'A' && c <= 'Z') || c == '-';
                       });
    if (w.starts_with("-") || w.starts_with("tarvik")) return "\\fB" + roffText(w) + "\\fR";
    if (value) return "\\fI" + roffText(w) + "\\fR";
    return roffText(w);
}

// One form of the usage (its words) as a paragraph with a hanging indent. A
// space breaks a line only between two bracketed groups or at the top level,
// never between an option and its value.
std::string usageForm(const std::vector<std::string>& words, std::size_t hang) {
    std::string out =
        ".PP\n.in +" + std::to_string(hang) + "n\n.ti -" + std::to_string(hang) + "n\n";
    int depth = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (i > 0) {
            const std::string& prev = words[i - 1];
            const bool breakable =
                prev.ends_with("]") || w.starts_with("[") || (depth == 0 && !prev.starts_with("-"));
            out += breakable ? " " : "\\ ";
        }
        for (std::size_t at = 0; at < w.size();) {
            if (!isWordChar(w[at])) {
                depth += w[at] == '[' ? 1 : w[at] == ']' ? -1 : 0;
                out += w[at++];
                continue;
            }
            std::size_t end = at;
            while (end < w.size() && isWordChar(w[end])) ++end;
            out += usageWord(std::string_view(w).substr(at, end - at));
            at = end;
        }
    }
    return out + "\n.in -" + std::to_string(hang) + "n\n";
}

// SYNOPSIS from the usage lines as --help prints them: the lead "usage:" is
// dropped, and each word that names the program starts a form.
std::string synopsis(std::string_view usage, std::string_view program) {
    std::string out = ".SH SYNOPSIS\n";
    std::vector<std::string> words;
    for (std::size_t at = usage.find_first_not_of(" \n"); at != std::string_view::npos;) {
        const std::size_t end = std::min(usage.find_first_of(" \n", at), usage.size());
        const std::string_view word = usage.substr(at, end - at);
        at = usage.find_first_not_of(" \n", end);
        if (word == "usage:") continue;
        if (word == program && !words.empty()) {
            out += usageForm(words, program.size() + 1);
            words.clear();
        }
        words.emplace_back(word);
    }
    if (!words.empty()) out += usageForm(words, program.size() + 1);
    return out;
}

std::string optionHead(const OptionRow& row) {
    std::string head = "\\fB" + roffText(row.name) + "\\fR";
    if (!row.alias.empty()) head += ", \\fB" + roffText(row.alias) + "\\fR";
    if (!row.argument.empty()) head += " \\fI" + roffText(row.argument) + "\\fR";
    return head;
}

std::string optionsSection() {
    std::string out = ".SH OPTIONS\n";
    for (const OptionRow& row : optionRows()) {
        if (row.name.empty())
            out += ".PP\n" + roffText(row.help) + "\n";
        else
            out += ".TP\n" + optionHead(row) + "\n" + roffText(row.help) + "\n";
    }
    return out;
}

std::string exitStatusSection() {
    std::string out = ".SH EXIT STATUS\n";
    for (const ExitStatusRow& e : exitStatusRows()) {
        out += ".PP\n";
        if (!e.with.empty()) out += "With \\fB" + roffText(e.with) + "\\fR: ";
        out += roffText(e.text) + "\n";
    }
    return out;
}

std::string filesSection() {
    std::string out = ".SH FILES\n";
    for (const ManFile& f : kFiles)
        out += ".TP\n\\fI" + roffText(f.name) + "\\fR\n" + roffText(f.text) + "\n";
    return out;
}

std::string examplesSection(std::span<const ManExample> examples) {
    std::string out = ".SH EXAMPLES\n";
    for (const ManExample& e : examples) {
        out += ".PP\n" + roffText(e.what) + "\n";
        out += ".RS 4\n.EX\n" + roffText(e.command) + "\n.EE\n.RE\n";
    }
    return out;
}

constexpr std::string_view kTarvikUsage =
    "tarvik [QT-OPTION ...] [ADDRESS | FILE.tls | FILE.fdk]\n"
    "tarvik [QT-OPTION ...] -- ADDRESS\n"
    "tarvik -- /u:ADDRESS/s:tarvik.lNN\n"
    "tarvik --paste-list\n"
    "tarvik --version\n";

constexpr std::string_view kTarvikDescription =
    "tarvik opens its main window: the links of a page in a list, which it\n"
    "filters with the FilterDeck, downloads into a folder, exports, or hands to\n"
    "another download manager (Re-Route). The words after the program's name,\n"
    "without Qt's own options, are its command line; the first one tells what\n"
    "to do once the window is shown.\n";

// The command line of src/core/cmdline.h and the start-up, as OPTIONS.
constexpr ManFile kTarvikArguments[] = {
    {"ADDRESS",
     "An address to Get, as the Get button does (server.dom/x is\n"
     "http://server.dom/x); the words after it are not read."},
    {"FILE.tls, FILE.fdk",
     "An existing local list file, opened as File > Open does, or a FilterDeck\n"
     "file, shown in the FilterDeck (and kept as its default.fdk when it\n"
     "closes); as a path or a file: address, so a file manager opens them in\n"
     "tarvik. Any other first word is an address to Get, so no page address\n"
     "can open a local file."},
    {"--",
     "The words after it are tarvik's own: Qt is never shown them, so no\n"
     "address can read as an option. The browser integration passes its\n"
     "address after it."},
    {"/u:ADDRESS/s:tarvik.lNN",
     "The hand-off form, with which the browser integration starts tarvik: it\n"
     "reads the hand-off file tarvik.lNN (two digits) in the program folder,\n"
     "deletes it and fills the list with the links of the text in it, from the\n"
     "page ADDRESS; nothing is fetched. Any other file name is refused with a\n"
     "message (\"Invalid hand-off file name: NAME\") and the window starts empty,\n"
     "so a command line never makes tarvik read or delete a file outside its\n"
     "folder."},
    {"--paste-list",
     "Alone on the command line: the addresses on the clipboard go into the\n"
     "list, as List > Paste Special > Paste List does (the menu entry's Paste\n"
     "List action)."},
    {"--version",
     "Alone on the command line: prints \"tarvik\" and the version and ends,\n"
     "without opening a window."},
    {"QT-OPTION",
     "Before --, the options every Qt program takes, such as -platform NAME\n"
     "or -style STYLE."},
};

constexpr std::string_view kTarvikExitStatus =
    "0 when tarvik is quit, or --version has answered. When it cannot start (no\n"
    "display to open its window on), it ends with Qt's message and a status\n"
    "other than 0.\n";

// zsh's _arguments spec: single quotes around `text`, a quote inside ended,
// escaped and reopened.
std::string zshQuoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// The options that `name` cannot go with, by the rules that exclude.
std::set<std::string_view> excludedBy(std::string_view name) {
    std::set<std::string_view> out;
    auto words = [](std::string_view list) {
        std::vector<std::string_view> w;
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t end = std::min(list.find(' ', at), list.size());
            if (end > at) w.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return w;
    };
    for (const OptionRule& r : optionRules()) {
        const auto names = words(r.names), others = words(r.others);
        const bool inNames = std::find(names.begin(), names.end(), name) != names.end();
        const bool inOthers = std::find(others.begin(), others.end(), name) != others.end();
        if (r.kind == RuleKind::Excludes && inNames) out.insert(others.begin(), others.end());
        if (r.kind == RuleKind::Excludes && inOthers) out.insert(names.begin(), names.end());
        if (r.kind == RuleKind::AtMostOne && inNames) out.insert(names.begin(), names.end());
    }
    out.erase(name);
    return out;
}

std::string zshAction(const OptionRow& row) {
    switch (row.value) {
        case ValueKind::Choice:
            return "(" + std::string(row.choices) + ")";
        case ValueKind::File:
            return "_files";
        case ValueKind::Folder:
            return "_files -/";
        case ValueKind::Text:
            break;
    }
    return " ";
}

// One _arguments spec of an option, under one of its names.
std::string zshSpec(const OptionRow& row, std::string_view name) {
    std::string exclusions;
    if (name == "--help" || name == "-h") {
        exclusions = "- :";
    } else {
        for (std::string_view other : excludedBy(row.name)) {
            if (!exclusions.empty()) exclusions += ' ';
            exclusions += other;
        }
    }
    std::string spec = exclusions.empty() ? "" : "(" + exclusions + ")";
    spec += name;
    spec += '[';
    for (char c : shortHelp(row.help)) {
        if (c == '[' || c == ']' || c == '\\') spec += '\\';
        spec += c;
    }
    spec += ']';
    if (!row.argument.empty()) spec += ":" + std::string(row.argument) + ":" + zshAction(row);
    return zshQuoted(spec);
}

// A branch of the bash completion's case over the option whose value is
// typed: the names of the rows whose value is of `kind`, and what it does.
std::string bashBranch(ValueKind kind, std::string_view body) {
    std::string names;
    for (const OptionRow& row : optionRows()) {
        if (row.argument.empty() || row.value != kind) continue;
        if (!names.empty()) names += " | ";
        names += row.name;
    }
    return names.empty() ? "" : "    " + names + ")\n" + std::string(body);
}

}  // namespace

std::span<const ManExample> grabExamples() {
    return kGrabExamples;
}

std::span<const ManExample> tarvikExamples() {
    return kTarvikExamples;
}

std::string roffText(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        lineStart = c == '\n';
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

std::string shortHelp(std::string_view help) {
    std::string flat;
    int depth = 0;
    for (char c : help) {
        if (c == '(') ++depth;
        if (depth == 0) flat += c == '\n' ? ' ' : c;
        if (c == ')' && depth > 0) --depth;
    }
    // One space between words, none before a mark.
    std::string text;
    for (char c : flat) {
        if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
        if ((c == ',' || c == ';' || c == ':' || c == '.') && !text.empty() && text.back() == ' ')
            text.pop_back();
        text += c;
    }
    // The first clause ends at a ';', a sentence's end, or a ':' far enough in
    // not to be a lead ("with --filter: ..."); one too long ends after its
    // last comma, else its last word, that fits.
    constexpr std::size_t kLeast = 20, kColon = 40, kMost = 80;
    std::size_t cut = text.size();
    for (std::size_t at = kLeast; at < text.size() && cut == text.size(); ++at) {
        const char c = text[at];
        const bool end = at + 1 == text.size() || text[at + 1] == ' ';
        if (c == ';' || (c == '.' && end) || (c == ':' && end && at >= kColon)) cut = at;
    }
    if (cut > kMost) {
        const std::size_t comma = text.rfind(',', kMost);
        cut = comma != std::string::npos && comma >= kLeast ? comma : text.rfind(' ', kMost);
    }
    while (cut > 0 && text[cut - 1] == ' ') --cut;
    return text.substr(0, cut);
}

std::string grabManPage(std::string_view version, std::string_view date) {
    std::string out =
        pageHead("tarvik-grab", version, date, "print, download or hand on the links of a page");
    out += synopsis(usageText(), "tarvik-grab");
    out += ".SH DESCRIPTION\n" + roffText(descriptionText());
    out += optionsSection();
    out += exitStatusSection();
    out += filesSection();
    out += examplesSection(kGrabExamples);
    out += ".SH SEE ALSO\n\\fBtarvik\\fR(1)\n";
    return out;
}

std::string tarvikManPage(std::string_view version, std::string_view date) {
    std::string out = pageHead("tarvik", version, date, "link grabber and batch downloader");
    out += synopsis(kTarvikUsage, "tarvik");
    out += ".SH DESCRIPTION\n" + roffText(kTarvikDescription);
    out += ".SH OPTIONS\n";
    for (const ManFile& a : kTarvikArguments)
        out += ".TP\n\\fB" + roffText(a.name) + "\\fR\n" + roffText(a.text) + "\n";
    out += ".SH EXIT STATUS\n" + roffText(kTarvikExitStatus);
    out += filesSection();
    out += examplesSection(kTarvikExamples);
    out += ".SH SEE ALSO\n\\fBtarvik\\-grab\\fR(1)\n";
    return out;
}

std::string bashCompletion() {
    std::string names, values, choices;
    for (const OptionRow& row : optionRows()) {
        if (row.name.empty()) continue;
        for (std::string_view n : {row.name, row.alias}) {
            if (n.empty()) continue;
            if (!names.empty()) names += ' ';
            names += n;
        }
        if (row.argument.empty()) continue;
        if (!values.empty()) values += " | ";
        values += row.name;
        if (row.value == ValueKind::Choice)
            choices +=
                "    " + std::string(row.name) + ") words='" + std::string(row.choices) + "' ;;\n";
    }
    constexpr std::string_view kFiles =
        "        compopt -o filenames 2>/dev/null\n"
        "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        "        return ;;\n";
    constexpr std::string_view kFolders =
        "        compopt -o filenames 2>/dev/null\n"
        "        mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n"
        "        return ;;\n";
    return "# bash completion for tarvik-grab.\n"
           "# Made by tarvik-manpages from tarvik-grab's option table: do not edit.\n"
           "_tarvik_grab() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} opt= words= i\n"
           "    COMPREPLY=()\n"
           "    # The option whose value is being typed, if any: each value is the\n"
           "    # word after its option, whatever it begins with.\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        case ${COMP_WORDS[i]} in\n"
           "        " +
           values +
           ")\n"
           "            if ((i + 1 == COMP_CWORD)); then opt=${COMP_WORDS[i]}; else i=$((i + 1)); "
           "fi ;;\n"
           "        esac\n"
           "    done\n"
           "    case $opt in\n" +
           choices + bashBranch(ValueKind::File, kFiles) + bashBranch(ValueKind::Folder, kFolders) +
           "    '') ;;\n"
           "    *) return ;;\n"
           "    esac\n"
           "    if [[ -n $words ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
           "    elif [[ $cur == -* ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W '" +
           names +
           "' -- \"$cur\")\n"
           "    else\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "    fi\n"
           "}\n"
           "complete -F _tarvik_grab tarvik-grab\n";
}

std::string zshCompletion() {
    std::string out =
        "#compdef tarvik-grab\n"
        "# zsh completion for tarvik-grab.\n"
        "# Made by tarvik-manpages from tarvik-grab's option table: do not edit.\n"
        "_arguments \\\n";
    for (const OptionRow& row : optionRows()) {
        if (row.name.empty()) continue;
        out += "    " + zshSpec(row, row.name) + " \\\n";
        if (!row.alias.empty()) out += "    " + zshSpec(row, row.alias) + " \\\n";
    }
    out += "    ':INPUT:_files'\n";
    return out;
}

}  // namespace tv::grab
