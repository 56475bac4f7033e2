#include "grab/options.h"

#include <algorithm>
#include <bitset>
#include <cstddef>

#include "download/batchdownload.h"
#include "tools/unitsparse.h"

namespace tv::grab {

namespace {

// The appliers the rows share: a switch, a text, a scan mode bit.
template <auto Member>
const char* setSwitch(Options& o, const std::string&) {
    o.*Member = true;
    return nullptr;
}

template <auto Member>
const char* setText(Options& o, const std::string& value) {
    o.*Member = value;
    return nullptr;
}

template <int Bit>
const char* setMode(Options& o, const std::string&) {
    o.modes |= Bit;
    return nullptr;
}

// A whole number from 0 up, as the option gives it.
std::optional<int> wholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

const char* setNaming(Options& o, const std::string& v) {
    if (v.size() != 1 || v[0] < '0' || v[0] > '3') return "--naming takes 0, 1, 2 or 3";
    o.naming = v[0] - '0';
    return nullptr;
}

const char* setExists(Options& o, const std::string& v) {
    o.exists = tv::ParseExistsPolicy(v);
    return o.exists ? nullptr : "--exists takes overwrite, skip, smaller or rename";
}

// A rate as the preferences' size boxes read it: "500k", "2m", "1.5mb".
const char* setLimitRate(Options& o, const std::string& v) {
    constexpr const char* kBad = "--limit-rate takes bytes per second, e.g. 500k or 2m";
    if (v.empty() || (v[0] < '0' || v[0] > '9')) return kBad;
    const std::string n = tv::UnitsParse(v, tv::UnitsMode::Size);
    if (n.empty()) {
        o.limitRate = 0;
        return nullptr;
    }
    const auto rate = wholeNumber(n);
    if (!rate) return kBad;
    o.limitRate = *rate;
    return nullptr;
}

const char* setParallel(Options& o, const std::string& v) {
    o.parallel = wholeNumber(v);
    if (o.parallel && *o.parallel >= 1 && *o.parallel <= 32) return nullptr;
    return "--parallel takes a whole number from 1 to 32";
}

const char* setPerServer(Options& o, const std::string& v) {
    o.perServer = wholeNumber(v);
    if (o.perServer && *o.perServer >= 1) return nullptr;
    return "--per-server takes a whole number from 1 up";
}

const char* setLevelMode(Options& o, const std::string& v) {
    if (v != "0" && v != "1" && v != "2") return "--level-mode takes 0, 1 or 2";
    o.levelMode = v[0] - '0';
    return nullptr;
}

const char* setScanReadMax(Options& o, const std::string& v) {
    o.scanReadMax = wholeNumber(v);
    return o.scanReadMax ? nullptr : "--scan-read-max takes a whole number from 0 up";
}

const char* setDepth(Options& o, const std::string& v) {
    o.depth = wholeNumber(v);
    return o.depth ? nullptr : "--depth takes a whole number from 0 up";
}

// In the order --help lists them.
constexpr OptionRow kRows[] = {
    {.name = "--help",
     .help = "print the usage and the options, and exit",
     .apply = setSwitch<&Options::help>,
     .alias = "-h",
     .inHelp = false},
    {.name = "--links",
     .help = "anchors, link elements, frames, image maps and forms",
     .apply = setMode<1>},
    {.name = "--images", .help = "images and backgrounds", .apply = setMode<2>},
    {.name = "--wild-src", .help = "every src= and value=", .apply = setMode<4>},
    {.name = "--plain", .help = "every http://, https:// and ftp:// text", .apply = setMode<8>},
    {.help = "(no mode flag: the scan settings of FILE, of tarvik.ini, or links only)"},
    {.name = "--settings",
     .argument = "FILE",
     .help = "settings file to take the scan modes and the filters'\n"
             "settings from (one that cannot be read is an error)",
     .apply = setText<&Options::settingsFile>,
     .emptyIsAbsent = true,
     .value = ValueKind::File},
    {.name = "--base",
     .argument = "ADDRESS",
     .help = "the page address (default: the fetched address)",
     .apply = setText<&Options::base>,
     .emptyIsAbsent = true},
    {.name = "--full",
     .help = "print full addresses, resolved against the page address",
     .apply = setSwitch<&Options::full>},
    {.name = "--accept-non-html",
     .help = "take a fetched page whose type is not text/html",
     .apply = setSwitch<&Options::acceptNonHtml>},
    {.name = "--cookies",
     .argument = "FILE",
     .help = "send the cookies of FILE (Netscape format, as curl, wget and\n"
             "the browsers' exporters write it) with the page fetch and the\n"
             "downloads, to the sites they name; FILE is read, never written\n"
             "(one that cannot be read is an error; default: the settings'\n"
             "netcookiefile)",
     .apply = setText<&Options::cookies>,
     .value = ValueKind::File},
    {.name = "--no-netrc",
     .help = "take no user and password from ~/.netrc (default: the settings'\n"
             "netnetrc; a ~/.netrc that others may read is never used)",
     .apply = setSwitch<&Options::noNetrc>},
    {.name = "--list",
     .help = "read INPUT (a file or -) as a list file instead of scanning it:\n"
             "every line is a row as it stands, empty lines and duplicates too\n"
             "(a line ends at CR LF, LF or a lone CR)",
     .apply = setSwitch<&Options::list>},
    {.name = "--filter",
     .argument = "PAD",
     .help = "apply the checked groups and filters of the filter pad file PAD\n"
             "(as the program saves it, e.g. default.fdk) to the rows, in the\n"
             "pad's order, before --full and before printing or downloading;\n"
             "the filters read the settings as the program does",
     .apply = setText<&Options::filterPad>,
     .value = ValueKind::File},
    {.name = "--explain",
     .help = "with --filter: print to standard error one line for each row\n"
             "a filter removed or changed, in the order the filters ran:\n"
             "removed<TAB>ROW<TAB>CAPTION<TAB>TEXT or\n"
             "changed<TAB>ROW<TAB>CAPTION<TAB>BEFORE<TAB>AFTER, where ROW counts\n"
             "from 1 in the list before the filters, CAPTION is the filter's own\n"
             "caption, and \\, TAB, CR and LF in a field are written \\\\, \\t, \\r, \\n",
     .apply = setSwitch<&Options::explain>},
    {.name = "--download",
     .argument = "FOLDER",
     .help = "download the rows into FOLDER instead of printing them;\n"
             "the page address is the Referer and its folder the BASE; the\n"
             "file: rows of a fetched remote page are refused. Log\n"
             "lines go to standard error, the final \"download finished.\"\n"
             "line (\"download stopped.\" after a stop signal) with the\n"
             "errors and skipped rows to standard output. Relative rows\n"
             "without a BASE (no page address) are an error before any\n"
             "request",
     .apply = setText<&Options::downloadFolder>,
     .value = ValueKind::Folder},
    {.name = "--naming",
     .argument = "N",
     .help = "file naming: 0 long, 1 short, 2 server-dir + short, 3 rebuild\n"
             "the directory structure (default: the settings)",
     .apply = setNaming,
     .value = ValueKind::Choice,
     .choices = "0 1 2 3"},
    {.name = "--dry-run",
     .help = "with --download: request nothing and write nothing; print one\n"
             "line per row (number, full address, local path and verdict,\n"
             "tab-separated: new, exists with the sizes known, same path\n"
             "as row N, or refused with the line the run would log) and a\n"
             "summary line",
     .apply = setSwitch<&Options::dryRun>},
    {.name = "--exists",
     .argument = "P",
     .help = "an existing file: overwrite, skip, overwrite when smaller,\n"
             "or rename: keep both, the new file as name (1).ext, rows\n"
             "sharing a path too (default: the settings; a question is\n"
             "answered Skip)",
     .apply = setExists,
     .value = ValueKind::Choice,
     .choices = "overwrite skip smaller rename"},
    {.name = "--limit-rate",
     .argument = "RATE",
     .help = "with --download: read at most RATE bytes per second for the\n"
             "whole run, e.g. 500k or 2m; 0: no limit (default: the\n"
             "settings' netspeedmax)",
     .apply = setLimitRate},
    {.name = "--parallel",
     .argument = "N",
     .help = "with --download: download N files at once, 1 to 32, each row\n"
             "started in list order (default: the settings' netparallel)",
     .apply = setParallel},
    {.name = "--per-server",
     .argument = "M",
     .help = "with --download: at most M of them at once from one host\n"
             "(default: the settings' netperserver)",
     .apply = setPerServer},
    {.name = "--reroute",
     .argument = "ID",
     .help = "hand the rows to the download manager ID instead of printing\n"
             "them (not with --download): the page address is the Referer,\n"
             "its folder the BASE, the settings' savedir the download\n"
             "folder. ID is aria2 (JSON-RPC at ReRoute_Aria2Rpc, the token\n"
             "from ReRoute_Aria2Secret, the folder ReRoute_Aria2Dir, empty:\n"
             "the one aria2 was started with), uget, kget or wget; the\n"
             "table's Windows targets are never installed here. How it\n"
             "ended (\"Re-Routed N links to TARGET\" or what failed) goes to\n"
             "standard error",
     .apply = setText<&Options::rerouteId>,
     .value = ValueKind::Choice,
     .choices = "aria2 uget kget wget"},
    {.name = "--save-list",
     .argument = "FILE",
     .help = "write the rows as a list file (one row a line, each ended\n"
             "by CR LF) instead of printing them",
     .apply = setText<&Options::saveList>,
     .value = ValueKind::File},
    {.name = "--export-html",
     .argument = "FILE",
     .help = "write the rows as an HTML page of links instead of\n"
             "printing them: a relative row links under the folder of the\n"
             "page address (--base, else the fetched address)",
     .apply = setText<&Options::exportHtml>,
     .value = ValueKind::File},
    {.name = "--title",
     .argument = "TEXT",
     .help = "the page's title (default: the page address)",
     .apply = setText<&Options::title>},
    {.name = "--headline",
     .help = "repeat the title as a headline on the page",
     .apply = setSwitch<&Options::headline>},
    {.name = "--new-window",
     .help = "the links open in a new window",
     .apply = setSwitch<&Options::newWindow>},
    {.name = "--description",
     .argument = "TEXT",
     .help = "a paragraph of HTML under the headline, as written",
     .apply = setText<&Options::description>},
    {.name = "--new-only",
     .help = "keep only the links that the last --new-only run (or the\n"
             "program's Get with Only New Links) over the same page address\n"
             "did not find, and record the whole set found for the next run;\n"
             "\"N new of M links\" goes to standard error. The page address is\n"
             "the fetched one, else --base, else the INPUT file's full path\n"
             "(with several INPUTs, each INPUT's own).\n"
             "The record is seenlinks.txt beside the --settings FILE, else in\n"
             "the program folder (created when missing); with --dry-run it\n"
             "is only read",
     .apply = setSwitch<&Options::newOnly>},
    {.name = "--import-map",
     .argument = "FILE",
     .help = "take the rows from a site-map file (### SITEMAP1\n"
             "INTELLITAMPER) instead of scanning an INPUT; a wrong header is\n"
             "warned about on standard error",
     .apply = setText<&Options::importMap>,
     .value = ValueKind::File},
    {.help = "(--save-list, --export-html, --download and --reroute exclude each other;\n"
             "a file is written whole or not at all)"},
    {.name = "--crawl",
     .help = "scan the site from the start address INPUT as the program's\n"
             "scanner does (the main list is not taken over) and print the\n"
             "addresses it collected, one per line in list order; the\n"
             "scanner's log lines go to standard error, oldest first",
     .apply = setSwitch<&Options::crawl>},
    {.name = "--scan-filter",
     .argument = "PREFIX",
     .help = "queue only links that begin like PREFIX (default, and\n"
             "for an empty PREFIX: the folder of INPUT); a crawl from a\n"
             "remote INPUT opens no file: address",
     .apply = setText<&Options::scanFilter>},
    {.name = "--level-mode",
     .argument = "M",
     .help = "0 until the end, 1 the start page only, 2 down to --depth\n"
             "(default: the settings)",
     .apply = setLevelMode,
     .value = ValueKind::Choice,
     .choices = "0 1 2"},
    {.name = "--depth",
     .argument = "N",
     .help = "the deepest level opened in level mode 2 (default: the settings)",
     .apply = setDepth},
    {.name = "--scan-read-max",
     .argument = "BYTES",
     .help = "read each page up to BYTES, 0 whole (default: the\n"
             "settings, 250000); links further down are not found",
     .apply = setScanReadMax},
};

// Checked in this order, so the order decides which error a command line
// that breaks two rules gets.
constexpr OptionRule kRules[] = {
    {RuleKind::Check, "--import-map", "",
     "--import-map takes the rows from its FILE: no INPUT and no --list",
     [](const Options& o) { return o.importMap && (!o.input.empty() || o.list); }},
    {RuleKind::Check, "", "", "no INPUT given (see --help)",
     [](const Options& o) { return o.input.empty() && !o.importMap; }},
    {RuleKind::Check, "--crawl", "", "--crawl takes one start address, not several INPUTs",
     [](const Options& o) { return o.crawl && o.inputs.size() > 1; }},
    {RuleKind::Check, "--list --filter --download --reroute --save-list --export-html", "",
     "several INPUTs are scanned and printed only: not with --list, --filter, --download, "
     "--reroute, --save-list or --export-html",
     [](const Options& o) {
         return o.inputs.size() > 1 && (o.list || o.filterPad || o.downloadFolder || o.rerouteId ||
                                        o.saveList || o.exportHtml);
     }},
    {RuleKind::Check, "--new-only --base", "",
     "--new-only with several INPUTs keeps a record for each page under its own address: "
     "no --base and no -",
     [](const Options& o) {
         return o.newOnly && o.inputs.size() > 1 &&
                (!o.base.empty() ||
                 std::find(o.inputs.begin(), o.inputs.end(), "-") != o.inputs.end());
     }},
    {RuleKind::Excludes, "--new-only", "--crawl --list --import-map",
     "--new-only goes with a page to scan, not with --crawl, --list or --import-map"},
    {RuleKind::Check, "--new-only --base", "",
     "--new-only with standard input needs --base ADDRESS to know the page",
     [](const Options& o) { return o.newOnly && o.input == "-" && o.base.empty(); }},
    {RuleKind::Needs, "--title --headline --new-window --description", "--export-html",
     "--title, --headline, --new-window and --description go with --export-html"},
    {RuleKind::AtMostOne, "--save-list --export-html --download --reroute", "",
     "--save-list, --export-html, --download and --reroute exclude each other"},
    {RuleKind::Needs, "--explain", "--filter", "--explain goes with --filter"},
    {RuleKind::Needs, "--naming --exists", "--download",
     "--naming and --exists go with --download"},
    {RuleKind::Needs, "--limit-rate", "--download", "--limit-rate goes with --download"},
    {RuleKind::Needs, "--parallel --per-server", "--download",
     "--parallel and --per-server go with --download"},
    {RuleKind::Needs, "--dry-run", "--download", "--dry-run goes with --download"},
    {RuleKind::Needs, "--scan-filter --level-mode --depth --scan-read-max", "--crawl",
     "--scan-filter, --level-mode, --depth and --scan-read-max go with --crawl"},
    {RuleKind::Excludes, "--crawl",
     "--list --filter --download --reroute --full --accept-non-html --base",
     "--crawl takes only --scan-filter, --level-mode, --depth, --scan-read-max, --settings and "
     "the mode flags"},
};

constexpr std::size_t kRowCount = std::size(kRows);
using Given = std::bitset<kRowCount>;

// The row named `name` (or by its alias); kRowCount when there is none.
constexpr std::size_t rowIndex(std::string_view name) {
    if (name.empty()) return kRowCount;
    for (std::size_t i = 0; i < kRowCount; ++i)
        if (kRows[i].name == name || kRows[i].alias == name) return i;
    return kRowCount;
}

// Calls `f` with each name of a space-separated list; stops at the first
// call that answers true and returns true then.
template <typename F>
constexpr bool anyName(std::string_view names, F f) {
    while (!names.empty()) {
        const std::size_t end = names.find(' ');
        if (f(names.substr(0, end))) return true;
        names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
    }
    return false;
}

// Every name a rule checks is a row's, so a misspelt rule cannot quietly
// never hold.
constexpr bool rulesNameRows() {
    for (const OptionRule& r : kRules) {
        auto unknown = [](std::string_view n) { return rowIndex(n) == kRowCount; };
        if (anyName(r.names, unknown) || anyName(r.others, unknown)) return false;
    }
    return true;
}
static_assert(rulesNameRows(), "a rule names an option that has no row");

bool isBroken(const OptionRule& rule, const Options& o, const Given& given) {
    auto isGiven = [&](std::string_view n) { return given[rowIndex(n)]; };
    switch (rule.kind) {
        case RuleKind::Needs:
            return anyName(rule.names, isGiven) && !isGiven(rule.others);
        case RuleKind::Excludes:
            return isGiven(rule.names) && anyName(rule.others, isGiven);
        case RuleKind::AtMostOne: {
            int count = 0;
            anyName(rule.names, [&](std::string_view n) { return isGiven(n) && ++count > 1; });
            return count > 1;
        }
        case RuleKind::Check:
            return rule.broken(o);
    }
    return false;
}

// The column where the help texts begin, and the least room between an
// option's name and its text.
constexpr std::size_t kHelpColumn = 16;
constexpr std::size_t kHelpGap = 2;

// The lines of `text`, the first after `first`, the others after `rest`.
void appendLines(std::string& out, std::string_view text, std::string_view first,
                 std::string_view rest) {
    for (std::string_view indent = first; !text.empty(); indent = rest) {
        const std::size_t end = text.find('\n');
        out += indent;
        out += text.substr(0, end);
        out += '\n';
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

const char kSynopsis[] =
    "usage: tarvik-grab [--links] [--images] [--wild-src] [--plain] [--settings FILE]\n"
    "                   [--base ADDRESS] [--full] [--accept-non-html] [--list] [--filter PAD]\n"
    "                   [--cookies FILE] [--no-netrc]\n"
    "                   [--download FOLDER [--naming 0-3] [--dry-run]\n"
    "                    [--exists overwrite|skip|smaller|rename] [--limit-rate RATE]\n"
    "                    [--parallel N [--per-server M]]]\n"
    "                   [--reroute ID] [--save-list FILE] [--new-only]\n"
    "                   [--export-html FILE [--title TEXT] [--headline] [--new-window]\n"
    "                                       [--description TEXT]]\n"
    "                   INPUT... | --import-map FILE\n"
    "       tarvik-grab --crawl [--scan-filter PREFIX] [--level-mode 0|1|2] [--depth N]\n"
    "                   [--scan-read-max BYTES] [--settings FILE] [mode flags] INPUT\n";

const char kDescription[] =
    "Prints the links found in INPUT, one per line. INPUT is a file, - for standard\n"
    "input, or a page address (completed like the Get button: server.dom/x is\n"
    "http://server.dom/x), which is fetched with the agent, proxy and time-out of\n"
    "the settings.\n"
    "Several INPUTs are each read and scanned as a run with that INPUT alone would\n"
    "do it (its own page address, so --full resolves its rows against it) and\n"
    "printed in the order given; a row that an earlier INPUT printed (compared\n"
    "without regard to case, as printed) is left out. They go with the mode flags,\n"
    "--settings, --base (the page address of each), --full, --accept-non-html and\n"
    "--new-only (a record for each page). An INPUT that cannot be read or fetched\n"
    "is reported, the others are still printed, and the exit status is 2.\n";

constexpr ExitStatusRow kExitStatus[] = {
    {"", "0 links printed (or written), 1 none found, 2 error."},
    {"--crawl",
     "0 the scan finished, 1 it collected nothing, 2 a usage error or\n"
     "an invalid start address."},
    {"--download",
     "0 no download failed, 1 some failed, 2 error; with --dry-run:\n"
     "0 no row refused, 1 some refused."},
    {"--reroute",
     "0 every row taken, 1 not every row taken, 2 an unknown or\n"
     "uninstalled target (what its probe answered is printed) or another error."},
};

}  // namespace

std::span<const OptionRow> optionRows() {
    return kRows;
}

std::span<const OptionRule> optionRules() {
    return kRules;
}

std::string_view usageText() {
    return kSynopsis;
}

std::string_view descriptionText() {
    return kDescription;
}

std::span<const ExitStatusRow> exitStatusRows() {
    return kExitStatus;
}

ParsedOptions parseOptions(std::span<const std::string> args) {
    ParsedOptions r;
    Options& o = r.options;
    auto refuse = [&r](std::string error) {
        r.error = std::move(error);
        return r;
    };
    Given given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::size_t at = rowIndex(a);
        if (at == kRowCount) {
            if (a.size() > 1 && a[0] == '-') return refuse("unknown option " + a + " (see --help)");
            if (a.empty()) continue;  // no INPUT, as it always was
            if (a == "-" && std::find(o.inputs.begin(), o.inputs.end(), a) != o.inputs.end())
                return refuse("standard input (-) may be only one of the INPUTs");
            if (o.inputs.empty()) o.input = a;
            o.inputs.push_back(a);
            continue;
        }
        const OptionRow& row = kRows[at];
        std::string value;
        if (!row.argument.empty()) {
            if (i + 1 >= args.size()) return refuse(a + " needs a value");
            value = args[++i];
        }
        if (const char* error = row.apply(o, value)) return refuse(error);
        if (!(row.emptyIsAbsent && value.empty())) given.set(at);
        if (o.help) return r;
    }
    for (const OptionRule& rule : kRules)
        if (isBroken(rule, o, given)) return refuse(std::string(rule.message));
    return r;
}

std::string helpText() {
    std::string out = kSynopsis;
    out += '\n';
    out += kDescription;
    for (const OptionRow& row : kRows) {
        if (row.name.empty()) {
            appendLines(out, row.help, "  ", "  ");
            continue;
        }
        if (!row.inHelp) continue;
        std::string head = "  ";
        head += row.name;
        if (!row.argument.empty()) (head += ' ') += row.argument;
        head.resize(std::max(head.size() + kHelpGap, kHelpColumn), ' ');
        appendLines(out, row.help, head, std::string(kHelpColumn, ' '));
    }
    for (const ExitStatusRow& e : kExitStatus) {
        std::string lead = e.with.empty() ? "Exit status: " : "With " + std::string(e.with) + ": ";
        appendLines(out, e.text, lead, "");
    }
    return out;
}

}  // namespace tv::grab
