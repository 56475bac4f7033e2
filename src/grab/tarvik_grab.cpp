// tarvik-grab: the link grabber without a window, for scripts and for
// measuring. Reads a page from a file or standard input, scans it with the
// same core as the program (or reads it as a list file or a site map),
// applies a filter pad to the rows when asked, and prints the link list one
// row per line, saves it as a list file or an HTML page, downloads the rows
// into a folder with the program's download run, or hands them to another
// download manager through Re-Route. With --crawl it runs the site scanner
// from a start address instead and prints what it collected. Its options,
// their help and the rules between them are the table in grab/options.cpp;
// main() reads them and runs the steps below in order.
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
#include "grab/options.h"
#include "listio/htmlexport.h"
#include "listio/itmap.h"
#include "listio/listfile.h"
#include "main/linkbase.h"
#include "main/seenlinks.h"
#include "net/loginfiles.h"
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

using tv::grab::Options;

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

// Rows one a line, each followed by `lineEnd`, handed to `put` a piece of
// 256 KB at a time through one reused buffer.
template <typename Put>
class RowWriter {
  public:
    RowWriter(const Put& put, std::string_view lineEnd) : put_(put), lineEnd_(lineEnd) {
        out_.reserve(kPiece + 4096);
    }
    void add(std::string_view row) {
        any = true;
        out_ += row;
        out_ += lineEnd_;
        if (out_.size() >= kPiece) {
            written_ = written_ && put_(out_);
            out_.clear();
        }
    }
    // Hands over what is left; false when any of it could not be written.
    bool finish() {
        written_ = written_ && put_(out_);
        out_.clear();
        return written_;
    }
    bool any = false;  // a row was added

  private:
    static constexpr std::size_t kPiece = 256 << 10;
    const Put& put_;
    std::string_view lineEnd_;
    std::string out_;
    bool written_ = true;
};

// Hands the rows to `put` one a line, each followed by `lineEnd` (full
// addresses with --full); false once `put` failed. `any` tells whether there
// was a row.
template <typename EachRow, typename Put>
bool putRows(EachRow eachRow, const Options& opt, std::string_view lineEnd, const Put& put,
             bool& any) {
    const std::string base = tv::UrlBase(opt.base);  // the BASE that BuildBase makes of the page
    RowWriter out(put, lineEnd);
    eachRow([&](std::string_view row) {
        if (opt.full)
            out.add(tv::BaseSafe(row, base, opt.base));
        else
            out.add(row);
    });
    any = out.any;
    return out.finish();
}

// Prints the rows one a line. Exit status 1 when there are none.
template <typename EachRow>
int printRows(EachRow eachRow, const Options& opt) {
    std::fflush(stdout);
    bool any = false;
    if (!putRows(eachRow, opt, "\n", writeOut, any)) return fail("cannot write the output");
    return any ? 0 : 1;
}

// --list with nothing done to the rows but printing or saving them: they go
// from the file's text to the output a piece at a time and no list is built.
// A list holds a string per row, several times the file in memory and as
// long again to free, for rows that leave as they came. The rows, the bytes
// and the exit status are those the list gives.
int passList(const Options& opt) {
    std::string error;
    const std::optional<std::string> text = readInput(opt.input, error);
    if (!text) return fail(error);
    auto eachRow = [&](auto emit) { tv::forEachTextLine(*text, emit); };
    if (!opt.saveList) return printRows(eachRow, opt);
    bool any = false;
    if (!tv::writeFileAtomicPieces(*opt.saveList, [&](const tv::PieceSink& put) {
            return putRows(eachRow, opt, "\r\n", put, any);
        }))
        return fail("cannot write " + *opt.saveList + ": " + std::strerror(errno));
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

// --cookies and --no-netrc over the settings. A cookies file named on the
// command line that cannot be read is an error, as a --settings FILE is;
// lines skipped and a netrc refused are told on standard error (by the
// download run's log when there is one).
std::optional<int> takeLogins(const Options& opt, tv::Settings& settings) {
    if (opt.cookies) settings.netcookiefile = *opt.cookies;
    if (opt.noNetrc) settings.netnetrc = false;
    if (!settings.netcookiefile.empty()) {
        tv::CookieFileLines cookies;
        if (!tv::ReadCookieFile(settings.netcookiefile, cookies)) {
            const std::string why =
                errno == EFBIG ? "it is longer than 4 MB" : std::strerror(errno);
            return fail("cannot read the cookies file " + settings.netcookiefile + ": " + why);
        }
        if (cookies.skipped > 0 && !opt.downloadFolder)
            std::cerr << "tarvik-grab: the cookies file " << settings.netcookiefile << " has "
                      << cookies.skipped << " lines that are no cookie; they are skipped\n";
    }
    if (settings.netnetrc && !opt.downloadFolder) {
        const char* home = std::getenv("HOME");
        bool refused = false;
        tv::UsableNetrc(home ? home : "", refused);
        if (refused)
            std::cerr << "tarvik-grab: " << home
                      << "/.netrc is not used: others may read it, or it is not your own "
                         "regular file (chmod 600 makes it usable)\n";
    }
    return std::nullopt;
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
    // Each row is written as it is found: none is kept.
    RowWriter out(writeOut, "\n");
    std::string line;
    tv::PreviewCounts counts;
    tv::PreviewDownloadEach(list.rows(), base, tv::EnsureTrailingBackslash(*opt.downloadFolder),
                            opt.naming.value_or(settings.filenaming), tv::processStateFolder(),
                            opt.origin, opt.exists.value_or(settings.fileexistsdo),
                            [&](std::size_t i, tv::PreviewRow& row) {
                                counts.add(row);
                                line = std::to_string(i + 1);
                                line += '\t';
                                line += row.address;
                                line += '\t';
                                line += row.path;
                                line += '\t';
                                line += tv::PreviewVerdictText(row);
                                out.add(line);
                            });
    out.add(tv::PreviewSummaryText(counts));
    if (!missingBase.empty()) out.add(missingBase);
    if (!out.finish()) return fail("cannot write the output");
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
    if (opt.limitRate) r.settings.netspeedmax = *opt.limitRate;
    if (opt.parallel) r.settings.netparallel = *opt.parallel;
    if (opt.perServer) r.settings.netperserver = *opt.perServer;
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

// Fetches the page address INPUT with the settings' agent, proxy and
// time-out; it becomes the page address unless --base names one. An exit
// status when the page cannot be had.
std::optional<int> fetchInput(Options& opt, const tv::Settings& settings,
                              tv::ScanTextBuffer& scanText) {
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
    fetch.cookieFile = settings.netcookiefile;
    fetch.netrc = settings.netnetrc;
    tv::PageFetchResult r = tv::FetchPage(address, fetch);
    if (r.outcome == tv::PageFetchOutcome::Declined) {
        std::cerr << "tarvik-grab: " << address << " is not an HTML page (type \"" << r.contentType
                  << "\"); --accept-non-html takes it anyway\n";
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
    return std::nullopt;
}

// What the rows are read from: the text of a list file or a site map, or a
// page to scan.
struct GrabInput {
    std::optional<std::string> text;
    tv::ScanTextBuffer page;
};

// Reads the --import-map FILE, the list file INPUT, the fetched page or the
// page file INPUT. An exit status when it cannot be read.
std::optional<int> readGrabInput(Options& opt, const tv::Settings& settings, GrabInput& in) {
    if (opt.importMap || opt.list) {
        const std::string& file = opt.importMap ? *opt.importMap : opt.input;
        prepareHeapFor(file);
        std::string error;
        in.text = readInput(file, error);
        if (!in.text) return fail(error);
        return std::nullopt;
    }
    if (isAddress(opt.input)) return fetchInput(opt, settings, in.page);
    std::string error;
    if (!tv::ReadScanInput(opt.input, in.page, error)) return fail(error);
    return std::nullopt;
}

// Threads for the scan of a page of `bytes`: for a small page, starting them
// costs more than they save.
unsigned scanThreadsFor(std::size_t bytes) {
    return bytes >= (std::size_t{1} << 20) ? tv::ScanThreads() : 1;
}

// Prints the rows the list would keep straight from the scan's views into
// the page, with no list built, and ends the program: its buffers go back
// with the whole address space rather than freed one by one first.
[[noreturn]] void printFindsAndExit(const tv::ScanPieces& finds, std::size_t pageBytes,
                                    const Options& opt) {
    const std::vector<std::uint64_t> keep = tv::FirstOfKind(finds, scanThreadsFor(pageBytes));
    std::exit(printRows(
        [&](auto emit) {
            // The texts lie all over the page: each is fetched a few rows ahead.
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

// --new-only: keeps in `found` what the record of the page address does not
// hold, and records the whole set (not on a dry run). A page without links
// leaves the record as it was, as a failed Get does.
void keepNewOnly(const Options& opt, std::vector<std::string>& found) {
    if (found.empty()) return;
    const std::string address = opt.base.empty() ? absolutePath(opt.input) : opt.base;
    const std::string store = seenLinksFile(opt);
    const tv::OnlyNewCount count = tv::SeenLinks_TakeNew(store, address, found, {}, !opt.dryRun);
    const int writeError = errno;
    std::cerr << tv::OnlyNewStatus(count) << "\n";
    if (!count.saved)
        std::cerr << "tarvik-grab: cannot write " << store << ": " << std::strerror(writeError)
                  << "\n";
}

// Scans the page into the list. When the rows are only to be printed, they
// are printed as they are found and the program ends here.
void scanIntoList(const Options& opt, tv::ScanTextBuffer& page, tv::LinkList& list) {
    page.prepare();
    tv::ScanPieces finds;
    // Nothing here waits on the scan, so its sub-scans share the cores.
    tv::ScanPreparedParallel(page.text(), finds, opt.modes, scanThreadsFor(page.text().size()));
    if (!opt.filterPad && !opt.downloadFolder && !opt.rerouteId && !opt.exportHtml &&
        !opt.saveList && !opt.newOnly && finds.size() < 0xFFFFFFFFu)
        printFindsAndExit(finds, page.text().size(), opt);
    std::vector<std::string> found;
    found.reserve(finds.size());
    finds.forEach([&](std::string_view v, std::uint32_t) { found.emplace_back(v); });
    finds = tv::ScanPieces();
    if (opt.newOnly) keepNewOnly(opt, found);
    tv::List_AddUniqueAll(std::move(found), list);
}

// Several INPUTs: each is read and scanned as a run with it alone would do
// it, with its own page address (--base, else the fetched address), and its
// rows are printed in INPUT order but for those an earlier INPUT printed,
// compared as printed and without regard to case. One that cannot be had is
// reported and the others still run: exit status 2.
int grabSeveral(Options& opt, const tv::Settings& settings) {
    const std::string givenBase = opt.base;
    tv::LinkList printed;  // by the earlier INPUTs; its index is List_AddUnique's
    std::fflush(stdout);
    RowWriter out(writeOut, "\n");
    bool failed = false;
    std::vector<std::string> found, rows;
    for (const std::string& input : opt.inputs) {
        opt.input = input;
        opt.base = givenBase;
        opt.origin = tv::ListOrigin::Local;
        GrabInput in;
        if (readGrabInput(opt, settings, in)) {
            failed = true;
            continue;
        }
        in.page.prepare();
        tv::ScanPieces finds;
        tv::ScanPreparedParallel(in.page.text(), finds, opt.modes,
                                 scanThreadsFor(in.page.text().size()));
        found.clear();
        finds.forEach([&](std::string_view v, std::uint32_t) { found.emplace_back(v); });
        if (opt.newOnly) keepNewOnly(opt, found);
        tv::LinkList page;  // the rows this INPUT alone would print
        tv::List_AddUniqueAll(std::move(found), page);
        const std::string base = tv::UrlBase(opt.base);  // BuildBase
        rows.clear();
        for (const std::string& row : page.rows()) {
            std::string shown = opt.full ? tv::BaseSafe(row, base, opt.base) : row;
            if (tv::List_Contains(printed, shown)) continue;
            out.add(shown);
            rows.push_back(std::move(shown));
        }
        // One by one: the bulk add reserves room for exactly what it adds,
        // which over many INPUTs moves the growing list again each time.
        for (std::string& row : rows) tv::List_TakeUnique(std::move(row), printed);
    }
    if (!out.finish()) return fail("cannot write the output");
    if (failed) return 2;
    return out.any ? 0 : 1;
}

// Fills the list from what was read.
void fillList(const Options& opt, GrabInput& in, tv::LinkList& list) {
    if (opt.importMap) {
        GrabHost mapHost;  // the header warning goes to standard error
        tv::ItMap_ImportText(*in.text, list, mapHost);
        in.text.reset();
    } else if (opt.list) {
        tv::HeadlessHost host;
        tv::ListFile_LoadText(*in.text, list, &host);
        in.text.reset();
    } else {
        scanIntoList(opt, in.page, list);
    }
}

// Writes the rows where the options say: a download, another download
// manager, an HTML page, a list file, or standard output.
int writeRows(const Options& opt, const tv::Settings& settings, tv::LinkList& list) {
    if (opt.downloadFolder) return download(opt, settings, list);
    if (opt.rerouteId) return reroute(opt, settings, list);
    if (opt.exportHtml) return exportHtml(opt, list);
    if (opt.saveList) {
        if (opt.full) {
            const std::string base = tv::UrlBase(opt.base);  // BuildBase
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    tv::grab::ParsedOptions parsed = tv::grab::parseOptions(args);
    if (!parsed.error.empty()) return fail(parsed.error);
    Options& opt = parsed.options;
    if (opt.help) {
        std::cout << tv::grab::helpText();
        return 0;
    }

    tv::UrlSchemesInit();
    std::string settingsError;
    const std::optional<tv::Settings> loaded = loadSettings(opt, settingsError);
    if (!loaded) return fail(settingsError);
    tv::Settings settings = *loaded;
    if (std::optional<int> status = takeLogins(opt, settings)) return *status;
    if (opt.crawl) return crawl(opt, settings);
    if (opt.modes == 0) opt.modes = settings.parseModes();
    if (opt.inputs.size() > 1) return grabSeveral(opt, settings);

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
    if (opt.list && !pad && !opt.downloadFolder && !opt.rerouteId && !opt.exportHtml)
        return passList(opt);
    GrabInput in;
    if (std::optional<int> status = readGrabInput(opt, settings, in)) return *status;
    fillList(opt, in, list);
    if (pad) {
        pad->pad.setExplaining(opt.explain);
        pad->pad.DoApply();
        if (opt.explain) explain(pad->pad);
    }
    // The list, the pad's copy of it and the page go back with the address
    // space: freeing a million rows one by one would cost as much as reading them.
    std::exit(writeRows(opt, settings, list));
}
