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
    // Tabs and line breaks are dropped first; the rest is what counts.
    std::string plain;
    for (char c : address)
        if (c != '\t' && c != '\r' && c != '\n') plain += c;
    FUZZ_CHECK(once.size() <= 259);
    if (plain.empty()) FUZZ_CHECK(once.empty());
    // Escaping at most triples a byte and resolving never lengthens a path,
    // so a short address always fits.
    if (!plain.empty() && plain.size() * 3 <= 259) FUZZ_CHECK(!once.empty());

    const std::string twice = tv::CanonicalizeUrl(once);
    FUZZ_CHECK(twice.size() <= 259);
    if (address.find('%') == std::string_view::npos) {
        FUZZ_CHECK(twice == once);
        // Without an authority there are no dot segments to resolve: the
        // address comes back as it is, unless it does not fit. A backslash
        // may become the "/" of an authority, so addresses with one are left
        // out.
        const std::size_t colon = plain.find(':');
        const bool authority =
            colon != std::string::npos &&
            (plain.compare(colon + 1, 2, "//") == 0 || plain.find('\\') != std::string::npos);
        if (!authority) FUZZ_CHECK(once == plain || once.empty());
    }
    return 0;
}
