// The libcurl session of the engine: the handles and their options, the
// callbacks that collect the head and hand body bytes to the chunk sink, the
// wait loops of a request and of a body read, and how a failure is worded.
#include "net/curlsession.h"

#include <curl/curl.h>
#include <locale.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "core/host.h"
#include "core/strutil.h"
#include "net/httpheaders.h"
#include "net/neterror.h"
#include "net/ratelimit.h"
#include "net/readaccount.h"

namespace tv {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kCurlBufferSize = 512L * 1024;  // curl's upper limit; 16 kB costs throughput
constexpr int kWaitSliceMs = 10;               // longest stretch without a yield while waiting
// A request closed with its body unread keeps its connection when what is left
// of the body is no longer than this and arrives within kFinishMs: it is read
// and dropped.
constexpr long long kFinishLimit = 64LL * 1024;
constexpr int kFinishMs = 50;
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

// What the sessions that share one set of connections have in common: the
// multi handle, whose cache keeps the connections, and the share, which keeps
// the cookies, names and TLS sessions. The last session to go frees them.
struct CurlSession::Shared {
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    CurlOptions options;  // without the cookie lines, which are in the share

    ~Shared() {
        if (multi) curl_multi_cleanup(multi);
        if (share) curl_share_cleanup(share);
    }
};

struct CurlSession::State {
    Host* host = nullptr;
    std::shared_ptr<Shared> shared;
    CURLM* multi = nullptr;  // shared->multi
    CURL* easy = nullptr;
    CurlOptions options;    // what a replacement easy handle is set up with
    bool easyUsed = false;  // a transfer ran on it
    curl_slist* headers = nullptr;
    int timeoutMs = 0;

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
    std::uint64_t polls = 0;   // sleeps on the sockets, for the tests' count
    // Time spent asking curl with nothing coming since bytes last moved. Time
    // outside curl (yields, statuses, questions) is the user's, not the server's.
    Clock::duration silent{};

    ChunkSink* sink = nullptr;
    RateLimit* limit = nullptr;  // the run's speed limit during a read; null: none
    bool writeFailed = false;    // a write failed; its bytes wait in the sink
    bool discard = false;        // the body of a request being closed goes nowhere

    ~State() {
        endTransfer();
        if (easy) curl_easy_cleanup(easy);
    }

    bool open(const CurlOptions& o) {
        shared = std::make_shared<Shared>();
        shared->multi = curl_multi_init();
        shared->share = curl_share_init();
        multi = shared->multi;
        easy = curl_easy_init();
        if (!multi || !shared->share || !easy) return false;
        // Connections live in the multi handle's cache; the rest a new easy
        // handle would lose lives here.
        for (curl_lock_data d :
             {CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
            curl_share_setopt(shared->share, CURLSHOPT_SHARE, d);
        options = o;
        configure();
        loadCookies();
        shared->options = options;
        return true;
    }

    // Another session on the same connections and cookies.
    bool join(const std::shared_ptr<Shared>& from) {
        shared = from;
        multi = shared->multi;
        options = shared->options;
        easy = curl_easy_init();
        if (!easy) return false;
        configure();
        return true;
    }

    // The cookies file's lines go into the share through the first handle,
    // so the file is read once per session however many requests follow;
    // the session's copy of the values goes straight after.
    void loadCookies() {
        for (std::string& line : options.cookieLines) {
            curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
            std::fill(line.begin(), line.end(), '\0');
        }
        options.cookieLines.clear();
        options.cookieLines.shrink_to_fit();
    }

    // This platform's libcurl keeps a pointer to the last header of a
    // transfer on its easy handle after freeing it. An answer whose first
    // header line begins with a blank (a folded line with nothing before it)
    // is joined onto that freed header: on a used handle memory is freed
    // twice and the process dies; on a fresh one the answer fails cleanly.
    // So every request gets a handle no transfer ran on; the session's
    // cookies and connections stay in the share and the multi handle, so
    // nothing else changes. Setting one up costs a few microseconds.
    bool renewUsedEasy() {
        if (!easyUsed) return true;
        CURL* fresh = curl_easy_init();
        if (!fresh) return false;
        curl_easy_cleanup(easy);
        easy = fresh;
        easyUsed = false;
        options.timeoutMs = timeoutMs;
        configure();
        return true;
    }

    void configure() {
        const CurlOptions& o = options;
        CURL* e = easy;
        curl_easy_setopt(e, CURLOPT_SHARE, shared->share);
        // Whichever session's turn of curl finds the transfer done tells
        // this one.
        curl_easy_setopt(e, CURLOPT_PRIVATE, this);
        if (!o.agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, o.agent.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kProtocols);
        // Never on to file: or anything else a server might name.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kCurlBufferSize);
        curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        // Cookies received are kept in memory for the session's lifetime, as
        // a browser session keeps them; no jar is named, so none is ever read
        // from or written to disk.
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &State::onWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &State::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
        // The request headers as sent come only through the debug callback.
        curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &State::onDebug);
        curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        if (o.personalProxy) {
            // The personal proxy has no bypass list: no_proxy of the
            // environment must not send requests around it.
            curl_easy_setopt(e, CURLOPT_PROXY, o.proxy.c_str());
            curl_easy_setopt(e, CURLOPT_NOPROXY, "");
        }
        if (!o.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, o.caFile.c_str());
        if (!o.netrcFile.empty()) {
            curl_easy_setopt(e, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
            curl_easy_setopt(e, CURLOPT_NETRC_FILE, o.netrcFile.c_str());
        }
        // A login (from netrc or the address) goes to the host it was given
        // for, never on to another one a redirect names.
        curl_easy_setopt(e, CURLOPT_UNRESTRICTED_AUTH, 0L);
        timeoutMs = o.timeoutMs;
        if (timeoutMs > 0)
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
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

    // A request closed before its body was read (a file the caller only
    // wanted the headers of): a small body of known length is read and
    // dropped, so the transfer ends and its connection serves the next
    // request instead of being cut off with it. Anything longer, of unknown
    // length, or slow to come is cut off by endTransfer as before.
    void finishQuietly(long long length) {
        if (!inMulti || done || length < 0) return;
        // What is left counts: a page read up to a limit a little short of
        // its end keeps its connection too.
        curl_off_t got = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &got);
        if (length - std::min<long long>(got, length) > kFinishLimit) return;
        discard = true;
        if (paused) {
            paused = false;
            curl_easy_pause(easy, CURLPAUSE_CONT);
        }
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kFinishMs);
        while (!done && !writeFailed) {
            perform();
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
            if (done || left <= 0) break;
            sleepOnNet(static_cast<int>(left));
        }
        discard = false;
    }

    void endTransfer() {
        if (inMulti) curl_multi_remove_handle(multi, easy);
        inMulti = false;
        curl_slist_free_all(headers);
        headers = nullptr;
        sink = nullptr;
        paused = false;
    }

    bool idleTooLong() const {
        if (timeoutMs <= 0) return false;
        return silent >= std::chrono::milliseconds(timeoutMs);
    }

    // The error number of the failed transfer. curl words a broken response
    // head as a protocol, memory or receive failure; to the user it is the
    // server's answer that was wrong, not the address or the connection.
    int failureNumber() const {
        constexpr std::string_view kHeadTooLarge = "Too large response headers";
        // A folded header line with nothing to fold onto fails as a bad
        // argument.
        bool broken =
            (result == CURLE_UNSUPPORTED_PROTOCOL && awaitingStatus) ||  // no status line
            (result == CURLE_OUT_OF_MEMORY && inHead) ||                 // a line over the limit
            (result == CURLE_BAD_FUNCTION_ARGUMENT && inHead) ||         // a folded first line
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
            if (m->msg != CURLMSG_DONE) continue;
            char* owner = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &owner);
            if (auto* s = reinterpret_cast<State*>(owner)) {
                s->done = true;
                s->result = m->data.result;
            }
        }
    }

    // Sleeps on the transfer's sockets until one of them is ready or the
    // slice ends, whichever comes first: the next yield is due then.
    void wait() { silent += sleepOnNet(kWaitSliceMs); }

    // One sleep on the sockets through the host, which may sleep once for
    // several sessions; the time that counts as silence.
    Clock::duration sleepOnNet(int maxMs) {
        const std::function<void(int)> sleep = [this](int ms) {
            ackAtOnce();
            ++polls;
            curl_multi_poll(multi, nullptr, 0, ms, nullptr);
        };
        if (host) return host->netWait(sleep, maxMs);
        const Clock::time_point t = Clock::now();
        sleep(maxMs);
        return Clock::now() - t;
    }

    // A server that writes an answer's head and its body in two writes, with
    // Nagle's algorithm on, holds the body back until the head is
    // acknowledged; the kernel holds that acknowledgement back (up to 40 ms)
    // hoping to send it with our next request, which waits for that body.
    // Each wait therefore asks for the acknowledgements at once. The kernel
    // drops the wish again when we send, so it is asked before every wait.
    void ackAtOnce() {
        fd_set r, w, x;
        FD_ZERO(&r);
        FD_ZERO(&w);
        FD_ZERO(&x);
        int maxFd = -1;
        if (curl_multi_fdset(multi, &r, &w, &x, &maxFd) != CURLM_OK) return;
        const int one = 1;
        for (int fd = 0; fd <= maxFd; ++fd)
            if (FD_ISSET(fd, &r)) ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    }

    // A kept connection may still hold bytes the last answer sent past its
    // length, which this request would read as its own answer's head. Such a
    // broken head on a reused connection is the old server's fault, not this
    // answer's: the request is asked once more on a new connection.
    int request(std::string_view address, std::string_view extra, const bool& stop) {
        int failure = requestOn(address, extra, stop, false);
        if (failure != kNetErrExtended || !reusedConnection()) return failure;
        return requestOn(address, extra, stop, true);
    }

    bool reusedConnection() {
        long made = 0;
        return curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &made) == CURLE_OK && made == 0;
    }

    int requestOn(std::string_view address, std::string_view extra, const bool& stop,
                  bool freshConnection) {
        if (!hasScheme(address)) return kNetErrUnrecognizedScheme;
        beginTransfer();
        if (!renewUsedEasy()) return kNetErrOutOfHandles;
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
        std::string target = requestAddress(address);
        curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
        for (const std::string& line : requestHeaderLines(extra))
            headers = curl_slist_append(headers, line.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) return kNetErrInternal;
        inMulti = easyUsed = true;
        silent = {};
        int failure = 0;
        while (true) {
            std::uint64_t before = events;
            ask();
            // A stop asked for in the last yield wins over a head that came since.
            if (stop) {
                failure = kNetErrCancelled;
                break;
            }
            if (headersDone || done) break;
            if (host) host->yield();
            if (events == before) {
                if (idleTooLong()) {
                    failure = kNetErrTimeout;
                    break;
                }
                wait();
            }
        }
        if (!failure && !headersDone && result != CURLE_OK) failure = failureNumber();
        if (failure) endTransfer();
        return failure;
    }

    // Over the speed limit: the transfer stays paused (its bytes wait in the
    // socket, so the server slows down too) until the bucket refills.
    bool overLimit() const { return limit && limit->limited() && !limit->mayRead(nowOf(host)); }

    // Waits out the limit a slice at a time through the host, so the window
    // and Pause/Stop keep working; the time is the user's, not the server's
    // silence.
    void holdForLimit() {
        const auto d = limit->waitFor(nowOf(host));
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
        const int slice = static_cast<int>(std::clamp<long long>(ms, 1, kWaitSliceMs));
        if (host) {
            host->idle(slice);
        } else {
            curl_multi_poll(multi, nullptr, 0, slice, nullptr);
        }
    }

    bool read(ReadAccount& a, int& failure) {
        sink = &a.sink();
        limit = a.rateLimit();  // may be set, changed or lifted while the read runs
        silent = {};
        bool ok = false;
        while (true) {
            std::uint64_t before = events;
            if (paused && !writeFailed && !a.sink().held() && !overLimit()) {
                // Bytes held back while opening, by a failed write or at a
                // held chunk come now.
                paused = false;
                curl_easy_pause(easy, CURLPAUSE_CONT);
            }
            if (!done && !paused) ask();
            if (writeFailed) {
                writeFailed = false;
                if (!a.settleWriteFailure(false)) break;
            }
            if (!a.settleHolds(false)) break;
            if (a.sink().limitReached()) {
                ok = true;
                break;
            }
            if (done && !paused) {
                bool flushed = a.deliver(kNoBytes, 0, true);
                if (result == CURLE_OK) {
                    ok = flushed;
                } else {
                    failure = failureNumber();
                }
                break;
            }
            if (!a.afterBlock()) break;
            if (events == before) {
                if (paused && overLimit()) {
                    holdForLimit();
                    continue;
                }
                if (idleTooLong()) {
                    // The transfer is dead; later reads of this request fail too.
                    done = true;
                    result = CURLE_OPERATION_TIMEDOUT;
                    a.deliver(kNoBytes, 0, true);
                    failure = kNetErrTimeout;
                    break;
                }
                wait();
            }
        }
        sink = nullptr;
        limit = nullptr;
        return ok;
    }

    static size_t onWrite(char* p, size_t, size_t n, void* ud) {
        auto* s = static_cast<State*>(ud);
        s->touch();
        s->headersDone = true;  // body bytes come only after the final headers
        if (s->discard) return n;
        if (!s->sink || s->writeFailed || s->sink->held() || s->overLimit()) {
            // Opening stops here, a failed write waits for its answer, or a
            // chunk waits to be shown; the bytes wait inside curl until the
            // read goes on.
            s->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        try {
            if (!s->sink->deliver(p, n, false)) s->writeFailed = true;
            if (s->limit) s->limit->took(static_cast<std::int64_t>(n), nowOf(s->host));
        } catch (...) {
            return 0;  // out of memory: curl fails the transfer
        }
        return n;
    }

    static size_t onHeader(char* p, size_t, size_t n, void* ud) {
        auto* s = static_cast<State*>(ud);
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
        auto* s = static_cast<State*>(ud);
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

std::unique_ptr<CurlSession> CurlSession::Open(Host* host, const CurlOptions& options) {
    ensureCurlGlobal();
    auto s = std::make_unique<State>();
    s->host = host;
    if (!s->open(options)) return nullptr;
    return std::unique_ptr<CurlSession>(new CurlSession(std::move(s)));
}

std::unique_ptr<CurlSession> CurlSession::join(Host* host) const {
    auto s = std::make_unique<State>();
    s->host = host;
    if (!s->join(s_->shared)) return nullptr;
    s->timeoutMs = s_->timeoutMs;
    return std::unique_ptr<CurlSession>(new CurlSession(std::move(s)));
}

CurlSession::CurlSession(std::unique_ptr<State> state) : s_(std::move(state)) {}

CurlSession::~CurlSession() = default;

void CurlSession::setTimeout(int ms) {
    s_->timeoutMs = ms;
    curl_easy_setopt(s_->easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(ms, 0)));
}

int CurlSession::request(std::string_view address, std::string_view headers, const bool& stop) {
    return s_->request(address, headers, stop);
}

CurlHead CurlSession::head(std::string_view requested) const {
    CurlHead h;
    long followed = 0;
    curl_easy_getinfo(s_->easy, CURLINFO_REDIRECT_COUNT, &followed);
    h.redirects = static_cast<int>(followed);
    char* eff = nullptr;
    curl_easy_getinfo(s_->easy, CURLINFO_EFFECTIVE_URL, &eff);
    h.effectiveUrl = eff ? std::string(eff) : std::string(requested);
    h.responseHeaders = s_->hopHeaders;
    h.requestBlock = s_->reqBlock;
    h.statusCode = s_->hopCode;
    curl_off_t cl = -1;
    curl_easy_getinfo(s_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &cl);
    h.contentLength = cl;
    return h;
}

bool CurlSession::inTransfer() const {
    return s_->inMulti;
}

bool CurlSession::read(ReadAccount& account, int& failure) {
    return s_->read(account, failure);
}

void CurlSession::finishQuietly(long long length) {
    s_->finishQuietly(length);
}

void CurlSession::endTransfer() {
    s_->endTransfer();
}

unsigned long long CurlSession::waits() const {
    return s_->polls;
}

}  // namespace tv
