// The engine's libcurl session: a multi handle, whose cache keeps the
// connections, and a share that keeps the cookies received (in memory only),
// with a fresh easy handle for each request; its callbacks; a request up to
// its final head; and the body pulled into a ReadAccount. Several sessions may
// share one multi handle, so their transfers run side by side. It never
// blocks the thread for long: every wait is a short sleep on the sockets
// through the host followed by a yield, and every wait checks the stop flag
// and the "no byte for the time-out" rule. Nothing outside this file sees curl.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Host;
class ReadAccount;

struct CurlOptions {
    std::string agent;           // the User-Agent; none when empty
    bool personalProxy = false;  // proxy, with no bypass list; else the environment's
    std::string proxy;
    std::string caFile;  // a CA bundle to trust instead of the system's
    int timeoutMs = 0;   // see CurlSession::setTimeout
    // Netscape cookie lines (ParseCookieFile) put into the session's cookies
    // once, when it opens; nothing ever writes them back.
    std::vector<std::string> cookieLines;
    // The netrc whose logins curl may use for the hosts it names; none when empty.
    std::string netrcFile;
};

// The final response's head, as curl saw it.
struct CurlHead {
    int redirects = 0;             // the hops followed to it
    std::string effectiveUrl;      // the address it came from
    std::string responseHeaders;   // its lines, CR LF ended
    std::string requestBlock;      // the last request head as sent, CR LF lines
    int statusCode = 0;            // of its status line
    long long contentLength = -1;  // curl's own count (ftp has no headers); -1 unknown
};

class CurlSession {
  public:
    // Null when curl cannot make its handles.
    static std::unique_ptr<CurlSession> Open(Host* host, const CurlOptions& options);
    // A session of its own requests on this one's connections, cookies and
    // options, whose waits go through `host`: transfers side by side on one
    // multi handle. Null when curl cannot make its handle.
    std::unique_ptr<CurlSession> join(Host* host) const;
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // Connecting, and waiting with no byte received or sent, each give up
    // after this many milliseconds; 0 or less: no limit of our own.
    void setTimeout(int ms);

    // Sends a request (headers: extra CR LF ended lines) and waits for the
    // final head; 0 when it came, else the error number. The stop flag is
    // looked at after every turn of curl (a yield may set it).
    int request(std::string_view address, std::string_view headers, const bool& stop);
    // The head of the request just made; requested stands in for an address
    // curl does not know.
    CurlHead head(std::string_view requested) const;
    // A request is open (its head came and its transfer was not ended).
    bool inTransfer() const;

    // Pulls the open request's body into the account: true at its end or at
    // the limit; false on a stop or an Abort (the account knows which) or a
    // failure, whose error number goes to `failure`. A time-out leaves the
    // request dead: later reads of it fail too.
    bool read(ReadAccount& account, int& failure);

    // Reads and drops a small unread rest of a body of the given length,
    // briefly, so that ending the request keeps its connection.
    void finishQuietly(long long length);
    // Ends the open request. Removing an unfinished transfer closes its
    // connection; a finished one leaves it in the cache for the next request.
    void endTransfer();

    // How often a wait slept on the sockets so far (a wait never spins).
    unsigned long long waits() const;

  private:
    struct Shared;
    struct State;
    explicit CurlSession(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

}  // namespace tv
