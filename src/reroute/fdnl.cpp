// Fresh Downloader: one address per call, with the referer and a 16-bit zero.
// Reached only as the default target: it has no row in the table.
#include "reroute/adapter.h"

namespace tv {

namespace {

const char kProgId[] = "FDIEHlp.FDCatcher";
const char kName[] = "Fresh Downloader (IE)";

class Fdnl : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override { return ProbeObject(r, kProgId, kName); }
    int handOver(ReRoute& r, const std::string& address,
                 const std::string& referer) const override {
        auto object = r.ReRouteCreateObject(kProgId, address, kName);
        if (!object) return 0;
        ObjectCalls c(r, *object, kName);
        c.call("AddFromMenu",
               {AutoValue::Text(address), AutoValue::Text(referer), AutoValue::Int16(0)});
        return c.result(1);
    }
};

}  // namespace

const ReRouteAdapter& FdnlAdapter() {
    static const Fdnl a;
    return a;
}

}  // namespace tv
