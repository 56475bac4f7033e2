// doSuck and DownloadOne: the run over the list and one address's download.
#include "download/downloadrun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "core/host.h"
#include "core/progress.h"
#include "core/settings.h"
#include "core/state.h"
#include "core/strutil.h"
#include "download/modfs.h"
#include "download/naming.h"
#include "net/tvnetget.h"
#include "url/baserules.h"
#include "url/tarvik_url.h"
#include "url/tvurl.h"

namespace tv {

namespace {
// Longest sleep of a paused run between two looks at the State.
constexpr int kPauseWaitMs = 20;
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
    stopped_ = false;
    net_.NetInit(settings_.user_agent, settings_.netProxyUse, settings_.netProxy);

    const std::size_t count = env_.entryCount();
    status_.setSteps(static_cast<int>(count));
    status_.setStep(0);
    status_.setMode(1);

    for (std::size_t i = 0; i < count; ++i) {
        // "Clear all" works in any State: a list emptied while the run was
        // paused ends it with the rows it had.
        if (i >= env_.entryCount()) break;
        std::string full = JoinBase(env_.base(), env_.entry(i));
        env_.selectEntry(i);
        status_.setStep(static_cast<int>(i));
        if (IsValidUrl(full)) {
            if (!DownloadOne(full)) ++errors_;
        } else {
            log("Error: Invalid Url (probably base is missing) Url: " + full);
            ++errors_;
        }
        host_.yield();

        if (env_.State() == kStatePauseRequested) {
            env_.setState(kStatePaused);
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

    env_.setState(kStateIdle);
    status_.setMode(0);
    finalCaption_ = "download finished. " + std::to_string(errors_) + " error(s)";
    status_.SetBoth(finalCaption_, 0);

    // The list as it is now: one cleared while the run was paused is empty.
    if ((settings_.Auto_Close & 1) && !stopped_ && env_.entryCount() > 0 &&
        (errors_ == 0 || (settings_.Auto_Close & 2)))
        env_.closeMainWindow(true);
}

bool DownloadRun::fileSystemError(const std::string& path, const std::string& address) {
    log("Error: FS: Can't create File  - File: " + path + " - Url: " + address);
    return false;
}

// Names the file after another address (the server's file name, a redirect
// target): name, folders and the status caption as for the address itself,
// without canonicalising. False when the path cannot take a file.
bool DownloadRun::nameAfter(const std::string& address, const std::string& source,
                            std::string& path) {
    path = settings_.savedir + doSuck_BuildFilename(source, settings_.filenaming);
    CreateDirectoryPath(path, &host_, env_.messageTitle());
    status_.setCaption(address + " -> " + path);
    return IsNotFolder(path);
}

DownloadRun::Exists DownloadRun::applyExistsPolicy(std::string& path) {
    const std::int64_t announced = net_.UrlContentLength();
    auto ask = [&](std::int64_t oldSize) {
        OverwriteDialog dialog;
        dialog.setInfoLbl(OverwriteInfoText(oldSize, announced));
        return dialog.Ask(
            path, runPolicy_, [this](OverwriteDialog& d) { return env_.showOverwrite(d); }, &host_,
            env_.messageTitle());
    };
    switch (runPolicy_) {
        case kExistsAsk: {
            std::string answer = ask(FileSizeOf(path));
            if (answer.empty()) return Exists::Skip;
            path = answer;
            return Exists::Go;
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
            return Exists::Go;
        }
        default:  // Overwrite: the finished download replaces the old file
            return Exists::Go;
    }
}

bool DownloadRun::DownloadOne(const std::string& address) {
    // An address whose escaped form is too long has no canonical form: it is
    // named as written, so a long signed link still gets its own name.
    std::string canonical = CanonicalizeUrl(address);
    if (canonical.empty()) canonical = address;
    std::string path = settings_.savedir + doSuck_BuildFilename(canonical, settings_.filenaming);
    CreateDirectoryPath(path, &host_, env_.messageTitle());
    status_.setCaption(address + " -> " + path);
    if (!IsNotFolder(path)) return fileSystemError(path, address);

    std::string header;
    std::string page = env_.pageAddress();
    if (!page.empty()) header = "Referer: " + HeaderSafe(page) + "\r\n";

    net_.setTimeout(settings_.nettimeout);
    if (!net_.NetUrlOpen(address, header)) {
        log("Error: " + net_.NetError() + " - Url: " + address);
        status_.setCaption("Error downloading, see log.");
        net_.NetUrlClose();
        return false;
    }
    auto closeWith = [this](bool result) {
        net_.NetUrlClose();
        return result;
    };

    std::string code = net_.NetUrlHeader(NetHeader::StatusCode);
    if (code != "200" && code != "0") {
        log("Error: Http Code not OK (200):" + code + " - Url: " + address);
        return closeWith(false);
    }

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
        return closeWith(true);
    }

    if (settings_.netsizeforce) {
        const std::int64_t size = net_.UrlSize();
        bool pass = (size == 0 && settings_.netsizenull) || size < 0 ||
                    (size >= 1 && size >= settings_.netsizemin &&
                     (settings_.netsizemax <= 0 || size <= settings_.netsizemax));
        if (!pass) {
            log("skipping: wrong size (" + std::to_string(size) + ") - Url: " + address);
            return closeWith(true);
        }
    }

    if (settings_.netmimetypeforce) {
        std::string list = replaceAll(replaceAll(settings_.netsizemimetype, "*", ""), " ", "");
        if (!PrefixListMatch(type, list, ";")) {
            log("skipping: is not " + settings_.netsizemimetype + ", is: " + type +
                " - Url: " + address);
            return closeWith(true);
        }
    }

    if (FileExistsNonEmpty(path)) {
        switch (applyExistsPolicy(path)) {
            case Exists::Skip:
                return closeWith(true);
            case Exists::Fail:
                return closeWith(false);
            case Exists::Go:
                break;
        }
    }

    // The body goes into a file beside the target that takes the target's
    // name only when complete: a failed or stopped download leaves nothing
    // under that name, and an old file there stays whole until replaced.
    std::string temp;
    const int fd = CreateTempBeside(path, temp);
    if (fd < 0) {
        net_.NetUrlClose();
        return fileSystemError(path, address);
    }
    temp_ = temp;
    net_.DataFilename = temp;
    net_.DataFileFd = fd;
    // A body without a length passed the size check, but the upper limit
    // still holds for what arrives: the read stops once it is passed.
    const int limit = settings_.netsizeforce && settings_.netsizenull && settings_.netsizemax > 0 &&
                              net_.UrlSize() == 0
                          ? settings_.netsizemax
                          : -1;
    bool ok = net_.NetUrlRead(true, limit);
    net_.DataFileFd = -1;
    struct stat st {};
    if (ok && limit >= 0 && ::fstat(fd, &st) == 0 && st.st_size > limit) {
        ::close(fd);
        removeTemporaryFile();
        log("skipping: wrong size (" + std::to_string(st.st_size) + ") - Url: " + address);
        return closeWith(true);
    }
    std::string failure = ok ? std::string() : net_.NetError();
    if (::close(fd) != 0 && ok) {
        failure = WriteErrorText(errno);  // a network file system reports late
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) {
        status_.setCaption("File downloaded.");
    } else {
        std::remove(temp.c_str());
        if (ok)
            fileSystemError(path, address);
        else
            log("Error: " + failure + " - Url: " + address);
        status_.setCaption("Error downloading, see log.");
        ok = false;
    }
    temp_.clear();
    net_.NetUrlClose();
    return ok;
}

void DownloadRun::removeTemporaryFile() {
    if (temp_.empty()) return;
    std::remove(temp_.c_str());
    temp_.clear();
}

}  // namespace tv
