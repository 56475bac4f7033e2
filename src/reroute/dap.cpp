// Download Accelerator Plus: one address per call, with the referer.
#include "reroute/adapter.h"

namespace tv {

namespace {

const char kProgId[] = "dapie.catcher";
const char kName[] = "Download Accelerator";

class Dap : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override { return ProbeObject(r, kProgId, kName); }
    int handOver(ReRoute& r, const std::string& address,
                 const std::string& referer) const override {
        auto object = r.ReRouteCreateObject(kProgId, address, kName);
        if (!object) return 0;
        ObjectCalls c(r, *object, kName);
        c.call("MenuURL",
               {AutoValue::Text(address), AutoValue::Text(referer), AutoValue::Text("")});
        return c.result(1);
    }
};

}  // namespace

const ReRouteAdapter& DapAdapter() {
    static const Dap a;
    return a;
}

}  // namespace tv
