// How soon a change of the speed limit acts while several files download at
// once: a DownloadRun at netparallel 4 against a loopback server (cpp-httplib
// on its own threads) starts under FROM MiB/s, and at AT seconds the host's
// yield hook lowers it to TO MiB/s with DownloadRun::setSpeedLimit. Every
// 100 ms the hook sums the bytes on disk (the finished files in the folder
// and the nameless part files the process holds open); the figure is the
// time from the change until the rate over the last 500 ms first comes
// within 5 % of the new limit (goal: within 1 s).
//
//   build/bin/speed_change [FROM_MB] [TO_MB] [AT_S] [FILE_MB]
//   (defaults 20 5 5 30: four files of 30 MiB, 100 MiB before the change)
#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "download/downloadrun.h"
#include "net/tvnetget.h"
#include "support/scripted_host.h"
#include "tools/statusbar.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Env : public tv::DownloadEnv {
  public:
    std::vector<std::string> rows;
    int state = tv::kStateIdle;
    int State() const override { return state; }
    void setState(int s) override { state = s; }
    std::size_t entryCount() const override { return rows.size(); }
    std::string entry(std::size_t i) const override { return rows[i]; }
    std::string base() const override { return {}; }
    std::string pageAddress() const override { return {}; }
    void addMessage(const std::string& text, bool) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

// The bytes of the run on disk: every regular file in the folder and every
// regular file the process holds open there (a part file has no name until
// it is whole), each inode once.
long long bytesOnDisk(const std::string& folder) {
    std::set<std::pair<dev_t, ino_t>> seen;
    long long total = 0;
    auto add = [&](const struct stat& st) {
        if (S_ISREG(st.st_mode) && seen.insert({st.st_dev, st.st_ino}).second) total += st.st_size;
    };
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) == 0) add(st);
    }
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code lec;
        const std::string target = fs::read_symlink(e.path(), lec).string();
        if (lec || target.rfind(folder, 0) != 0) continue;
        struct stat st {};
        if (::stat(e.path().c_str(), &st) == 0) add(st);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const double fromMb = argc > 1 ? std::atof(argv[1]) : 20;
    const double toMb = argc > 2 ? std::atof(argv[2]) : 5;
    const double atS = argc > 3 ? std::atof(argv[3]) : 5;
    const long long fileBytes = (argc > 4 ? std::atoll(argv[4]) : 30) << 20;
    const auto from = static_cast<std::int64_t>(fromMb * 1048576);
    const auto to = static_cast<std::int64_t>(toMb * 1048576);

    httplib::Server srv;
    const std::string block(1 << 16, 'z');
    srv.Get(R"(/f/(\d+)\.bin)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            static_cast<std::size_t>(fileBytes), "application/octet-stream",
            [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                (void)offset;
                return sink.write(block.data(), std::min(length, block.size()));
            });
    });
    const int port = srv.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { srv.listen_after_bind(); });
    while (!srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    char tmpl[] = "/tmp/speed_change.XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string folder = std::string(tmpl) + "/";

    tv::test::ScriptedHost host{tv::MsgResult::Ok};
    tv::Settings settings;
    settings.savedir = folder;
    settings.filenaming = 1;
    settings.fileexistsdo = tv::kExistsOverwrite;
    settings.nettimeout = 30000;
    settings.netparallel = 4;
    settings.netperserver = 4;
    settings.netspeedmax = from;
    tv::StatusBarModel status;
    Env env;
    for (int i = 1; i <= 4; ++i)
        env.rows.push_back("http://127.0.0.1:" + std::to_string(port) + "/f/" + std::to_string(i) +
                           ".bin");
    tv::TvNetGet net(&host);
    tv::DownloadRun run(host, net, settings, status, env);

    const Clock::time_point start = Clock::now();
    std::vector<std::pair<double, long long>> samples;  // seconds from the start, bytes
    double nextSample = 0;
    bool changed = false;
    double changedAt = 0;
    host.onYield = [&] {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (!changed && t >= atS) {
            run.setSpeedLimit(to);
            changed = true;
            changedAt = t;
        }
        if (t >= nextSample) {
            samples.emplace_back(t, bytesOnDisk(folder));
            nextSample += 0.1;
        }
        if (t > 120) env.setState(tv::kStateStopRequested);  // a bound on a stuck run
    };
    run.doSuck();
    net.NetClose();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    srv.stop();
    serving.join();
    const long long total = bytesOnDisk(folder);
    fs::remove_all(tmpl);

    // The rate before the change over its last whole second, and the first
    // 500 ms window after it within 5 % of the new limit.
    double before = 0, acted = -1, afterRate = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto [t1, b1] = samples[i];
        std::size_t j = i;
        while (j > 0 && t1 - samples[j - 1].first <= 0.5 + 1e-9) --j;
        if (j == i || t1 - samples[j].first < 0.45) continue;
        const double rate = static_cast<double>(b1 - samples[j].second) / (t1 - samples[j].first);
        if (t1 <= changedAt && t1 > changedAt - 0.6) before = rate;
        if (changed && acted < 0 && t1 > changedAt && b1 < 4 * fileBytes &&
            std::fabs(rate - static_cast<double>(to)) <= 0.05 * static_cast<double>(to)) {
            acted = t1 - changedAt;
            afterRate = rate;
        }
    }
    std::printf("4 files of %lld MiB at netparallel 4: %lld bytes in %.2f s, %d error(s)\n",
                fileBytes >> 20, total, took, run.errorCount());
    std::printf(
        "limit %.0f MiB/s -> %.0f MiB/s at %.2f s; rate over the last 500 ms before it "
        "%.2f MiB/s\n",
        fromMb, toMb, changedAt, before / 1048576);
    if (acted < 0) {
        std::printf("the rate never came within 5 %% of the new limit\n");
        return 1;
    }
    std::printf(
        "within 5 %% of the new limit after %.2f s (%.2f MiB/s over the last 500 ms); "
        "goal <= 1 s: %s\n",
        acted, afterRate / 1048576, acted <= 1.0 ? "met" : "NOT met");
    return run.errorCount() == 0 && total == 4 * fileBytes ? 0 : 1;
}
