// RunBatchDownload: a DownloadEnv over a plain vector of rows.
#include "download/batchdownload.h"

#include "core/host.h"
#include "core/progress.h"
#include "download/downloadrun.h"
#include "download/modfs.h"
#include "net/tvnetget.h"

namespace tv {

std::optional<int> ParseExistsPolicy(std::string_view word) {
    if (word == "overwrite") return kExistsOverwrite;
    if (word == "skip") return kExistsSkip;
    if (word == "smaller") return kExistsOverwriteSmaller;
    if (word == "rename") return kExistsKeepBoth;
    return std::nullopt;
}

namespace {

// Nobody is there to press a button: message boxes take their default answer
// and their text goes to the caller.
class BatchHost : public HeadlessHost {
  public:
    explicit BatchHost(const std::function<void(const std::string&)>& sink) : sink_(sink) {}
    void yield() override {
        if (onYield) onYield();
    }
    MsgResult message(const MsgBox& box) override {
        if (sink_) sink_(box.text);
        return defaultAnswer(box);
    }

    // Empty until RunBatchDownload sets it, and it stays empty when the request has no
    // stopRequested; yield() then does nothing.
    std::function<void()> onYield;

  private:
    // A reference, not a copy: the caller's function object must outlive the host. The header's
    // default {} does, as a temporary argument lives until the full call expression ends.
    const std::function<void(const std::string&)>& sink_;
};

class BatchEnv : public DownloadEnv {
  public:
    BatchEnv(const BatchDownloadRequest& r, const std::function<void(const std::string&)>& log)
        : r_(r), log_(log) {}
    int State() const override { return state_; }
    void setState(int state) override { state_ = state; }
    std::size_t entryCount() const override { return r_.rows.size(); }
    std::string entry(std::size_t i) const override { return r_.rows[i]; }
    std::string base() const override { return r_.base; }
    std::string pageAddress() const override { return r_.pageAddress; }
    ListOrigin listOrigin() const override { return r_.origin; }
    void addMessage(const std::string& text, bool) override {
        if (log_) log_(text);
    }
    int showOverwrite(OverwriteDialog&) override { return kOverwriteSkip; }
    std::string stateFolder() const override { return r_.stateFolder; }

  private:
    const BatchDownloadRequest& r_;
    const std::function<void(const std::string&)>& log_;
    // Shared by two writers: setState() calls made through DownloadEnv, and the stop hook in
    // RunBatchDownload.
    int state_ = 0;
};

}  // namespace

BatchDownloadResult RunBatchDownload(const BatchDownloadRequest& request,
                                     const std::function<void(const std::string&)>& log,
                                     const std::function<void(const std::string&)>& message) {
    Settings s = request.settings;
    s.savedir = EnsureTrailingBackslash(request.folder);
    s.filenaming = request.naming;
    s.fileexistsdo = request.exists;
    s.Auto_Close = 0;
    s.Refiner_AutoHide = false;

    BatchHost host(message);
    TvNetGet net(&host);
    UnwatchedProgress status;  // nobody watches a batch run
    BatchEnv env(request, log);
    DownloadRun run(host, net, s, status, env);
    if (request.stopRequested) {
        host.onYield = [&] {
            if (!request.stopRequested()) return;
            // Asked again at every yield: opening the next request clears it.
            net.NetUrlReadStop();
            if (env.State() == 3) env.setState(6);
        };
    }
    run.doSuck();
    net.NetClose();
    return {run.errorCount(), run.skippedCount(), run.stopped(), run.finalCaption()};
}

}  // namespace tv
