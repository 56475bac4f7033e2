// The scheme table and the small address helpers built on it.
#include "url/tarvik_url.h"

#include "core/strutil.h"
#include "url/tvurl.h"

namespace tv {

namespace {
std::vector<std::string>& schemeTable() {
    static std::vector<std::string> table;
    return table;
}
}  // namespace

void UrlSchemesInit() {
    auto& t = schemeTable();
    if (!t.empty()) return;
    t = {"http://",   "https://", "ftp://",  "mms://", "gopher://",   "file://",
         "telnet://", "mailto:",  "callto:", "news:",  "javascript:", "telnet:"};
}

const std::vector<std::string>& KnownSchemes() {
    UrlSchemesInit();  // harmless when start-up already did it; keeps helpers usable in tests
    return schemeTable();
}

std::string UrlSchemePrefix(std::string_view text) {
    for (const std::string& p : KnownSchemes())
        if (istartsWith(text, p)) return p;
    return {};
}

bool IsValidUrl(std::string_view text) {
    return !UrlSchemePrefix(text).empty();
}

std::string UrlBase(std::string_view address) {
    if (address.empty()) return {};
    return TvUrl(address).Base();
}

bool IsFileUrl(std::string_view text) {
    return istartsWith(text, "file://");
}

std::string FileUrlToPath(std::string_view address) {
    TvUrl u(address);
    if (!u.Host.empty() && !iequals(u.Host, "localhost")) return "//" + u.Host + "/" + u.Path();
    return "/" + u.Path();
}

bool UrlSplit(std::string_view address, std::string& prefix, std::string& userinfo,
              std::string& host, std::string& port, std::string& path) {
    std::string p = UrlSchemePrefix(address);
    if (p.empty()) return false;
    prefix = p;
    std::string_view rest = address.substr(p.size());
    std::size_t slash = rest.find('/');
    std::string_view head = rest.substr(0, slash);
    path = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));
    std::string_view hostPart = head;
    std::size_t at = head.find('@');
    if (at != std::string_view::npos) {
        userinfo = std::string(head.substr(0, at));
        hostPart = head.substr(at + 1);
    }
    std::size_t colon = hostPart.find(':');
    if (colon != std::string_view::npos) {
        host = std::string(hostPart.substr(0, colon));
        port = std::string(hostPart.substr(colon + 1));
    } else {
        host = std::string(hostPart);
    }
    return true;
}

std::string UrlServer(std::string_view address) {
    std::string prefix, userinfo, host, port, path;
    if (!UrlSplit(address, prefix, userinfo, host, port, path)) return {};
    return prefix + (userinfo.empty() ? "" : userinfo + "@") + host;
}

bool SplitLastSlash(std::string_view text, std::string& folder, std::string& file) {
    std::size_t k = text.rfind('/');
    if (k != std::string_view::npos) {
        folder = std::string(text.substr(0, k));
        file = std::string(text.substr(k + 1));
    } else {
        file = std::string(text);
    }
    return true;
}

std::string StripFragment(std::string_view text) {
    std::size_t k = text.rfind('#');
    return std::string(k == std::string_view::npos ? text : text.substr(0, k));
}

std::string DecodeAmpEntity(std::string_view text) {
    return ireplaceAll(text, "&amp;", "&");
}

}  // namespace tv
