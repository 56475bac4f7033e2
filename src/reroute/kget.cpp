// KGet: a running KGet gets the addresses through its D-Bus importLinks
// (called with gdbus, the addresses as one quoted string array); otherwise
// the kget program is started with them.
#include "reroute/adapter.h"

#include "core/host.h"

namespace tv {

namespace {

const char kName[] = "KGet";
const char kBusName[] = "org.kde.kget";
constexpr int kProbeMs = 2000;

// Whether KGet owns its name on the session bus.
bool kgetRunning(ReRoute& r) {
    if (r.platform().findProgram("gdbus").empty()) return false;
    return r.host().runProgram(
               "gdbus",
               {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetNameOwner", kBusName},
               kProbeMs) == 0;
}

// ['a', 'b'] in the GVariant text form, each text single-quoted.
std::string stringArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += '\'';
        for (char c : items[i]) {
            if (c == '\'' || c == '\\') out += '\\';
            out += c;
        }
        out += '\'';
    }
    return out + "]";
}

class KGet : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override {
        if (kgetRunning(r) || !r.platform().findProgram("kget").empty()) return 1;
        r.setProbeDetail("KGet is not running on the session bus and kget is not on PATH");
        return 0;
    }

    int handOver(ReRoute& r, const std::string&, const std::string&) const override {
        const bool running = kgetRunning(r);
        if (!running && r.platform().findProgram("kget").empty())
            return ProgramMissing(r, "kget", kName, true);
        HandOverList list = CollectFullAddresses(r, kName);
        if (list.addresses.empty()) return list.complete ? 2 : 0;
        // A single argument may not exceed 128 KB on Linux.
        for (const std::vector<std::string>& run : SplitIntoRuns(list.addresses, 1000, 100000)) {
            int pid = running ? r.host().startProgram(
                                    "gdbus", {"call", "--session", "--dest", kBusName,
                                              "--object-path", "/KGet", "--method",
                                              "org.kde.kget.main.importLinks", stringArray(run)})
                              : r.host().startProgram("kget", run);
            if (!pid) {
                r.logError(std::string("Error: ") + (running ? "gdbus" : "kget") +
                           " could not be started");
                return 0;
            }
        }
        return list.complete ? 2 : 0;
    }
};

}  // namespace

const ReRouteAdapter& KGetAdapter() {
    static const KGet a;
    return a;
}

}  // namespace tv
