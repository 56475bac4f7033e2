// WinGet: one address per call, handed over as a zero-terminated text; it
// needs a turn of the event loop before the next one.
#include "reroute/adapter.h"

#include "core/host.h"

namespace tv {

namespace {

const char kProgId[] = "WinIE.WinIEObj.1";
const char kName[] = "WinGet";

class WinGet : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override { return ProbeObject(r, kProgId, kName); }
    int handOver(ReRoute& r, const std::string& address, const std::string&) const override {
        auto object = r.ReRouteCreateObject(kProgId, address, kName);
        if (!object) return 0;
        ObjectCalls c(r, *object, kName);
        c.call("Download", {AutoValue::Text(address + std::string(1, '\0'))});
        r.host().yield();
        return c.result(1);
    }
};

}  // namespace

const ReRouteAdapter& WinGetAdapter() {
    static const WinGet a;
    return a;
}

}  // namespace tv
