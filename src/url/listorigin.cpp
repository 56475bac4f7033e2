// The list's origin, the local-file rule and the Referer of a page.
#include "url/listorigin.h"

#include <algorithm>

#include "core/strutil.h"
#include "url/tarvik_url.h"

namespace tv {

ListOrigin OriginOfPage(std::string_view page) {
    return IsFileUrl(trimSpaces(page)) ? ListOrigin::Local : ListOrigin::Remote;
}

ListOrigin CombineOrigins(ListOrigin a, ListOrigin b) {
    return a == ListOrigin::Remote || b == ListOrigin::Remote ? ListOrigin::Remote
                                                              : ListOrigin::Local;
}

bool MayOpenAddress(ListOrigin origin, std::string_view address) {
    return origin == ListOrigin::Local || !IsFileUrl(trimSpaces(address));
}

std::string LocalFileRefusedLine(std::string_view address) {
    return "Error: a local file is not opened for links from a remote page - Url: " +
           std::string(address);
}

std::string RefererFor(std::string_view page) {
    page = trimSpaces(page);
    std::size_t rest = 0;
    for (std::string_view scheme : {"http://", "https://", "ftp://"})
        if (istartsWith(page, scheme)) rest = scheme.size();
    if (rest == 0) return {};
    page = page.substr(0, page.find('#'));
    const std::size_t end = std::min(page.find_first_of("/?", rest), page.size());
    const std::size_t at = page.substr(0, end).rfind('@');
    std::string out(page.substr(0, rest));
    out += page.substr(at == std::string_view::npos || at < rest ? rest : at + 1);
    return out;
}

}  // namespace tv
