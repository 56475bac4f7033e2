// One try at one address, step by step, and the part file its body goes into.
#include "download/downloadattempt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "core/progress.h"
#include "core/settings.h"
#include "core/strutil.h"
#include "download/downloadprogress.h"
#include "download/downloadrun.h"
#include "download/naming.h"
#include "net/httpheaders.h"
#include "net/retryafter.h"
#include "net/tvnetget.h"
#include "url/tvurl.h"

namespace tv {

namespace {

// A failure for want of room: a full disk, a quota, a file size limit.
bool NoRoomFailure(const std::string& failure) {
    for (int err : {ENOSPC, EDQUOT, EFBIG})
        if (failure.find(WriteErrorText(err)) != std::string::npos) return true;
    return false;
}

// "bytes A-B/T" of a Content-Range; false for anything else.
bool parseContentRange(std::string_view v, std::int64_t& first, std::int64_t& last,
                       std::int64_t& total) {
    v = trimBlanks(v);
    if (v.size() < 6 || toLower(std::string(v.substr(0, 6))) != "bytes ") return false;
    std::string rest(trimBlanks(v.substr(6)));
    std::size_t dash = rest.find('-'), slash = rest.find('/');
    if (dash == std::string::npos || slash == std::string::npos || dash > slash) return false;
    auto num = [](const std::string& t, std::int64_t& out) {
        if (t.empty() || t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoll(t);
        return true;
    };
    return num(rest.substr(0, dash), first) && num(rest.substr(dash + 1, slash - dash - 1), last) &&
           num(rest.substr(slash + 1), total);
}

// Closes the request the try opened, whichever step it ends in.
struct OpenRequest {
    TvNetGet& net;
    ~OpenRequest() { net.NetUrlClose(); }
};

}  // namespace

// --- the part file

PartFile::PartFile(std::vector<PartFile*>& live) : live_(live) {
    live_.push_back(this);
}

PartFile::~PartFile() {
    live_.erase(std::remove(live_.begin(), live_.end(), this), live_.end());
    if (committed_) return;
    if (kind_ == Kind::Resumable) {
        // A new part file that ended short takes its name now, when its
        // bytes are worth keeping; one that cannot goes with hidden_.
        if (nameless() && keep_ && bound_ && kept_.held > 0) takePartName();
        if (nameless()) return;
        if (fd_ >= 0) ::close(fd_);
        if (keep_ && ResumePartSize(temp_) > 0) {
            // Kept for the next try; the record says how far it got.
            if (bound_) WriteResumeRecord(recordName_, kept_);
        } else if (recorded_) {
            RemoveResumeState(state_, path_);
        } else {
            ::unlink(temp_.c_str());  // no record ever named it
        }
    } else if (kind_ == Kind::Hidden) {
        hidden_.discard();
    }
}

bool PartFile::openContinued(const std::string& path, const std::string& state,
                             const ResumeRecord& held) {
    record_ = held;
    recordName_ = ResumeRecordName(state, path);
    fd_ = OpenResumePart(path, &record_);
    if (fd_ < 0) return false;
    kind_ = Kind::Resumable;
    recorded_ = true;
    path_ = path;
    state_ = state;
    temp_ = ResumePartName(path);
    return true;
}

bool PartFile::openResumable(const std::string& path, const std::string& state,
                             const ResumeRecord& fresh, WriterJournal& journal) {
    record_ = fresh;
    recordName_ = ResumeRecordName(state, path);
    path_ = path;
    state_ = state;
    temp_ = ResumePartName(path);
    journal_ = &journal;
    // A body that arrives whole never needs the part file's name, nor its
    // record: it goes from no name straight to the target's. Should it
    // replace a file there, the hidden name it takes for the rename is noted
    // in the journal first.
    hidden_.onNaming([&journal, path] { journal.note(path); });
    if (hidden_.createNameless(path, 0666, ".part")) {
        fd_ = hidden_.fd();
        kind_ = Kind::Resumable;
        return true;
    }
    const int fd = OpenResumePart(path, nullptr);
    if (fd < 0) return false;
    // Named from the start: before the first byte the run's journal names
    // the part file, so a killed run's next start removes it while no record
    // binds it.
    if (!journal.noteResumable(path) || !BindResumePart(fd, record_)) {
        ::close(fd);
        ::unlink(temp_.c_str());
        return false;
    }
    fd_ = fd;
    kind_ = Kind::Resumable;
    return true;
}

// The part file's name for a new one that had none, noted in the journal
// first (a kill before its record leaves a name the next run removes); never
// in place of a file of that name.
bool PartFile::takePartName() {
    if (!journal_ || !journal_->noteResumable(path_)) return false;
    const int fd = hidden_.takeName(temp_);
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

bool PartFile::openHidden(const std::string& path, WriterJournal& journal) {
    // The journal notes the target before a hidden name can exist.
    hidden_.onNaming([&journal, path] { journal.note(path); });
    kind_ = Kind::Hidden;
    path_ = path;
    fd_ = hidden_.create(path, 0666, ".part") ? hidden_.fd() : -1;
    temp_ = hidden_.tempName();
    return fd_ >= 0;
}

bool PartFile::recordNow() {
    if (recorded_ || kind_ != Kind::Resumable || fd_ < 0) return recorded_;
    if (nameless() && !(takePartName() && BindResumePart(fd_, record_))) return false;
    ResumeRecord now = record_;
    recorded_ = BindResumePart(fd_, now) && WriteResumeRecord(recordName_, now);
    return recorded_;
}

std::int64_t PartFile::readEnded() {
    kept_ = record_;
    bound_ = resumable() && BindResumePart(fd_, kept_);
    if (bound_) return kept_.held;
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool PartFile::close() {
    if (kind_ == Kind::Hidden) return hidden_.close();
    const int fd = fd_;
    fd_ = -1;
    if (nameless()) return hidden_.close();
    return ::close(fd) == 0;
}

bool PartFile::commit(bool keepBoth) {
    const bool inHidden = kind_ == Kind::Hidden || nameless();
    if (keepBoth) {
        const std::string taken = ClaimKeepBothName(path_, [&](const std::string& name) {
            const bool placed =
                inHidden ? hidden_.placeAt(name) : renameNoReplace(temp_, name) == 0;
            return placed ? 0 : errno;
        });
        committed_ = !taken.empty();
        if (committed_) path_ = taken;
        if (committed_ && recorded_) ::unlink(recordName_.c_str());
    } else if (inHidden) {
        committed_ = hidden_.place();
    } else {
        committed_ = std::rename(temp_.c_str(), path_.c_str()) == 0;
        if (committed_ && recorded_) ::unlink(recordName_.c_str());
    }
    // A complete file that cannot take its name is worth nothing either.
    keep_ = committed_;
    return committed_;
}

void PartFile::leaveForExit() {
    if (left_ || committed_) return;
    if (kind_ == Kind::Resumable && nameless()) {
        // Bytes without a name are gone with the process: they take theirs.
        left_ = true;
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size > 0) recordNow();
        return;
    }
    if (temp_.empty()) return;
    left_ = true;
    if (kind_ == Kind::Hidden) {
        std::remove(temp_.c_str());
        return;
    }
    // A resumable part file is what the next try continues: its record
    // follows it to where the read stopped.
    int fd = ::open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ResumeRecord now = record_;
    if (fd >= 0 && BindResumePart(fd, now) && now.device == record_.device &&
        now.inode == record_.inode)
        recorded_ = WriteResumeRecord(recordName_, now) || recorded_;
    if (fd >= 0) ::close(fd);
}

// --- the try

DownloadAttempt::DownloadAttempt(DownloadRun& run, AttemptLane& lane, const std::string& address,
                                 bool mayRetry, int step, int steps)
    : run_(run),
      lane_(lane),
      net_(lane.net),
      status_(lane.status),
      settings_(run.settings_),
      address_(address),
      mayRetry_(mayRetry),
      step_(step),
      steps_(steps) {}

AttemptEnd DownloadAttempt::run() {
    if (!nameTarget()) return end_;
    OpenRequest request{net_};
    if (openRequest() && statusAccepted() && nameFromReply() && passChecks() && openWhole())
        receive();
    return end_;
}

void DownloadAttempt::log(const std::string& line) {
    run_.log(lane_.logPrefix + line);
}

bool DownloadAttempt::fail(const std::string& line) {
    log(line);
    end_.ok = false;
    return false;
}

bool DownloadAttempt::skip(const std::string& line) {
    log(line);
    end_.ok = true;
    end_.skipped = true;
    return false;
}

bool DownloadAttempt::fileSystemError() {
    return fail(FileSystemErrorLine(path_, address_));
}

bool DownloadAttempt::openFailed() {
    fail("Error: " + net_.NetError() + " - Url: " + address_);
    status_.setCaption("Error downloading, see log.");
    return false;
}

bool DownloadAttempt::nameTarget() {
    path_ = DownloadTargetPath(address_, settings_.savedir, settings_.filenaming,
                               [this](const std::string& t) { log(t); });
    firstPath_ = path_;
    status_.setCaption(address_ + " -> " + path_);
    if (!run_.makeFolders(path_, lane_.host)) return fileSystemError();
    std::string page = RefererFor(run_.env_.pageAddress());
    if (!page.empty()) header_ = "Referer: " + HeaderSafe(page) + "\r\n";
    return true;
}

// Bytes an earlier try left for this address and target are asked for the
// rest, on the condition that the file is still the same one. Only a part
// file that is still what its record in the state folder says tarvik left
// is continued.
void DownloadAttempt::findHeldBytes() {
    state_ = run_.resumeFolder();
    const std::string record = state_.empty() ? std::string() : ResumeRecordName(state_, path_);
    heldFound_ =
        !record.empty() && run_.records_.mayHold(record) && ReadResumeRecord(record, held_);
    if (heldFound_ && held_.address == address_ && held_.target == path_ &&
        ResumePartBound(ResumePartName(path_), held_)) {
        const std::string validator = StrongestValidator(held_);
        asked_ = held_.held > 0 && held_.total > held_.held && !validator.empty();
    }
}

bool DownloadAttempt::openRequest() {
    findHeldBytes();
    const std::string rangeHeader =
        asked_ ? header_ + "Range: bytes=" + std::to_string(held_.held) +
                     "-\r\nIf-Range: " + HeaderSafe(StrongestValidator(held_)) + "\r\n"
               : header_;
    net_.setTimeout(settings_.nettimeout);
    if (!net_.NetUrlOpen(address_, rangeHeader)) return openFailed();
    resuming_ = asked_ && continuesHeld();
    // A range answered with anything but the rest of the same file (a
    // Content-Range that does not fit, a refused range) starts over.
    if (asked_ && !resuming_ && (net_.statusCode() == 206 || net_.statusCode() == 416)) {
        net_.NetUrlClose();
        RemoveResumeState(state_, path_);
        heldFound_ = false;
        if (!net_.NetUrlOpen(address_, header_)) return openFailed();
    }
    return true;
}

// A 206 continues the bytes held only when it is the rest of the very file
// they came from: it starts where they end, runs to the end of the same
// total, and no validator it names differs from the record's.
bool DownloadAttempt::continuesHeld() const {
    if (net_.statusCode() != 206) return false;
    std::int64_t first = 0, last = 0, total = 0;
    if (!parseContentRange(net_.NetUrlHeaderByName("Content-Range"), first, last, total))
        return false;
    if (first != held_.held || total != held_.total || last != total - 1) return false;
    std::string length(trimBlanks(net_.NetUrlHeaderByName("Content-Length")));
    if (!length.empty() && parseSize(length) != total - first) return false;
    std::string etag(trimBlanks(net_.NetUrlHeaderByName("ETag")));
    if (!held_.etag.empty() && !etag.empty() && etag != held_.etag) return false;
    if (held_.etag.empty() && !etag.empty()) return false;
    std::string modified(trimBlanks(net_.NetUrlHeaderByName("Last-Modified")));
    if (!held_.lastModified.empty() && !modified.empty() && modified != held_.lastModified)
        return false;
    return true;
}

// A server that is busy and says when to come back may earn the address one
// more try; any other status but 200 fails it.
bool DownloadAttempt::statusAccepted() {
    const std::string code = net_.NetUrlHeader(NetHeader::StatusCode);
    if (code != "200" && code != "0" && !resuming_) {
        const std::string line = "Error: Http Code not OK (200):" + code + " - Url: " + address_;
        if (mayRetry_) {
            end_.retryDelay =
                PoliteRetryDelay(net_.statusCode(), net_.NetUrlHeaderByName("Retry-After"),
                                 settings_.netretrymax, std::time(nullptr));
            if (end_.retryDelay >= 0) end_.retryLine = line;
        }
        // Deferred: the run waits the time asked for and tries once more.
        if (end_.retryDelay >= 0) return false;
        return fail(line);
    }
    // What the checks call the file's size: the whole file's, also when only
    // its rest is coming.
    announced_ = resuming_ ? held_.total : net_.UrlSize();
    return true;
}

bool DownloadAttempt::nameAfter(const std::string& source) {
    if (source.empty() || source == address_) return true;
    path_ = settings_.savedir + doSuck_BuildFilename(source, settings_.filenaming,
                                                     [this](const std::string& t) { log(t); });
    status_.setCaption(address_ + " -> " + path_);
    return run_.makeFolders(path_, lane_.host) || fileSystemError();
}

// The server's file name, then the final address of a followed redirect,
// name the file. Only a followed redirect does: the request line holds the
// escaped address without its fragment, which differs from the address as
// written without any redirect.
bool DownloadAttempt::nameFromReply() {
    std::string cd = net_.NetUrlHeaderByName("Content-disposition");
    std::size_t at = toLower(cd).find("filename=");
    if (at != std::string::npos) {
        cd = std::string(trimSpaces(std::string_view(cd).substr(at + 9)));
        if (!cd.empty()) {
            TvUrl u(address_);
            u.Query.clear();
            u.File = cd;
            if (!nameAfter(u.url())) return false;
        }
    }
    return net_.NetUrlRedirectCount() == 0 || nameAfter(net_.NetUrlHeaderRequestName());
}

bool DownloadAttempt::passChecks() {
    // Keep Both as the policy gives every file a name of its own, also one
    // that an empty file or a folder has taken.
    keepBoth_ = run_.runPolicy_ == kExistsKeepBoth;
    const std::int64_t local = FileSizeOf(path_);
    const CheckVerdict v =
        CheckDownload(AcceptRules::of(settings_),
                      {net_.NetUrlHeader(NetHeader::ContentType), announced_, local}, address_);
    if (v.check == DownloadCheck::Skip) return skip(v.line);
    if (v.check == DownloadCheck::Accept) return true;
    switch (run_.applyExistsPolicy(path_, announced_, lane_.host)) {
        case DownloadRun::Exists::Skip:
            return skip(ExistsSkippedLine(address_));
        case DownloadRun::Exists::Fail:
            // Counted as an error, so the log says which and why.
            return fail(ExistsNotSmallerLine(path_, local, announced_, address_));
        case DownloadRun::Exists::KeepBoth:
            keepBoth_ = true;
            break;
        case DownloadRun::Exists::Go:
            break;
    }
    return true;
}

// The rest of a file belongs only to the bytes held for its first name:
// another name (Rename, a server's name) is fetched whole.
bool DownloadAttempt::openWhole() {
    if (!resuming_ || path_ == firstPath_) return true;
    resuming_ = false;
    net_.NetUrlClose();
    if (!net_.NetUrlOpen(address_, header_)) return openFailed();
    if (net_.statusCode() != 200)
        return fail("Error: Http Code not OK (200):" + net_.NetUrlHeader(NetHeader::StatusCode) +
                    " - Url: " + address_);
    return true;
}

// A resumable body's part file takes its name and its record once the body
// outlasts its first read or ends short; from then on, whatever ends the
// process, the part file holds the start of the file the record names. Until
// then, and for any other body, the bytes have no name at all where the file
// system allows it, so that not even a kill leaves a temporary file behind.
bool DownloadAttempt::openPart(PartFile& part) {
    if (resuming_) return part.openContinued(path_, state_, held_);
    if (!state_.empty()) {
        ResumeRecord fresh;
        fresh.address = address_;
        fresh.target = path_;
        fresh.etag = std::string(trimBlanks(net_.NetUrlHeaderByName("ETag")));
        fresh.lastModified = std::string(trimBlanks(net_.NetUrlHeaderByName("Last-Modified")));
        fresh.total = net_.statusCode() == 200 && net_.UrlSize() > 0 ? net_.UrlSize() : -1;
        // Only a record that is there can name bytes of an older file.
        if (heldFound_) RemoveResumeState(state_, path_);
        if (fresh.total > 0 && !StrongestValidator(fresh).empty() &&
            part.openResumable(path_, state_, fresh, run_.journal_)) {
            // A later try at this target in the run looks for the record.
            run_.records_.add(ResumeRecordName(state_, path_));
            return true;
        }
    }
    return part.openHidden(path_, run_.journal_);
}

// The body goes into a file beside the target that takes the target's name
// only when complete: a failed or stopped download leaves nothing under that
// name, and an old file there stays whole until replaced.
void DownloadAttempt::receive() {
    PartFile part(run_.live_);
    if (!openPart(part)) {
        fileSystemError();
        return;
    }
    const int limit = AcceptRules::of(settings_).bodyLimit(announced_);
    bool ok = false;
    {
        ReadProgressWatch watch(lane_.host, net_, status_, part.fd(), step_, steps_, announced_,
                                resuming_ ? held_.held : 0);
        if (lane_.progress) watch.onProgress(lane_.progress);
        // A body still short of its length after a read is a long transfer:
        // its record is written then, so a kill leaves bytes to continue.
        if (part.resumable()) watch.onShort([&part] { part.recordNow(); });
        ok = net_.NetUrlRead(WriteSink{part.fd()}, limit);
    }
    finishRead(part, ok, limit);
}

void DownloadAttempt::finishRead(PartFile& part, bool ok, int limit) {
    const std::int64_t size = part.readEnded();
    if (ok && limit >= 0 && size > limit) {
        part.keepNothing();
        skip(WrongSizeLine(size, address_));
        return;
    }
    // A body that ended short of the announced length is no file.
    if (ok && part.resumable() && size != announced_) ok = false;
    std::string failure = ok ? std::string() : net_.NetError();
    if (failure.empty() && !ok) failure = TranslateErrorCode(kNetErrConnectionAborted);
    if ((ok || part.resumable()) && !part.close()) {
        if (ok) failure = WriteErrorText(errno);  // a network file system reports late
        ok = false;
    }
    if (ok && part.commit(keepBoth_)) {
        if (part.path() != path_) {  // Keep Both took a copy's name
            path_ = part.path();
            status_.setCaption(address_ + " -> " + path_);
        }
        status_.setCaption("File downloaded.");
        end_.ok = true;
        return;
    }
    // A disk too full (or a file grown past its limit) keeps nothing: the
    // bytes held would only take the room the next address needs.
    if (ok || NoRoomFailure(failure)) part.keepNothing();
    if (ok)
        fileSystemError();
    else
        fail("Error: " + failure + " - Url: " + address_);
    status_.setCaption("Error downloading, see log.");
}

}  // namespace tv
