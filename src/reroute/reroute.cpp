// The target table, the dispatch, object creation with its error report, the
// hand-over of the list and the Re-Route menu.
#include "reroute/reroute.h"

#include "core/host.h"
#include "core/program.h"
#include "core/settings.h"
#include "core/strutil.h"
#include "reroute/adapter.h"
#include "reroute/jsonrpc.h"
#include "url/baserules.h"
#include "url/tarvik_url.h"

namespace tv {

namespace {

// Rows 0 to 12 are fixed by their numbers and texts; the Linux targets follow.
constexpr ReRouteTarget kTargets[] = {
    {"none", "none", ""},
    {"Free Download Manager [freeware]", "fdm", "www.freedownloadmanager.example"},
    {"DLExpert [freeware]", "dlexpert", "www.dlexpert.example"},
    {"Download Express [freeware]", "downloadexpress", "www.downloadexpress.example"},
    {"WinGet [freeware]", "winget", "www.winget.example"},
    {"WackGet v1.1 (www.millweed.example) [open source]", "wackget11",
     "www.millweed.example/wackget"},
    {"WackGet v1.2.2 (www.millweed.example) [open source]", "wackget122",
     "www.millweed.example/wackget"},
    {"Download Accelerator Plus -DAP [adware or payware]", "dap",
     "www.downloadaccelerator.example"},
    {"Download Mage [shareware 30 days]", "downloadmage", "www.downloadmage.example"},
    {"Flashget (former JetCar)  [shareware 30 days, no adware since v1.2]", "flashget",
     "www.flashget.example"},
    {"Mass Downloader [shareware 30 days]", "massdownloader", "www.massdownloader.example"},
    {"Net Transport [freeware]", "nettransport", "www.nettransport.example"},
    {"Net Vampire [shareware]", "netvampire", "www.netvampire.example"},
    {"aria2 (JSON-RPC) [open source]", "aria2", "aria2.github.io"},
    {"uGet [open source]", "uget", "ugetdm.com"},
    {"KGet [open source]", "kget", "apps.kde.org/kget"},
    {"GNU Wget [free software]", "wget", "www.gnu.org/software/wget"},
};

// What the dispatch passes on as the referer.
enum class RefererPass { Given, Empty };

// Ties an identifier to its adapter. The adapter is held as a function, so its static object is
// built on first use and not while this table is initialised.
struct DispatchEntry {
    const char* id;
    const ReRouteAdapter& (*adapter)();
    RefererPass referer;
};

// In the order the dispatch tests the identifiers.
const DispatchEntry kDispatch[] = {
    {"nettransport", NetTransportAdapter, RefererPass::Given},
    {"fdm", FdmAdapter, RefererPass::Given},
    {"fdnl", FdnlAdapter, RefererPass::Given},
    {"dap", DapAdapter, RefererPass::Given},
    {"wackget11", WackGet11Adapter, RefererPass::Given},
    {"wackget122", WackGet122Adapter, RefererPass::Given},
    {"winget", WinGetAdapter, RefererPass::Empty},
    {"massdownloader", MassDownloaderAdapter, RefererPass::Given},
    {"flashget", FlashGetAdapter, RefererPass::Given},
    {"downloadexpress", DownloadExpressAdapter, RefererPass::Given},
    {"dlexpert", DlExpertAdapter, RefererPass::Given},
    {"downloadmage", DownloadMageAdapter, RefererPass::Given},
    {"leechget", LeechGetAdapter, RefererPass::Given},
    {"aria2", Aria2Adapter, RefererPass::Given},
    {"uget", UGetAdapter, RefererPass::Given},
    {"kget", KGetAdapter, RefererPass::Given},
    {"wget", WgetAdapter, RefererPass::Given},
};

}  // namespace

// Includes the "none" row at position 0, so the span is one longer than ReRouteTargetCount() and
// its positions are one higher than the indexes ReRouteTargetAt() takes.
std::span<const ReRouteTarget> ReRouteTargets() {
    return kTargets;
}

// The "none" row is not counted: 17 rows give 16 targets.
int ReRouteTargetCount() {
    return static_cast<int>(std::size(kTargets)) - 1;
}

// Index 0 is the row after "none", so "fdm" is 0 and "wget" is 15. The index is not checked;
// callers keep it from 0 to ReRouteTargetCount() - 1.
const ReRouteTarget& ReRouteTargetAt(int index) {
    return kTargets[index + 1];
}

// Gives -1 for "none" and also for "fdnl" and "leechget", which the dispatch knows but the target
// table does not list.
int ReRouteFind(const std::string& id) {
    for (int i = 0; i < ReRouteTargetCount(); ++i)
        if (id == ReRouteTargetAt(i).id) return i;
    return -1;
}

// Cuts at the first "[", so "KGet [open source]" becomes "KGet"; text in round brackets stays.
// Without a "[" the find gives npos and the whole name is kept.
std::string ReRouteShortName(std::string_view displayName) {
    return std::string(trimSpaces(displayName.substr(0, displayName.find('['))));
}

const std::vector<std::string>& ReRouteDispatchOrder() {
    static const std::vector<std::string> order = [] {
        std::vector<std::string> ids;
        for (const DispatchEntry& d : kDispatch) ids.emplace_back(d.id);
        return ids;
    }();
    return order;
}

// Adds the last line first, so a log that puts each new message on top shows the block in reading
// order.
void ReRouteEnv::addMessageBlock(const std::vector<std::string>& lines, bool show) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) addMessage(*it, show);
}

// This system's own platform, for the members the owner left null.
struct ReRoute::Owned {
    NoAutomation automation;
    NoRegistry registry;
    NoWindowMessages windows;
    // Stays null when the owner supplied a transport, so no libcurl handles are created for
    // nothing.
    std::unique_ptr<CurlRpcTransport> rpc;
};

// Fills each null platform member with one from Owned, so the adapters can use all of them without
// null tests. Members the owner did supply are only pointed to and have to outlive this object.
ReRoute::ReRoute(Host& host, const Settings& settings, ReRouteEnv& env, ReRoutePlatform platform)
    : host_(host),
      settings_(settings),
      env_(env),
      owned_(std::make_unique<Owned>()),
      platform_(std::move(platform)) {
    if (!platform_.automation) platform_.automation = &owned_->automation;
    if (!platform_.registry) platform_.registry = &owned_->registry;
    if (!platform_.windows) platform_.windows = &owned_->windows;
    if (!platform_.rpc) {
        // The host is passed along so that waiting for an RPC answer yields to the window.
        owned_->rpc = std::make_unique<CurlRpcTransport>(&host_);
        platform_.rpc = owned_->rpc.get();
    }
    if (!platform_.findProgram) platform_.findProgram = FindProgramOnPath;
}

// Defined here because the unique_ptr needs the complete Owned type to delete it.
ReRoute::~ReRoute() = default;

// One entry point for two jobs: an empty address asks whether the target is available, any other
// address hands over. An identifier without a dispatch entry, such as "netvampire", gives
// kReRouteNoAdapter even though it has a row in the target table.
int ReRoute::ReRouteDispatch(const std::string& id, const std::string& address,
                             const std::string& referer) {
    for (const DispatchEntry& d : kDispatch) {
        if (id != d.id) continue;
        const ReRouteAdapter& a = d.adapter();
        if (address.empty()) {
            // Drops the reason left by an earlier probe, since an adapter sets one only when it
            // has something to say.
            probeDetail_.clear();
            return a.probe(*this);
        }
        // Only "winget" is marked Empty and gets no referer.
        return a.handOver(*this, address, d.referer == RefererPass::Given ? referer : "");
    }
    return kReRouteNoAdapter;
}

std::unique_ptr<AutomationObject> ReRoute::ReRouteCreateObject(const std::string& progId,
                                                               const std::string& address,
                                                               const std::string& displayName) {
    AutoError error;
    std::unique_ptr<AutomationObject> object = platform_.automation->create(progId, error);
    if (object) return object;
    // A target that is not installed is an ordinary case: a probe, recognised by its empty
    // address, stays silent, and a hand-over tells the user. Any other error is reported in full,
    // even during a probe.
    if (error.number == kAutoErrCannotCreate) {
        if (!address.empty()) message(displayName + " not installed / found, can't add");
        return nullptr;
    }
    reportUnexpected(displayName, error);
    return nullptr;
}

void ReRoute::message(const std::string& text) {
    if (problem_.empty()) problem_ = text;
    host_.message({text, env_.messageTitle(), MsgButtons::Ok});
}

void ReRoute::logError(const std::string& text) {
    if (problem_.empty()) problem_ = text;
    env_.addMessage(text, true);
}

void ReRoute::reportUnexpected(const std::string& displayName, const AutoError& error) {
    if (problem_.empty()) problem_ = "unexpected error in ReRoute for " + displayName + ".";
    env_.addMessageBlock(
        {
            std::string("Error: An unexpected one. please send the developer ( ") +
                kReRouteContact + " ) the following lines:",
            "<snip>",
            "unexpected error in ReRoute for " + displayName + ".",
            std::to_string(error.number) + ":" + error.description,
            "</snip>",
        },
        true);
    message("Unexpected Error. Please notify the Developer. See Log for more details.");
}

std::string ReRoute::fullAddress(std::size_t i) const {
    return ExportAddress(env_.entry(i), env_.base(), env_.pageAddress());
}

bool ReRoute::refusedLocal(const std::string& address) {
    if (MayOpenAddress(env_.listOrigin(), address)) return false;
    if (refusedLogged_.insert(address).second) logError(LocalFileRefusedLine(address));
    return true;
}

std::string ReRoute::baseSafe(std::size_t i) const {
    return BaseSafe(env_.entry(i), env_.base(), env_.pageAddress());
}

ReRouteListResult ReRoute::ReRouteList(const std::string& id) {
    ReRouteListResult res;
    // A target that yields (a started program, an RPC wait) lets the window
    // run; a second Re-Route chosen meanwhile does nothing.
    if (running_) return res;
    const std::size_t n = env_.entryCount();
    if (n == 0) {
        res.line = "Nothing to Re-Route: the list is empty";
        env_.reRouteEnded(res.line, false);
        return res;
    }
    running_ = true;
    problem_.clear();
    {
        BusyGuard busy(&host_);
        std::string base = env_.base();
        if (!IsValidUrl(base)) base = UrlBase(env_.pageAddress());
        const std::string referer = RefererFor(env_.pageAddress());
        refusedLogged_.clear();
        for (std::size_t i = 0; i < env_.entryCount(); ++i) {
            std::string row = env_.entry(i);
            std::string address = IsValidUrl(row) ? std::move(row) : base + row;
            if (refusedLocal(address)) continue;
            res.last = ReRouteDispatch(id, address, referer);
            ++res.calls;
            if (res.last != kReRouteNext) break;
        }
        // A row refused here or by a list target was not taken.
        res.everyRowTaken = refusedLogged_.empty() &&
                            (res.last == kReRouteAllTaken ||
                             (res.last == kReRouteNext && res.calls == env_.entryCount()));
        // A per-address target took every call before the last; a list
        // target that stopped may have taken some, which it does not say.
        if (res.last == kReRouteAllTaken)
            res.taken = env_.entryCount() - refusedLogged_.size();
        else if (res.calls > 0)
            res.taken = res.last == kReRouteNext ? res.calls : res.calls - 1;
    }
    running_ = false;
    res.line = ReRouteOutcomeLine(id, res, env_.entryCount(), problem_);
    env_.reRouteEnded(res.line, res.everyRowTaken);
    if (settings_.ReRouteAutoClose && (res.last == kReRouteNext || res.last == kReRouteAllTaken))
        env_.closeMainWindowWithoutAsking();
    return res;
}

ReRouteListResult ReRoute::Task_ReRoute_Default() {
    const std::string& id = settings_.ReRouteDefaultId;
    if (id == "none" || id.empty()) {
        ReRouteListResult res;
        res.line = kReRouteNoDefault;
        env_.reRouteEnded(res.line, false);
        return res;
    }
    return ReRouteList(id);
}

std::string ReRouteOutcomeLine(const std::string& id, const ReRouteListResult& res,
                               std::size_t rows, const std::string& problem) {
    const int i = ReRouteFind(id);
    const std::string target = i < 0 ? id : ReRouteShortName(ReRouteTargetAt(i).displayName);
    auto links = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " link" : " links"); };
    if (res.everyRowTaken) return "Re-Routed " + links(res.taken) + " to " + target;
    if (res.last == kReRouteNoAdapter) return "Re-Route to " + target + " failed: no such target";
    // The first error, without the log's "Error: " and the address the log
    // line already names.
    std::string why = problem;
    if (why.rfind("Error: ", 0) == 0) why.erase(0, 7);
    if (std::size_t url = why.find(" - Url: "); url != std::string::npos) why.erase(url);
    if (why.empty()) why = target + " did not take the list";
    std::string line = "Re-Route to " + target + " failed: " + why;
    if (res.taken > 0) line += " (" + std::to_string(res.taken) + " of " + links(rows) + " taken)";
    return line;
}

std::string ReRoute::defaultCaption() const {
    // A default without a row in the target table, such as "leechget", is captioned with the text
    // of the "none" row.
    int i = ReRouteFind(settings_.ReRouteDefaultId);
    return ReRouteShortName(i < 0 ? kTargets[0].displayName : ReRouteTargetAt(i).displayName) +
           " (Default)";
}

std::vector<ReRouteMenuItem> ReRouteMenuBefore(const std::string& defaultCaption,
                                               const Settings& settings) {
    using C = ReRouteMenuItem::Command;
    std::vector<ReRouteMenuItem> items;
    auto add = [&items](std::string name, std::string caption, C command) -> ReRouteMenuItem& {
        ReRouteMenuItem& it = items.emplace_back();
        it.name = std::move(name);
        it.caption = std::move(caption);
        it.command = command;
        return it;
    };
    add("zmRdef", defaultCaption, C::Default).shortcut = "Ctrl+F";
    add("zmRopt(0)", "", C::None);
    add("zmRopt(1)", "&Re-Route Setup...", C::Setup);
    add("zmRopt(2)", "", C::None);
    ReRouteMenuItem& autoClose = add("zmRopt(3)", "Auto &Close after Re-Route", C::ToggleAutoClose);
    autoClose.checkable = true;
    autoClose.checked = settings.ReRouteAutoClose;
    ReRouteMenuItem& autoRoute = add("zmRopt(4)", "&Auto Re-Route after LNL", C::ToggleAuto);
    autoRoute.checkable = true;
    autoRoute.checked = settings.ReRouteAuto;
    autoRoute.tip = kReRouteAfterLnlTip;
    add("", "", C::None);
    add("zmRlist(0)", "(none)", C::None).enabled = false;
    return items;
}

// Probes every target on each build, which can create automation objects or start a program, so
// the menu reflects what is available now.
std::vector<ReRouteMenuItem> ReRoute::zmRlist_Build() {
    BusyGuard busy(&host_);
    std::vector<ReRouteMenuItem> items = ReRouteMenuBefore(defaultCaption(), settings_);
    const int n = ReRouteTargetCount();
    if (n > 0) items.pop_back();  // the "(none)" item stands only for an empty table
    for (int i = 0; i < n; ++i) {
        const ReRouteTarget& t = ReRouteTargetAt(i);
        ReRouteMenuItem& it = items.emplace_back();
        // The number in the name is the index ReRouteTargetAt() takes, not the position in the
        // menu.
        it.name = "zmRlist(" + std::to_string(i) + ")";
        it.caption = ReRouteShortName(t.displayName);
        it.command = ReRouteMenuItem::Command::Target;
        it.id = t.id;
        it.enabled = probe(t.id) > 0;
    }
    return items;
}

// ---- what the adapters share ----------------------------------------------

int ProbeObject(ReRoute& r, const std::string& progId, const std::string& displayName) {
    // The empty address keeps ReRouteCreateObject() silent when the target is missing. The object
    // is released at once; only its creation matters.
    return r.ReRouteCreateObject(progId, {}, displayName) ? kReRouteNext : kReRouteFailed;
}

int SingleCallAdapter::probe(ReRoute& r) const {
    return ProbeObject(r, progId_, name_);
}

int SingleCallAdapter::handOver(ReRoute& r, const std::string& address,
                                const std::string& referer) const {
    auto object = r.ReRouteCreateObject(progId_, address, name_);
    if (!object) return 0;
    ObjectCalls c(r, *object, name_);
    // The third argument is fixed per target: an empty text for "dapie.catcher", a 16-bit zero for
    // "FDIEHlp.FDCatcher".
    c.call(method_, {AutoValue::Text(address), AutoValue::Text(referer), third_});
    // 1 asks ReRouteList() for the next row.
    return c.result(1);
}

// The first error sticks and turns later set() and call() steps into no-ops, so adapters can write
// their sequence without tests. If Mass Downloader's "Begin." call fails, neither the rows nor
// "End." are sent.
void ObjectCalls::set(const std::string& property, const AutoValue& value) {
    if (!error_) error_ = object_.setProperty(property, value);
}

void ObjectCalls::call(const std::string& method, const std::vector<AutoValue>& args) {
    if (!error_) error_ = object_.call(method, args);
}

// Has to come after the last step: this is the one place where a kept error is reported and turned
// into kReRouteFailed.
int ObjectCalls::result(int whenAllWorked) {
    if (!error_) return whenAllWorked;
    r_.reportUnexpected(displayName_, error_);
    return kReRouteFailed;
}

// Escapes spaces, control characters and bytes from 0x7F up, so "a b" becomes "a%20b". A "%" is
// left as it is, which keeps existing escapes from being escaped twice.
std::string EscapeForHandOver(const std::string& address) {
    return percentEscape(address, [](unsigned char c) { return c <= 0x20 || c >= 0x7F; });
}

// Keeps the order and drops nothing; no addresses give no runs. With maxBytes 10 and three
// addresses of 4 bytes, the first two count 5 each and fill a run, and the third starts another
// because 10 + 4 exceeds 10.
std::vector<std::vector<std::string>> SplitIntoRuns(const std::vector<std::string>& addresses,
                                                    std::size_t maxCount, std::size_t maxBytes) {
    std::vector<std::vector<std::string>> runs;
    std::size_t bytes = 0;
    for (const std::string& a : addresses) {
        // An address longer than maxBytes still goes out, in a run of its own.
        if (runs.empty() || runs.back().size() >= maxCount ||
            (!runs.back().empty() && bytes + a.size() > maxBytes)) {
            runs.emplace_back();
            bytes = 0;
        }
        runs.back().push_back(a);
        // One byte more per address for its separator or terminating zero.
        bytes += a.size() + 1;
    }
    return runs;
}

// A hand-over tells the user in a dialog; a probe only stores the reason, so building the menu
// opens no dialogs.
int ProgramMissing(ReRoute& r, const std::string& program, const std::string& name, bool handOver) {
    if (handOver)
        r.message(name + " not installed / found, can't add");
    else
        r.setProbeDetail(program + " is not on PATH");
    return kReRouteFailed;
}

HandOverList CollectFullAddresses(ReRoute& r, const std::string& shortName) {
    HandOverList list;
    const std::size_t n = r.env().entryCount();
    list.addresses.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::string a = r.fullAddress(i);
        if (r.refusedLocal(a)) {
            list.complete = false;
            continue;
        }
        if (!IsValidUrl(a)) {
            r.logError("Error: not a full address, not handed to " + shortName + " - Url: " + a);
            list.complete = false;
            continue;
        }
        list.addresses.push_back(EscapeForHandOver(a));
    }
    return list;
}

}  // namespace tv
