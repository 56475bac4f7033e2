// The scheme table and the small address helpers built on it.
#include "url/tarvik_url.h"

#include <algorithm>
#include <array>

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

namespace {
// The table's prefix that begins `text`, or "", without a copy.
std::string_view schemePrefix(std::string_view text) {
    if (text.empty()) return {};
    // The table is in lower case: its first letter rules out most at once.
    const char first = asciiLower(text.front());
    for (const std::string& p : KnownSchemes())
        if (p.front() == first && istartsWith(text, p)) return p;
    return {};
}
}  // namespace

std::string UrlSchemePrefix(std::string_view text) {
    return std::string(schemePrefix(text));
}

bool IsValidUrl(std::string_view text) {
    return !schemePrefix(text).empty();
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
    std::string path;
    if (!u.Host.empty() && !iequals(u.Host, "localhost")) {
        path = "//";
        path += u.Host;
    }
    path += '/';
    path += u.Path();
    return path;
}

UrlParts UrlSplitView(std::string_view address) {
    UrlParts u;
    u.prefix = schemePrefix(address);
    if (u.prefix.empty()) return u;
    u.valid = true;
    std::string_view rest = address.substr(u.prefix.size());
    const std::size_t slash = rest.find('/');
    std::string_view head = rest.substr(0, slash);
    if (slash != std::string_view::npos) u.path = rest.substr(slash);
    if (const std::size_t at = head.find('@'); at != std::string_view::npos) {
        u.hasUserinfo = true;
        u.userinfo = head.substr(0, at);
        head = head.substr(at + 1);
    }
    const HostPort hp = SplitHostPort(head);
    u.host = hp.host;
    u.port = hp.port;
    u.hasPort = hp.hasPort;
    return u;
}

bool UrlSplit(std::string_view address, std::string& prefix, std::string& userinfo,
              std::string& host, std::string& port, std::string& path) {
    const UrlParts u = UrlSplitView(address);
    if (!u.valid) return false;
    prefix = u.prefix;
    path = u.path;
    if (u.hasUserinfo) userinfo = u.userinfo;
    host = u.host;
    if (u.hasPort) port = u.port;
    return true;
}

HostPort SplitHostPort(std::string_view hostPort) {
    const std::size_t colon = hostPort.find(':');
    if (colon == std::string_view::npos) return {hostPort, {}, false};
    return {hostPort.substr(0, colon), hostPort.substr(colon + 1), true};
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

namespace tv {

namespace {

constexpr std::size_t kCanonicalLimit = 259;  // a 260-byte buffer with its terminator

// The bytes an address never holds as they are: controls, space, non-ASCII
// and the few characters below. A table, as it is asked of every
// byte of every address.
constexpr std::array<bool, 256> kUnsafe = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = c <= 0x20 || c >= 0x7f;
    for (unsigned char c : std::string_view("<>\"{}|\\^`[]'")) t[c] = true;
    return t;
}();

bool isUnsafe(unsigned char c) {
    return kUnsafe[c];
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = asciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes every %XX except those of "?" and "#": decoded, they would move
// the start of the query or the fragment, and the address would name another
// resource ("a%3Fb.zip" is a file, "a?b.zip" a query).
std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        int hi, lo;
        if (s[i] == '%' && i + 2 < s.size() && (hi = hexValue(s[i + 1])) >= 0 &&
            (lo = hexValue(s[i + 2])) >= 0 && hi * 16 + lo != '?' && hi * 16 + lo != '#') {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Resolves "." and ".." segments of an absolute path ("/a/./b/../c" is "/a/c");
// ".." never climbs above the root.
std::string removeDotSegments(std::string_view path) {
    std::vector<std::string_view> segs;
    std::size_t i = 1;  // path[0] is '/'
    bool trailingSlash = false;
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view seg = path.substr(i, j - i);
        bool last = j == path.size();
        if (seg == ".") {
            trailingSlash = last;
        } else if (seg == "..") {
            if (!segs.empty()) segs.pop_back();
            trailingSlash = last;
        } else {
            segs.push_back(seg);
            trailingSlash = false;
        }
        i = j + 1;
    }
    std::string out;
    for (std::size_t k = 0; k < segs.size(); ++k) {
        out += '/';
        out += segs[k];
    }
    if (trailingSlash || out.empty()) out += '/';
    return out;
}

// The first byte of `s` from `from` that is one of `set`, else s.size(): a
// byte loop, where find_first_of asks memchr once per byte.
std::size_t findOneOf(std::string_view s, std::string_view set, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i)
        for (char c : set)
            if (s[i] == c) return i;
    return s.size();
}

// The schemes whose addresses a browser reads with a backslash for "/".
bool isWebScheme(std::string_view scheme) {
    return iequals(scheme, "http") || iequals(scheme, "https") || iequals(scheme, "ftp");
}

}  // namespace

std::string CanonicalizeUrl(std::string_view address) {
    if (address.empty()) return {};
    // Tabs and line breaks are dropped wherever they stand, as pasted and
    // wrapped addresses carry them.
    std::string s(address);
    auto tabOrBreak = [](char c) { return c == '\t' || c == '\r' || c == '\n'; };
    if (std::any_of(s.begin(), s.end(), tabOrBreak))
        s.erase(std::remove_if(s.begin(), s.end(), tabOrBreak), s.end());

    std::size_t colon = s.find(':');
    const bool web =
        colon != std::string::npos && isWebScheme(std::string_view(s).substr(0, colon));
    if (web) {
        // Backslashes separate like "/" up to the query or fragment; file:
        // keeps them, a Linux file name may hold one.
        for (std::size_t i = colon; i < s.size() && s[i] != '?' && s[i] != '#'; ++i)
            if (s[i] == '\\') s[i] = '/';
    }
    // Most addresses need no escape, and keep their one copy.
    if (std::any_of(s.begin(), s.end(), [](char c) { return isUnsafe(c); })) {
        s = percentEscape(s, isUnsafe);
        colon = s.find(':');  // escapes before it move it
    }

    // Dot segments are resolved in the path of addresses with an authority;
    // the query and fragment are left alone, also when no path precedes them.
    if (colon != std::string::npos && s.compare(colon + 1, 2, "//") == 0) {
        // The authority ends at the first "/", "?" or "#".
        const std::size_t pathStart = findOneOf(s, "/?#", colon + 3);
        if (pathStart < s.size() && s[pathStart] == '/') {
            const std::size_t pathEnd = findOneOf(s, "?#", pathStart);
            const std::string_view path =
                std::string_view(s).substr(pathStart, pathEnd - pathStart);
            // A dot segment follows a "/": a path without "/." has none.
            if (path.find("/.") != std::string_view::npos)
                s.replace(pathStart, pathEnd - pathStart, removeDotSegments(path));
        }
    }
    if (s.size() > kCanonicalLimit) return {};
    if (s.find('%') == std::string::npos) return s;
    return unescape(s);
}

}  // namespace tv
