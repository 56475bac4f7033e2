// Placeholder search until the SIMD version lands.
#include "core/textsearch.h"

#include "core/strutil.h"

namespace tv {

std::size_t findExact(std::string_view hay, std::string_view needle, std::size_t from) {
    return hay.find(needle, from);
}

std::size_t findNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    if (needle.empty()) return from <= hay.size() ? from : npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (iequals(hay.substr(i, needle.size()), needle)) return i;
    return npos;
}

std::size_t findByte(std::string_view hay, char c, std::size_t from) {
    return hay.find(c, from);
}

}  // namespace tv
