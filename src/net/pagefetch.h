// The Get flow without a window: open a page address with the agent, the
// "accept: */html" header and the time-out, check the type, read the body into
// memory. Shared by the main window's Get and by tarvik-grab.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tv {

class Host;
class TvNetGet;

// The request headers of Get: "User-Agent: " + agent + CR LF + "accept: */html"
// + CR LF, with CR and LF removed from the agent.
std::string PageRequestHeaders(std::string_view agent);

// An address as the Get button completes it: leading spaces removed, "http://"
// put in front of a text that is not a full address, read back through TvUrl.
std::string CompletePageAddress(std::string_view text);

enum class PageFetchOutcome {
    Ok,        // body read
    Declined,  // the type was not text/html and acceptType said no
    // NetUrlOpen failed (error holds "Error: " + NetError), or the final
    // status was outside 200-299 (error holds the download log's line)
    OpenFailed,
    ReadFailed,  // NetUrlRead failed; error holds "Error: " + NetError
};

struct PageFetchResult {
    PageFetchOutcome outcome = PageFetchOutcome::OpenFailed;
    std::string body;
    std::string finalAddress;  // NetUrlHeaderRequestName: the page's real address
    std::string contentType;   // NetUrlHeader(NetHeader::ContentType)
    std::string size;          // NetUrlHeader(NetHeader::UrlSize)
    int statusCode = 0;
    std::string error;
    bool ok() const { return outcome == PageFetchOutcome::Ok; }
};

// Asked when the type is not exactly "text/html" (an empty type also differs),
// with the type and the size text; true takes the page anyway.
using AcceptTypeFn = std::function<bool(const std::string& type, const std::string& size)>;

// One Get on an engine that the caller has initialised (NetInit): Timeout :=
// timeoutMs, open, type check, read into memory, close. A null acceptType
// refuses every other type.
PageFetchResult FetchPageWith(TvNetGet& net, std::string_view address, std::string_view agent,
                              int timeoutMs, const AcceptTypeFn& acceptType);

struct PageFetchOptions {
    std::string agent;      // user-agent
    int proxyMode = 0;      // netProxyUse, a NetProxyMode value
    std::string proxy;      // netProxy
    int timeoutMs = 30000;  // nettimeout
    long long pageMax = 0;  // netpagemax; 0: the engine's default
    bool acceptNonHtml = false;
    std::string cookieFile;  // netcookiefile
    bool netrc = false;      // netnetrc
};

// A whole fetch on a fresh engine (NetInit with the options, then FetchPageWith).
PageFetchResult FetchPage(std::string_view address, const PageFetchOptions& options,
                          Host* host = nullptr);

}  // namespace tv
