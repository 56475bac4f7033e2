// Re-Route: handing the link list to another download manager instead of
// downloading it here. This room owns the table of known targets, the lookup
// of a target by its identifier, the dispatch to one adapter per target (a
// file each beside this one), the probe that tells whether a target is
// installed, the creation of a target's automation object with its error
// report, the hand-over of the whole list (ReRouteList) with the default
// target and the automatic close, and the Re-Route menu as data.
//
// It reaches its owner (the main window's controller, tarvik-grab) only
// through ReRouteEnv, and the platform only through the host and the
// interfaces of ReRoutePlatform; it has no widgets. The table is constant
// data, so the start-up step that builds it is the owner giving ReRouteFind
// to the settings store (lookupReRouteRow) before the settings are read.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reroute/windows/automation.h"
#include "reroute/windows/registry.h"
#include "reroute/windows/windowmessages.h"
#include "url/listorigin.h"

namespace tv {

class Host;
class RpcTransport;
struct Settings;

// One row of the target table.
struct ReRouteTarget {
    const char* displayName;
    const char* id;
    const char* website;  // home page without scheme; empty for row 0
};

// Every row, row 0 ("none") first; the targets are rows 1 to
// ReRouteTargetCount(). Rows 1 to 12 are the Windows programs, the rows
// after them the Linux ones.
std::span<const ReRouteTarget> ReRouteTargets();
int ReRouteTargetCount();
// The target with index i (0 to ReRouteTargetCount() - 1) is row i + 1.
const ReRouteTarget& ReRouteTargetAt(int index);

// The index (0 to count - 1) of the first target whose identifier is
// exactly `id`, -1 when there is none; row 0 is never found.
int ReRouteFind(const std::string& id);

// The display name cut before its first "[" and trimmed; the whole name
// trimmed when it holds no "[".
std::string ReRouteShortName(std::string_view displayName);

// The identifiers that have an adapter, in the order the dispatch tests them.
const std::vector<std::string>& ReRouteDispatchOrder();

// The adapter result.
enum ReRouteResult : int {
    kReRouteNoAdapter = -1,  // identifier without adapter
    kReRouteFailed = 0,      // not available, or the hand-over failed: stop
    kReRouteNext = 1,        // available (probe), or this address taken: go on
    kReRouteAllTaken = 2,    // the whole list was taken at once: stop
};

// The maker's contact address in the unexpected-error log block.
inline constexpr const char* kReRouteContact = "support@tarvik.example";

// What Re-Route needs from its owner.
class ReRouteEnv {
  public:
    virtual ~ReRouteEnv() = default;

    // The link list, the BASE box, the address box and the download folder.
    virtual std::size_t entryCount() const = 0;
    virtual std::string entry(std::size_t i) const = 0;
    virtual std::string base() const = 0;
    virtual std::string pageAddress() const = 0;
    virtual std::string downloadFolder() const = 0;
    // Where the rows came from: a list a remote page filled hands no file: row on.
    virtual ListOrigin listOrigin() const { return ListOrigin::Local; }

    // One log line; `show` brings the log into view.
    virtual void addMessage(const std::string& text, bool show) = 0;
    // Lines that belong together, as they read from top to bottom. The log
    // puts each new line on top, so by default they go in in reverse.
    virtual void addMessageBlock(const std::vector<std::string>& lines, bool show);

    // ReRouteAutoClose: closes the main window without the quit confirmation.
    virtual void closeMainWindowWithoutAsking() {}
    // Title of Re-Route's message boxes.
    virtual std::string messageTitle() const { return "tarvik - the handy tool"; }
    // The main window's handle, for the one target that wants it in a message.
    virtual WindowHandle mainWindowHandle() const { return 0; }
    // "&Re-Route Setup...": the preferences with their Re-Route page open.
    virtual void openReRouteSetup() {}
    // The one line that says how a Re-Route ended ("Re-Routed N links to
    // TARGET", or what failed); `ok` when every row went over. The window
    // puts it on its status bar and in the log.
    virtual void reRouteEnded(const std::string& /*line*/, bool /*ok*/) {}
};

// The platform interfaces the adapters are driven through. Null members are
// filled with this system's own (no Windows targets, aria2 over libcurl,
// programs looked up on PATH).
struct ReRoutePlatform {
    Automation* automation = nullptr;
    Registry* registry = nullptr;
    WindowMessages* windows = nullptr;
    RpcTransport* rpc = nullptr;
    // The path of an executable, empty when it is not installed.
    std::function<std::string(const std::string&)> findProgram;
};

// How a ReRouteList ended.
struct ReRouteListResult {
    int last = kReRouteNoAdapter;  // the last adapter result (-1 when nothing was dispatched)
    std::size_t calls = 0;         // how many times the adapter was called
    bool everyRowTaken = false;    // the whole list went over
    std::size_t taken = 0;         // rows known to have gone over
    std::string line;              // what ReRouteEnv::reRouteEnded was told; empty: nothing ran
};

// The line for a Re-Route to target `id` that ended with `res` over `rows`
// rows; `problem` is the first error the target reported (may be empty).
std::string ReRouteOutcomeLine(const std::string& id, const ReRouteListResult& res,
                               std::size_t rows, const std::string& problem);

// What a Re-Route with no default target says, so Ctrl+F is never silent.
inline constexpr const char* kReRouteNoDefault =
    "No default Re-Route target: choose one in Re-Route Setup...";

// What "LNL" in "&Auto Re-Route after LNL" stands for, as its tool tips say.
inline constexpr const char* kReRouteAfterLnlTip =
    "LNL is a page's links handed to tarvik by your web browser's menu; with this on, they go "
    "straight on to the default Re-Route target.";

// One entry of the Re-Route menu, in menu order. `name` is the item's name
// in the window ("zmRdef", "zmRopt(1)", "zmRlist(3)", ...), `command` what
// choosing it does.
struct ReRouteMenuItem {
    enum class Command { Default, Setup, ToggleAutoClose, ToggleAuto, Target, None };
    std::string name;
    std::string caption;  // empty for a separator
    std::string shortcut;
    Command command = Command::None;
    std::string id;  // Target: the identifier for ReRouteList
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    std::string tip;  // the menu shows it while the pointer rests on the item
    bool separator() const { return caption.empty(); }
};

// The menu as it stands before zmRlist_Build has run: the fixed items, the
// default entry with `defaultCaption`, and "zmRlist(0)" as a disabled
// "(none)".
std::vector<ReRouteMenuItem> ReRouteMenuBefore(const std::string& defaultCaption,
                                               const Settings& settings);

class ReRoute {
  public:
    ReRoute(Host& host, const Settings& settings, ReRouteEnv& env, ReRoutePlatform platform = {});
    ~ReRoute();
    ReRoute(const ReRoute&) = delete;
    ReRoute& operator=(const ReRoute&) = delete;

    // The adapter of `id` (exact match) with the address and the referer; an
    // empty address is the probe. -1 for an identifier without adapter.
    int ReRouteDispatch(const std::string& id, const std::string& address,
                        const std::string& referer);
    // ReRouteDispatch with an empty address and no referer: 1 installed, 0 not.
    int probe(const std::string& id) { return ReRouteDispatch(id, {}, {}); }
    bool installed(const std::string& id) { return probe(id) > 0; }
    // Why the last probe of a Linux target said 0 (for tarvik-grab).
    const std::string& probeDetail() const { return probeDetail_; }

    // Creates the automation object `progId`; null when that failed, after
    // the not-installed message (only with an address) or the
    // unexpected-error log block and message.
    std::unique_ptr<AutomationObject> ReRouteCreateObject(const std::string& progId,
                                                          const std::string& address,
                                                          const std::string& displayName);

    // Hands every row to target `id`, stopping after the first result that is
    // not 1; with ReRouteAutoClose, a result of 1 or 2 closes the main window.
    ReRouteListResult ReRouteList(const std::string& id);
    // The default target, when ReRouteDefaultId is neither "none" nor empty.
    ReRouteListResult Task_ReRoute_Default();

    // The caption of the default entry: the default target's short name, or
    // "none" when it is not in the table, followed by " (Default)".
    std::string defaultCaption() const;
    // The whole Re-Route menu; every target is probed, under the busy pointer.
    std::vector<ReRouteMenuItem> zmRlist_Build();

    // --- for the adapters
    Host& host() { return host_; }
    ReRouteEnv& env() { return env_; }
    const Settings& settings() const { return settings_; }
    const ReRoutePlatform& platform() const { return platform_; }
    // Row i as a full address by rule D (BASE, else the page's folder, in
    // front of a row that is not a full address).
    std::string fullAddress(std::size_t i) const;
    // True for a local file that a list of remote origin may not hand on;
    // logged once per list hand-over.
    bool refusedLocal(const std::string& address);
    // Whether row i may be handed on (refusedLocal of its full address).
    bool mayHandOn(std::size_t i) { return !refusedLocal(fullAddress(i)); }
    // Row i by rule A (BaseSafe).
    std::string baseSafe(std::size_t i) const;
    // A message box with Re-Route's title and an OK button.
    void message(const std::string& text);
    // The unexpected-error log block and its message box.
    void reportUnexpected(const std::string& displayName, const AutoError& error);
    // An error line for the log (shown), kept as what failed when it is the
    // first of this Re-Route.
    void logError(const std::string& text);
    void setProbeDetail(std::string text) { probeDetail_ = std::move(text); }

  private:
    struct Owned;
    Host& host_;
    const Settings& settings_;
    ReRouteEnv& env_;
    std::unique_ptr<Owned> owned_;
    ReRoutePlatform platform_;
    std::string probeDetail_;
    std::set<std::string> refusedLogged_;
    std::string problem_;  // the first error of the running Re-Route
    bool running_ = false;
};

}  // namespace tv
