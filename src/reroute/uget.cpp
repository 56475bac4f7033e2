// uGet: its program started with --quiet (no dialog per address), the
// referer, the download folder and the addresses on its command line.
#include "reroute/adapter.h"

#include "core/host.h"

namespace tv {

namespace {

// Hands the whole link list over in a single handOver call, so the address passed in is ignored.
// After finding the program it collects the full addresses, splits them into runs and starts one
// process per run. A complete list gives 2, which stops the caller from going on to the next row.
const char kProgram[] = "uget-gtk";
const char kName[] = "uGet";

class UGet : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override {
        if (!r.platform().findProgram(kProgram).empty()) return 1;
        return ProgramMissing(r, kProgram, kName, false);
    }

    int handOver(ReRoute& r, const std::string&, const std::string& referer) const override {
        if (r.platform().findProgram(kProgram).empty())
            return ProgramMissing(r, kProgram, kName, true);
        HandOverList list = CollectFullAddresses(r, kName);
        if (list.addresses.empty()) return list.complete ? 2 : 0;
        std::vector<std::string> options = {"--quiet"};
        if (!referer.empty()) options.push_back("--http-referer=" + EscapeForHandOver(referer));
        const std::string dir = r.env().downloadFolder();
        if (!dir.empty()) options.push_back("--folder=" + dir);
        for (const std::vector<std::string>& run : SplitIntoRuns(list.addresses, 1000, 100000)) {
            std::vector<std::string> args = options;
            args.insert(args.end(), run.begin(), run.end());
            if (!r.host().startProgram(kProgram, args)) {
                r.logError("Error: uget-gtk could not be started");
                return 0;
            }
        }
        return list.complete ? 2 : 0;
    }
};

}  // namespace

const ReRouteAdapter& UGetAdapter() {
    static const UGet a;
    return a;
}

}  // namespace tv
