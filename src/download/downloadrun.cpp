// doSuck and DownloadOne: the run over the list and one address's download.
#include "download/downloadrun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "core/host.h"
#include "core/progress.h"
#include "core/settings.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/textfile.h"
#include "download/downloadprogress.h"
#include "download/modfs.h"
#include "download/naming.h"
#include "net/httpheaders.h"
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

namespace {
// A failure for want of room: a full disk, a quota, a file size limit.
bool NoRoomFailure(const std::string& failure) {
    for (int err : {ENOSPC, EDQUOT, EFBIG})
        if (failure.find(WriteErrorText(err)) != std::string::npos) return true;
    return false;
}
}  // namespace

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
    net_.NetInit(settings_.user_agent, settings_.netProxyUse, settings_.netProxy);
    // Bytes left behind long ago, or for a folder that is gone, are let go;
    // what a killed run left beside its targets is swept whether it could
    // resume or not, and this run notes its own.
    if (const std::string state = resumeFolder(); !state.empty())
        CleanResumeRecords(state, static_cast<std::int64_t>(std::time(nullptr)),
                           kResumeMaxAgeSeconds);
    const std::string own = PrivateStateFolder(env_.stateFolder());
    SweepKilledWriters(own);
    journal_.open(own);

    const std::size_t count = env_.entryCount();
    files_ = static_cast<int>(count);
    status_.setSteps(static_cast<int>(count));
    status_.setStep(0);
    status_.setMode(1);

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
            break;
        }
        if (env_.State() != kStateDownloading) break;
    }

    journal_.close();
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

bool DownloadRun::fileSystemError(const std::string& path, const std::string& address) {
    log(FileSystemErrorLine(path, address));
    return false;
}

// The folders of a target, entered one by one below the download folder
// without following a link: false when the path cannot take the file.
bool DownloadRun::makeFolders(const std::string& path) {
    return CreateFoldersInside(settings_.savedir, path, &host_, env_.messageTitle()) &&
           IsNotFolder(path);
}

std::string DownloadRun::resumeFolder() const {
    return settings_.netresume ? PrivateStateFolder(env_.stateFolder()) : std::string();
}

// Names the file after another address (the server's file name, a redirect
// target): name, folders and the status caption as for the address itself,
// without canonicalising. False when the path cannot take a file.
bool DownloadRun::nameAfter(const std::string& address, const std::string& source,
                            std::string& path) {
    path = settings_.savedir + doSuck_BuildFilename(source, settings_.filenaming);
    status_.setCaption(address + " -> " + path);
    return makeFolders(path);
}

DownloadRun::Exists DownloadRun::applyExistsPolicy(std::string& path, std::int64_t announced) {
    bool keepBoth = false;
    auto ask = [&](std::int64_t oldSize) {
        OverwriteDialog dialog;
        dialog.setInfoLbl(OverwriteInfoText(oldSize, announced));
        std::string answer = dialog.Ask(
            path, runPolicy_, [this](OverwriteDialog& d) { return env_.showOverwrite(d); }, &host_,
            env_.messageTitle());
        keepBoth = dialog.keepBoth();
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

namespace {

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

}  // namespace

// A 206 continues the bytes held only when it is the rest of the very file
// they came from: it starts where they end, runs to the end of the same
// total, and no validator it names differs from the record's.
bool DownloadRun::continuesHeld(const ResumeRecord& held) const {
    if (net_.statusCode() != 206) return false;
    std::int64_t first = 0, last = 0, total = 0;
    if (!parseContentRange(net_.NetUrlHeaderByName("Content-Range"), first, last, total))
        return false;
    if (first != held.held || total != held.total || last != total - 1) return false;
    std::string length(trimBlanks(net_.NetUrlHeaderByName("Content-Length")));
    if (!length.empty() && parseSize(length) != total - first) return false;
    std::string etag(trimBlanks(net_.NetUrlHeaderByName("ETag")));
    if (!held.etag.empty() && !etag.empty() && etag != held.etag) return false;
    if (held.etag.empty() && !etag.empty()) return false;
    std::string modified(trimBlanks(net_.NetUrlHeaderByName("Last-Modified")));
    if (!held.lastModified.empty() && !modified.empty() && modified != held.lastModified)
        return false;
    return true;
}

// A server that is busy and says when to come back gets that time once:
// the run waits, counting down, and asks again before it writes the address
// off. Pause and Stop act during the wait; a stop logs the busy answer.
bool DownloadRun::DownloadOne(const std::string& address) {
    retryDelay_ = -1;
    const bool ok = downloadAttempt(address, settings_.netretrymax > 0);
    if (retryDelay_ < 0) return ok;
    if (!waitToRetry(address)) {
        log(retryLine_);
        return false;
    }
    return downloadAttempt(address, false);
}

bool DownloadRun::deferForRetry(const std::string& line) {
    retryDelay_ = PoliteRetryDelay(net_.statusCode(), net_.NetUrlHeaderByName("Retry-After"),
                                   settings_.netretrymax, std::time(nullptr));
    if (retryDelay_ >= 0) retryLine_ = line;
    return retryDelay_ >= 0;
}

bool DownloadRun::waitToRetry(const std::string& address) {
    auto stop = [this] {
        if (env_.State() == kStatePauseRequested) {
            env_.setState(kStatePaused);
            status_.setCaption("Paused");
            while (env_.State() == kStatePaused) host_.idle(kPauseWaitMs);
        }
        return env_.State() != kStateDownloading;
    };
    auto tick = [&](int left) {
        status_.setCaption("Retry in " + std::to_string(left) + " s: " + address);
    };
    return PoliteWait(host_, retryDelay_, stop, tick);
}

bool DownloadRun::downloadAttempt(const std::string& address, bool mayRetry) {
    std::string path = DownloadTargetPath(address, settings_.savedir, settings_.filenaming,
                                          [this](const std::string& t) { log(t); });
    status_.setCaption(address + " -> " + path);
    if (!makeFolders(path)) return fileSystemError(path, address);

    std::string header;
    std::string page = RefererFor(env_.pageAddress());
    if (!page.empty()) header = "Referer: " + HeaderSafe(page) + "\r\n";

    // Bytes an earlier attempt left for this address and target are asked
    // for the rest, on the condition that the file is still the same one.
    // Only a part file that is still what its record in the state folder
    // says tarvik left is continued.
    const std::string state = resumeFolder();
    const bool resumeOn = !state.empty();
    const std::string firstPath = path;
    ResumeRecord held;
    bool asked = false;
    if (resumeOn && ReadResumeRecord(ResumeRecordName(state, path), held) &&
        held.address == address && held.target == path &&
        ResumePartBound(ResumePartName(path), held)) {
        const std::string validator = StrongestValidator(held);
        asked = held.held > 0 && held.total > held.held && !validator.empty();
    }
    const std::string rangeHeader =
        asked ? header + "Range: bytes=" + std::to_string(held.held) +
                    "-\r\nIf-Range: " + HeaderSafe(StrongestValidator(held)) + "\r\n"
              : header;

    net_.setTimeout(settings_.nettimeout);
    auto openFailed = [&] {
        log("Error: " + net_.NetError() + " - Url: " + address);
        status_.setCaption("Error downloading, see log.");
        net_.NetUrlClose();
        return false;
    };
    if (!net_.NetUrlOpen(address, rangeHeader)) return openFailed();
    auto closeWith = [this](bool result) {
        net_.NetUrlClose();
        return result;
    };

    bool resuming = asked && continuesHeld(held);
    // A range answered with anything but the rest of the same file (a
    // Content-Range that does not fit, a refused range) starts over.
    if (asked && !resuming && (net_.statusCode() == 206 || net_.statusCode() == 416)) {
        net_.NetUrlClose();
        RemoveResumeState(state, path);
        if (!net_.NetUrlOpen(address, header)) return openFailed();
    }

    std::string code = net_.NetUrlHeader(NetHeader::StatusCode);
    if (code != "200" && code != "0" && !resuming) {
        const std::string line = "Error: Http Code not OK (200):" + code + " - Url: " + address;
        if (!(mayRetry && deferForRetry(line))) log(line);
        return closeWith(false);
    }
    // What the checks below call the file's size: the whole file's, also
    // when only its rest is coming.
    const std::int64_t announced = resuming ? held.total : net_.UrlSize();

    std::string cd = net_.NetUrlHeaderByName("Content-disposition");
    std::size_t at = toLower(cd).find("filename=");
    if (at != std::string::npos) {
        cd = std::string(trimSpaces(std::string_view(cd).substr(at + 9)));
        if (!cd.empty()) {
            TvUrl u(address);
            u.Query.clear();
            u.File = cd;
            std::string named = u.url();
            if (named != address && !nameAfter(address, named, path)) {
                net_.NetUrlClose();
                return fileSystemError(path, address);
            }
        }
    }

    // Only a followed redirect names the file after the final address: the
    // request line holds the escaped address without its fragment, which
    // differs from the address as written without any redirect.
    if (net_.NetUrlRedirectCount() > 0) {
        std::string rn = net_.NetUrlHeaderRequestName();
        if (!rn.empty() && rn != address && !nameAfter(address, rn, path)) {
            net_.NetUrlClose();
            return fileSystemError(path, address);
        }
    }

    const std::string type = net_.NetUrlHeader(NetHeader::ContentType);
    if (type == "text/html" && settings_.netdownloadignoretext) {
        log("skipping: is text/html - Url: " + address);
        ++skipped_;
        return closeWith(true);
    }

    if (settings_.netsizeforce) {
        const std::int64_t size = announced;
        bool pass = (size == 0 && settings_.netsizenull) || size < 0 ||
                    (size >= 1 && size >= settings_.netsizemin &&
                     (settings_.netsizemax <= 0 || size <= settings_.netsizemax));
        if (!pass) {
            log("skipping: wrong size (" + std::to_string(size) + ") - Url: " + address);
            ++skipped_;
            return closeWith(true);
        }
    }

    if (settings_.netmimetypeforce) {
        std::string list = replaceAll(replaceAll(settings_.netsizemimetype, "*", ""), " ", "");
        if (!PrefixListMatch(type, list, ";")) {
            log("skipping: is not " + settings_.netsizemimetype + ", is: " + type +
                " - Url: " + address);
            ++skipped_;
            return closeWith(true);
        }
    }

    // Keep Both as the policy gives every file a name of its own, also one
    // that an empty file or a folder has taken.
    bool keepBoth = runPolicy_ == kExistsKeepBoth;
    if (FileExistsNonEmpty(path)) {
        const std::int64_t old = FileSizeOf(path);
        switch (applyExistsPolicy(path, announced)) {
            case Exists::Skip:
                log(ExistsSkippedLine(address));
                ++skipped_;
                return closeWith(true);
            case Exists::Fail:
                // Counted as an error, so the log says which and why.
                log(ExistsNotSmallerLine(path, old, announced, address));
                return closeWith(false);
            case Exists::KeepBoth:
                keepBoth = true;
                break;
            case Exists::Go:
                break;
        }
    }

    // The rest of a file belongs only to the bytes held for its first name:
    // another name (Rename, a server's name) is fetched whole.
    if (resuming && path != firstPath) {
        resuming = false;
        net_.NetUrlClose();
        if (!net_.NetUrlOpen(address, header)) return openFailed();
        if (net_.statusCode() != 200) {
            log("Error: Http Code not OK (200):" + net_.NetUrlHeader(NetHeader::StatusCode) +
                " - Url: " + address);
            return closeWith(false);
        }
    }

    // The body goes into a file beside the target that takes the target's
    // name only when complete: a failed or stopped download leaves nothing
    // under that name, and an old file there stays whole until replaced.
    // A resumable one (a validator and a length to check a later range
    // against) is kept under a name derived from the target, its record
    // written before the first byte, so whatever ends the process the part
    // file holds the start of the file the record names.
    std::string temp;
    int fd = -1;
    bool resumable = false;
    if (resuming) {
        part_ = held;
        fd = openPart(path, state, true);
        resumable = true;
        if (fd >= 0) temp = ResumePartName(path);
    } else if (resumeOn) {
        part_ = ResumeRecord{};
        part_.address = address;
        part_.target = path;
        part_.etag = std::string(trimBlanks(net_.NetUrlHeaderByName("ETag")));
        part_.lastModified = std::string(trimBlanks(net_.NetUrlHeaderByName("Last-Modified")));
        part_.total = net_.statusCode() == 200 && net_.UrlSize() > 0 ? net_.UrlSize() : -1;
        RemoveResumeState(state, path);
        if (part_.total > 0 && !StrongestValidator(part_).empty()) {
            fd = openPart(path, state, false);
            resumable = fd >= 0;
            if (fd >= 0) temp = ResumePartName(path);
        }
    }
    // Anything else is written under no name at all where the file system
    // allows it, so that not even a kill leaves a temporary file behind.
    BesideFile fresh;
    if (!resumable) {
        journal_.note(path);  // before a name can exist
        fd = fresh.create(path, 0666, ".part") ? fresh.fd() : -1;
        temp = fresh.tempName();
    }
    if (fd < 0) {
        net_.NetUrlClose();
        return fileSystemError(path, address);
    }
    temp_ = temp;
    tempResumable_ = resumable;
    net_.DataFilename = temp;
    net_.DataFileFd = fd;
    // A body without a length passed the size check, but the upper limit
    // still holds for what arrives: the read stops once it is passed.
    const int limit = settings_.netsizeforce && settings_.netsizenull && settings_.netsizemax > 0 &&
                              announced == 0
                          ? settings_.netsizemax
                          : -1;
    bool ok = false;
    {
        ReadProgressWatch watch(host_, net_, status_, fd, files_ > 0 ? file_ : 1,
                                files_ > 0 ? files_ : 1, announced);
        ok = net_.NetUrlRead(true, limit);
    }
    net_.DataFileFd = -1;
    // How the part file stands once the read is over, for its record.
    ResumeRecord kept = part_;
    const bool bound = resumable && BindResumePart(fd, kept);
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0;
    if (ok && limit >= 0 && sized && st.st_size > limit) {
        if (resumable)
            ::close(fd);
        else
            fresh.discard();
        tempResumable_ = false;
        removeTemporaryFile();
        log("skipping: wrong size (" + std::to_string(st.st_size) + ") - Url: " + address);
        ++skipped_;
        return closeWith(true);
    }
    // A body that ended short of the announced length is no file.
    if (ok && resumable && (!sized || st.st_size != announced)) ok = false;
    std::string failure = ok ? std::string() : net_.NetError();
    if (failure.empty() && !ok) failure = TranslateErrorCode(kNetErrConnectionAborted);
    if (resumable ? ::close(fd) != 0 : ok && !fresh.close()) {
        if (ok) failure = WriteErrorText(errno);  // a network file system reports late
        ok = false;
    }
    if (ok && commitTarget(fresh, resumable ? temp : std::string(), path, keepBoth, address)) {
        if (resumable) ::unlink(partRecordName_.c_str());
        status_.setCaption("File downloaded.");
    } else {
        // A disk too full (or a file grown past its limit) keeps nothing: the
        // bytes held would only take the room the next address needs.
        const bool noRoom = NoRoomFailure(failure);
        if (resumable && !ok && !noRoom && ResumePartSize(temp) > 0) {
            // Kept for the next attempt; the record says how far it got.
            if (bound) WriteResumeRecord(partRecordName_, kept);
        } else if (resumable) {
            RemoveResumeState(state, path);
        } else {
            fresh.discard();
        }
        if (ok)
            fileSystemError(path, address);
        else
            log("Error: " + failure + " - Url: " + address);
        status_.setCaption("Error downloading, see log.");
        ok = false;
    }
    temp_.clear();
    tempResumable_ = false;
    net_.NetUrlClose();
    return ok;
}

// Gives the finished file (`fresh`, or the part file `part`) its name. Keep
// Both takes the first name of the path and its "name (n).ext" copies that
// nothing has, claimed by a rename that never replaces, so neither a file
// that appeared meanwhile nor another run's file is written over; the caption
// says which name it took. Otherwise the file replaces whatever has the name.
bool DownloadRun::commitTarget(BesideFile& fresh, const std::string& part, std::string& path,
                               bool keepBoth, const std::string& address) {
    if (!keepBoth)
        return part.empty() ? fresh.place() : std::rename(part.c_str(), path.c_str()) == 0;
    const std::string taken = ClaimKeepBothName(path, [&](const std::string& name) {
        const bool placed = part.empty() ? fresh.placeAt(name) : renameNoReplace(part, name) == 0;
        return placed ? 0 : errno;
    });
    if (taken.empty()) return false;
    path = taken;
    status_.setCaption(address + " -> " + path);
    return true;
}

int DownloadRun::openPart(const std::string& path, const std::string& state, bool resuming) {
    partRecordName_ = ResumeRecordName(state, path);
    if (resuming) return OpenResumePart(path, &part_);
    // A file of that name that is not ours stays; the download then goes
    // to a temporary file as without resume.
    int fd = OpenResumePart(path, nullptr);
    if (fd < 0) return -1;
    // The record binds the new file before its first byte, so that whatever
    // ends the process the next attempt knows the part file as its own.
    if (BindResumePart(fd, part_) && WriteResumeRecord(partRecordName_, part_)) return fd;
    ::close(fd);
    ::unlink(ResumePartName(path).c_str());
    return -1;
}

void DownloadRun::removeTemporaryFile() {
    if (temp_.empty()) return;
    if (!tempResumable_) {
        std::remove(temp_.c_str());
    } else {
        // A resumable part file is what the next attempt continues: its
        // record follows it to where the read stopped.
        int fd = ::open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ResumeRecord now = part_;
        if (fd >= 0 && BindResumePart(fd, now) && now.device == part_.device &&
            now.inode == part_.inode)
            WriteResumeRecord(partRecordName_, now);
        if (fd >= 0) ::close(fd);
    }
    temp_.clear();
}

}  // namespace tv
