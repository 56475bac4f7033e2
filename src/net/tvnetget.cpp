// TvNetGet over libcurl: the session (one easy handle on its own multi handle),
// opening a request up to its final headers, the pull-style body reader, the
// file: protocol's chunk source, and the header properties.
//
// The engine never blocks the thread for long: every wait is a short
// curl_multi_poll followed by a yield through the Host, and every wait checks
// the stop flag and the "no byte for Timeout ms" rule.
#include "net/tvnetget.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/host.h"
#include "core/strutil.h"
#include "net/httpheaders.h"
#include "net/localfile.h"
#include "net/neterror.h"
#include "net/readaccount.h"
#include "net/readtarget.h"
#include "net/tvperftimer.h"
#include "url/tarvik_url.h"

namespace tv {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kCurlBufferSize = 512 * 1024;  // curl's upper limit; 16 kB costs throughput
constexpr int kWaitSliceMs = 10;              // longest stretch without a yield while waiting
constexpr std::size_t kLocalBlock = 1 << 20;
constexpr long kMaxRedirects = 20;
constexpr const char* kProtocols = "http,https,ftp";
constexpr const char kNoBytes[1] = {0};

Clock::time_point nowOf(Host* host) {
    return host ? host->now() : Clock::now();
}

void ensureCurlGlobal() {
    struct Global {
        Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
        ~Global() { curl_global_cleanup(); }
    };
    static Global g;
}

std::uintptr_t newHandle() {
    static std::atomic<std::uintptr_t> next{0x00CC0004};
    return next.fetch_add(4);
}

// "scheme://" at the start, as the platform's client insists on.
bool hasScheme(std::string_view a) {
    std::size_t p = a.find("://");
    if (p == 0 || p == std::string_view::npos) return false;
    for (std::size_t i = 0; i < p; ++i) {
        char c = a[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

// Spaces, control characters and 8-bit bytes escaped, as the platform's client
// does before it sends an address; curl refuses them raw.
bool unsafeForCurl(unsigned char c) {
    return c <= 0x20 || c >= 0x7F;
}

// The address as curl takes it: the path, query and fragment escaped, the host
// part as written (an international name is curl's to turn into ASCII; an
// escaped one is no host name at all). The address has a scheme.
std::string requestAddress(std::string_view a) {
    std::size_t host = a.find("://") + 3;
    std::size_t end = std::min(a.find_first_of("/?#", host), a.size());
    return std::string(a.substr(0, end)) + percentEscape(a.substr(end), unsafeForCurl);
}

// curl turns an international host name into ASCII with the C library's
// notion of the text's encoding, which is plain ASCII unless the program
// chose a locale. Addresses are UTF-8 bytes whatever the locale, so curl runs
// with a UTF-8 character type on this thread.
class Utf8Ctype {
  public:
    Utf8Ctype() {
        if (locale_t l = utf8()) old_ = ::uselocale(l);
    }
    ~Utf8Ctype() {
        if (old_) ::uselocale(old_);
    }
    Utf8Ctype(const Utf8Ctype&) = delete;
    Utf8Ctype& operator=(const Utf8Ctype&) = delete;

  private:
    static locale_t utf8() {
        static const locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        return l;
    }
    locale_t old_ = locale_t{};
};

}  // namespace

// A read as the engine runs it: the account, with the engine as its port.
struct TvNetGet::ReadCtx final : ReadPort {
    TvNetGet& net;
    ReadAccount account;
    ReadCtx(TvNetGet& n, ChunkTarget& target)
        : net(n), account(n.host_, *this, target, n.statusIntervalMs_) {}
    void showStatus(const std::string& text, int percent) override { net.SetStatus(text, percent); }
    bool stopAsked() override { return net.stopRequested_; }
    void writeAborted(int err) override { net.netError_ = WriteErrorText(err); }
};

struct TvNetGet::Session {
    Host* host = nullptr;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;

    bool inMulti = false;
    bool headersDone = false;
    bool done = false;
    bool paused = false;
    CURLcode result = CURLE_OK;

    int hopCode = 0;
    bool hopLocation = false;
    bool awaitingStatus = false;  // a request went out and no status line came back yet
    bool inHead = false;          // between a status line and the end of its header block
    char errorText[CURL_ERROR_SIZE] = {};
    std::string hopHeaders;  // the current hop's response lines, CR LF ended
    std::string reqBlock;    // the last request header block as sent

    std::uint64_t events = 0;  // bumped by every callback that saw bytes
    // Time spent asking curl with nothing coming since bytes last moved. Time
    // outside curl (yields, statuses, questions) is the user's, not the server's.
    Clock::duration silent{};

    ChunkSink* sink = nullptr;
    bool writeFailed = false;  // a write failed; its bytes wait in the sink

    ~Session() {
        endTransfer();
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }

    void touch() {
        ++events;
        silent = {};
    }

    void beginTransfer() {
        endTransfer();
        headersDone = done = paused = writeFailed = false;
        result = CURLE_OK;
        hopCode = 0;
        hopLocation = false;
        awaitingStatus = inHead = false;
        errorText[0] = '\0';
        hopHeaders.clear();
        reqBlock.clear();
        sink = nullptr;
    }

    // Removing an unfinished transfer closes its connection; a finished one
    // leaves it in the multi handle's cache for the next request.
    void endTransfer() {
        if (inMulti) curl_multi_remove_handle(multi, easy);
        inMulti = false;
        curl_slist_free_all(headers);
        headers = nullptr;
        sink = nullptr;
        paused = false;
    }

    // The error number of the failed transfer. curl words a broken response
    // head as a protocol, memory or receive failure; to the user it is the
    // server's answer that was wrong, not the address or the connection.
    int failureNumber() const {
        constexpr std::string_view kHeadTooLarge = "Too large response headers";
        bool broken =
            (result == CURLE_UNSUPPORTED_PROTOCOL && awaitingStatus) ||  // no status line
            (result == CURLE_OUT_OF_MEMORY && inHead) ||                 // a line over the limit
            (result == CURLE_RECV_ERROR &&                               // the head over the limit
             std::string_view(errorText).substr(0, kHeadTooLarge.size()) == kHeadTooLarge);
        return broken ? kNetErrExtended : NetErrorFromCurlCode(result);
    }

    // One turn of curl; its time counts as silence when nothing moved.
    void ask() {
        std::uint64_t before = events;
        Clock::time_point t = nowOf(host);
        perform();
        if (events == before) silent += nowOf(host) - t;
    }

    void perform() {
        int running = 0;
        {
            Utf8Ctype ctype;
            curl_multi_perform(multi, &running);
        }
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                done = true;
                result = m->data.result;
            }
        }
    }

    void wait() {
        Clock::time_point t = nowOf(host);
        curl_multi_poll(multi, nullptr, 0, kWaitSliceMs, nullptr);
        silent += nowOf(host) - t;
    }

    static size_t onWrite(char* p, size_t, size_t n, void* ud) {
        auto* s = static_cast<Session*>(ud);
        s->touch();
        s->headersDone = true;  // body bytes come only after the final headers
        if (!s->sink || s->writeFailed || s->sink->held()) {
            // Opening stops here, a failed write waits for its answer, or a
            // chunk waits to be shown; the bytes wait inside curl until the
            // read goes on.
            s->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        try {
            if (!s->sink->deliver(p, n, false)) s->writeFailed = true;
        } catch (...) {
            return 0;  // out of memory: curl fails the transfer
        }
        return n;
    }

    static size_t onHeader(char* p, size_t, size_t n, void* ud) {
        auto* s = static_cast<Session*>(ud);
        s->touch();
        std::string_view line(p, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.substr(0, 5) == "HTTP/") {
            // Every status line starts a new hop; only the final one's remain.
            s->hopHeaders.clear();
            s->hopLocation = false;
            s->awaitingStatus = false;
            s->inHead = true;
            s->hopCode = statusLineCode(line);
        }
        if (line.empty()) {
            s->inHead = false;
            bool interim = s->hopCode >= 100 && s->hopCode < 200;
            bool followed = s->hopCode >= 300 && s->hopCode < 400 && s->hopLocation;
            if (!interim && !followed && !s->hopHeaders.empty()) s->headersDone = true;
            return n;
        }
        if (istartsWith(line, "location:") && !trimSpaces(line.substr(9)).empty())
            s->hopLocation = true;
        s->hopHeaders.append(line);
        s->hopHeaders += "\r\n";
        return n;
    }

    static int onDebug(CURL*, curl_infotype type, char* p, size_t n, void* ud) {
        auto* s = static_cast<Session*>(ud);
        if (type == CURLINFO_TEXT) return 0;
        s->touch();
        if (type == CURLINFO_HEADER_OUT) {
            // A complete block ends with an empty line; what follows is the
            // next request (the next hop, or the request after a CONNECT).
            bool complete = s->reqBlock.size() >= 4 &&
                            s->reqBlock.compare(s->reqBlock.size() - 4, 4, "\r\n\r\n") == 0;
            if (complete) s->reqBlock.clear();
            s->reqBlock.append(p, n);
            s->awaitingStatus = true;
        }
        return 0;
    }
};

struct TvNetGet::Local {
    int kind = 0;
    std::string path;
    std::string listingText;
    std::size_t listingPos = 0;
    int reader = 0;  // 0 none, 1 file open (fd), 2 listing, 3 file closed after a read
    int fd = -1;
    ~Local() {
        if (fd >= 0) ::close(fd);
    }
};

TvNetGet::TvNetGet(Host* host) : host_(host) {
    UrlSchemesInit();
}

TvNetGet::~TvNetGet() = default;

void TvNetGet::SetStatus(const std::string& text, int percent) {
    status_ = text;
    if (observer_) observer_->StatusChanged();
    statusPer_ = percent;
    if (observer_) observer_->StatusChangedPer();
}

void TvNetGet::setTimeout(int ms) {
    timeout_ = ms;
    if (session_)
        curl_easy_setopt(session_->easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::max(ms, 0)));
}

std::uintptr_t TvNetGet::NetInit(std::string_view agent, int proxyMode, std::string_view proxy) {
    if (busy_) {
        stopRequested_ = true;
        return 0;
    }
    userAgent_ = std::string(agent);
    NetClose();
    handleSession_ = 0;
    if (proxyMode == 0 || proxyMode == 1) {
        ensureCurlGlobal();
        auto s = std::make_unique<Session>();
        s->host = host_;
        s->multi = curl_multi_init();
        s->easy = curl_easy_init();
        if (s->multi && s->easy) {
            CURL* e = s->easy;
            std::string ua = HeaderSafe(agent);
            if (!ua.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, ua.c_str());
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kProtocols);
            // Never on to file: or anything else a server might name.
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
            curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kCurlBufferSize);
            curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
            // Cookies received are kept in memory for the session's lifetime,
            // as a browser session keeps them; no jar is named, so none is
            // ever read from or written to disk.
            curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Session::onWrite);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, s.get());
            curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Session::onHeader);
            curl_easy_setopt(e, CURLOPT_HEADERDATA, s.get());
            // The request headers as sent come only through the debug callback.
            curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Session::onDebug);
            curl_easy_setopt(e, CURLOPT_DEBUGDATA, s.get());
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s->errorText);
            curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
            if (proxyMode == 1) {
                // The personal proxy has no bypass list: no_proxy of the
                // environment must not send requests around it.
                curl_easy_setopt(e, CURLOPT_PROXY, std::string(proxy).c_str());
                curl_easy_setopt(e, CURLOPT_NOPROXY, "");
            }
            if (!caFile_.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile_.c_str());
            if (timeout_ > 0)
                curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_));
            session_ = std::move(s);
            handleSession_ = newHandle();
        } else {
            setError(kNetErrOutOfHandles);
        }
    }
    sessionOpen_ = handleSession_ != 0;
    SetStatus("ready");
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
    session_.reset();
    local_.reset();
    sessionOpen_ = false;
    handleUrl_ = 0;
    netError_.clear();
    DataText.clear();
    DataText.shrink_to_fit();
    SetStatus("Ready");
    return true;
}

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
    if (session_) session_->endTransfer();
    local_.reset();
}

bool TvNetGet::NetUrlClose() {
    if (busy_) {
        stopRequested_ = true;
        return false;
    }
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
    busy_ = true;
    url_ = std::string(address);
    closeRequest();
    handleUrl_ = 0;
    isLocal_ = false;
    stopRequested_ = false;
    bool ok = IsFileUrl(address) ? openLocal(address) : openRemote(address, headers);
    busy_ = false;
    return ok;
}

bool TvNetGet::idleTooLong() const {
    if (timeout_ <= 0) return false;
    return session_->silent >= std::chrono::milliseconds(timeout_);
}

bool TvNetGet::openRemote(std::string_view address, std::string_view headers) {
    if (!session_) {
        SetErrorFromLastError(kNetErrInvalidHandle);
        return false;
    }
    if (!hasScheme(address)) {
        setError(kNetErrUnrecognizedScheme);
        return false;
    }
    Session& s = *session_;
    s.beginTransfer();
    std::string target = requestAddress(address);
    curl_easy_setopt(s.easy, CURLOPT_URL, target.c_str());
    for (const std::string& line : requestHeaderLines(headers))
        s.headers = curl_slist_append(s.headers, line.c_str());
    curl_easy_setopt(s.easy, CURLOPT_HTTPHEADER, s.headers);
    if (curl_multi_add_handle(s.multi, s.easy) != CURLM_OK) {
        setError(kNetErrInternal);
        return false;
    }
    s.inMulti = true;
    s.silent = {};
    int failure = 0;
    while (true) {
        std::uint64_t before = s.events;
        s.ask();
        // A stop asked for in the last yield wins over a head that came since.
        if (stopRequested_) {
            failure = kNetErrCancelled;
            break;
        }
        if (s.headersDone || s.done) break;
        if (host_) host_->yield();
        if (s.events == before) {
            if (idleTooLong()) {
                failure = kNetErrTimeout;
                break;
            }
            s.wait();
        }
    }
    if (!failure && !s.headersDone && s.result != CURLE_OK) failure = s.failureNumber();
    if (failure) {
        s.endTransfer();
        setError(failure);
        return false;
    }
    finishRemoteHeaders();
    handleUrl_ = newHandle();
    return true;
}

void TvNetGet::finishRemoteHeaders() {
    Session& s = *session_;
    resetResponse();
    long followed = 0;
    curl_easy_getinfo(s.easy, CURLINFO_REDIRECT_COUNT, &followed);
    redirects_ = static_cast<int>(followed);
    char* eff = nullptr;
    curl_easy_getinfo(s.easy, CURLINFO_EFFECTIVE_URL, &eff);
    std::string effective = eff ? eff : url_;
    std::size_t colon = effective.find(':');
    requestScheme_ =
        toLower(colon == std::string::npos ? std::string("http") : effective.substr(0, colon));
    responseHeaders_ = s.hopHeaders;
    bool http = requestScheme_ == "http" || requestScheme_ == "https";
    if (http) {
        requestHeaders_ = nulSeparatedLines(s.reqBlock);
        statusCode_ = s.hopCode;
        urlSize_ = parseSize(headerValueIn(responseHeaders_, "content-length"));
        contentType_ = std::string(trimBlanks(headerValueIn(responseHeaders_, "content-type")));
    } else {
        // ftp has no HTTP headers: the request is named by its address, and a
        // transfer that got this far counts as found.
        requestHeaders_ = "GET " + effective + " HTTP/1.0";
        statusCode_ = 200;
        curl_off_t cl = -1;
        curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &cl);
        urlSize_ = clampedSize(cl);
    }
}

bool TvNetGet::openLocal(std::string_view address) {
    resetResponse();
    isLocal_ = true;
    local_ = std::make_unique<Local>();
    Local& L = *local_;
    L.path = FileUrlToPath(address);
    LocalProbe probe = ProbeLocalPath(L.path);
    L.kind = probe.kind;
    statusCode_ = probe.status;
    if (L.kind == 1) {
        urlSize_ = clampedSize(probe.size);
        contentType_ = "TvNetGetFile/file";
    } else if (L.kind == 2) {
        L.listingText = BuildDirectoryListing(L.path);
        urlSize_ = clampedSize(static_cast<long long>(L.listingText.size()));
        contentType_ = "text/html";
    } else {
        contentType_ = "TvNetGetFile/unknown";
    }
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
    busy_ = true;
    int fd = -1;
    if (save && DataFileFd >= 0) {
        fd = DataFileFd;
    } else if (save) {
        // Truncated: a shorter body never leaves the old file's tail behind.
        fd = ::open(DataFilename.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            netError_ = "Can't create File " + DataFilename + ".";
            busy_ = false;
            return false;
        }
    }
    stopRequested_ = false;
    DataText.clear();
    TextTarget text(DataText);
    FileTarget file(fd);
    ReadCtx c(*this, save ? static_cast<ChunkTarget&>(file) : text);
    ReadAccount& a = c.account;
    a.start(max, urlSize_);
    if (!save && urlSize_ > 0) text.reserve(ReadReserveFor(a.sink().limit(), urlSize_));
    a.timer().Init();
    a.timer().Start();
    bool ok = isLocal_ ? readLocal(c) : readRemote(c);
    a.timer().Finish();
    // A stop names itself, so whoever reports the failed read has a reason.
    if (a.stopped()) setError(kNetErrCancelled);
    a.finish(ok);
    if (fd >= 0) {
        if (a.sink().ignored()) (void)::ftruncate(fd, a.sink().passed());
        if (fd != DataFileFd) ::close(fd);
    }
    busy_ = false;
    return ok;
}

bool TvNetGet::readRemote(ReadCtx& c) {
    if (!session_ || handleUrl_ == 0 || !session_->inMulti) {
        SetErrorFromLastError(kNetErrInvalidHandle);
        return false;
    }
    Session& s = *session_;
    ReadAccount& a = c.account;
    s.sink = &a.sink();
    s.silent = {};
    bool ok = false;
    while (true) {
        std::uint64_t before = s.events;
        if (s.paused && !s.writeFailed && !a.sink().held()) {
            // Bytes held back while opening, by a failed write or at a held
            // chunk come now.
            s.paused = false;
            curl_easy_pause(s.easy, CURLPAUSE_CONT);
        }
        if (!s.done && !s.paused) s.ask();
        if (s.writeFailed) {
            s.writeFailed = false;
            if (!a.settleWriteFailure(false)) break;
        }
        if (!a.settleHolds(false)) break;
        if (a.sink().limitReached()) {
            ok = true;
            break;
        }
        if (s.done && !s.paused) {
            bool flushed = a.deliver(kNoBytes, 0, true);
            if (s.result == CURLE_OK) {
                ok = flushed;
            } else {
                SetErrorFromLastError(s.failureNumber());
            }
            break;
        }
        if (!a.afterBlock()) break;
        if (s.events == before) {
            if (idleTooLong()) {
                // The transfer is dead; later reads of this request fail too.
                s.done = true;
                s.result = CURLE_OPERATION_TIMEDOUT;
                a.deliver(kNoBytes, 0, true);
                SetErrorFromLastError(kNetErrTimeout);
                break;
            }
            s.wait();
        }
    }
    s.sink = nullptr;
    return ok;
}

bool TvNetGet::readLocal(ReadCtx& c) {
    if (!local_) return false;
    Local& L = *local_;
    if (L.reader == 0) {
        if (L.kind == 2) {
            L.reader = 2;
            L.listingPos = 0;
        } else if (L.kind == 1) {
            L.fd = ::open(L.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (L.fd >= 0) L.reader = 1;
        }
    }
    if (L.reader != 1 && L.reader != 2) return false;
    std::vector<char> buf(L.reader == 1 ? kLocalBlock : 0);
    bool ok = false;
    while (true) {
        const char* p = nullptr;
        std::size_t n = 0;
        if (L.reader == 2) {
            n = std::min(kLocalBlock, L.listingText.size() - L.listingPos);
            p = L.listingText.data() + L.listingPos;
            L.listingPos += n;
        } else {
            ssize_t r = ::read(L.fd, buf.data(), buf.size());
            if (r < 0) {
                if (errno == EINTR) continue;
                break;
            }
            n = static_cast<std::size_t>(r);
            p = buf.data();
        }
        if (n == 0) {
            ok = c.account.deliver(kNoBytes, 0, true);
            break;
        }
        if (!c.account.deliver(p, n, false)) break;
        if (c.account.sink().limitReached()) {
            ok = true;
            break;
        }
        if (!c.account.afterBlock()) break;
    }
    if (L.reader == 1) {
        ::close(L.fd);
        L.fd = -1;
        L.reader = 3;
    }
    return ok;
}

bool TvNetGet::NetUrlGetHeader(int level, std::string& out) const {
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
    switch (selector) {
        case 0:
            return responseHeaders_;
        case 1:
            return requestHeaders_;
        case 2:
            return std::to_string(statusCode_);
        case 3:
            return mediaType(contentType_);
        case 4:
            return std::to_string(urlSize_);
        default:
            return {};
    }
}

std::string TvNetGet::NetUrlHeaderByName(std::string_view name) const {
    return headerValueIn(responseHeaders_, name);
}

std::string TvNetGet::NetUrlHeaderRequestName() const {
    return RequestNameFromHeaders(requestHeaders_, requestScheme_);
}

}  // namespace tv
