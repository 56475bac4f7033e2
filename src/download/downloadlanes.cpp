// Several downloads at once: each row's DownloadOne runs in a lane of its own
// (core/lanes.h) with an engine on the run's connections, so every rule of a
// single download holds for each, and the run takes turns between them on
// the one thread, sleeping once on all their sockets.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "core/host.h"
#include "core/lanes.h"
#include "core/progress.h"
#include "core/settings.h"
#include "core/state.h"
#include "core/strutil.h"
#include "download/downloadattempt.h"
#include "download/downloadrun.h"
#include "net/tvnetget.h"
#include "url/tvurl.h"

namespace tv {

namespace {

// Rows passed over while their host is at its cap wait in list order; past
// this many the list is not read further until a place frees.
constexpr std::size_t kMostWaiting = 4096;

// The server a row's cap counts against: its host name without case and its
// port (another port is another server); a local file's is "".
std::string CapHost(const std::string& full) {
    const TvUrl u(full);
    return toLower(u.Host) + (u.Port.empty() ? std::string() : ":" + u.Port);
}

}  // namespace

// A place for one download: its engine on the run's connections, a host that
// hands the turn on, and a status that tells the Downloads panel, and the
// strip too while it holds the first row under way.
struct DownloadRun::Seat final : ProgressSink {
    Seat(DownloadRun& run, Host& owner) : run(run), host(owner), net(&host) {}

    void setCaption(const std::string& caption) override {
        if (leading()) run.status_.setCaption(caption);
    }
    void setCaptionForms(const std::vector<std::string>& forms) override {
        if (leading()) run.status_.setCaptionForms(forms);
    }
    void setPercent(int percent) override {
        if (leading()) run.status_.setPercent(percent);
    }
    void SetBoth(const std::string& caption, int percent) override {
        if (leading()) run.status_.SetBoth(caption, percent);
    }
    bool leading() const { return !run.transfers_.empty() && run.transfers_.front().row == row; }

    DownloadRun& run;
    LaneHost host;
    TvNetGet net;
    AttemptLane lane{net, host, *this, {}, {}};
    bool busy = false;
    int row = 0;  // counted from 1
    std::string capHost, target;
};

void DownloadRun::suckAtOnce(std::size_t count, int parallel, int perServer) {
    struct Waiting {
        std::size_t row;
        std::string full, capHost, target;
    };
    std::vector<std::unique_ptr<Seat>> seats;
    std::map<std::string, int> perHost;
    // Two rows for one path never run at once: the second one's checks see
    // what the first one left, as one after the other.
    std::multiset<std::string> targets;
    std::deque<Waiting> waiting;
    std::size_t next = 0;
    int done = 0;
    Lanes lanes;

    auto rowEnded = [&] {
        ++done;
        status_.setStep(done);
    };
    auto hasPlace = [&](const Waiting& w) {
        return perHost[w.capHost] < perServer && targets.count(w.target) == 0;
    };
    auto start = [&](Waiting w) {
        Seat* seat = nullptr;
        for (auto& s : seats)
            if (!s->busy) seat = s.get();
        if (!seat) {
            seats.push_back(std::make_unique<Seat>(*this, host_));
            seat = seats.back().get();
            seat->net.NetJoin(net_);
        }
        seat->busy = true;
        seat->row = static_cast<int>(w.row) + 1;
        seat->capHost = w.capHost;
        seat->target = w.target;
        seat->lane.logPrefix = "[" + std::to_string(seat->row) + "] ";
        ++perHost[w.capHost];
        targets.insert(w.target);
        TransferRow shown;
        shown.row = seat->row;
        shown.address = w.full;
        shown.path = w.target;
        shown.progress.file = seat->row;
        shown.progress.files = files_;
        transfers_.insert(std::upper_bound(transfers_.begin(), transfers_.end(), shown,
                                           [](const TransferRow& a, const TransferRow& b) {
                                               return a.row < b.row;
                                           }),
                          shown);
        const int row = seat->row;
        seat->lane.progress = [this, row](const FileProgress& p) {
            for (TransferRow& t : transfers_)
                if (t.row == row) t.progress = p;
        };
        env_.selectEntry(w.row);
        lanes.start([&, seat, full = std::move(w.full)] {
            if (!DownloadOne(full, seat->lane, seat->row)) ++errors_;
            --perHost[seat->capHost];
            targets.erase(targets.find(seat->target));
            transfers_.erase(
                std::find_if(transfers_.begin(), transfers_.end(),
                             [seat](const TransferRow& t) { return t.row == seat->row; }));
            seat->busy = false;
            rowEnded();
        });
    };
    // Starts rows in list order while there are places: first those passed
    // over before, then the list's next ones, passing over a row whose host
    // is at its cap.
    auto fill = [&] {
        while (static_cast<int>(lanes.running()) < parallel) {
            auto it = std::find_if(waiting.begin(), waiting.end(), hasPlace);
            if (it != waiting.end()) {
                Waiting w = std::move(*it);
                waiting.erase(it);
                start(std::move(w));
                continue;
            }
            bool started = false;
            while (!started && waiting.size() < kMostWaiting && next < count &&
                   next < env_.entryCount()) {
                const std::size_t i = next++;
                std::string full = RunAddress(env_.base(), env_.entry(i));
                if (std::string refused = RefusedRowLine(full, env_.listOrigin());
                    !refused.empty()) {
                    log("[" + std::to_string(i + 1) + "] " + refused);
                    ++errors_;
                    rowEnded();
                    continue;
                }
                Waiting w{i, full, CapHost(full),
                          DownloadTargetPath(full, settings_.savedir, settings_.filenaming)};
                if (hasPlace(w)) {
                    start(std::move(w));
                    started = true;
                } else {
                    waiting.push_back(std::move(w));
                }
            }
            if (!started) return;
        }
    };

    env_.showTransfers(true);
    for (;;) {
        const int state = env_.State();
        if (state == kStateStopRequested)
            for (auto& s : seats)
                if (s->busy) s->net.NetUrlReadStop();
        if (state == kStateDownloading) fill();
        if (lanes.running() == 0) {
            // Pause and Stop act once the running rows have ended.
            if (state != kStateDownloading && !waitWhilePaused()) break;
            if (state == kStateDownloading) break;  // fill found no row left
            continue;
        }
        const Lanes::Turn turn = lanes.turn();
        const Host::Clock::time_point t = host_.now();
        host_.yield();
        LaneHost::addQuietTime(host_.now() - t);
        lanes.sleep(host_, turn);
    }
    env_.showTransfers(false);
    for (auto& s : seats) s->net.NetClose();
}

}  // namespace tv
