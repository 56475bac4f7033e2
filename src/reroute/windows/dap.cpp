// Download Accelerator Plus: one address per call, with the referer.
#include "reroute/adapter.h"

namespace tv {

const ReRouteAdapter& DapAdapter() {
    static const SingleCallAdapter a("dapie.catcher", "Download Accelerator", "MenuURL",
                                     AutoValue::Text(""));
    return a;
}

}  // namespace tv
