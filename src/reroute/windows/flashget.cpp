// FlashGet: a list target; the referer and every unchanged row with the
// comment after it go over in one array passed by reference.
#include "reroute/adapter.h"

namespace tv {

namespace {

const char kProgId[] = "JetCar.Netscape";
const char kName[] = "FlashGet";

class FlashGet : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override { return ProbeObject(r, kProgId, kName); }
    int handOver(ReRoute& r, const std::string& address,
                 const std::string& referer) const override {
        auto object = r.ReRouteCreateObject(kProgId, address, kName);
        if (!object) return 0;
        const std::size_t n = r.env().entryCount();
        auto list = std::make_shared<AutoArray>();
        list->reserve(2 * n + 1);
        list->push_back(AutoValue::Text(referer));
        for (std::size_t k = 0; k < n; ++k) {
            if (!r.mayHandOn(k)) continue;
            list->push_back(AutoValue::Text(r.env().entry(k)));
            list->push_back(AutoValue::Text("Re-Routed by Tarvik"));
        }
        ObjectCalls c(r, *object, kName);
        c.call("AddUrlList", {AutoValue::ArrayByRef(list)});
        return c.result(2);
    }
};

}  // namespace

const ReRouteAdapter& FlashGetAdapter() {
    static const FlashGet a;
    return a;
}

}  // namespace tv
