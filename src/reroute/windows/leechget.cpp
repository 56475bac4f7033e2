// LeechGet: one address per call; it needs a turn of the event loop before
// the next one. Reached only as the default target: it has no row in the
// table.
#include "reroute/adapter.h"

#include "core/host.h"

namespace tv {

namespace {

const char kProgId[] = "LeechGetIE.AddURL";
const char kName[] = "Leechget 2001";

class LeechGet : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override { return ProbeObject(r, kProgId, kName); }
    int handOver(ReRoute& r, const std::string& address, const std::string&) const override {
        auto object = r.ReRouteCreateObject(kProgId, address, kName);
        if (!object) return 0;
        ObjectCalls c(r, *object, kName);
        c.call("AddUrl", {AutoValue::Text(address)});
        r.host().yield();
        return c.result(1);
    }
};

}  // namespace

const ReRouteAdapter& LeechGetAdapter() {
    static const LeechGet a;
    return a;
}

}  // namespace tv
