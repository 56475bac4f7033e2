// doSuck and DownloadOne: the run over the list and one address's download.
#include "download/downloadrun.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "core/host.h"
#include "core/lanes.h"
#include "core/progress.h"
#include "core/settings.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/textfile.h"
#include "download/downloadattempt.h"
#include "download/modfs.h"
#include "download/naming.h"
#include "net/retryafter.h"
#include "net/tvnetget.h"
#include "url/baserules.h"
#include "url/tarvik_url.h"
#include "url/tvurl.h"

namespace tv {

namespace {
// Longest sleep of a paused run between two looks at the State.
constexpr int kPauseWaitMs = 20;
// How long the bytes of an unfinished download wait for their next attempt.
constexpr std::int64_t kResumeMaxAgeSeconds = 30LL * 24 * 60 * 60;
// The most downloads a run takes at once.
constexpr int kMostAtOnce = 32;
}  // namespace

bool PrefixListMatch(std::string_view text, std::string_view list, std::string_view delimiter) {
    if (list.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t k = delimiter.empty() ? std::string_view::npos : list.find(delimiter, start);
        std::string_view element =
            list.substr(start, k == std::string_view::npos ? std::string_view::npos : k - start);
        if (element.size() <= text.size() && istartsWith(text, element)) return true;
        if (k == std::string_view::npos) return false;
        start = k + delimiter.size();
    }
}

std::string RunAddress(std::string_view base, std::string_view row) {
    return JoinBase(base, row);
}

std::string InvalidAddressLine(const std::string& full) {
    if (IsValidUrl(full)) return {};
    return "Error: Invalid Url (probably base is missing) Url: " + full;
}

std::string RefusedRowLine(const std::string& full, ListOrigin origin) {
    if (std::string invalid = InvalidAddressLine(full); !invalid.empty()) return invalid;
    return MayOpenAddress(origin, full) ? std::string() : LocalFileRefusedLine(full);
}

std::string DownloadTargetPath(const std::string& address, const std::string& savedir, int mode,
                               const NamingLog& log) {
    // An address whose escaped form is too long has no canonical form: it is
    // named as written, so a long signed link still gets its own name.
    std::string canonical = CanonicalizeUrl(address);
    if (canonical.empty()) canonical = address;
    return savedir + doSuck_BuildFilename(canonical, mode, log);
}

std::string FileSystemErrorLine(const std::string& path, const std::string& address) {
    return "Error: FS: Can't create File  - File: " + path + " - Url: " + address;
}

std::string ExistsNotSmallerLine(const std::string& path, std::int64_t oldSize,
                                 std::int64_t announced, const std::string& address) {
    return "Error: File exists and is not smaller (local " + std::to_string(oldSize) +
           " bytes, remote " + (announced > 0 ? std::to_string(announced) + " bytes" : "unknown") +
           ") - File: " + path + " - Url: " + address;
}

std::string WrongSizeLine(std::int64_t size, const std::string& address) {
    return "skipping: wrong size (" + std::to_string(size) + ") - Url: " + address;
}

AcceptRules AcceptRules::of(const Settings& s) {
    AcceptRules r;
    r.skipHtml = s.netdownloadignoretext;
    r.sizeForce = s.netsizeforce;
    r.sizeNull = s.netsizenull;
    r.sizeMin = s.netsizemin;
    r.sizeMax = s.netsizemax;
    r.mimeForce = s.netmimetypeforce;
    r.mimeTypes = s.netsizemimetype;
    return r;
}

int AcceptRules::bodyLimit(std::int64_t announced) const {
    return sizeForce && sizeNull && sizeMax > 0 && announced == 0 ? static_cast<int>(sizeMax) : -1;
}

CheckVerdict CheckDownload(const AcceptRules& rules, const DownloadFacts& facts,
                           const std::string& address) {
    if (facts.type == "text/html" && rules.skipHtml)
        return {DownloadCheck::Skip, "skipping: is text/html - Url: " + address};
    if (rules.sizeForce) {
        const std::int64_t size = facts.announced;
        const bool pass =
            (size == 0 && rules.sizeNull) || size < 0 ||
            (size >= 1 && size >= rules.sizeMin && (rules.sizeMax <= 0 || size <= rules.sizeMax));
        if (!pass) return {DownloadCheck::Skip, WrongSizeLine(size, address)};
    }
    if (rules.mimeForce) {
        const std::string list = replaceAll(replaceAll(rules.mimeTypes, "*", ""), " ", "");
        if (!PrefixListMatch(facts.type, list, ";"))
            return {DownloadCheck::Skip, "skipping: is not " + rules.mimeTypes +
                                             ", is: " + facts.type + " - Url: " + address};
    }
    if (facts.localSize > 0) return {DownloadCheck::Exists, {}};
    return {};
}

std::string ExistsSkippedLine(const std::string& address) {
    return "Skipped: the file exists - Url: " + address;
}

std::string RunEndCaption(bool stopped, int errors, int skipped) {
    std::string caption = std::string(stopped ? "download stopped. " : "download finished. ") +
                          std::to_string(errors) + " error(s)";
    if (skipped > 0) caption += ", " + std::to_string(skipped) + " skipped";
    return caption;
}

DownloadRun::DownloadRun(Host& host, TvNetGet& net, Settings& settings, ProgressSink& status,
                         DownloadEnv& env)
    : host_(host), net_(net), settings_(settings), status_(status), env_(env) {}

void DownloadRun::setSpeedLimit(std::int64_t bytesPerSec) {
    speed_.setRate(bytesPerSec, host_.now());
}

void DownloadRun::log(const std::string& text) {
    env_.addMessage(text, true);
}

std::string DownloadRun::doSuck_BuildFilename(std::string_view address, int mode) {
    return tv::doSuck_BuildFilename(address, mode, [this](const std::string& t) { log(t); });
}

void DownloadRun::doSuck() {
    env_.Settings_Write();
    env_.setState(kStateDownloading);
    if (settings_.Refiner_AutoHide) env_.hideFilterPad();
    runPolicy_ = settings_.fileexistsdo;
    errors_ = 0;
    skipped_ = 0;
    stopped_ = false;
    net_.NetInit(settings_);
    // A cookies file or netrc that could not be used is said before the
    // first 403 it explains.
    forEachTextLine(net_.loginNotes(), [this](std::string_view note) {
        if (!note.empty()) log(std::string(note));
    });
    setSpeedLimit(settings_.netspeedmax);
    net_.setRateLimit(&speed_);
    // Bytes left behind long ago, or for a folder that is gone, are let go;
    // what a killed run left beside its targets is swept whether it could
    // resume or not, and this run notes its own.
    stateFolder_ = PrivateStateFolder(env_.stateFolder());
    if (const std::string state = resumeFolder(); !state.empty())
        CleanResumeRecords(state, static_cast<std::int64_t>(std::time(nullptr)),
                           kResumeMaxAgeSeconds);
    SweepKilledWriters(stateFolder_);
    journal_.open(stateFolder_);

    const std::size_t count = env_.entryCount();
    files_ = static_cast<int>(count);
    status_.setSteps(static_cast<int>(count));
    status_.setStep(0);
    status_.setMode(1);

    const int parallel = std::clamp(settings_.netparallel, 1, kMostAtOnce);
    if (parallel > 1) {
        suckAtOnce(count, parallel, std::max(settings_.netperserver, 1));
    } else {
        suckInTurn(count);
    }

    journal_.close();
    net_.setRateLimit(nullptr);
    env_.setState(kStateIdle);
    status_.setMode(0);
    finalCaption_ = RunEndCaption(stopped_, errors_, skipped_);
    status_.SetBoth(finalCaption_, 0);
    env_.runEnded(finalCaption_);

    // The list as it is now: one cleared while the run was paused is empty.
    if ((settings_.Auto_Close & 1) && !stopped_ && env_.entryCount() > 0 &&
        (errors_ == 0 || (settings_.Auto_Close & 2)))
        env_.closeMainWindow(true);
}

void DownloadRun::suckInTurn(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // "Clear all" works in any State: a list emptied while the run was
        // paused ends it with the rows it had.
        if (i >= env_.entryCount()) break;
        std::string full = RunAddress(env_.base(), env_.entry(i));
        env_.selectEntry(i);
        file_ = static_cast<int>(i) + 1;
        status_.setStep(static_cast<int>(i));
        if (std::string invalid = RefusedRowLine(full, env_.listOrigin()); invalid.empty()) {
            if (!DownloadOne(full)) ++errors_;
        } else {
            log(invalid);
            ++errors_;
        }
        host_.yield();
        if (!waitWhilePaused()) break;
    }
}

bool DownloadRun::waitWhilePaused() {
    if (env_.State() == kStatePauseRequested) {
        env_.setState(kStatePaused);
        status_.setCaption("Paused");
        // Continue or Stop arrive as events; between them the run sleeps
        // rather than polling the State at full speed.
        while (env_.State() == kStatePaused) host_.idle(kPauseWaitMs);
    }
    if (env_.State() == kStateStopRequested) {
        env_.setState(kStateStopping);
        stopped_ = true;
        return false;
    }
    return env_.State() == kStateDownloading;
}

// The folders of a target, entered one by one below the download folder
// without following a link: false when the path cannot take the file.
bool DownloadRun::makeFolders(const std::string& path, Host& host) {
    return CreateFoldersInside(settings_.savedir, path, &host, env_.messageTitle()) &&
           IsNotFolder(path);
}

std::string DownloadRun::resumeFolder() const {
    return settings_.netresume ? stateFolder_ : std::string();
}

DownloadRun::Exists DownloadRun::applyExistsPolicy(std::string& path, std::int64_t announced,
                                                   Host& host) {
    bool keepBoth = false;
    auto ask = [&](std::int64_t oldSize) {
        // One question at a time: a row whose turn to ask comes while
        // another's question is open waits, the other downloads go on.
        while (asking_) host.idle(kPauseWaitMs);
        asking_ = true;
        OverwriteDialog dialog;
        dialog.setInfoLbl(OverwriteInfoText(oldSize, announced));
        if (Lanes::inLane()) dialog.whileOpen = [&host] { host.idle(kPauseWaitMs); };
        std::string answer = dialog.Ask(
            path, runPolicy_, [this](OverwriteDialog& d) { return env_.showOverwrite(d); }, &host,
            env_.messageTitle());
        keepBoth = dialog.keepBoth();
        asking_ = false;
        return answer;
    };
    switch (runPolicy_) {
        case kExistsAsk: {
            std::string answer = ask(FileSizeOf(path));
            if (answer.empty()) return Exists::Skip;
            path = answer;
            return keepBoth ? Exists::KeepBoth : Exists::Go;
        }
        case kExistsSkip:
            return Exists::Skip;
        case kExistsOverwriteSmaller: {
            std::int64_t old = FileSizeOf(path);
            if (old < announced) return Exists::Go;
            if (old == announced) return Exists::Skip;
            std::string answer = ask(old);
            if (answer.empty()) return Exists::Fail;
            path = answer;
            return keepBoth ? Exists::KeepBoth : Exists::Go;
        }
        case kExistsKeepBoth:
            return Exists::KeepBoth;
        default:  // Overwrite: the finished download replaces the old file
            return Exists::Go;
    }
}

// A server that is busy and says when to come back gets that time once:
// the run waits, counting down, and asks again before it writes the address
// off. Pause and Stop act during the wait; a stop logs the busy answer.
bool DownloadRun::DownloadOne(const std::string& address) {
    AttemptLane lane{net_, host_, status_, {}, {}};
    return DownloadOne(address, lane, files_ > 0 ? file_ : 1);
}

bool DownloadRun::DownloadOne(const std::string& address, AttemptLane& lane, int step) {
    const int steps = files_ > 0 ? files_ : 1;
    AttemptEnd end =
        DownloadAttempt(*this, lane, address, settings_.netretrymax > 0, step, steps).run();
    if (end.retryDelay >= 0) {
        if (!waitToRetry(address, end.retryDelay, lane.host, lane.status)) {
            log(lane.logPrefix + end.retryLine);
            return false;
        }
        end = DownloadAttempt(*this, lane, address, false, step, steps).run();
    }
    if (end.skipped) ++skipped_;
    return end.ok;
}

bool DownloadRun::waitToRetry(const std::string& address, int seconds, Host& host,
                              ProgressSink& status) {
    auto stop = [&] {
        // One at a time, a pause waits here; several at once, the other
        // rows finish meanwhile and this one keeps its turn.
        if (env_.State() == kStatePauseRequested && &host == &host_) {
            env_.setState(kStatePaused);
            status.setCaption("Paused");
            while (env_.State() == kStatePaused) host.idle(kPauseWaitMs);
        }
        return env_.State() != kStateDownloading && env_.State() != kStatePauseRequested &&
               env_.State() != kStatePaused;
    };
    auto tick = [&](int left) {
        status.setCaption("Retry in " + std::to_string(left) + " s: " + address);
    };
    return PoliteWait(host, seconds, stop, tick);
}

void DownloadRun::removeTemporaryFile() {
    for (PartFile* part : live_) part->leaveForExit();
}

}  // namespace tv
