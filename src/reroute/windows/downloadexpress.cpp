// Download Express: one address per call, with the referer.
#include "reroute/adapter.h"

namespace tv {

const ReRouteAdapter& DownloadExpressAdapter() {
    static const SingleCallAdapter a("Mdpph.API.1", "Download Express", "DownloadFile",
                                     AutoValue::Text(""));
    return a;
}

}  // namespace tv
