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
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <vector>

#include "core/host.h"
#include "core/strutil.h"
#include "net/httpheaders.h"
#include "net/localfile.h"
#include "net/neterror.h"
#include "net/tvperftimer.h"
#include "url/tarvik_url.h"

namespace tv {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kCurlBufferSize = 512 * 1024;  // curl's upper limit; 16 kB costs throughput
constexpr int kWaitSliceMs = 10;              // longest stretch without a yield while waiting
// The first statuses of a read come one per chunk, as a reader that takes 256
// bytes at a time gives them; after these they are spaced by time, so a big
// body costs a handful of statuses, not one per 256 bytes.
constexpr int kExactStatuses = 64;
constexpr std::size_t kChunk = 256;  // the unit in which reads are counted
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

std::string rateText(double kPerSec) {
    double r = roundHalfEven(kPerSec * 10) / 10;
    char buf[64];
    if (r == std::floor(r))
        std::snprintf(buf, sizeof buf, "%.0f", r);
    else
        std::snprintf(buf, sizeof buf, "%.1f", r);
    return buf;
}

// A body of many megabytes read into memory spends more time faulting in
// fresh pages than receiving. The reserved buffer gets huge pages, and the
// pages are faulted in a window at a time just ahead of the bytes, so a
// Content-Length that lies costs at most one window of memory.
class Prefaulter {
  public:
    static constexpr std::size_t kHuge = 2u << 20;
    static constexpr std::size_t kWindow = 16u << 20;

    void arm(std::string& text) {
        if (text.capacity() < 4 * kHuge) return;
        text_ = &text;
        base_ = text.data();
        cap_ = text.capacity();
        done_ = 0;
        auto p = reinterpret_cast<std::uintptr_t>(base_);
        auto begin = (p + kHuge - 1) & ~(kHuge - 1);
        auto end = (p + cap_) & ~(kHuge - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }

    // Makes sure the first `need` bytes of the buffer are faulted in.
    void ahead(std::size_t need) {
        if (!text_ || need <= done_) return;
        if (text_->data() != base_) {  // the string moved: nothing left to help
            text_ = nullptr;
            return;
        }
#ifdef MADV_POPULATE_WRITE
        std::size_t next = std::min(cap_, std::max(need, done_ + kWindow));
        const std::uintptr_t page = 4096;
        auto p = reinterpret_cast<std::uintptr_t>(base_);
        auto begin = (p + done_) & ~(page - 1);
        auto end = (p + next + page - 1) & ~(page - 1);
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
        done_ = next;
#else
        done_ = need;
#endif
    }

  private:
    std::string* text_ = nullptr;
    char* base_ = nullptr;
    std::size_t cap_ = 0;
    std::size_t done_ = 0;
};

// Writes all n bytes, adding what was written to `written`; the errno of the
// failure otherwise.
int writeAll(int fd, const char* p, std::size_t n, std::size_t& written) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        p += w;
        n -= static_cast<std::size_t>(w);
        written += static_cast<std::size_t>(w);
    }
    return 0;
}

}  // namespace

// Where the body goes while NetUrlRead runs. Bytes are passed on in whole
// 256-byte chunks (the remainder waits in carry until more comes or the body
// ends), and a limit ends the read at a chunk boundary, so counts, limits and
// stops come out as a chunk-by-chunk reader would give them. While holdAt is
// set, nothing goes past it: the engine shows that chunk's status and looks
// at the stop flag before it moves the hold on, so a block that brings many
// chunks at once still ends a stopped read at the chunk where it was asked.
struct Sink {
    bool save = false;
    int fd = -1;
    std::string* text = nullptr;
    long long total = 0;
    long long limit = -1;   // the first multiple of 256 above max; -1 none
    long long holdAt = -1;  // -1: no hold
    long long fileOffset = 0;
    bool limitReached = false;
    bool reposition = false;  // a failed write may have moved the file position
    bool ignored = false;     // a chunk was dropped: the file may need shortening
    std::string carry;        // waiting bytes are carry from carryPos on
    std::size_t carryPos = 0;
    int lastErrno = 0;
    Prefaulter prefault;

    bool held() const { return holdAt >= 0 && total >= holdAt && !limitReached; }
    std::size_t waiting() const { return carry.size() - carryPos; }

    // False when a file write failed: the whole chunks written before the
    // failure count, every other byte given waits in carry (none is lost) and
    // lastErrno says why; the caller asks and calls again without new bytes.
    // ignore (the user chose Ignore): the first waiting chunk, the one whose
    // write failed, counts as read but is dropped; the rest is written on.
    bool deliver(const char* p, std::size_t n, bool final, bool ignore = false) {
        if (limitReached) return true;
        if (ignore && waiting() > 0) {
            std::size_t dropped = std::min(kChunk, waiting());
            consume(dropped);
            total += static_cast<long long>(dropped);
            ignored = true;
            if (limit >= 0 && total >= limit) {
                limitReached = true;
                clearCarry();
                return true;
            }
        }
        std::size_t avail = waiting() + n;
        std::size_t take = final ? avail : avail - avail % kChunk;
        if (holdAt >= 0)
            take = std::min(take, static_cast<std::size_t>(std::max(holdAt - total, 0LL)));
        bool hitsLimit = limit >= 0 && static_cast<long long>(take) >= limit - total;
        if (hitsLimit) take = static_cast<std::size_t>(limit - total);
        std::size_t fromCarry = std::min(waiting(), take);
        std::size_t fromData = take - fromCarry;
        const char* c = carry.data() + carryPos;
        if (take > 0) {
            if (save) {
                if (reposition) {
                    ::lseek(fd, fileOffset, SEEK_SET);
                    reposition = false;
                }
                std::size_t written = 0;
                int e = writeAll(fd, c, fromCarry, written);
                if (e == 0) e = writeAll(fd, p, fromData, written);
                if (e != 0) {
                    // total sits on a chunk boundary here, so the chunks
                    // written in full are the first written / 256.
                    std::size_t kept = written - written % kChunk;
                    fileOffset += static_cast<long long>(kept);
                    total += static_cast<long long>(kept);
                    keep(p, n);
                    consume(kept);
                    lastErrno = e;
                    reposition = true;
                    return false;
                }
                fileOffset += static_cast<long long>(take);
            } else {
                prefault.ahead(text->size() + take);
                text->append(c, fromCarry);
                text->append(p, fromData);
            }
        }
        total += static_cast<long long>(take);
        limitReached = hitsLimit;
        if (limitReached) {
            clearCarry();
        } else {
            consume(fromCarry);
            keep(p + fromData, n - fromData);
        }
        return true;
    }

  private:
    // The waiting bytes are passed on from the front without moving the rest:
    // a held block is given out a chunk at a time.
    void consume(std::size_t k) {
        carryPos += k;
        if (carryPos >= carry.size()) clearCarry();
    }
    void keep(const char* p, std::size_t n) {
        if (n == 0) return;
        if (carryPos > 0) {
            carry.erase(0, carryPos);
            carryPos = 0;
        }
        carry.append(p, n);
    }
    void clearCarry() {
        carry.clear();
        carryPos = 0;
    }
};

struct TvNetGet::ReadCtx {
    Sink sink;
    TvPerfTimer timer;
    long long size = 0;  // what the percent is computed against
    int percent = 0;
    std::string rate;
    long long lastStatusTotal = -1;  // -1: no status yet
    int exactLeft = kExactStatuses;  // statuses still given chunk by chunk
    bool stopped = false;            // the read ended at a stop
    Clock::time_point lastStatus{};
    bool yielded = false;
    Clock::time_point lastYield{};
    explicit ReadCtx(Host* h) : timer(h) {}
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

    Sink* sink = nullptr;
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

void TvNetGet::readProgress(ReadCtx& c, bool force) {
    Clock::time_point t = nowOf(host_);
    // Between chunks a status shows only new bytes; the closing one always comes.
    if (!force && (c.sink.total == 0 || c.sink.total == c.lastStatusTotal ||
                   (c.exactLeft <= 0 && c.lastStatusTotal >= 0 &&
                    t - c.lastStatus < std::chrono::milliseconds(statusIntervalMs_))))
        return;
    readStatus(c, c.sink.total);
    if (c.exactLeft > 0) --c.exactLeft;
    c.lastStatus = t;
    c.lastStatusTotal = c.sink.total;
}

void TvNetGet::readStatus(ReadCtx& c, long long total) {
    std::string percentText = "??";
    if (c.size >= 1) {
        // Past 100 when more comes than the length said (a chunked body beside
        // a Content-Length); held at the largest percent an int can carry.
        double p = roundHalfEven(100.0 / static_cast<double>(c.size) * static_cast<double>(total));
        constexpr double kMost = std::numeric_limits<int>::max();
        c.percent =
            p >= kMost ? std::numeric_limits<int>::max() : static_cast<int>(std::max(p, 0.0));
        percentText = std::to_string(c.percent);
    }
    float el = c.timer.Elapsed();
    if (el != 0) c.rate = rateText(static_cast<double>(total) / el * 0.9765625);
    SetStatus("reading url: " + std::to_string(total) + " bytes read (" + percentText + "%) " +
                  c.rate + "k",
              c.percent);
}

void TvNetGet::yieldThrottled(ReadCtx& c) {
    if (!host_) return;
    Clock::time_point t = nowOf(host_);
    if (c.yielded && t - c.lastYield < std::chrono::milliseconds(statusIntervalMs_)) return;
    host_->yield();
    c.yielded = true;
    c.lastYield = t;
}

int TvNetGet::askWriteError(int err) {
    MsgBox box;
    box.text = "While saving the file, an error occured:\r\n" + WriteErrorText(err);
    box.buttons = MsgButtons::AbortRetryIgnore;
    box.icon = MsgIcon::Critical;
    return static_cast<int>(host_ ? host_->message(box) : MsgResult::Abort);
}

// Passes bytes on outside curl's callbacks, asking Abort/Retry/Ignore when the
// file cannot be written, and shows the chunks the sink holds at. False on
// Abort or on a stop.
bool TvNetGet::deliverWithPrompt(ReadCtx& c, const char* p, std::size_t n, bool final) {
    return (c.sink.deliver(p, n, final) || settleWriteFailure(c, final)) && settleHolds(c, final);
}

// Each of the first chunks gets its own status, yield and look at the stop
// flag, as a reader taking 256 bytes at a time would give them, however many
// chunks one block brought. False when a stop ends the read at such a chunk.
bool TvNetGet::settleHolds(ReadCtx& c, bool final) {
    while (c.sink.held()) {
        readProgress(c, false);
        yieldThrottled(c);
        if (stopRequested_) {
            c.stopped = true;
            return false;
        }
        c.sink.holdAt = c.exactLeft > 0 ? c.sink.total + static_cast<long long>(kChunk) : -1;
        if (!c.sink.deliver(kNoBytes, 0, final) && !settleWriteFailure(c, final)) return false;
    }
    return true;
}

// After a failed write: asks once per failing chunk until the waiting bytes
// are written (Retry), dropped chunk by chunk (Ignore), or the user aborts.
bool TvNetGet::settleWriteFailure(ReadCtx& c, bool final) {
    while (true) {
        auto r = static_cast<MsgResult>(askWriteError(c.sink.lastErrno));
        if (r != MsgResult::Retry && r != MsgResult::Ignore) {
            // The caller reports NetError: the write's own reason, not an
            // older error's text.
            netError_ = WriteErrorText(c.sink.lastErrno);
            return false;
        }
        if (c.sink.deliver(kNoBytes, 0, final, r == MsgResult::Ignore)) return true;
    }
}

bool TvNetGet::NetUrlRead(bool save, int max) {
    if (busy_) {
        stopRequested_ = true;
        return false;
    }
    busy_ = true;
    ReadCtx c(host_);
    c.sink.save = save;
    c.sink.text = &DataText;
    bool ok = false;
    if (save && DataFileFd >= 0) {
        c.sink.fd = DataFileFd;
    } else if (save) {
        // Truncated: a shorter body never leaves the old file's tail behind.
        c.sink.fd = ::open(DataFilename.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (c.sink.fd < 0) {
            netError_ = "Can't create File " + DataFilename + ".";
            busy_ = false;
            return false;
        }
    }
    stopRequested_ = false;
    DataText.clear();
    c.size = max >= 0 ? max : urlSize_;
    if (max >= 0) c.sink.limit = (static_cast<long long>(max) / kChunk + 1) * kChunk;
    c.sink.holdAt = static_cast<long long>(kChunk);
    if (!save && urlSize_ > 0) {
        long long want = c.sink.limit >= 0 ? std::min<long long>(c.sink.limit, urlSize_) : urlSize_;
        // Content-Length is only a claim: when it cannot be had, grow as usual.
        // A claim of many gigabytes reserves no more than 2 GB up front.
        want = std::min<long long>(want, std::numeric_limits<std::int32_t>::max());
        try {
            if (static_cast<long long>(DataText.capacity()) < want)
                DataText.reserve(static_cast<std::size_t>(want));
        } catch (const std::bad_alloc&) {
        }
        c.sink.prefault.arm(DataText);
    }
    c.timer.Init();
    c.timer.Start();
    ok = isLocal_ ? readLocal(c) : readRemote(c);
    c.timer.Finish();
    // A stop names itself, so whoever reports the failed read has a reason.
    if (c.stopped) setError(kNetErrCancelled);
    if (ok || (c.sink.total > 0 && c.sink.total != c.lastStatusTotal)) readProgress(c, true);
    if (c.sink.fd >= 0) {
        if (c.sink.ignored) (void)::ftruncate(c.sink.fd, c.sink.fileOffset);
        if (c.sink.fd != DataFileFd) ::close(c.sink.fd);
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
    s.sink = &c.sink;
    s.silent = {};
    bool ok = false;
    while (true) {
        std::uint64_t before = s.events;
        if (s.paused && !s.writeFailed && !c.sink.held()) {
            // Bytes held back while opening, by a failed write or at a held
            // chunk come now.
            s.paused = false;
            curl_easy_pause(s.easy, CURLPAUSE_CONT);
        }
        if (!s.done && !s.paused) s.ask();
        if (s.writeFailed) {
            s.writeFailed = false;
            if (!settleWriteFailure(c, false)) break;
        }
        if (!settleHolds(c, false)) break;
        if (c.sink.limitReached) {
            ok = true;
            break;
        }
        if (s.done && !s.paused) {
            bool flushed = deliverWithPrompt(c, kNoBytes, 0, true);
            if (s.result == CURLE_OK) {
                ok = flushed;
            } else {
                SetErrorFromLastError(s.failureNumber());
            }
            break;
        }
        readProgress(c, false);
        yieldThrottled(c);
        if (stopRequested_) {
            c.stopped = true;
            break;
        }
        if (s.events == before) {
            if (idleTooLong()) {
                // The transfer is dead; later reads of this request fail too.
                s.done = true;
                s.result = CURLE_OPERATION_TIMEDOUT;
                deliverWithPrompt(c, kNoBytes, 0, true);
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
            ok = deliverWithPrompt(c, kNoBytes, 0, true);
            break;
        }
        if (!deliverWithPrompt(c, p, n, false)) break;
        if (c.sink.limitReached) {
            ok = true;
            break;
        }
        readProgress(c, false);
        yieldThrottled(c);
        if (stopRequested_) {
            c.stopped = true;
            break;
        }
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
