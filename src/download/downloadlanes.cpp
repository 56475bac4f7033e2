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

// The host a row's cap counts against: its name without case, whatever the
// port; a local file's is "".
std::string CapHost(const std::string& full) {
    return toLower(TvUrl(full).Host);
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
    // A run nobody watches (tarvik-grab) gets no words made for its lanes.
    bool watched() const override { return run.status_.watched(); }
    bool leading() const { return !run.transfers_.empty() && run.transfers_.front().row == row; }

    DownloadRun& run;
    LaneHost host;
    TvNetGet net;
    AttemptLane lane{net, host, *this, {}, {}};
    bool busy = false;
    int row = 0;  // counted from 1
    std::string capHost, target;
};

// The rows of one run with several at once: which may start, the places
// they take, and the loop that takes the turns.
class DownloadRun::AtOnce {
  public:
    AtOnce(DownloadRun& run, std::size_t count, int parallel, int perServer)
        : run_(run), count_(count), parallel_(parallel), perServer_(perServer) {}

    void run() {
        DownloadEnv& env = run_.env_;
        env.showTransfers(true);
        for (;;) {
            const int state = env.State();
            if (state == kStateStopRequested)
                for (auto& s : seats_)
                    if (s->busy) s->net.NetUrlReadStop();
            if (state == kStateDownloading) fill();
            if (lanes_.running() == 0) {
                // Pause and Stop act once the running rows have ended.
                if (state != kStateDownloading && !run_.waitWhilePaused()) break;
                if (state == kStateDownloading) break;  // fill found no row left
                continue;
            }
            const Lanes::Turn turn = lanes_.turn();
            const Host::Clock::time_point t = run_.host_.now();
            run_.host_.yield();
            LaneHost::addQuietTime(run_.host_.now() - t);
            lanes_.sleep(run_.host_, turn);
        }
        env.showTransfers(false);
        for (auto& s : seats_) s->net.NetClose();
    }

  private:
    struct Waiting {
        std::size_t row;
        std::string full, capHost, target;
    };

    bool hasPlace(const Waiting& w) {
        return perHost_[w.capHost] < perServer_ && targets_.count(w.target) == 0;
    }

    void rowEnded() {
        ++done_;
        run_.status_.setStep(done_);
    }

    // Starts rows in list order while there are places: first those passed
    // over before, then the list's next ones, passing over a row whose host
    // is at its cap.
    void fill() {
        while (static_cast<int>(lanes_.running()) < parallel_) {
            auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                   [this](const Waiting& w) { return hasPlace(w); });
            if (it != waiting_.end()) {
                Waiting w = std::move(*it);
                waiting_.erase(it);
                start(std::move(w));
            } else if (!startNext()) {
                return;
            }
        }
    }

    // Reads the list on until a row starts; false when none did.
    bool startNext() {
        DownloadEnv& env = run_.env_;
        while (waiting_.size() < kMostWaiting && next_ < count_ && next_ < env.entryCount()) {
            const std::size_t i = next_++;
            std::string full = RunAddress(env.base(), env.entry(i));
            if (std::string refused = RefusedRowLine(full, env.listOrigin()); !refused.empty()) {
                run_.log("[" + std::to_string(i + 1) + "] " + refused);
                ++run_.errors_;
                rowEnded();
                continue;
            }
            Waiting w{i, full, CapHost(full),
                      DownloadTargetPath(full, run_.settings_.savedir, run_.settings_.filenaming)};
            if (hasPlace(w)) {
                start(std::move(w));
                return true;
            }
            waiting_.push_back(std::move(w));
        }
        return false;
    }

    Seat& freeSeat() {
        for (auto& s : seats_)
            if (!s->busy) return *s;
        seats_.push_back(std::make_unique<Seat>(run_, run_.host_));
        seats_.back()->net.NetJoin(run_.net_);
        return *seats_.back();
    }

    void start(Waiting w) {
        Seat& seat = freeSeat();
        seat.busy = true;
        seat.row = static_cast<int>(w.row) + 1;
        seat.capHost = w.capHost;
        seat.target = w.target;
        seat.lane.logPrefix = "[" + std::to_string(seat.row) + "] ";
        ++perHost_[w.capHost];
        targets_.insert(w.target);
        std::vector<TransferRow>& shown = run_.transfers_;
        TransferRow t;
        t.row = seat.row;
        t.address = w.full;
        t.path = w.target;
        t.progress.file = seat.row;
        t.progress.files = run_.files_;
        auto byRow = [](const TransferRow& a, const TransferRow& b) { return a.row < b.row; };
        shown.insert(std::upper_bound(shown.begin(), shown.end(), t, byRow), t);
        seat.lane.progress = [&shown, row = seat.row](const FileProgress& p) {
            for (TransferRow& r : shown)
                if (r.row == row) r.progress = p;
        };
        run_.env_.selectEntry(w.row);
        lanes_.start([this, &seat, full = std::move(w.full)] {
            if (!run_.DownloadOne(full, seat.lane, seat.row)) ++run_.errors_;
            ended(seat);
        });
    }

    void ended(Seat& seat) {
        --perHost_[seat.capHost];
        targets_.erase(targets_.find(seat.target));
        std::vector<TransferRow>& shown = run_.transfers_;
        shown.erase(std::find_if(shown.begin(), shown.end(),
                                 [&seat](const TransferRow& t) { return t.row == seat.row; }));
        seat.busy = false;
        rowEnded();
    }

    DownloadRun& run_;
    const std::size_t count_;
    const int parallel_, perServer_;
    std::vector<std::unique_ptr<Seat>> seats_;
    std::map<std::string, int> perHost_;
    // Two rows for one path never run at once: the second one's checks see
    // what the first one left, as one after the other.
    std::multiset<std::string> targets_;
    std::deque<Waiting> waiting_;
    std::size_t next_ = 0;
    int done_ = 0;
    // Last, so that it goes first: no lane outlives what its task uses.
    Lanes lanes_;
};

void DownloadRun::suckAtOnce(std::size_t count, int parallel, int perServer) {
    AtOnce(*this, count, parallel, perServer).run();
}

}  // namespace tv
