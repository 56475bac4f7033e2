// Fuzzes ReadDrop over a drop's three formats, cut from the input at its
// first two NUL bytes (uri-list, HTML, text; a part left out is a format not
// offered): every address is one trimmed, non-empty line; none of a
// uri-list's is a comment; the HTML is passed on as it came; nothing readable
// means no content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/strutil.h"
#include "fuzz_support.h"
#include "main/maindrop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in = tv::fuzz::asText(data, size);
    tv::DropFormats f;
    std::string_view parts[3];
    int count = 0;
    while (count < 3) {
        std::size_t nul = count < 2 ? in.find('\0') : std::string_view::npos;
        parts[count++] = in.substr(0, nul);
        if (nul == std::string_view::npos) break;
        in.remove_prefix(nul + 1);
    }
    if (count > 0 && !parts[0].empty()) f.uriList = std::string(parts[0]);
    if (count > 1) f.html = std::string(parts[1]);
    if (count > 2) f.text = std::string(parts[2]);

    const tv::DropContent d = tv::ReadDrop(f);
    using Kind = tv::DropContent::Kind;
    for (const std::string& a : d.addresses) {
        FUZZ_CHECK(!a.empty());
        FUZZ_CHECK(a.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(tv::trimSpaces(a).size() == a.size());
    }
    FUZZ_CHECK((d.kind == Kind::Addresses) == !d.addresses.empty());
    if (d.kind == Kind::Html) FUZZ_CHECK(f.html && d.html == *f.html);
    if (d.kind == Kind::None) {
        FUZZ_CHECK(!f.uriList || tv::UriListAddresses(*f.uriList).empty());
        FUZZ_CHECK(!f.text || tv::DropLines(*f.text).empty());
    }
    if (f.uriList && !tv::UriListAddresses(*f.uriList).empty()) {
        FUZZ_CHECK(d.kind == Kind::Addresses);
        for (const std::string& a : d.addresses) FUZZ_CHECK(a[0] != '#');
    }
    return 0;
}
