// WackGet (both versions): found by its registry key, reached through a
// WM_COPYDATA message to one of its windows. When it does not run, its
// folder is read from the registry and it is started once.
#include "reroute/adapter.h"

#include "core/host.h"

namespace tv {

namespace {

const char kKey[] = "Software\\Millweed\\WackGet";

struct Version {
    bool machineFallback;  // the key may also be the machine's
    const char* windowClass;
    std::optional<std::string> title;  // nullopt: any title
    bool toListView;                   // the message goes to its list view child
};

const Version kV11 = {false, "Afx:00400000:0", std::string("WackGet"), true};
const Version kV122 = {true, "WackGet Dummy Window", std::nullopt, false};

// How many event-loop turns the start of WackGet is given.
constexpr long kStartTurns = 200L * 1001L;

class WackGet : public ReRouteAdapter {
  public:
    explicit WackGet(const Version& v) : v_(v) {}

    int probe(ReRoute& r) const override {
        return ReRouteKeyExists(*r.platform().registry, kKey, v_.machineFallback) ? 1 : 0;
    }

    int handOver(ReRoute& r, const std::string& address, const std::string&) const override {
        if (!ReRouteKeyExists(*r.platform().registry, kKey, v_.machineFallback)) return 0;
        WindowMessages& w = *r.platform().windows;
        WindowHandle found = findTarget(r, w);
        if (!found) {
            r.message(
                "WackGet is not started. Please Run WackGet first, automatic Start did not work.");
            return 0;
        }
        const std::uint32_t pid = w.windowProcessId(found);
        WindowHandle to = found;
        std::uintptr_t wParam = 0;
        if (v_.toListView) {
            to = w.findChildWindow(found, "SysListView32", std::to_string(pid));
            if (!to) return 0;
            wParam = r.env().mainWindowHandle();
        }
        CopyData data;
        data.dwData = pid;
        data.cbData = static_cast<std::uint32_t>(address.size() + 9);
        data.lpData = std::string(8, '\0') + address + std::string(1, '\0');
        return w.sendCopyData(to, wParam, data) != 0 ? 1 : 0;
    }

  private:
    // Up to four searches: after the first failed one WackGet is started from
    // its folder and given time; with no folder there is one search more.
    WindowHandle findTarget(ReRoute& r, WindowMessages& w) const {
        WindowHandle h = w.findWindow(v_.windowClass, v_.title);
        if (h) return h;
        const std::string dir = ReRouteWackGetDir(*r.platform().registry);
        if (dir.empty()) return w.findWindow(v_.windowClass, v_.title);
        r.host().shellOpen(dir + "/wackget.exe");
        for (long i = 0; i < kStartTurns; ++i) r.host().yield();
        for (int search = 2; search <= 4; ++search)
            if ((h = w.findWindow(v_.windowClass, v_.title))) return h;
        return 0;
    }

    const Version& v_;
};

}  // namespace

const ReRouteAdapter& WackGet11Adapter() {
    static const WackGet a(kV11);
    return a;
}

const ReRouteAdapter& WackGet122Adapter() {
    static const WackGet a(kV122);
    return a;
}

}  // namespace tv
