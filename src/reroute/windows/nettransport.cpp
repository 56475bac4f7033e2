// Net Transport: a list target; it reads two runs of elements (the full
// addresses and their comments), each ended by an empty element, from
// references to the first element of each array.
#include "reroute/adapter.h"

namespace tv {

namespace {

const char kProgId[] = "NTIEHelper.NTIEAddUrl";
const char kName[] = "Net Transport";

class NetTransport : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override { return ProbeObject(r, kProgId, kName); }
    int handOver(ReRoute& r, const std::string& address,
                 const std::string& referer) const override {
        auto object = r.ReRouteCreateObject(kProgId, address, kName);
        if (!object) return 0;
        std::vector<std::string> rows;
        for (std::size_t k = 0; k < r.env().entryCount(); ++k)
            if (r.mayHandOn(k)) rows.push_back(r.fullAddress(k));
        const std::size_t n = rows.size();
        if (n == 0) return 2;  // nothing to send
        auto addresses = std::make_shared<AutoArray>(n + 1);
        auto comments = std::make_shared<AutoArray>(n + 1);
        for (std::size_t k = 0; k < n; ++k) {
            (*addresses)[k] = AutoValue::Text(rows[k]);
            (*comments)[k] = AutoValue::Text("tvre-route");
        }
        ObjectCalls c(r, *object, kName);
        c.call("AddList", {AutoValue::Text(referer), AutoValue::ElementByRef(addresses, 0),
                           AutoValue::ElementByRef(comments, 0)});
        return c.result(2);
    }
};

}  // namespace

const ReRouteAdapter& NetTransportAdapter() {
    static const NetTransport a;
    return a;
}

}  // namespace tv
