// Free Download Manager: a list target found by its registry key; the rows go
// to its list receiver one by one, then its add-list dialog opens.
#include "reroute/adapter.h"

namespace tv {

namespace {

const char kKey[] = "Software\\VicMan Software\\Free Download Manager";
const char kName[] = "Free Download Manager";

class Fdm : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override {
        return ReRouteKeyExists(*r.platform().registry, kKey, true) ? 1 : 0;
    }
    int handOver(ReRoute& r, const std::string& address,
                 const std::string& referer) const override {
        if (!ReRouteKeyExists(*r.platform().registry, kKey, true)) return 0;
        auto object = r.ReRouteCreateObject("WG.WGUrlListReceiver", address, kName);
        if (!object) return 0;
        ObjectCalls c(r, *object, kName);
        c.set("Referer", AutoValue::Text(referer));
        for (std::size_t i = 0; i < r.env().entryCount(); ++i) {
            if (!r.mayHandOn(i)) continue;
            // Rule A: a row beginning with "/" goes to the server root of the BASE.
            c.set("url", AutoValue::Text(r.baseSafe(i)));
            c.set("Comment", AutoValue::Text("tvre-route"));
            c.call("AddUrlToList", {});
        }
        c.call("ShowAddUrlListDialog", {});
        return c.result(2);
    }
};

}  // namespace

const ReRouteAdapter& FdmAdapter() {
    static const Fdm a;
    return a;
}

}  // namespace tv
