// BaseMerge and the rules that form full addresses from list entries.
#include "url/baserules.h"

#include "url/tarvik_url.h"
#include "url/tvurl.h"

namespace tv {

namespace {
std::string concat(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b);
    return out;
}
}  // namespace

std::string BaseMerge(std::string_view base, std::string_view entry) {
    if (entry.empty()) return std::string(base);
    if (IsValidUrl(entry)) return std::string(entry);
    // The empty check above must come first, as front() needs at least one character. A "/..."
    // entry under a relative base falls through to plain joining.
    if (entry.front() == '/' && IsValidUrl(base)) {
        TvUrl u(base);
        return u.Scheme + ":" + u.Extra + u.Authority() + std::string(entry);
    }
    return concat(base, entry);
}

std::string BaseSafe(std::string_view entry, std::string_view base, std::string_view pageAddress) {
    // A relative base is dropped here, not combined with the page's folder as in BrowseAddress.
    if (IsValidUrl(base)) return BaseMerge(base, entry);
    return BaseMerge(UrlBase(pageAddress), entry);
}

std::string JoinBase(std::string_view base, std::string_view entry) {
    // IsValidUrl of the BASE implies it is not empty.
    if (IsValidUrl(base) && !IsValidUrl(entry)) return concat(base, entry);
    return std::string(entry);
}

std::string ExportAddress(std::string_view entry, std::string_view base,
                          std::string_view pageAddress) {
    if (IsValidUrl(entry)) return std::string(entry);
    if (IsValidUrl(base)) return concat(base, entry);
    return concat(UrlBase(pageAddress), entry);
}

std::string BrowseAddress(std::string_view entry, std::string_view base,
                          std::string_view pageAddress) {
    std::string a(entry);
    if (!IsValidUrl(a)) a = concat(base, a);
    // Tests the text already joined above: base "img/" and entry "a.jpg" arrive as "img/a.jpg", so
    // the page's folder precedes both. concat builds a new string before a is overwritten.
    if (!IsValidUrl(a)) a = concat(UrlBase(pageAddress), a);
    return a;
}

}  // namespace tv
