// GNU Wget: one detached wget for the whole list, reading the addresses from
// its standard input, with the referer and the download folder.
#include "reroute/adapter.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/host.h"

namespace tv {

namespace {

// Starts one process for the whole list and ignores the single address passed in. Both methods
// look the program up first; handOver then builds the options and feeds the collected addresses
// through standard input. A complete list gives 2, so the caller does not go on to the next row.
const char kProgram[] = "wget";
const char kName[] = "GNU Wget";

// The configuration file of the last hand-over: wget has read it by the time
// the next one comes, which removes it.
std::string& lastConfig() {
    static std::string path;
    return path;
}

// The referer in a configuration file only this user may read: on wget's
// command line every local user would see the page address. "" when it
// could not be written.
std::string writeRefererConfig(const std::string& referer) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!lastConfig().empty()) fs::remove(lastConfig(), ec);
    lastConfig().clear();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    fs::path dir = runtime && *runtime == '/' ? fs::path(runtime) : fs::temp_directory_path(ec);
    if (dir.empty() || !fs::is_directory(dir, ec)) dir = "/tmp";
    std::string path = (dir / "tarvik-wgetrc-XXXXXX").string();
    const int fd = ::mkstemp(path.data());  // 0600, a name nobody else holds
    if (fd < 0) return {};
    const std::string text = "referer = " + EscapeForHandOver(referer) + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok) {
        fs::remove(path, ec);
        return {};
    }
    lastConfig() = path;
    return path;
}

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
        if (!referer.empty()) {
            const std::string config = writeRefererConfig(referer);
            if (config.empty()) {
                r.env().addMessage("Error: the referer file for wget could not be written", true);
                return 0;
            }
            args.push_back("--config=" + config);
        }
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
