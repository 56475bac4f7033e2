// The url folder: these address helpers, TvUrl, the page scanner (the links
// in a text), the link list model and the BASE rules, all pure functions over
// the core.
//
// Address helpers shared by the whole program: the scheme table and the
// validity test built on it, BASE, server/path split, canonicalisation and
// file: addresses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The known scheme prefixes in table order (first match wins).
const std::vector<std::string>& KnownSchemes();
void UrlSchemesInit();  // fills the table once; a second call does nothing

std::string UrlSchemePrefix(std::string_view text);  // lower case as the table writes it, or ""
bool IsValidUrl(std::string_view text);
std::string UrlBase(std::string_view address);
bool IsFileUrl(std::string_view text);
// The local path of a file: address. On Linux "file:///home/u/x" is
// "/home/u/x"; another host gives "//host/path".
std::string FileUrlToPath(std::string_view address);
bool UrlSplit(std::string_view address, std::string& prefix, std::string& userinfo,
              std::string& host, std::string& port, std::string& path);
// UrlSplit's parts as views of the address (the prefix one of the table's),
// all empty and `valid` false when no known scheme begins it.
struct UrlParts {
    bool valid = false;
    bool hasUserinfo = false, hasPort = false;  // an "@", a ":" stood there
    std::string_view prefix, userinfo, host, port, path;
};
UrlParts UrlSplitView(std::string_view address);
// "host[:port]" split at its first ":" (the port is "" without one); every
// parser of an authority splits it here.
struct HostPort {
    std::string_view host;
    std::string_view port;
    bool hasPort = false;  // a ":" stood there, even with nothing after it
};
HostPort SplitHostPort(std::string_view hostPort);
std::string UrlServer(std::string_view address);
bool SplitLastSlash(std::string_view text, std::string& folder, std::string& file);
std::string StripFragment(std::string_view text);
std::string DecodeAmpEntity(std::string_view text);
// Unsafe characters escaped, dot segments resolved, escapes decoded but those
// of "?" and "#" (%3F, %23 in any case), which stay as they are; "" when
// the escaped form would not fit 259 characters. Tabs and line breaks are
// dropped; http, https and ftp addresses read a backslash as "/" before the
// query. Case is left as it stands, and so is an address without a path.
std::string CanonicalizeUrl(std::string_view address);

}  // namespace tv
