// DLExpert: a list target; the referer and every full address with an empty
// text after it go over in one array passed by reference.
#include "reroute/adapter.h"

namespace tv {

namespace {

const char kProgId[] = "dlexpertapi";
const char kName[] = "DLExpert";

class DlExpert : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override { return ProbeObject(r, kProgId, kName); }
    int handOver(ReRoute& r, const std::string& address,
                 const std::string& referer) const override {
        auto object = r.ReRouteCreateObject(kProgId, address, kName);
        if (!object) return 0;
        const std::size_t n = r.env().entryCount();
        auto jobs = std::make_shared<AutoArray>();
        jobs->reserve(2 * n + 1);
        jobs->push_back(AutoValue::Text(referer));
        for (std::size_t k = 0; k < n; ++k) {
            if (!r.mayHandOn(k)) continue;
            jobs->push_back(AutoValue::Text(r.fullAddress(k)));
            jobs->push_back(AutoValue::Text(""));
        }
        ObjectCalls c(r, *object, kName);
        c.call("addjobs", {AutoValue::ArrayByRef(jobs)});
        return c.result(2);
    }
};

}  // namespace

const ReRouteAdapter& DlExpertAdapter() {
    static const DlExpert a;
    return a;
}

}  // namespace tv
