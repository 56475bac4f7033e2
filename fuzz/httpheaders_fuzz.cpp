// Fuzzes the header helpers with what a server may send: the input is split
// into a header name and a head block, and every helper must keep its word on
// it (values found inside the block, sizes never negative, a Content-Length
// taken only when it is one plain number, request lines without line breaks,
// the reported request block without CR LF).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "net/httpheaders.h"

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // First byte: name length (0 to 31); the name follows, the block is the rest.
    const std::string_view in = tv::fuzz::asText(data, size);
    const std::size_t nameLen =
        std::min<std::size_t>(static_cast<unsigned char>(in[0]) % 32, in.size() - 1);
    const std::string_view name = in.substr(1, nameLen);
    const std::string_view block = in.substr(1 + nameLen);

    const std::string value = tv::headerValueIn(block, name);
    FUZZ_CHECK(block.find(value) != std::string_view::npos);
    FUZZ_CHECK(value.find("\r\n") == std::string::npos);

    const std::string_view trimmed = tv::trimBlanks(value);
    FUZZ_CHECK(trimmed.empty() || (!blank(trimmed.front()) && !blank(trimmed.back())));
    const std::int64_t n = tv::parseSize(value);
    FUZZ_CHECK(n >= 0);
    if (n > 0) FUZZ_CHECK(trimmed.find_first_not_of("0123456789") == std::string_view::npos);

    // A length is taken only as the plain number every such line holds: what
    // the first line says, exactly; none when no line has the name.
    const std::optional<std::int64_t> length = tv::ContentLengthOf(block);
    const std::string first = tv::headerValueIn(block, "content-length");
    if (length && *length < 0) FUZZ_CHECK(first.empty());
    if (length && *length >= 0) {
        const std::string_view digits = tv::trimBlanks(first);
        FUZZ_CHECK(!digits.empty() && digits.find_first_not_of("0123456789") == digits.npos);
        FUZZ_CHECK(tv::parseSize(first) == *length);
    }

    const std::string type = tv::mediaType(value);
    FUZZ_CHECK(type.find(';') == std::string::npos);
    FUZZ_CHECK(type.empty() || (!blank(type.front()) && !blank(type.back())));

    const int code = tv::statusLineCode(block);
    FUZZ_CHECK(code >= -99 && code <= 999);

    for (const std::string& line : tv::requestHeaderLines(block)) {
        FUZZ_CHECK(!line.empty());
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    }
    const std::string reported = tv::nulSeparatedLines(block);
    FUZZ_CHECK(reported.find("\r\n") == std::string::npos);
    (void)tv::RequestNameFromHeaders(reported, "https");
    (void)tv::RequestNameFromHeaders(block, "");
    return 0;
}
