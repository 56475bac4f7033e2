// GNU Wget: one detached wget for the whole list, reading the addresses from
// its standard input, with the referer and the download folder.
#include "reroute/adapter.h"

#include "core/host.h"

namespace tv {

namespace {

const char kProgram[] = "wget";
const char kName[] = "GNU Wget";

class Wget : public ReRouteAdapter {
  public:
    int probe(ReRoute& r) const override {
        if (!r.platform().findProgram(kProgram).empty()) return 1;
        return ProgramMissing(r, kProgram, kName, false);
    }

    int handOver(ReRoute& r, const std::string&, const std::string& referer) const override {
        if (r.platform().findProgram(kProgram).empty())
            return ProgramMissing(r, kProgram, kName, true);
        HandOverList list = CollectFullAddresses(r, "wget");
        if (list.addresses.empty()) return list.complete ? 2 : 0;
        std::vector<std::string> args = {"-i", "-"};
        if (!referer.empty()) args.push_back("--referer=" + EscapeForHandOver(referer));
        const std::string dir = r.env().downloadFolder();
        if (!dir.empty()) {
            args.push_back("-P");
            args.push_back(dir);
        }
        std::string input;
        for (const std::string& a : list.addresses) input.append(a).append("\n");
        if (!r.host().startProgram(kProgram, args, input)) {
            r.logError("Error: wget could not be started");
            return 0;
        }
        return list.complete ? 2 : 0;
    }
};

}  // namespace

const ReRouteAdapter& WgetAdapter() {
    static const Wget a;
    return a;
}

}  // namespace tv
