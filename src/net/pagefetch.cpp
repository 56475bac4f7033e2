// The window-free Get: headers, type check and body read on a TvNetGet.
#include "net/pagefetch.h"

#include <string>
#include <utility>

#include "core/strutil.h"
#include "net/tvnetget.h"
#include "url/tarvik_url.h"
#include "url/tvurl.h"

namespace tv {

// Fetches one page into memory through a single open, check, read and close on a TvNetGet.
// FetchPage sets up a fresh engine and hands it to FetchPageWith, which also serves callers with
// an engine of their own. The outcome tells at which step the fetch ended. After NetUrlOpen each
// return path closes the address, and NetError and the headers are read before that close.
std::string PageRequestHeaders(std::string_view agent) {
    return "User-Agent: " + HeaderSafe(agent) + "\r\naccept: */html\r\n";
}

std::string CompletePageAddress(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::string t(text);
    if (!IsValidUrl(t)) t = "http://" + t;
    return TvUrl(t).url();
}

PageFetchResult FetchPageWith(TvNetGet& net, std::string_view address, std::string_view agent,
                              int timeoutMs, const AcceptTypeFn& acceptType) {
    PageFetchResult r;
    net.setTimeout(timeoutMs);
    if (!net.NetUrlOpen(address, PageRequestHeaders(agent))) {
        r.outcome = PageFetchOutcome::OpenFailed;
        r.error = "Error: " + net.NetError();
        net.NetUrlClose();
        return r;
    }
    r.statusCode = net.statusCode();
    // An error page is no page: its links are not the links asked for.
    if (r.statusCode < 200 || r.statusCode > 299) {
        r.outcome = PageFetchOutcome::OpenFailed;
        r.error = "Error: Http Code not OK (200):" + std::to_string(r.statusCode) +
                  " - Url: " + std::string(address);
        net.NetUrlClose();
        return r;
    }
    r.contentType = net.NetUrlHeader(NetHeader::ContentType);
    r.size = net.NetUrlHeader(NetHeader::UrlSize);
    r.finalAddress = net.NetUrlHeaderRequestName();
    // The type is compared exactly, so "text/html" with anything after it also goes to acceptType.
    if (r.contentType != "text/html" && !(acceptType && acceptType(r.contentType, r.size))) {
        net.NetUrlClose();
        r.outcome = PageFetchOutcome::Declined;
        return r;
    }
    if (!net.NetUrlRead(false, -1)) {
        r.outcome = PageFetchOutcome::ReadFailed;
        r.error = "Error: " + net.NetError();
        net.NetUrlClose();
        return r;
    }
    r.body = std::move(net.DataText);
    // A moved-from string has no promised content, so it is emptied for the engine's next use.
    net.DataText.clear();
    net.NetUrlClose();
    r.outcome = PageFetchOutcome::Ok;
    return r;
}

PageFetchResult FetchPage(std::string_view address, const PageFetchOptions& options, Host* host) {
    TvNetGet net(host);
    net.setPageMax(options.pageMax);
    net.setLogins(options.cookieFile, options.netrc);
    // A file: address is served without a session.
    if (net.NetInit(options.agent, options.proxyMode, options.proxy) == 0 && !IsFileUrl(address)) {
        PageFetchResult r;
        r.error = "Error: " + net.NetError();
        return r;
    }
    AcceptTypeFn accept;
    if (options.acceptNonHtml) accept = [](const std::string&, const std::string&) { return true; };
    return FetchPageWith(net, address, options.agent, options.timeoutMs, accept);
}

}  // namespace tv
