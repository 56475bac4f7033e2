// tarvik-grab: the link grabber without a window, for scripts and for
// measuring. Reads a page from a file or standard input, scans it with the
// same core as the program (or reads it as a list file or a site map),
// applies a filter pad to the rows when asked, and prints the link list one
// row per line, saves it as a list file or an HTML page, downloads the rows
// into a folder with the program's download run, or hands them to another
// download manager through Re-Route. With --crawl it runs the site scanner
// from a start address instead and prints what it collected.
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/textfile.h"
#include "download/batchdownload.h"
#include "download/modfs.h"
#include "download/preview.h"
#include "filter/filterpad.h"
#include "filter/padfile.h"
#include "listio/htmlexport.h"
#include "listio/itmap.h"
#include "listio/listfile.h"
#include "main/linkbase.h"
#include "main/seenlinks.h"
#include "net/pagefetch.h"
#include "reroute/reroute.h"
#include "scanner/sitescan.h"
#include "tools/statusbar.h"
#include "url/baserules.h"
#include "url/linklist.h"
#include "url/listorigin.h"
#include "url/scanfile.h"
#include "url/scanner.h"
#include "url/tarvik_url.h"

namespace {

const char kUsage[] =
    "usage: tarvik-grab [--links] [--images] [--wild-src] [--plain] [--settings FILE]\n"
    "                   [--base ADDRESS] [--full] [--accept-non-html] [--list] [--filter PAD]\n"
    "                   [--download FOLDER [--naming 0-3] [--exists overwrite|skip|smaller]\n"
    "                                      [--dry-run]]\n"
    "                   [--reroute ID] [--save-list FILE] [--new-only]\n"
    "                   [--export-html FILE [--title TEXT] [--headline] [--new-window]\n"
    "                                       [--description TEXT]]\n"
    "                   INPUT | --import-map FILE\n"
    "       tarvik-grab --crawl [--scan-filter PREFIX] [--level-mode 0|1|2] [--depth N]\n"
    "                   [--scan-read-max BYTES] [--settings FILE] [mode flags] INPUT\n"
    "\n"
    "Prints the links found in INPUT, one per line. INPUT is a file, - for standard\n"
    "input, or a page address (completed like the Get button: server.dom/x is\n"
    "http://server.dom/x), which is fetched with the agent, proxy and time-out of\n"
    "the settings.\n"
    "  --links       anchors, link elements, frames, image maps and forms\n"
    "  --images      images and backgrounds\n"
    "  --wild-src    every src= and value=\n"
    "  --plain       every http://, https:// and ftp:// text\n"
    "                (no mode flag: the scan settings of FILE, of tarvik.ini, or links only)\n"
    "  --settings FILE  settings file to take the scan modes and the filters'\n"
    "                settings from (one that cannot be read is an error)\n"
    "  --base ADDRESS   the page address (default: the fetched address)\n"
    "  --full        print full addresses, resolved against the page address\n"
    "  --accept-non-html  take a fetched page whose type is not text/html\n"
    "  --list        read INPUT (a file or -) as a list file instead of scanning it:\n"
    "                every line is a row as it stands, empty lines and duplicates too\n"
    "                (a line ends at CR LF, LF or a lone CR)\n"
    "  --filter PAD  apply the checked groups and filters of the filter pad file PAD\n"
    "                (as the program saves it, e.g. default.fdk) to the rows, in the\n"
    "                pad's order, before --full and before printing or downloading;\n"
    "                the filters read the settings as the program does\n"
    "  --explain     with --filter: print to standard error one line for each row\n"
    "                a filter removed or changed, in the order the filters ran:\n"
    "                removed<TAB>ROW<TAB>CAPTION<TAB>TEXT or\n"
    "                changed<TAB>ROW<TAB>CAPTION<TAB>BEFORE<TAB>AFTER, where ROW counts\n"
    "                from 1 in the list before the filters, CAPTION is the filter's own\n"
    "                caption, and \\, TAB, CR and LF in a field are written \\\\, \\t, \\r, \\n\n"
    "  --download FOLDER  download the rows into FOLDER instead of printing them;\n"
    "                the page address is the Referer and its folder the BASE; the\n"
    "                file: rows of a fetched remote page are refused. Log\n"
    "                lines go to standard error, the final \"download finished.\"\n"
    "                line (\"download stopped.\" after a stop signal) with the\n"
    "                errors and skipped rows to standard output. Relative rows\n"
    "                without a BASE (no page address) are an error before any\n"
    "                request\n"
    "  --naming N    file naming: 0 long, 1 short, 2 server-dir + short, 3 rebuild\n"
    "                the directory structure (default: the settings)\n"
    "  --dry-run     with --download: request nothing and write nothing; print one\n"
    "                line per row (number, full address, local path and verdict,\n"
    "                tab-separated: new, exists with the sizes known, same path\n"
    "                as row N, or refused with the line the run would log) and a\n"
    "                summary line\n"
    "  --exists P    an existing file: overwrite, skip, or overwrite when smaller\n"
    "                (default: the settings; a question is answered Skip)\n"
    "  --reroute ID  hand the rows to the download manager ID instead of printing\n"
    "                them (not with --download): the page address is the Referer,\n"
    "                its folder the BASE, the settings' savedir the download\n"
    "                folder. ID is aria2 (JSON-RPC at ReRoute_Aria2Rpc, the token\n"
    "                from ReRoute_Aria2Secret, the folder ReRoute_Aria2Dir, empty:\n"
    "                the one aria2 was started with), uget, kget or wget; the\n"
    "                table's Windows targets are never installed here. How it\n"
    "                ended (\"Re-Routed N links to TARGET\" or what failed) goes to\n"
    "                standard error\n"
    "  --save-list FILE  write the rows as a list file (one row a line, each ended\n"
    "                by CR LF) instead of printing them\n"
    "  --export-html FILE  write the rows as an HTML page of links instead of\n"
    "                printing them: a relative row links under the folder of the\n"
    "                page address (--base, else the fetched address)\n"
    "  --title TEXT  the page's title (default: the page address)\n"
    "  --headline    repeat the title as a headline on the page\n"
    "  --new-window  the links open in a new window\n"
    "  --description TEXT  a paragraph of HTML under the headline, as written\n"
    "  --new-only    keep only the links that the last --new-only run (or the\n"
    "                program's Get with Only New Links) over the same page address\n"
    "                did not find, and record the whole set found for the next run;\n"
    "                \"N new of M links\" goes to standard error. The page address is\n"
    "                the fetched one, else --base, else the INPUT file's full path.\n"
    "                The record is seenlinks.txt beside the --settings FILE, else in\n"
    "                the program folder (created when missing); with --dry-run it\n"
    "                is only read\n"
    "  --import-map FILE  take the rows from a site-map file (### SITEMAP1\n"
    "                INTELLITAMPER) instead of scanning an INPUT; a wrong header is\n"
    "                warned about on standard error\n"
    "  (--save-list, --export-html, --download and --reroute exclude each other;\n"
    "  a file is written whole or not at all)\n"
    "  --crawl       scan the site from the start address INPUT as the program's\n"
    "                scanner does (the main list is not taken over) and print the\n"
    "                addresses it collected, one per line in list order; the\n"
    "                scanner's log lines go to standard error, oldest first\n"
    "  --scan-filter PREFIX  queue only links that begin like PREFIX (default, and\n"
    "                for an empty PREFIX: the folder of INPUT); a crawl from a\n"
    "                remote INPUT opens no file: address\n"
    "  --level-mode M  0 until the end, 1 the start page only, 2 down to --depth\n"
    "                (default: the settings)\n"
    "  --depth N     the deepest level opened in level mode 2 (default: the settings)\n"
    "  --scan-read-max BYTES  read each page up to BYTES, 0 whole (default: the\n"
    "                settings, 250000); links further down are not found\n"
    "Exit status: 0 links printed (or written), 1 none found, 2 error.\n"
    "With --crawl: 0 the scan finished, 1 it collected nothing, 2 a usage error or\n"
    "an invalid start address.\n"
    "With --download: 0 no download failed, 1 some failed, 2 error; with --dry-run:\n"
    "0 no row refused, 1 some refused.\n"
    "With --reroute: 0 every row taken, 1 not every row taken, 2 an unknown or\n"
    "uninstalled target (what its probe answered is printed) or another error.\n";

struct Options {
    int modes = 0;
    std::string settingsFile;
    std::string base;
    bool full = false;
    bool acceptNonHtml = false;
    std::string input;
    std::optional<std::string> downloadFolder;
    std::optional<int> naming;
    std::optional<int> exists;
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
    std::optional<int> scanReadMax;
    // The rows came from a fetched page that is not a local file: their
    // file: addresses are text only.
    tv::ListOrigin origin = tv::ListOrigin::Local;
};

int fail(const std::string& message) {
    std::cerr << "tarvik-grab: " << message << "\n";
    return 2;
}

std::optional<std::string> readAll(std::FILE* f) {
    std::string data;
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    if (std::ferror(f)) return std::nullopt;
    return data;
}

std::optional<std::string> readInput(const std::string& input, std::string& error) {
    if (input == "-") {
        auto data = readAll(stdin);
        if (!data) error = "cannot read standard input";
        return data;
    }
    auto data = tv::readFileBytes(input);
    if (!data) error = "cannot read " + input + ": " + std::strerror(errno);
    return data;
}

// Writes all of `data` to standard output.
bool writeOut(std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(1, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Prints the rows one a line (full addresses with --full), a piece of
// 256 KB at a time through one reused buffer. Exit status 1 when there are none.
template <typename EachRow>
int printRows(EachRow eachRow, const Options& opt) {
    const std::string base = tv::UrlBase(opt.base);  // the BASE that BuildBase makes of the page
    constexpr std::size_t kPiece = 256 << 10;
    std::string out;
    out.reserve(kPiece + 4096);
    bool any = false;
    bool written = true;
    eachRow([&](std::string_view row) {
        any = true;
        if (opt.full)
            out += tv::BaseSafe(row, base, opt.base);
        else
            out += row;
        out += '\n';
        if (out.size() >= kPiece) {
            written = written && writeOut(out);
            out.clear();
        }
    });
    std::fflush(stdout);
    if (!written || !writeOut(out)) return fail("cannot write the output");
    return any ? 0 : 1;
}

// An INPUT is fetched when it begins with a known scheme, or when it is
// neither "-" nor an existing file (then it is completed like the Get button).
// A text that starts like a path ("/", ".") is always a file, so a mistyped
// file name is reported as such rather than looked up as a server.
bool isAddress(const std::string& input) {
    if (!tv::UrlSchemePrefix(input).empty()) return true;
    if (input == "-" || input.starts_with('/') || input.starts_with('.')) return false;
    struct stat st {};
    return ::stat(input.c_str(), &st) != 0;
}

// A big page passes through several buffers of its size (the text, its
// normalised copies, the found links, the list and its index). Faulting them
// in 4 KB at a time costs more than the scan itself, so the heap gets room for
// all of them up front, marked for huge pages, and keeps it.
void prepareHeapFor(const std::string& input) {
    struct stat st {};
    if (input == "-" || ::stat(input.c_str(), &st) != 0 || st.st_size < (8 << 20)) return;
    const std::size_t bytes = static_cast<std::size_t>(st.st_size) * 6 + (32u << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    void* block = std::malloc(bytes);
    if (!block) return;
    constexpr std::uintptr_t kHuge = 2u << 20;
    auto begin = (reinterpret_cast<std::uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(block);
}

// The record starts with the defaults; the named file, or else the program's
// own settings file, is read over them. A named file that cannot be read is an
// error: taking the defaults instead would silently scan or fetch otherwise
// than asked. The program's own folder is only looked at, never created.
std::optional<tv::Settings> loadSettings(const Options& opt, std::string& error) {
    tv::SettingsStore store;
    if (opt.settingsFile.empty()) {
        const tv::ProgramFolderInputs in = tv::programFolderInputs();
        const std::string folder = tv::chooseProgramFolder(in, false);
        store.Settings_Defaults(folder, "tarvik", tv::defaultDownloadFolder(in, folder));
    } else {
        if (!tv::readFileBytes(opt.settingsFile)) {
            error =
                "cannot read the settings file " + opt.settingsFile + ": " + std::strerror(errno);
            return std::nullopt;
        }
        store.Settings_Read(opt.settingsFile);
    }
    return store.values;
}

// --new-only's record: beside the settings file that was named, else in the
// program folder, made when missing since the run is asked to write there.
std::string seenLinksFile(const Options& opt) {
    if (!opt.settingsFile.empty()) {
        const std::size_t slash = opt.settingsFile.rfind('/');
        const std::string folder =
            slash == std::string::npos ? std::string() : opt.settingsFile.substr(0, slash + 1);
        return folder + tv::kSeenLinksFileName;
    }
    return tv::chooseProgramFolder(tv::programFolderInputs(), true) + tv::kSeenLinksFileName;
}

// A file INPUT's full path, the page address of --new-only when none is known.
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// The signal that asked a download to stop; 0 while none came.
volatile std::sig_atomic_t gStopSignal = 0;

void onStopSignal(int sig) {
    if (gStopSignal != 0) {
        // A second one while the run winds down: end at once.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    gStopSignal = sig;
}

// SIGINT, SIGTERM and SIGHUP stop the download as the Stop button does, so
// that its temporary file is removed; one that was ignored when the program
// started (nohup, a background job) stays ignored.
void catchStopSignals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

// The filter pad of --filter over the grabber's list. Its messages are kept:
// a reading failure is reported on standard error instead of in a box.
class PadHost : public tv::HeadlessHost {
  public:
    std::vector<std::string> messages;
    tv::MsgResult message(const tv::MsgBox& box) override {
        messages.push_back(box.text);
        return HeadlessHost::message(box);
    }
};

class PadEnv : public tv::FilterPadEnv {
  public:
    explicit PadEnv(tv::LinkList& list) : list_(list) {}
    int State() const override { return state_; }
    void setState(int state) override { state_ = state; }
    tv::LinkList& links() override { return list_; }

  private:
    tv::LinkList& list_;
    int state_ = tv::kStateIdle;
};

struct Pad {
    PadHost host;
    tv::FilterPadProgress progress;  // no status bar here
    PadEnv env;
    tv::FilterPad pad;
    Pad(const tv::Settings& settings, tv::LinkList& list)
        : env(list), pad(host, settings, env, progress, std::string()) {}
};

// Reads the pad file as the pad's Read does; the messages that reading shows
// are the error (exit status 2), one per line.
std::optional<std::string> readPad(Pad& p, const std::string& path) {
    std::optional<std::string> text = tv::File_ReadText(path, nullptr);
    if (!text) return "tarvik-grab: cannot read " + path + ": " + std::strerror(errno);
    p.pad.Load();
    tv::ReadFilterDeck(*text, p.pad);
    if (p.host.messages.empty()) return std::nullopt;
    std::string error;
    for (const std::string& m : p.host.messages) error += (error.empty() ? "" : "\n") + m;
    return error;
}

// --explain: what the filters did, on standard error.
void explain(const tv::FilterPad& pad) {
    std::string out;
    for (const tv::ExplainedRow& row : pad.explainedRows()) {
        out += tv::ExplanationLine(row);
        out += '\n';
        if (out.size() >= (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stderr);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stderr);
}

// The download run over the rows; its log on standard error, oldest first, and
// its final caption as the last line of standard output. A stop signal ends
// the program by that signal once the run has cleaned up.
int download(const Options& opt, const tv::Settings& settings, const tv::LinkList& list);

// The download's preview: the rows as the run would take them, one
// tab-separated line each, and the summary; nothing is asked or written.
// `missingBase` (MissingBaseText) follows the summary when there is one.
int previewDownload(const Options& opt, const tv::Settings& settings, const tv::LinkList& list,
                    const std::string& base, const std::string& missingBase) {
    const std::vector<tv::PreviewRow> rows = tv::PreviewDownload(
        list.rows(), base, tv::EnsureTrailingBackslash(*opt.downloadFolder),
        opt.naming.value_or(settings.filenaming), tv::processStateFolder(), opt.origin);
    std::string out;
    out.reserve(1 << 20);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out += std::to_string(i + 1);
        out += '\t';
        out += rows[i].address;
        out += '\t';
        out += rows[i].path;
        out += '\t';
        out += tv::PreviewVerdictText(rows[i]);
        out += '\n';
        if (out.size() >= (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    const tv::PreviewCounts counts = tv::CountPreview(rows);
    out += tv::PreviewSummaryText(counts);
    out += '\n';
    if (!missingBase.empty()) out += missingBase + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return fail("cannot write the output");
    return counts.refused == 0 ? 0 : 1;
}

int download(const Options& opt, const tv::Settings& settings, const tv::LinkList& list) {
    const std::string base = tv::UrlBase(opt.base);  // BuildBase
    const std::string missingBase = tv::MissingBaseText(list.rows(), base);
    if (opt.dryRun) return previewDownload(opt, settings, list, base, missingBase);
    // Said before any request, not as one failure per row after the others.
    if (!missingBase.empty()) return fail(missingBase);
    tv::BatchDownloadRequest r;
    r.settings = settings;
    r.rows = list.rows();
    r.pageAddress = opt.base;
    r.base = base;
    r.origin = opt.origin;
    r.folder = *opt.downloadFolder;
    r.naming = opt.naming.value_or(settings.filenaming);
    r.exists = opt.exists.value_or(settings.fileexistsdo);
    r.stateFolder = tv::processStateFolder();
    auto log = [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    };
    auto message = [](const std::string& text) { std::cerr << "tarvik-grab: " << text << "\n"; };
    r.stopRequested = [] { return gStopSignal != 0; };
    catchStopSignals();
    tv::BatchDownloadResult res = tv::RunBatchDownload(r, log, message);
    // The window's last caption, also for a run a signal stopped, so the
    // line says what became of the rows before the program ends by it.
    std::cout << res.caption << "\n";
    std::cout.flush();
    if (const int sig = gStopSignal) {
        std::fflush(stderr);
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return 128 + sig;
    }
    if (!std::cout) return fail("cannot write the output");
    return res.errors == 0 ? 0 : 1;
}

// Re-Route's owner here: the grabbed rows, the BASE that BuildBase makes of
// the page address, the settings' download folder; log lines on standard
// error in reading order.
class GrabReRouteEnv : public tv::ReRouteEnv {
  public:
    GrabReRouteEnv(const tv::LinkList& list, std::string page, std::string folder,
                   tv::ListOrigin origin)
        : origin_(origin),
          list_(list),
          page_(std::move(page)),
          base_(tv::UrlBase(page_)),
          folder_(std::move(folder)) {}
    std::size_t entryCount() const override { return list_.size(); }
    std::string entry(std::size_t i) const override { return list_.row(i); }
    std::string base() const override { return base_; }
    std::string pageAddress() const override { return page_; }
    std::string downloadFolder() const override { return folder_; }
    tv::ListOrigin listOrigin() const override { return origin_; }
    void addMessage(const std::string& text, bool) override { std::cerr << text << "\n"; }
    void addMessageBlock(const std::vector<std::string>& lines, bool) override {
        for (const std::string& l : lines) std::cerr << l << "\n";
    }

  private:
    tv::ListOrigin origin_;
    const tv::LinkList& list_;
    std::string page_, base_, folder_;
};

// Message boxes have nobody to read them here; their text goes to standard error.
class GrabHost : public tv::HeadlessHost {
  public:
    tv::MsgResult message(const tv::MsgBox& box) override {
        std::cerr << "tarvik-grab: " << box.text << "\n";
        return HeadlessHost::message(box);
    }
};

int reroute(const Options& opt, const tv::Settings& settings, const tv::LinkList& list) {
    const std::string& id = *opt.rerouteId;
    GrabHost host;
    GrabReRouteEnv env(list, opt.base, settings.savedir, opt.origin);
    tv::ReRoute r(host, settings, env);
    const int probe = r.probe(id);
    if (probe <= 0) {
        std::cerr << "tarvik-grab: Re-Route target " << id
                  << (probe < 0 ? " is unknown" : " is not installed") << " (probe answered "
                  << probe << ")";
        if (!r.probeDetail().empty()) std::cerr << ": " << r.probeDetail();
        std::cerr << "\n";
        return 2;
    }
    if (list.empty()) {
        std::cerr << "tarvik-grab: no links found, nothing re-routed\n";
        return 1;
    }
    tv::ReRouteListResult res = r.ReRouteList(id);
    // The window's status line, for the person at the terminal.
    std::cerr << res.line << "\n";
    if (res.everyRowTaken)
        std::cout << "re-routed " << list.size() << " row(s) to " << id << "\n";
    else
        std::cout << "re-route to " << id << " stopped: not every row was taken\n";
    std::cout.flush();
    if (!std::cout) return fail("cannot write the output");
    return res.everyRowTaken ? 0 : 1;
}

// The export page as the window writes it, the dialog's answers from the
// flags: the title defaults to the page address, and rule D's BASE is the one
// BuildBase makes of the page address.
int exportHtml(const Options& opt, const tv::LinkList& list) {
    tv::ExportHtmlOptions o;
    o.title = opt.title.value_or(opt.base);
    o.headline = opt.headline;
    o.newWindow = opt.newWindow;
    o.useDescription = opt.description.has_value();
    o.description = opt.description.value_or(std::string());
    const std::string page = tv::ExportHtml_Page(list.rows(), o, tv::UrlBase(opt.base), opt.base);
    if (!tv::writeFileAtomic(*opt.exportHtml, page))
        return fail("cannot write " + *opt.exportHtml + ": " + std::strerror(errno));
    return list.empty() ? 1 : 0;
}

// The scanner's owner here: a list of its own, no BASE and no take-over;
// log lines on standard error as they come, so the oldest is first.
class GrabScanEnv : public tv::ScanEnv {
  public:
    tv::LinkList list;
    bool started = false;
    void setState(int) override { started = true; }
    // Nothing else runs here that the crawl could disturb.
    int State() const override { return tv::kStateIdle; }
    std::size_t entryCount() const override { return list.size(); }
    std::string entry(std::size_t i) const override { return list.row(i); }
    void addUnique(const std::string& address) override { tv::List_AddUnique(address, list); }
    void setEntries(std::vector<std::string> rows) override { list.assign(std::move(rows)); }
    std::string base() const override { return {}; }
    std::string pageAddress() const override { return {}; }
    void SetResetList() override {}
    void addMessage(const std::string& text, bool) override {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    tv::ProgressSink& mainStatusBar() override { return mainBar_; }

  private:
    tv::StatusBarModel mainBar_;
};

int crawl(const Options& opt, tv::Settings settings) {
    // The window's own message speaks of its take-over, which is not here.
    if (const std::string_view start = tv::trimSpaces(opt.input);
        start.empty() || !tv::IsValidUrl(start))
        return fail("--crawl: the start address \"" + opt.input +
                    "\" is not an address; give it in full, such as http://example.org/");
    settings.Scanner_ListTake = false;
    if (opt.levelMode) settings.Scanner_LevelMode = *opt.levelMode;
    if (opt.depth) settings.Scanner_LevelDepth = *opt.depth;
    if (opt.scanReadMax) settings.Scanner_ReadMax = *opt.scanReadMax;
    if (opt.modes != 0) settings.setParseModes(opt.modes);
    GrabHost host;
    GrabScanEnv env;
    tv::StatusBarModel bar(tv::kScanReadyStatus);
    tv::SiteScan scan(host, settings, env, bar);
    scan.setStart(opt.input);
    scan.setBase(opt.scanFilter.value_or(tv::UrlBase(tv::trimSpaces(opt.input))));
    scan.zcAny_Click(static_cast<int>(tv::ScanButton::Start));
    if (!env.started) return 2;  // the scanner said why

    std::string out;
    for (const std::string& row : env.list.rows()) {
        out += row;
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return fail("cannot write the output");
    return env.list.empty() ? 1 : 0;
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

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            (void)name;
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--links") {
            opt.modes |= 1;
        } else if (a == "--images") {
            opt.modes |= 2;
        } else if (a == "--wild-src") {
            opt.modes |= 4;
        } else if (a == "--plain") {
            opt.modes |= 8;
        } else if (a == "--full") {
            opt.full = true;
        } else if (a == "--accept-non-html") {
            opt.acceptNonHtml = true;
        } else if (a == "--list") {
            opt.list = true;
        } else if (a == "--headline") {
            opt.headline = true;
        } else if (a == "--new-window") {
            opt.newWindow = true;
        } else if (a == "--save-list" || a == "--export-html" || a == "--title" ||
                   a == "--description" || a == "--import-map") {
            auto v = value(a.c_str());
            if (!v) return fail(a + " needs a value");
            (a == "--save-list"     ? opt.saveList
             : a == "--export-html" ? opt.exportHtml
             : a == "--title"       ? opt.title
             : a == "--description" ? opt.description
                                    : opt.importMap) = *v;
        } else if (a == "--dry-run") {
            opt.dryRun = true;
        } else if (a == "--crawl") {
            opt.crawl = true;
        } else if (a == "--new-only") {
            opt.newOnly = true;
        } else if (a == "--scan-filter" || a == "--level-mode" || a == "--depth" ||
                   a == "--scan-read-max") {
            auto v = value(a.c_str());
            if (!v) return fail(a + " needs a value");
            if (a == "--scan-filter") {
                opt.scanFilter = *v;
            } else if (a == "--level-mode") {
                if (*v != "0" && *v != "1" && *v != "2")
                    return fail("--level-mode takes 0, 1 or 2");
                opt.levelMode = (*v)[0] - '0';
            } else if (a == "--depth") {
                opt.depth = wholeNumber(*v);
                if (!opt.depth) return fail("--depth takes a whole number from 0 up");
            } else {
                opt.scanReadMax = wholeNumber(*v);
                if (!opt.scanReadMax) return fail("--scan-read-max takes a whole number from 0 up");
            }
        } else if (a == "--explain") {
            opt.explain = true;
        } else if (a == "--filter") {
            auto v = value(a.c_str());
            if (!v) return fail(a + " needs a value");
            opt.filterPad = *v;
        } else if (a == "--download" || a == "--naming" || a == "--exists") {
            auto v = value(a.c_str());
            if (!v) return fail(a + " needs a value");
            if (a == "--download") {
                opt.downloadFolder = *v;
            } else if (a == "--naming") {
                if (v->size() != 1 || (*v)[0] < '0' || (*v)[0] > '3')
                    return fail("--naming takes 0, 1, 2 or 3");
                opt.naming = (*v)[0] - '0';
            } else {
                opt.exists = tv::ParseExistsPolicy(*v);
                if (!opt.exists) return fail("--exists takes overwrite, skip or smaller");
            }
        } else if (a == "--reroute") {
            auto v = value(a.c_str());
            if (!v) return fail(a + " needs a value");
            opt.rerouteId = *v;
        } else if (a == "--settings" || a == "--base") {
            auto v = value(a.c_str());
            if (!v) return fail(a + " needs a value");
            (a == "--settings" ? opt.settingsFile : opt.base) = *v;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return fail("unknown option " + a + " (see --help)");
        } else if (!opt.input.empty()) {
            return fail("only one INPUT may be given (see --help)");
        } else {
            opt.input = a;
        }
    }
    if (opt.importMap && (!opt.input.empty() || opt.list))
        return fail("--import-map takes the rows from its FILE: no INPUT and no --list");
    if (opt.input.empty() && !opt.importMap) return fail("no INPUT given (see --help)");
    if (opt.newOnly && (opt.crawl || opt.list || opt.importMap))
        return fail(
            "--new-only goes with a page to scan, not with --crawl, --list or --import-map");
    if (opt.newOnly && opt.input == "-" && opt.base.empty())
        return fail("--new-only with standard input needs --base ADDRESS to know the page");

    if ((opt.title || opt.headline || opt.newWindow || opt.description) && !opt.exportHtml)
        return fail("--title, --headline, --new-window and --description go with --export-html");
    if ((opt.saveList ? 1 : 0) + (opt.exportHtml ? 1 : 0) + (opt.downloadFolder ? 1 : 0) +
            (opt.rerouteId ? 1 : 0) >
        1)
        return fail("--save-list, --export-html, --download and --reroute exclude each other");
    if (opt.explain && !opt.filterPad) return fail("--explain goes with --filter");
    if ((opt.naming || opt.exists) && !opt.downloadFolder)
        return fail("--naming and --exists go with --download");
    if (opt.dryRun && !opt.downloadFolder) return fail("--dry-run goes with --download");
    if ((opt.scanFilter || opt.levelMode || opt.depth || opt.scanReadMax) && !opt.crawl)
        return fail("--scan-filter, --level-mode, --depth and --scan-read-max go with --crawl");
    if (opt.crawl && (opt.list || opt.filterPad || opt.downloadFolder || opt.rerouteId ||
                      opt.full || opt.acceptNonHtml || !opt.base.empty()))
        return fail(
            "--crawl takes only --scan-filter, --level-mode, --depth, --scan-read-max, "
            "--settings and "
            "the mode flags");

    tv::UrlSchemesInit();
    std::string settingsError;
    const std::optional<tv::Settings> loaded = loadSettings(opt, settingsError);
    if (!loaded) return fail(settingsError);
    const tv::Settings& settings = *loaded;
    if (opt.crawl) return crawl(opt, settings);
    if (opt.modes == 0) opt.modes = settings.parseModes();

    // The pad is read first, so that a pad that does not read costs no fetch.
    tv::LinkList list;
    std::optional<Pad> pad;
    if (opt.filterPad) {
        pad.emplace(settings, list);
        if (std::optional<std::string> error = readPad(*pad, *opt.filterPad)) {
            std::cerr << *error << "\n";
            return 2;
        }
    }

    std::optional<std::string> page;  // a list file or a site map
    tv::ScanTextBuffer scanText;      // a page to scan
    if (opt.importMap) {
        prepareHeapFor(*opt.importMap);
        std::string error;
        page = readInput(*opt.importMap, error);
        if (!page) return fail(error);
    } else if (opt.list) {
        prepareHeapFor(opt.input);
        std::string error;
        page = readInput(opt.input, error);
        if (!page) return fail(error);
    } else if (isAddress(opt.input)) {
        const std::string address = tv::CompletePageAddress(opt.input);
        if (opt.base.empty()) opt.base = address;
        opt.origin = tv::OriginOfPage(address);
        tv::PageFetchOptions fetch;
        fetch.agent = settings.user_agent;
        fetch.proxyMode = settings.netProxyUse;
        fetch.proxy = settings.netProxy;
        fetch.timeoutMs = settings.nettimeout;
        fetch.pageMax = settings.netpagemax;
        fetch.acceptNonHtml = opt.acceptNonHtml;
        tv::PageFetchResult r = tv::FetchPage(address, fetch);
        if (r.outcome == tv::PageFetchOutcome::Declined) {
            std::cerr << "tarvik-grab: " << address << " is not an HTML page (type \""
                      << r.contentType << "\"); --accept-non-html takes it anyway\n";
            return 2;
        }
        if (!r.ok()) {
            // Named as the window's log names a failed address; an error
            // page's line and the page limit's name it already.
            const bool named = (r.statusCode != 0 && (r.statusCode < 200 || r.statusCode > 299)) ||
                               r.error.ends_with(" - Url: " + address);
            std::cerr << r.error << (named ? "" : " - Url: " + address) << "\n";
            return 2;
        }
        scanText.assign(r.body);
    } else {
        std::string error;
        if (!tv::ReadScanInput(opt.input, scanText, error)) return fail(error);
    }

    tv::HeadlessHost host;
    if (opt.importMap) {
        GrabHost mapHost;  // the header warning goes to standard error
        tv::ItMap_ImportText(*page, list, mapHost);
        page.reset();
    } else if (opt.list) {
        tv::ListFile_LoadText(*page, list, &host);
        page.reset();
    } else {
        scanText.prepare();
        tv::ScanPieces finds;
        // Nothing here waits on the scan, so its sub-scans share the cores.
        tv::ScanPreparedParallel(scanText.text(), finds, opt.modes, tv::ScanThreads());
        // Printed as they are found: the rows the list would keep, straight
        // from the views into the text, with no list built.
        if (!pad && !opt.downloadFolder && !opt.rerouteId && !opt.exportHtml && !opt.saveList &&
            !opt.newOnly && finds.size() < 0xFFFFFFFFu) {
            const std::vector<std::uint64_t> keep = tv::FirstOfKind(finds, tv::ScanThreads());
            // The program ends here, its buffers handed back with the whole
            // address space rather than freed one by one first.
            std::exit(printRows(
                [&](auto emit) {
                    // The texts lie all over the page: each is fetched a
                    // few rows ahead.
                    std::size_t at = 0;
                    for (const tv::ScanPieces::Run& r : finds.runs) {
                        const std::vector<std::string_view>& v = finds.parts[r.part].values;
                        for (std::size_t i = r.first; i < r.last; ++i, ++at) {
                            if (i + 16 < r.last) __builtin_prefetch(v[i + 16].data());
                            if ((keep[at / 64] >> (at % 64)) & 1) emit(tv::trimSpaces(v[i]));
                        }
                    }
                },
                opt));
        }
        std::vector<std::string> found;
        found.reserve(finds.size());
        finds.forEach([&](std::string_view v, std::uint32_t) { found.emplace_back(v); });
        finds = tv::ScanPieces();
        // A page without links leaves the record as it was, as a failed Get does.
        if (opt.newOnly && !found.empty()) {
            const std::string address = opt.base.empty() ? absolutePath(opt.input) : opt.base;
            const std::string store = seenLinksFile(opt);
            // A dry run writes nothing, the record neither.
            const tv::OnlyNewCount count =
                tv::SeenLinks_TakeNew(store, address, found, {}, !opt.dryRun);
            const int writeError = errno;
            std::cerr << tv::OnlyNewStatus(count) << "\n";
            if (!count.saved)
                std::cerr << "tarvik-grab: cannot write " << store << ": "
                          << std::strerror(writeError) << "\n";
        }
        tv::List_AddUniqueAll(std::move(found), list);
    }
    if (pad) {
        pad->pad.setExplaining(opt.explain);
        pad->pad.DoApply();
        if (opt.explain) explain(pad->pad);
    }
    if (opt.downloadFolder) return download(opt, settings, list);
    if (opt.rerouteId) return reroute(opt, settings, list);
    if (opt.exportHtml) return exportHtml(opt, list);

    std::string base = tv::UrlBase(opt.base);  // the BASE that BuildBase makes of the page
    if (opt.saveList) {
        if (opt.full) {
            list.rewrite([&](std::vector<std::string>& rows) {
                for (std::string& row : rows) row = tv::BaseSafe(row, base, opt.base);
            });
        }
        if (!tv::ListFile_Write(*opt.saveList, list, nullptr))
            return fail("cannot write " + *opt.saveList + ": " + std::strerror(errno));
        return list.empty() ? 1 : 0;
    }
    return printRows(
        [&](auto emit) {
            for (const std::string& row : list.rows()) emit(row);
        },
        opt);
}
