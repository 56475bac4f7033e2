// The crawl loop, one address's visit, the queueing and collecting rules, the
// Base buttons and the State's button table.
#include "scanner/sitescan.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <utility>

#include "core/host.h"
#include "core/progress.h"
#include "core/settings.h"
#include "core/state.h"
#include "core/strutil.h"
#include "net/retryafter.h"
#include "url/scanner.h"
#include "url/tarvik_url.h"

namespace tv {

namespace {

// Longest sleep of a paused scan between two looks at the State.
constexpr int kPauseWaitMs = 20;

// Which buttons each State enables: Start (and with it the three Base
// buttons), Pause, Stop.
struct ButtonRow {
    bool start, pause, stop;
};
// Indexed directly by state_, so the rows must stay in the order of the State numbers. Start is
// enabled while paused because that click resumes the crawl.
constexpr ButtonRow kButtonTable[] = {
    {true, false, false},   // 0 idle
    {false, true, true},    // 1 scanning
    {false, false, false},  // 2 pause requested
    {true, false, true},    // 3 paused
    {false, false, false},  // 4 stop requested
};

void dropTrailingSlash(std::string& x) {
    if (!x.empty() && x.back() == '/') x.pop_back();
}

}  // namespace

// The highest level that is still visited, with -1 for no limit. Mode 1 visits only the entries
// queued at the start, mode 2 uses the depth setting, and mode 3 gives 2, so levels 0, 1 and 2 are
// opened and level 3 is not.
int ScanLevelLimit(int mode, int depth) {
    switch (mode) {
        case 0:
            return -1;
        case 1:
            return 0;
        case 2:
            return depth;
        default:
            return mode - 1;
    }
}

// Pieces are neither trimmed nor dropped when empty: "a,,b" gives three and an empty list gives
// one empty ending. ScanIsTextType finds an empty ending in every address.
std::vector<std::string> ScanTextTypes(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t k = list.find(',', start);
        out.emplace_back(list.substr(start, k == std::string_view::npos ? k : k - start));
        if (k == std::string_view::npos) return out;
        start = k + 1;
    }
}

// The length test comes first because the subtraction is unsigned and would wrap for an address
// shorter than the ending.
bool ScanIsTextType(std::string_view address, const std::vector<std::string>& endings) {
    for (const std::string& e : endings)
        if (e.size() <= address.size() && iequals(address.substr(address.size() - e.size()), e))
            return true;
    return false;
}

std::string ScanServerRoot(std::string_view address) {
    std::string prefix, userinfo, host, port, path;
    if (!UrlSplit(address, prefix, userinfo, host, port, path)) return {};
    std::string root = prefix;
    if (!userinfo.empty()) root += userinfo + "@";
    root += host;
    if (!port.empty()) root += ":" + port;
    return root;
}

std::string ScanLinkResolve(std::string_view link, std::string_view page,
                            std::string_view pageBase) {
    const std::string_view s = trimSpaces(link);
    std::string full;
    if (IsValidUrl(s)) {
        full = std::string(s);
    } else if (s.empty()) {
        full = std::string(pageBase);
    } else if (s.starts_with("//") && UrlSchemePrefix(page).ends_with("//")) {
        // Another server with the page's scheme, not a path on this one.
        const std::string scheme = UrlSchemePrefix(page);
        full = scheme.substr(0, scheme.size() - 2) + std::string(s);
    } else if (s.front() == '/') {
        full = ScanServerRoot(page) + std::string(s);
    } else {
        full = std::string(pageBase) + std::string(s);
    }
    // Dropping the fragment makes "c.html#top" and "c.html" one address, so the page is not queued
    // once per anchor.
    return CanonicalizeUrl(StripFragment(full));
}

SiteScan::SiteScan(Host& host, const Settings& settings, ScanEnv& env, ProgressSink& status)
    : host_(host),
      settings_(settings),
      env_(env),
      status_(status),
      textTypes_(ScanTextTypes(settings.Scanner_TextTypes)) {}

// The engine reports to this object, so it is detached before the members go and a late status
// finds no one to call.
SiteScan::~SiteScan() {
    if (net_) net_->setObserver(nullptr);
}

void SiteScan::load() {
    start_ = env_.pageAddress();
    base_ = env_.base();
    setState(kScanIdle);
}

// The new state is stored before the view is told, so a view that asks buttonEnabled from the
// callback gets the answer for the new state.
void SiteScan::setState(int state) {
    state_ = state;
    if (view_) view_->stateApplied(state);
}

bool SiteScan::buttonEnabled(ScanButton button) const {
    if (state_ < 0 || state_ >= static_cast<int>(std::size(kButtonTable))) return false;
    const ButtonRow& row = kButtonTable[state_];
    switch (button) {
        case ScanButton::Start:
            return row.start;
        case ScanButton::Pause:
            return row.pause;
        case ScanButton::Stop:
            return row.stop;
    }
    return false;
}

// The index doubles as the ScanButton value: 0 Start, 1 Pause, 2 Stop. Clicks on a disabled button
// are dropped here, so the cases below rely on the table.
void SiteScan::zcAny_Click(int index) {
    if (index < 0 || index > 2 || !buttonEnabled(static_cast<ScanButton>(index))) return;
    switch (index) {
        case 0:
            // The paused doScan is still on the call stack in its idle loop. Changing the state is
            // enough to release it, and calling doScan again would nest a second crawl.
            if (state_ != kScanIdle) {  // paused: the waiting crawl goes on
                setState(kScanScanning);
                return;
            }
            if (!StateAllowsStart(env_.State())) {
                status(kScanMainBusyStatus);
                return;
            }
            // The state must change before doScan, which returns only when the crawl is over; the
            // clicks handled while it yields are judged by this state.
            setState(kScanScanning);
            doScan(ScanLevelLimit(settings_.Scanner_LevelMode, settings_.Scanner_LevelDepth));
            setState(kScanIdle);
            return;
        case 1:
            // Only a request: the crawl turns it into the paused state at its next check, between
            // two addresses or during a retry wait.
            setState(kScanPauseRequested);
            return;
        default:
            stopClick();
            return;
    }
}

void SiteScan::stopClick() {
    MsgBox box{kScanStopQuestion, {}, MsgButtons::YesNoCancel, MsgIcon::Question};
    if (host_.message(box) != MsgResult::Yes) return;
    // The state goes first, so the crawl finds the stop request when control comes back to it from
    // the engine.
    setState(kScanStopRequested);
    if (net_) net_->NetUrlReadStop();
}

// False during a crawl even if the user agreed to stop, because doScan is still running on this
// object. The window has to ask again once the state is idle.
bool SiteScan::closeRequested() {
    if (state_ != kScanIdle) {
        stopClick();
        return false;
    }
    MsgBox box{kScanCloseQuestion, {}, MsgButtons::YesNo, MsgIcon::Question};
    return host_.message(box) == MsgResult::Yes;
}

void SiteScan::txtInBaseCmd_Click(int index) {
    if (!baseButtonsEnabled()) return;
    std::string x;
    switch (index) {
        case 0:
            baseAnchor_ = start_;
            baseLevel_ = 0;
            x = baseAnchor_;
            break;
        case 1:
            ++baseLevel_;
            x = baseAnchor_;
            for (int j = 1; j <= baseLevel_; ++j) {
                const std::string before = x;
                dropTrailingSlash(x);
                x = UrlBase(x);
                // At the top a step changes nothing. Pinning the level there keeps further clicks
                // from piling up and having to be undone one by one.
                if (x == before) {
                    baseLevel_ = j;
                    break;
                }
            }
            break;
        case 2:
            if (baseLevel_ == 0) return;
            --baseLevel_;
            x = baseAnchor_;
            for (int j = 0; j < baseLevel_; ++j) {
                dropTrailingSlash(x);
                x = UrlBase(x);
            }
            break;
        default:
            return;
    }
    base_ = std::move(x);
    if (view_) view_->baseChanged();
}

void SiteScan::status(const std::string& text) {
    status_.setCaption(text);
}

// Called for every address, so an unchanged caption is not passed on to the view.
void SiteScan::setCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    if (view_) view_->captionChanged();
}

void SiteScan::StatusChangedPer() {
    if (net_) status_.SetBoth(net_->Status(), net_->StatusPer());
}

// The address being worked on has already left the to-do list, so it is not counted as to go. With
// 3 to go and 1 done the caption shows 25%; with none to go it is plain, which also avoids
// dividing by zero. Halves round to even, so 12.5 shows as 12.
void SiteScan::Interface_ScanInfo(const std::string& address) {
    const std::size_t t = toDo_.size(), k = done_.size();
    if (t == 0) {
        setCaption(kScannerCaption);
    } else {
        const double percent = 100.0 * static_cast<double>(k) / static_cast<double>(t + k);
        setCaption(std::to_string(static_cast<long long>(roundHalfEven(percent))) + "% " +
                   kScannerCaption);
    }
    info_ = std::to_string(t) + " to go (" + std::to_string(k) + " done) :" + address;
    if (view_) view_->infoChanged();
    status_.setSteps(static_cast<int>(t + k));
    status_.setStep(static_cast<int>(k));
}

// An empty filter would take in every address met, the local disk's too: it
// stands for the start page's folder.
bool SiteScan::ScanFilterMatch(std::string_view address) const {
    const std::string folder = base_.empty() ? UrlBase(trimSpaces(start_)) : std::string();
    const std::string_view filter = base_.empty() ? std::string_view(folder) : base_;
    if (filter.empty()) return false;
    return address.size() >= filter.size() && istartsWith(address, filter);
}

// The cache remembers the latest addresses handed on, so repeated links do not reach the main
// list's own check each time. With a limit of 2, the third address pushes out the first.
void SiteScan::ScanLinkCollect(const std::string& address) {
    if (cache_.contains(address)) return;
    cache_.append(address);
    env_.addUnique(address);
    // Compared as signed numbers, so a negative limit does not turn into a huge one. The entry
    // just added guarantees that takeFront has something to take.
    if (static_cast<long long>(cache_.size()) > settings_.Scanner_Cache) cache_.takeFront();
}

// The base decides what is crawled; an address outside it can at most be collected. Looking in
// both lists keeps a page that many others link to from being queued or visited again.
void SiteScan::ScanLinkAdd(std::string address, int level) {
    if (ScanFilterMatch(address)) {
        if (done_.contains(address) || toDo_.contains(address)) return;
        // Pages wait their turn at the end; other files are opened first.
        if (ScanIsTextType(address, textTypes_))
            toDo_.append(std::move(address), level);
        else
            toDo_.prepend(std::move(address), level);
    } else if (settings_.Scanner_LinkCollectAll) {
        ScanLinkCollect(address);
    }
}

std::string SiteScan::fullRow(std::string row) const {
    if (IsValidUrl(row)) return row;
    row = env_.base() + row;
    if (!IsValidUrl(row)) row = UrlBase(env_.pageAddress()) + row;
    return row;
}

void SiteScan::dropRelativeDoubles() {
    const std::size_t n = env_.entryCount();
    ScanList full;
    for (std::size_t i = 0; i < n; ++i)
        if (std::string row = env_.entry(i); IsValidUrl(row)) full.append(std::move(row));
    std::vector<std::string> kept;
    kept.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::string row = env_.entry(i);
        if (!IsValidUrl(row) && full.contains(fullRow(row))) continue;
        kept.push_back(std::move(row));
    }
    if (kept.size() < n) env_.setEntries(std::move(kept));
}

void SiteScan::ScanListTakeover() {
    // Each row in the full form the crawl opens. The main list takes the
    // same forms back: the crawl collects full addresses, and a relative
    // row left beside its full double would list one file twice.
    const std::size_t n = env_.entryCount();
    std::vector<std::string> rows(n);
    std::vector<bool> relative(n);
    ScanList given;  // the rows that were full addresses already
    for (std::size_t i = 0; i < n; ++i) {
        std::string row = env_.entry(i);
        relative[i] = !IsValidUrl(row);
        if (relative[i])
            row = fullRow(std::move(row));
        else
            given.append(row);
        rows[i] = std::move(row);
    }
    std::vector<std::string> kept;
    kept.reserve(n);
    ScanList seen;
    for (std::size_t i = 0; i < n; ++i) {
        if (relative[i] && (given.contains(rows[i]) || seen.contains(rows[i]))) continue;
        seen.append(rows[i]);
        kept.push_back(rows[i]);
        toDo_.append(std::move(rows[i]), 0);
    }
    if (std::find(relative.begin(), relative.end(), true) != relative.end())
        env_.setEntries(std::move(kept));
}

void SiteScan::doScan(int levelLimit) {
    const std::string_view first = trimSpaces(start_);
    if (first.empty() || !IsValidUrl(first)) {
        host_.message(MsgBox{kScanNoStartText, {}, MsgButtons::Ok, MsgIcon::None});
        if (view_) view_->focusStart();
        return;
    }
    env_.setState(kStateBusy);
    toDo_.clear();
    done_.clear();
    cache_.clear();
    textTypes_ = ScanTextTypes(settings_.Scanner_TextTypes);
    origin_ = OriginOfPage(first);
    env_.collectingFrom(std::string(first));
    net_ = std::make_unique<TvNetGet>(&host_);
    net_->setObserver(this);
    net_->NetInit(settings_);

    // An empty main list has nothing to take over: the typed address is
    // what the user wants scanned.
    if (settings_.Scanner_ListTake && env_.entryCount() > 0) {
        // The start address is then the Referer only.
        const std::string note =
            "Taking over " + std::to_string(env_.entryCount()) + " links of the main list";
        status(note);
        env_.addMessage("Scanner: " + note + " (the start address is the Referer)", false);
        host_.yield();  // shown before the first address covers it
        // The rows are as hostile as the page they came from.
        origin_ = CombineOrigins(origin_, env_.listOrigin());
        ScanListTakeover();
        toDo_.setAllLevels(0);
    } else {
        toDo_.append(start_, 0);
    }
    status_.setMode(1);

    while (!toDo_.empty()) {
        ScanList::Entry e = toDo_.takeFront();
        Interface_ScanInfo(e.address);
        if (levelLimit == -1 || e.level <= levelLimit)
            doScanPage(std::move(e.address), e.level + 1);
        else
            ScanLinkCollect(e.address);
        host_.yield();
        if (state_ == kScanPauseRequested) {
            status("-*- paused -*-");
            setState(kScanPaused);
            while (state_ == kScanPaused) host_.idle(kPauseWaitMs);
        }
        if (state_ == kScanStopRequested && !toDo_.empty()) {
            status("Stopped.");
            break;
        }
    }
    if (toDo_.empty()) status("Scan finished.");

    // The engine's own closing status would cover the scan's last word.
    net_->setObserver(nullptr);
    net_->NetClose();
    net_.reset();
    toDo_.clear();
    setCaption(kScannerCaption);
    // Rows left from before the scan, relative to the BASE, beside the full
    // addresses it collected for them.
    dropRelativeDoubles();

    env_.SetResetList();
    env_.setState(kStateReady);
    status_.setMode(0);
}

// A busy server that says when to come back gets that time once, as in a
// download run: the wait counts down on the status bar, Pause and Stop act.
// A file only opened asks for its first byte: a whole body that nobody reads
// would be cut off with its connection, and each new connection costs a
// handshake; one byte is read and dropped, and the connection serves the next
// address. A server that ignores the range answers 200 as before.
bool SiteScan::openPage(TvNetGet& net, const std::string& address, bool onlyOpen) {
    for (bool retried = false;; retried = true) {
        status("Get Info: " + address + "...");
        const std::string referer = RefererFor(start_);
        std::string headers = referer.empty() ? "" : "Referer: " + HeaderSafe(referer) + "\r\n";
        if (onlyOpen) headers += "Range: bytes=0-0\r\n";
        if (!net.NetUrlOpen(address, headers)) {
            log("Scanner: Error: " + net.NetError() + " Url(Scan): " + address);
            net.NetUrlClose();
            return false;
        }
        // 416: an empty file has no first byte to give, and is there.
        const std::string code = net.NetUrlHeader(2);
        if (code == "200" || (onlyOpen && (code == "206" || code == "416"))) return true;
        const int delay =
            retried ? -1
                    : PoliteRetryDelay(net.statusCode(), net.NetUrlHeaderByName("Retry-After"),
                                       settings_.netretrymax, std::time(nullptr));
        net.NetUrlClose();
        if (delay < 0 || !waitToRetry(address, delay)) {
            log("Scanner: Not Found: " + address + " [General: URL could have been redirected]");
            return false;
        }
    }
}

bool SiteScan::waitToRetry(const std::string& address, int seconds) {
    // A pause is sat out inside this callback, so PoliteWait gets control back only after the scan
    // was resumed or stopped. Only a stop ends the wait early.
    auto stop = [this] {
        if (state_ == kScanPauseRequested) {
            status("-*- paused -*-");
            setState(kScanPaused);
            while (state_ == kScanPaused) host_.idle(kPauseWaitMs);
        }
        return state_ == kScanStopRequested;
    };
    auto tick = [&](int left) { status("Retry in " + std::to_string(left) + " s: " + address); };
    return PoliteWait(host_, seconds, stop, tick);
}

void SiteScan::doScanPage(std::string address, int childLevel) {
    if (done_.contains(address)) return;
    Interface_ScanInfo(address);
    done_.append(address);
    if (!MayOpenAddress(origin_, address)) {
        log("Scanner: " + LocalFileRefusedLine(address));
        return;
    }

    TvNetGet& net = *net_;
    net.setTimeout(settings_.nettimeout);
    // Addresses that look like pages are read whole; any other is asked for
    // its first byte, and read again whole only when it turns out a page.
    const bool onlyOpen = !ScanIsTextType(address, textTypes_);
    if (!openPage(net, address, onlyOpen)) return;
    // Only a followed redirect counts: the request line also differs from
    // the address as written when it was escaped or had no path.
    if (net.NetUrlRedirectCount() > 0) {
        std::string target = net.NetUrlHeaderRequestName();
        if (target != address) {
            log("Scanner: Redirected to: " + target + " from: " + address);
            if (done_.contains(target)) {
                net.NetUrlClose();
                return;
            }
            done_.append(target);
            if (!ScanFilterMatch(target) && !settings_.Scanner_ForeignRedirectScan) {
                net.NetUrlClose();
                return;
            }
            address = std::move(target);
        }
    }
    if (ScanFilterMatch(address)) ScanLinkCollect(address);
    const bool cut = net.statusCode() == 206 || net.statusCode() == 416;
    if (onlyOpen && cut && net.NetUrlHeader(3).starts_with("text/")) {
        // A page after all (or an empty file, whose first byte the server
        // could not give): the page itself, past any redirect, is read whole.
        net.NetUrlClose();
        if (!openPage(net, address, false)) return;
    }
    if (!net.NetUrlHeader(3).starts_with("text/")) {
        net.NetUrlClose();  // opened only: the body is never read
        return;
    }

    // 0 or less reads the whole page (up to netpagemax).
    const int readMax = settings_.Scanner_ReadMax > 0 ? settings_.Scanner_ReadMax : -1;
    if (!net.NetUrlRead(false, readMax)) {
        log("Error: " + net.NetError() + " Url: " + address);
        net.NetUrlClose();
        return;
    }
    net.NetUrlClose();
    const std::string pageBase = UrlBase(address);
    status("Parsing...");
    const int modes = settings_.parseModes();
    status("Scanning...");
    std::string text = std::move(net.DataText);
    net.DataText.clear();
    std::vector<std::string> found;
    LinkScanner scanner(host_, env_.mainStatusBar());
    if (!scanner.ScanLinks(text, found, modes, nullptr)) return;
    text = std::string();

    const std::string of = " of " + std::to_string(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        status("Add Link " + std::to_string(i + 1) + of);
        host_.yield();
        std::string link = ScanLinkResolve(found[i], address, pageBase);
        if (!link.empty()) ScanLinkAdd(std::move(link), childLevel);
    }
    status("done.");
}

}  // namespace tv
