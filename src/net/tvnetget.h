// TvNetGet: the program's HTTP client. One session (one curl multi handle and
// share, so connections and the cookies received are kept between requests;
// cookies only in memory) and at most one open request at a time.
// Opening returns once the final response's headers are in; reading pulls the
// body into memory (DataText) or into a file (DataFilename). file: addresses
// are served from the local file system with the same interface. Progress
// goes to an observer; yields and questions go through the Host, so a slow
// server never freezes the window.
//
// The net folder's rooms behind it: curlsession (the libcurl session and its
// callbacks), localfile (file: addresses), readaccount (the chunk accounting
// of a read: counts, max, Ignore, the stop, the statuses), readtarget (memory
// or a file), httpheaders (the text of heads), neterror (the error numbers
// and texts), pagefetch (the window-free Get) and tvperftimer (the rate).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/httpheaders.h"
#include "net/neterror.h"

namespace tv {

class CurlSession;
struct Settings;
struct CurlOptions;
class Host;
class RateLimit;
class LocalRequest;

// Receives the status events of a TvNetGet. Both come as a pair, StatusChanged
// first; a handler reads Status()/StatusPer() of the object.
class NetObserver {
  public:
    virtual ~NetObserver() = default;
    virtual void StatusChanged() {}
    virtual void StatusChangedPer() {}
};

// Header query levels understood by NetUrlGetHeader (the numbers the callers
// have always used).
enum NetQueryLevel : int {
    kQueryContentType = 1,
    kQueryContentLength = 5,
    kQueryStatusCode = 19,
    kQueryRawHeadersCrlf = 22,
    kQueryRawRequestHeaders = static_cast<int>(0x80000015u),
};

// What NetUrlHeader gives (the numbers the callers have always used).
enum class NetHeader : int {
    Response = 0,     // the raw response headers, CR LF lines
    Request = 1,      // the request headers, NUL separated
    StatusCode = 2,   // the status code
    ContentType = 3,  // the content type without parameters
    UrlSize = 4,      // UrlSize
};

// How NetInit reaches the net (the numbers of the netProxyUse setting).
enum class NetProxyMode : int {
    Environment = 0,  // the environment's proxy variables
    Personal = 1,     // the proxy NetInit is given, with no bypass list
};

// Where a saving read writes when the caller holds the file: new and empty,
// or positioned at its end to append the rest of a file (then read without a
// max, whose cut counts from 0). The caller opens, keeps and closes it.
struct WriteSink {
    int fd = -1;
};

// Calls that arrive while an operation is yielding (from a status event or the
// host's yield) do not pull the transfer away: NetUrlOpen, NetUrlRead,
// NetUrlClose, NetClose and NetInit then only ask the running one to stop and
// return false (0).
class TvNetGet {
  public:
    // host may be null (no yields, no questions, the system clock).
    explicit TvNetGet(Host* host = nullptr);
    ~TvNetGet();
    TvNetGet(const TvNetGet&) = delete;
    TvNetGet& operator=(const TvNetGet&) = delete;

    void setObserver(NetObserver* observer) { observer_ = observer; }
    NetObserver* observer() const { return observer_; }
    Host* host() const { return host_; }

    // --- request and headers
    const std::string& NetUrl() const { return url_; }
    bool NetUrlGetHeader(int level, std::string& out) const;
    // selector: a NetHeader value; "" for any other number.
    std::string NetUrlHeader(int selector) const;
    std::string NetUrlHeader(NetHeader which) const {
        return NetUrlHeader(static_cast<int>(which));
    }
    std::string NetUrlHeaderByName(std::string_view name) const;
    std::string NetUrlHeaderRequestName() const;
    // How many redirects the open request followed to its final address; 0
    // for file: addresses. The request name differs from the address also
    // without one (escaping, a fragment never sent), so only this tells.
    int NetUrlRedirectCount() const { return redirects_; }

    // The running open or read ends false, its error the text of 12017.
    void NetUrlReadStop() { stopRequested_ = true; }
    std::string TranslateErrorCode(int number) const { return tv::TranslateErrorCode(number); }

    // Connecting, and waiting with no byte received or sent, each fail with
    // 12002 after this many milliseconds; 0 or less: no limit of our own.
    // Only time spent waiting on the connection counts, never time inside
    // the host's yields (a question left open there).
    int Timeout() const { return timeout_; }
    void setTimeout(int ms);

    bool NetClose();
    const std::string& NetError() const { return netError_; }

    const std::string& url() const { return url_; }
    void set_url(std::string_view u) { url_ = std::string(u); }

    // Content-Length, 64-bit (bodies above 2 GB are common); 0 when absent.
    std::int64_t UrlSize() const { return urlSize_; }
    std::int64_t UrlContentLength() const { return urlSize_; }

    bool NetUrlClose();

    // Reads the body of the open request: into DataText, or with save into the
    // file DataFilename (truncated when opened). max < 0: no limit; otherwise
    // reading ends true at the first 256-byte boundary above max.
    bool NetUrlRead(bool save = false, int max = -1);
    // Reads the body into a file the caller opened and keeps (see WriteSink):
    // nothing of where it goes stays on the engine, so whoever holds the file
    // owns all of the transfer's state.
    bool NetUrlRead(const WriteSink& sink, int max = -1);
    // During a read: the body's bytes that came from the connection so far,
    // also those not yet handed on; 0 outside a read.
    long long NetUrlBytesInHand() const;
    std::string DataText;
    std::string DataFilename;

    std::uintptr_t HandleUrl() const { return handleUrl_; }
    void setHandleUrl(std::uintptr_t h) {
        if (handleUrl_ == 0) handleUrl_ = h;
    }

    int StatusPer() const { return statusPer_; }
    const std::string& Status() const { return status_; }

    // headers: extra request lines, each ended by CR LF (may be empty).
    bool NetUrlOpen(std::string_view address, std::string_view headers = {});

    std::uintptr_t HandleInternetSession() const { return handleSession_; }
    void setHandleInternetSession(std::uintptr_t h) {
        if (handleSession_ == 0) handleSession_ = h;
    }

    // proxyMode: a NetProxyMode value (as the setting holds it); any other
    // number opens no session. Returns the session handle, 0 on failure.
    std::uintptr_t NetInit(std::string_view agent = {}, int proxyMode = 0,
                           std::string_view proxy = {});
    // NetInit with the agent, proxy and logins of the settings.
    std::uintptr_t NetInit(const Settings& s);
    // Opens a session of this engine's own on the connections, cookies and
    // options of `owner`'s (which NetInit opened), so that both may have a
    // request open at once on one multi handle; the time-out, page limit,
    // speed limit and status spacing are taken over too. This engine's
    // waits go through its own host. Returns the session handle, 0 when
    // `owner` has none or curl cannot make a handle.
    std::uintptr_t NetJoin(const TvNetGet& owner);
    std::uintptr_t NetInit(std::string_view agent, NetProxyMode mode, std::string_view proxy = {}) {
        return NetInit(agent, static_cast<int>(mode), proxy);
    }

    // --- plain fields of the last response, for callers and tests
    bool sessionOpen() const { return sessionOpen_; }
    int statusCode() const { return statusCode_; }
    const std::string& contentType() const { return contentType_; }
    const std::string& responseHeaders() const { return responseHeaders_; }
    const std::string& requestHeaders() const { return requestHeaders_; }
    const std::string& userAgent() const { return userAgent_; }
    bool isLocal() const { return isLocal_; }

    // Minimum time between two status events and between two yields while a
    // body streams in (the last status of a read is always sent). 0 sends a
    // status and yields after every block.
    void setStatusIntervalMs(int ms) { statusIntervalMs_ = ms; }

    // A read into memory (not a saving one) that passes this many bytes ends
    // false, NetError naming the limit and the address; so does one whose
    // Content-Length says more, before a byte is read. An endless page would
    // otherwise take all memory. The netpagemax setting; 0 or less: the
    // default, which any real page stays under.
    static constexpr long long kDefaultPageMax = 256LL << 20;
    void setPageMax(long long bytes) { pageMax_ = bytes > 0 ? bytes : kDefaultPageMax; }
    long long pageMax() const { return pageMax_; }
    // The speed limit body reads keep to (see net/ratelimit.h); the caller
    // owns it and may change its rate while a read runs. Null: none.
    void setRateLimit(RateLimit* limit) { rateLimit_ = limit; }
    RateLimit* rateLimit() const { return rateLimit_; }

    // A CA bundle to trust instead of the system's (applied by NetInit).
    void setCaFile(std::string path) { caFile_ = std::move(path); }
    // Where a session takes its logins from, applied by NetInit (so the
    // cookies file is read once per session): a Netscape cookies file, none
    // when empty; and whether ~/.netrc gives user and password to the hosts
    // it names. The netcookiefile and netnetrc settings.
    void setLogins(std::string cookieFile, bool netrc) {
        cookieFile_ = std::move(cookieFile);
        netrc_ = netrc;
    }
    // Cookies the browser handed over with the page this session's window
    // took (Netscape lines, as ParseCookieFile gives them), put into every
    // session NetInit opens from now on beside the cookies file's. Kept in
    // memory only: never written, logged or shown.
    void setSessionCookies(std::vector<std::string> lines) { sessionCookies_ = std::move(lines); }
    std::size_t sessionCookieCount() const { return sessionCookies_.size(); }
    // What the last NetInit found wrong with them, one line per file, LF
    // ended; empty when nothing. Never holds a cookie.
    const std::string& loginNotes() const { return loginNotes_; }

  private:
    struct ReadCtx;

    void SetStatus(const std::string& text, int percent = 0);
    void setPageTooLong();
    void loadLogins(CurlOptions& o);
    void setError(int number) { netError_ = tv::TranslateErrorCode(number); }
    void SetErrorFromLastError(int number) {
        if (number > 0) setError(number);
    }
    bool openLocal(std::string_view address);
    bool openRemote(std::string_view address, std::string_view headers);
    bool finishRemoteHeaders();
    void resetResponse();
    void closeRequest();
    // The read itself, into DataText or (save) the file fd, which stays open.
    bool readBody(bool save, int fd, int max);
    bool readRemote(ReadCtx& ctx);
    bool readLocal(ReadCtx& ctx);

    Host* host_;
    NetObserver* observer_ = nullptr;
    std::unique_ptr<CurlSession> session_;
    std::unique_ptr<LocalRequest> local_;

    std::uintptr_t handleSession_ = 0;
    std::uintptr_t handleUrl_ = 0;
    std::string url_;
    std::string netError_;
    int timeout_ = 0;
    std::string userAgent_;
    std::string status_;
    int statusPer_ = 0;
    bool sessionOpen_ = false;
    std::string responseHeaders_;
    std::string requestHeaders_;
    std::string requestScheme_;
    int redirects_ = 0;
    std::int64_t urlSize_ = 0;
    std::string contentType_;
    int statusCode_ = 0;
    bool stopRequested_ = false;
    bool isLocal_ = false;
    int statusIntervalMs_ = 16;
    long long pageMax_ = kDefaultPageMax;
    RateLimit* rateLimit_ = nullptr;
    std::string caFile_;
    const ReadCtx* reading_ = nullptr;  // the read under way
    std::string cookieFile_;
    std::vector<std::string> sessionCookies_;
    bool netrc_ = false;
    std::string loginNotes_;
    bool busy_ = false;  // inside an operation that yields; re-entry only asks it to stop
};

}  // namespace tv
