// Mass Downloader: a list target; the unchanged rows go over one by one
// between a begin and an end marker.
#include "reroute/adapter.h"

namespace tv {

namespace {

const char kProgId[] = "MassDown.AddUrl.1";
const char kName[] = "Mass Downloader";

class MassDownloader : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override { return ProbeObject(r, kProgId, kName); }
    int handOver(ReRoute& r, const std::string& address,
                 const std::string& referer) const override {
        auto object = r.ReRouteCreateObject(kProgId, address, kName);
        if (!object) return 0;
        ObjectCalls c(r, *object, kName);
        c.call("AddUrl", {AutoValue::Text("Begin."), AutoValue::Text("Begin.")});
        for (std::size_t i = 0; i < r.env().entryCount(); ++i) {
            if (!r.mayHandOn(i)) continue;
            const std::string row = r.env().entry(i);
            c.call("AddUrlWithReferer",
                   {AutoValue::Text(row), AutoValue::Text(row), AutoValue::Text(referer)});
        }
        c.call("AddUrl", {AutoValue::Text("End."), AutoValue::Text("End.")});
        return c.result(2);
    }
};

}  // namespace

const ReRouteAdapter& MassDownloaderAdapter() {
    static const MassDownloader a;
    return a;
}

}  // namespace tv
