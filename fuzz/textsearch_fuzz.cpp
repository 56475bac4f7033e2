// Fuzzes the SIMD substring search under every scanner pass against
// std::string_view::find and a plain case-folding search: the input is split
// into a needle and a text, and the search is asked for every occurrence in
// turn, as the scanner asks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/strutil.h"
#include "core/textsearch.h"
#include "fuzz_support.h"

namespace {

std::size_t plainFindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    if (from > hay.size()) return tv::npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (tv::iequals(hay.substr(i, needle.size()), needle)) return i;
    return tv::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // First byte: needle length (0 to 15); the needle follows, the text is
    // the rest, read straight from the input so a read past it is caught.
    const std::string_view in = tv::fuzz::asText(data, size);
    const std::size_t nlen =
        std::min<std::size_t>(static_cast<unsigned char>(in[0]) % 16, in.size() - 1);
    const std::string_view needle = in.substr(1, nlen);
    const std::string_view hay = in.substr(1 + nlen);
    const std::string lowered = tv::toLower(needle);

    // Every occurrence in turn, as the scanner asks, then the ends.
    for (std::size_t from = 0;;) {
        const std::size_t hit = hay.find(needle, from);
        FUZZ_CHECK(tv::findExact(hay, needle, from) == hit);
        if (hit == tv::npos || needle.empty()) break;
        from = hit + 1;
    }
    for (std::size_t from = 0;;) {
        const std::size_t hit = plainFindNoCase(hay, lowered, from);
        FUZZ_CHECK(tv::findNoCase(hay, lowered, from) == hit);
        if (hit == tv::npos || lowered.empty()) break;
        from = hit + 1;
    }
    if (!needle.empty()) {
        for (std::size_t from = 0;;) {
            const std::size_t hit = hay.find(needle[0], from);
            FUZZ_CHECK(tv::findByte(hay, needle[0], from) == hit);
            if (hit == tv::npos) break;
            from = hit + 1;
        }
    }
    for (std::size_t from : {hay.size(), hay.size() + 1}) {
        FUZZ_CHECK(tv::findExact(hay, needle, from) == hay.find(needle, from));
        FUZZ_CHECK(tv::findNoCase(hay, lowered, from) == plainFindNoCase(hay, lowered, from));
    }
    return 0;
}
