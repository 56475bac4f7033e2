// TvNetGet: the engine's one public class, putting its rooms together. The
// curl session (net/curlsession) makes the requests, the local reader
// (net/localfile) serves file: addresses, the read account (net/readaccount)
// counts the body into a target (net/readtarget), and the header helpers
// (net/httpheaders) read the head. What stays here is the request's state:
// the handles, the properties of the last response, the stop flag, the busy
// guard against re-entry from a yield, and the statuses to the observer.
#include "net/tvnetget.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "core/settings.h"
#include "core/strutil.h"
#include "net/curlsession.h"
#include "net/localfile.h"
#include "net/loginfiles.h"
#include "net/readaccount.h"
#include "net/readtarget.h"
#include "url/tarvik_url.h"

namespace tv {

namespace {

// Handles come from one counter shared by all instances, in steps of 4 from 0x00CC0004. In this
// file they only tell open from closed, with 0 meaning none.
std::uintptr_t newHandle() {
    static std::atomic<std::uintptr_t> next{0x00CC0004};
    return next.fetch_add(4);
}

}  // namespace

// A read as the engine runs it: the account, with the engine as its port.
struct TvNetGet::ReadCtx final : ReadPort {
    TvNetGet& net;
    ReadAccount account;
    ReadCtx(TvNetGet& n, ChunkTarget& target)
        : net(n), account(n.host_, *this, target, n.statusIntervalMs_) {}
    void showStatus(const std::string& text, int percent) override { net.SetStatus(text, percent); }
    // Reads the live flag, so a Net call made from a yield during the read, which sets it, is seen
    // at the account's next look.
    bool stopAsked() override { return net.stopRequested_; }
    void writeAborted(int err) override { net.netError_ = WriteErrorText(err); }
};

TvNetGet::TvNetGet(Host* host) : host_(host) {
    UrlSchemesInit();
}

// Defined here, where the headers of CurlSession and LocalRequest are included, since destroying
// those objects needs their full types.
TvNetGet::~TvNetGet() = default;

void TvNetGet::SetStatus(const std::string& text, int percent) {
    // Text and percent are announced separately: while StatusChanged runs, statusPer_ still holds
    // the previous percent, and StatusChangedPer follows once both are new.
    status_ = text;
    if (observer_) observer_->StatusChanged();
    statusPer_ = percent;
    if (observer_) observer_->StatusChangedPer();
}

void TvNetGet::setTimeout(int ms) {
    // Kept for sessions that NetInit opens later, and passed on at once to one already open.
    timeout_ = ms;
    if (session_) session_->setTimeout(ms);
}

std::uintptr_t TvNetGet::NetInit(const Settings& s) {
    setLogins(s.netcookiefile, s.netnetrc);
    return NetInit(s.user_agent, s.netProxyUse, s.netProxy);
}

void TvNetGet::loadLogins(CurlOptions& o) {
    loginNotes_.clear();
    if (!cookieFile_.empty()) {
        CookieFileLines cookies;
        if (!ReadCookieFile(cookieFile_, cookies)) {
            loginNotes_ += "The cookies file " + cookieFile_ +
                           " cannot be read: " + std::strerror(errno) + "\n";
        } else {
            if (cookies.skipped > 0)
                loginNotes_ += "The cookies file " + cookieFile_ + " has " +
                               std::to_string(cookies.skipped) +
                               " lines that are no cookie; they are skipped\n";
            o.cookieLines = std::move(cookies.lines);
        }
    }
    o.cookieLines.insert(o.cookieLines.end(), sessionCookies_.begin(), sessionCookies_.end());
    if (netrc_) {
        const char* home = std::getenv("HOME");
        bool refused = false;
        o.netrcFile = UsableNetrc(home ? home : "", refused);
        if (refused)
            loginNotes_ += std::string(home) +
                           "/.netrc is not used: it must be a file of your own that no one else "
                           "may read (chmod 600)\n";
    }
}

std::uintptr_t TvNetGet::NetInit(std::string_view agent, int proxyMode, std::string_view proxy) {
    if (busy_) {
        stopRequested_ = true;
        return 0;
    }
    userAgent_ = std::string(agent);
    NetClose();
    handleSession_ = 0;
    const auto mode = static_cast<NetProxyMode>(proxyMode);
    if (mode == NetProxyMode::Environment || mode == NetProxyMode::Personal) {
        CurlOptions o;
        o.agent = HeaderSafe(agent);
        o.personalProxy = mode == NetProxyMode::Personal;
        o.proxy = std::string(proxy);
        o.caFile = caFile_;
        o.timeoutMs = timeout_;
        loadLogins(o);
        session_ = CurlSession::Open(host_, o);
        if (session_)
            handleSession_ = newHandle();
        else
            setError(kNetErrOutOfHandles);
    }
    sessionOpen_ = handleSession_ != 0;
    SetStatus("ready");
    return handleSession_;
}

std::uintptr_t TvNetGet::NetJoin(const TvNetGet& owner) {
    if (busy_) {
        stopRequested_ = true;
        return 0;
    }
    NetClose();
    handleSession_ = 0;
    userAgent_ = owner.userAgent_;
    timeout_ = owner.timeout_;
    pageMax_ = owner.pageMax_;
    rateLimit_ = owner.rateLimit_;
    statusIntervalMs_ = owner.statusIntervalMs_;
    if (owner.session_) session_ = owner.session_->join(host_);
    if (session_) {
        handleSession_ = newHandle();
    } else {
        setError(kNetErrOutOfHandles);
    }
    sessionOpen_ = handleSession_ != 0;
    return handleSession_;
}

bool TvNetGet::NetClose() {
    if (busy_) {
        stopRequested_ = true;
        return false;
    }
    if (!session_) {
        SetErrorFromLastError(kNetErrInvalidHandle);
        return false;
    }
    // Session, local request and URL handle go together, but the properties of the last response
    // stay, so NetUrlHeader can still give them.
    session_.reset();
    local_.reset();
    sessionOpen_ = false;
    handleUrl_ = 0;
    netError_.clear();
    DataText.clear();
    // clear() keeps the capacity, so without this request a large body could hold its memory after
    // the close.
    DataText.shrink_to_fit();
    SetStatus("Ready");
    return true;
}

// Run after closeRequest, which still needs the old urlSize_, and before the fields of the new
// response are filled in.
void TvNetGet::resetResponse() {
    responseHeaders_.clear();
    requestHeaders_.clear();
    requestScheme_.clear();
    redirects_ = 0;
    urlSize_ = 0;
    contentType_.clear();
    statusCode_ = 0;
}

void TvNetGet::closeRequest() {
    if (session_) {
        // handleUrl_, isLocal_ and urlSize_ must still describe the old request here, so callers
        // change them only afterwards. This step needs an open remote request with a known length;
        // endTransfer follows for any session.
        if (handleUrl_ != 0 && !isLocal_ && urlSize_ > 0) session_->finishQuietly(urlSize_);
        session_->endTransfer();
    }
    local_.reset();
}

bool TvNetGet::NetUrlClose() {
    if (busy_) {
        stopRequested_ = true;
        return false;
    }
    // Nothing is open, so a second close in a row returns false.
    if (handleUrl_ == 0) return false;
    closeRequest();
    handleUrl_ = 0;
    return true;
}

bool TvNetGet::NetUrlOpen(std::string_view address, std::string_view headers) {
    if (busy_) {
        stopRequested_ = true;
        return false;
    }
    // Held until the open returns, so a call made from a yield meanwhile becomes a stop request
    // rather than a second request on the same session.
    busy_ = true;
    url_ = std::string(address);
    closeRequest();
    handleUrl_ = 0;
    isLocal_ = false;
    // Cleared only once the old request is closed, so a stop meant for that one does not end the
    // new one.
    stopRequested_ = false;
    bool ok = IsFileUrl(address) ? openLocal(address) : openRemote(address, headers);
    busy_ = false;
    return ok;
}

bool TvNetGet::openRemote(std::string_view address, std::string_view headers) {
    if (!session_) {
        SetErrorFromLastError(kNetErrInvalidHandle);
        return false;
    }
    if (int failure = session_->request(address, headers, stopRequested_)) {
        setError(failure);
        return false;
    }
    if (!finishRemoteHeaders()) {
        // A length that is no length would end or cut the body wherever
        // curl read it: nothing of such an answer is taken.
        session_->endTransfer();
        resetResponse();
        setError(kNetErrExtended);
        return false;
    }
    handleUrl_ = newHandle();
    return true;
}

bool TvNetGet::finishRemoteHeaders() {
    CurlHead h = session_->head(url_);
    resetResponse();
    redirects_ = h.redirects;
    const std::string& effective = h.effectiveUrl;
    std::size_t colon = effective.find(':');
    requestScheme_ =
        toLower(colon == std::string::npos ? std::string("http") : effective.substr(0, colon));
    responseHeaders_ = std::move(h.responseHeaders);
    bool http = requestScheme_ == "http" || requestScheme_ == "https";
    if (http) {
        requestHeaders_ = nulSeparatedLines(h.requestBlock);
        statusCode_ = h.statusCode;
        std::optional<std::int64_t> length = ContentLengthOf(responseHeaders_);
        if (!length) return false;
        urlSize_ = clampedSize(*length);
        contentType_ = std::string(trimBlanks(headerValueIn(responseHeaders_, "content-type")));
    } else {
        // ftp has no HTTP headers: the request is named by its address, and a
        // transfer that got this far counts as found.
        requestHeaders_ = "GET " + effective + " HTTP/1.0";
        statusCode_ = 200;
        urlSize_ = clampedSize(h.contentLength);
    }
    return true;
}

// Returns true whatever became of the file: as with an HTTP answer, the outcome is in statusCode_,
// and callers have to look there.
bool TvNetGet::openLocal(std::string_view address) {
    resetResponse();
    isLocal_ = true;
    local_ = std::make_unique<LocalRequest>(address);
    statusCode_ = local_->status();
    urlSize_ = clampedSize(local_->size());
    contentType_ = local_->contentType();
    // Built from the status, type and size set just above, so those must come first.
    responseHeaders_ =
        LocalResponseHeaders(statusCode_, contentType_, urlSize_, std::time(nullptr));
    requestHeaders_ = "GET " + std::string(address) + " HTTP/1.0";
    requestScheme_ = "file";
    return true;
}

bool TvNetGet::NetUrlRead(bool save, int max) {
    if (busy_) {
        stopRequested_ = true;
        return false;
    }
    if (!save) return readBody(false, -1, max);
    // Truncated: a shorter body never leaves the old file's tail behind.
    const int fd = ::open(DataFilename.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        netError_ = "Can't create File " + DataFilename + ".";
        return false;
    }
    const bool ok = readBody(true, fd, max);
    ::close(fd);
    return ok;
}

bool TvNetGet::NetUrlRead(const WriteSink& sink, int max) {
    if (busy_) {
        stopRequested_ = true;
        return false;
    }
    return readBody(true, sink.fd, max);
}

bool TvNetGet::readBody(bool save, int fd, int max) {
    busy_ = true;
    // A read into memory that could pass the page limit is held to it; a
    // shorter max (the scanner's cut) is a cut, not a failure.
    const long long maxLimit = ReadLimitFor(max);
    const bool bounded = !save && (maxLimit < 0 || maxLimit > pageMax_);
    if (bounded && urlSize_ > pageMax_) {
        setPageTooLong();
        busy_ = false;
        return false;
    }
    stopRequested_ = false;
    DataText.clear();
    TextTarget text(DataText);
    FileTarget file(fd);
    ReadCtx c(*this, save ? static_cast<ChunkTarget&>(file) : text);
    ReadAccount& a = c.account;
    a.start(max, urlSize_);
    a.setRateLimit(rateLimit_);
    if (bounded) a.sink().setLimit(pageMax_ + 1);  // one byte past it tells
    if (!save) {
        const long long expected = urlSize_ > 0 ? ReadReserveFor(a.sink().limit(), urlSize_) : 0;
        // A page that may run to the limit gets room for all of it at once:
        // a text that grows copies itself into a buffer twice its size, so
        // its last growth before the limit held about twice the limit.
        text.reserve(bounded ? a.sink().limit() : expected, expected);
    }
    a.timer().Init();
    a.timer().Start();
    reading_ = &c;
    bool ok = isLocal_ ? readLocal(c) : readRemote(c);
    if (ok && bounded && a.sink().total() > pageMax_) {
        // Nothing of a page that is no page is kept.
        ok = false;
        setPageTooLong();
        DataText.clear();
        DataText.shrink_to_fit();
    }
    a.timer().Finish();
    // A stop names itself, so whoever reports the failed read has a reason.
    if (a.stopped()) setError(kNetErrCancelled);
    a.finish(ok);
    reading_ = nullptr;
    if (save && fd >= 0 && a.sink().ignored()) (void)::ftruncate(fd, a.sink().passed());
    busy_ = false;
    return ok;
}

long long TvNetGet::NetUrlBytesInHand() const {
    if (!reading_) return 0;
    const ChunkSink& sink = reading_->account.sink();
    return sink.total() + static_cast<long long>(sink.waiting());
}

void TvNetGet::setPageTooLong() {
    netError_ = "The page is longer than netpagemax (" + std::to_string(pageMax_) +
                " bytes) - Url: " + url_;
}

bool TvNetGet::readRemote(ReadCtx& c) {
    // A body can be read only while its transfer is under way; without a session, an open address
    // or a running transfer the handle counts as invalid.
    if (!session_ || handleUrl_ == 0 || !session_->inTransfer()) {
        SetErrorFromLastError(kNetErrInvalidHandle);
        return false;
    }
    int failure = 0;
    bool ok = session_->read(c.account, failure);
    SetErrorFromLastError(failure);
    return ok;
}

bool TvNetGet::readLocal(ReadCtx& c) {
    return local_ && local_->read(c.account);
}

bool TvNetGet::NetUrlGetHeader(int level, std::string& out) const {
    // On every false return out is left as it was, so the result has to be checked before out is
    // used.
    if (handleUrl_ == 0) return false;
    switch (level) {
        case kQueryRawHeadersCrlf:
            out = responseHeaders_;
            return true;
        case kQueryRawRequestHeaders:
            out = requestHeaders_;
            return true;
        case kQueryStatusCode:
            out = std::to_string(statusCode_);
            return true;
        case kQueryContentLength: {
            // Taken from the header text rather than urlSize_, so a missing length gives false
            // instead of passing for 0.
            std::string v(trimBlanks(headerValueIn(responseHeaders_, "content-length")));
            if (v.empty()) return false;
            out = v;
            return true;
        }
        case kQueryContentType:
            if (contentType_.empty()) return false;
            out = contentType_;
            return true;
        default:
            return false;
    }
}

std::string TvNetGet::NetUrlHeader(int selector) const {
    switch (static_cast<NetHeader>(selector)) {
        case NetHeader::Response:
            return responseHeaders_;
        case NetHeader::Request:
            return requestHeaders_;
        case NetHeader::StatusCode:
            return std::to_string(statusCode_);
        case NetHeader::ContentType:
            // Reduced by mediaType, whereas kQueryContentType above hands out the stored value as
            // it is.
            return mediaType(contentType_);
        case NetHeader::UrlSize:
            return std::to_string(urlSize_);
    }
    // Reached when selector matches no NetHeader value, since the cast does not check it; the
    // caller gets an empty string.
    return {};
}

std::string TvNetGet::NetUrlHeaderByName(std::string_view name) const {
    return headerValueIn(responseHeaders_, name);
}

std::string TvNetGet::NetUrlHeaderRequestName() const {
    // Both arguments describe the same request, because finishRemoteHeaders and openLocal each set
    // them together.
    return RequestNameFromHeaders(requestHeaders_, requestScheme_);
}

}  // namespace tv
