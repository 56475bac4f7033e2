// SiteScan: the site scanner without its window. It crawls a site from a
// start page: opens one address after the other with its own net engine,
// reads the pages that are text, hands them to the link scanner, queues the
// links that begin like the scan filter (the Base) and collects the
// addresses it meets into the main window's link list. It also holds what
// the scanner window shows and does besides: the State and its button
// table, the Base buttons, the caption, the counts label and the close
// rules. The window binds its widgets to it; tarvik-grab --crawl and the
// tests drive it without one. The main window is reached through ScanEnv.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/tvnetget.h"
#include "scanner/scanlist.h"
#include "url/listorigin.h"

namespace tv {

class Host;
class ProgressSink;
struct Settings;

// The scanner window's State.
enum ScanState : int {
    kScanIdle = 0,
    kScanScanning = 1,
    kScanPauseRequested = 2,
    kScanPaused = 3,
    kScanStopRequested = 4,
};

// The picture buttons zcAny(0..2); the three Base buttons follow Start.
enum class ScanButton : int { Start = 0, Pause = 1, Stop = 2 };

inline constexpr const char* kScannerCaption = "scanner";
inline constexpr const char* kScanReadyStatus = "Ready to Scan";
inline constexpr const char* kScanNoStartText =
    "Please supply an URL to start. If you're using tarviks' list, supply this as Referrer.";
inline constexpr const char* kScanStopQuestion = "Do you want to stop scanning ?";
inline constexpr const char* kScanCloseQuestion = "Do you want to close the Scanner ?";
// Start while the main window's State allows no start.
inline constexpr const char* kScanMainBusyStatus =
    "tarvik is busy - start the scan when it is done.";

// What the crawl needs from its owner, the main window.
class ScanEnv {
  public:
    virtual ~ScanEnv() = default;

    // The main window's State: busy (1) while the crawl runs, 2 at its end.
    virtual void setState(int state) = 0;
    // A scan starts only when the main window's State allows a start: the
    // crawl takes that State over, which would end a running download's or
    // Get's loop.
    virtual int State() const = 0;

    // The main window's link list: its rows, and List_AddUnique into it.
    virtual std::size_t entryCount() const = 0;
    virtual std::string entry(std::size_t i) const = 0;
    virtual void addUnique(const std::string& address) = 0;
    // The take-over writes the rows back in the full form it scans them in.
    virtual void setEntries(std::vector<std::string> rows) = 0;
    // The BASE box and the address box.
    virtual std::string base() const = 0;
    virtual std::string pageAddress() const = 0;
    // Where the main list's rows came from (for the take-over of the list).
    virtual ListOrigin listOrigin() const { return ListOrigin::Local; }
    // SetResetList: the collected list becomes the filter pad's reset list.
    virtual void SetResetList() = 0;
    // The crawl from `start` is about to add the addresses it meets.
    virtual void collectingFrom(const std::string& /*start*/) {}

    // One log line; `show` brings the log into view.
    virtual void addMessage(const std::string& text, bool show) = 0;
    // The main window's status bar, on which the link scanner reports.
    virtual ProgressSink& mainStatusBar() = 0;
    // Opens the preferences dialog at its Scanner page.
    virtual void openPreferences() {}
};

// What the window shows; every callback is told after the change.
class ScanView {
  public:
    virtual ~ScanView() = default;
    virtual void stateApplied(int /*state*/) {}  // the buttons follow the State
    virtual void captionChanged() {}
    virtual void infoChanged() {}  // StatusInfoLbl, repainted at once
    virtual void baseChanged() {}  // a Base button wrote the Base box
    virtual void focusStart() {}   // the focus goes into the start box
};

// The level limit of a scan for Scanner_LevelMode and Scanner_LevelDepth:
// -1 (no limit) for mode 0, 0 for mode 1, the depth for mode 2, m - 1 for
// any other mode m.
int ScanLevelLimit(int mode, int depth);

// Scanner_TextTypes split at ",", each ending as written.
std::vector<std::string> ScanTextTypes(std::string_view list);
// Whether the address ends, ignoring case, with one of the endings (an empty
// ending fits every address).
bool ScanIsTextType(std::string_view address, const std::vector<std::string>& endings);

// A link found on the page `page` (whose folder is `pageBase`) as the crawl
// queues it: trimmed; made absolute when it is not a full address (empty:
// the folder; "//host/x": the page's scheme before it; "/x": the page's
// server with its port; anything else after the folder); its fragment
// dropped and canonicalised. Empty when nothing is left.
std::string ScanLinkResolve(std::string_view link, std::string_view page,
                            std::string_view pageBase);

// Scheme, user information, host and port of an address ("" when it is not
// a full address): where a link that begins with "/" goes.
std::string ScanServerRoot(std::string_view address);

class SiteScan : public NetObserver {
  public:
    // status: the scanner window's own status bar.
    SiteScan(Host& host, const Settings& settings, ScanEnv& env, ProgressSink& status);
    ~SiteScan() override;
    SiteScan(const SiteScan&) = delete;
    SiteScan& operator=(const SiteScan&) = delete;

    void setView(ScanView* view) { view_ = view; }

    // The window loads: the start box takes the main window's address, the
    // Base box its BASE; State 0.
    void load();

    // --- the two text boxes, read by the crawl whenever it needs them; an
    // empty Base filters by the start page's folder
    const std::string& start() const { return start_; }
    void setStart(std::string text) { start_ = std::move(text); }
    const std::string& base() const { return base_; }
    void setBase(std::string text) { base_ = std::move(text); }

    // --- State; writing it applies the button table
    int State() const { return state_; }
    void setState(int state);
    bool buttonEnabled(ScanButton button) const;
    // The Base buttons are enabled with Start.
    bool baseButtonsEnabled() const { return buttonEnabled(ScanButton::Start); }

    // --- the buttons
    // zcAny(0) Start / Continue, zcAny(1) Pause, zcAny(2) Stop (which asks).
    // Start refuses, saying so on the status bar, while the main window is
    // busy with something else.
    void zcAny_Click(int index);
    // txtInBaseCmd(0) "|->", (1) "[ - ]", (2) "[ + ]".
    void txtInBaseCmd_Click(int index);
    const std::string& BaseAnchor() const { return baseAnchor_; }
    int BaseLevel() const { return baseLevel_; }
    // zmSpref "&Preferences...".
    void zmSpref_Click() { env_.openPreferences(); }

    // The window's close: false when it is refused (during a scan, after the
    // Stop question; when idle, when the close question is answered No).
    bool closeRequested();

    // --- what the window shows
    const std::string& caption() const { return caption_; }
    const std::string& infoText() const { return info_; }
    const ScanList& toDo() const { return toDo_; }
    const ScanList& done() const { return done_; }
    const ScanList& cache() const { return cache_; }
    // The observer of the to-do list (the window's list view).
    void setToDoObserver(ScanListObserver* observer) { toDo_.setObserver(observer); }
    // The net engine of the running scan; null between scans.
    TvNetGet* net() const { return net_.get(); }

    // --- the crawl's own operations, as the window runs them
    void doScan(int levelLimit);
    void doScanPage(std::string address, int childLevel);
    void ScanLinkAdd(std::string address, int level);
    void ScanLinkCollect(const std::string& address);
    bool ScanFilterMatch(std::string_view address) const;
    void ScanListTakeover();
    void Interface_ScanInfo(const std::string& address);

    // NetObserver: the engine's status shows on the window's status bar,
    // once the pair of events has brought its text and its percent.
    void StatusChangedPer() override;

  private:
    void stopClick();
    // Opens a page for the crawl, logging why when it cannot be visited.
    // onlyOpen: a file whose body the crawl will not read, asked for its
    // first byte only.
    bool openPage(TvNetGet& net, const std::string& address, bool onlyOpen);
    bool waitToRetry(const std::string& address, int seconds);
    void status(const std::string& text);
    void log(const std::string& text) { env_.addMessage(text, true); }
    void setCaption(std::string caption);
    // A row as the take-over opens it: a relative one after the BASE, or
    // after the page address's folder when that does not make it full.
    std::string fullRow(std::string row) const;
    // Drops each relative row whose full form is in the main list too.
    void dropRelativeDoubles();

    Host& host_;
    const Settings& settings_;
    ScanEnv& env_;
    ProgressSink& status_;
    ScanView* view_ = nullptr;

    std::string start_, base_;
    int state_ = kScanIdle;
    std::string baseAnchor_;
    int baseLevel_ = 0;
    std::string caption_ = kScannerCaption;
    std::string info_ = "Info";

    ScanList toDo_, done_, cache_;
    // A crawl from a remote start page opens no file: address.
    ListOrigin origin_ = ListOrigin::Remote;
    std::vector<std::string> textTypes_;  // Scanner_TextTypes of the running scan
    std::unique_ptr<TvNetGet> net_;
};

}  // namespace tv
