// Fresh Downloader: one address per call, with the referer and a 16-bit zero.
// Reached only as the default target: it has no row in the table.
#include "reroute/adapter.h"

namespace tv {

const ReRouteAdapter& FdnlAdapter() {
    static const SingleCallAdapter a("FDIEHlp.FDCatcher", "Fresh Downloader (IE)", "AddFromMenu",
                                     AutoValue::Int16(0));
    return a;
}

}  // namespace tv
