// Fuzzes CanonicalizeUrl: the result never exceeds the 259-byte limit, and an
// address without "%" (whose escapes are all the function's own) comes out in
// a form that canonicalises to itself. With a "%" in the input it is not
// idempotent by design: the unescape step decodes what the input escaped, so
// "%2541" gives "%41" and then "A", and "%2E%2E" becomes a ".." segment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "url/tarvik_url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view address = tv::fuzz::asText(data, size);
    const std::string once = tv::CanonicalizeUrl(address);
    FUZZ_CHECK(once.size() <= 259);
    if (address.empty()) FUZZ_CHECK(once.empty());
    // Escaping at most triples a byte and resolving never lengthens a path,
    // so a short address always fits.
    if (!address.empty() && address.size() * 3 <= 259) FUZZ_CHECK(!once.empty());

    const std::string twice = tv::CanonicalizeUrl(once);
    FUZZ_CHECK(twice.size() <= 259);
    if (address.find('%') == std::string_view::npos) {
        FUZZ_CHECK(twice == once);
        // Without an authority there are no dot segments to resolve: the
        // address comes back unchanged, unless it does not fit.
        const std::size_t colon = address.find(':');
        const bool authority =
            colon != std::string_view::npos && address.substr(colon + 1, 2) == "//";
        if (!authority) FUZZ_CHECK(once == address || once.empty());
    }
    return 0;
}
