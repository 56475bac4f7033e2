// Download Mage: a list target found by its registry key; the unchanged rows
// go over as one piece of HTML, an anchor per row.
#include "reroute/adapter.h"

namespace tv {

namespace {

const char kKey[] = "Software\\LCT\\DnloadMage";
const char kProgId[] = "DnloadMage.Staff";
const char kName[] = "Download Mage";

class DownloadMage : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override {
        return ReRouteKeyExists(*r.platform().registry, kKey, false) ? 1 : 0;
    }
    int handOver(ReRoute& r, const std::string& address,
                 const std::string& referer) const override {
        if (!ReRouteKeyExists(*r.platform().registry, kKey, false)) return 0;
        auto object = r.ReRouteCreateObject(kProgId, address, kName);
        if (!object) return 0;
        std::string html;
        for (std::size_t i = 0; i < r.env().entryCount(); ++i)
            if (r.mayHandOn(i)) html += " <a href=\"" + r.env().entry(i) + "\">-</a>";
        ObjectCalls c(r, *object, kName);
        c.call("DnloadHtml", {AutoValue::Text(std::move(html)), AutoValue::Text(referer)});
        return c.result(2);
    }
};

}  // namespace

const ReRouteAdapter& DownloadMageAdapter() {
    static const DownloadMage a;
    return a;
}

}  // namespace tv
