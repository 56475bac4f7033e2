// Fuzzes the cookies file reader with what a shared folder may hold: every
// line either gets through whole or is counted skipped (or is a comment or
// empty), and nothing that gets through holds a control character but the
// six tabs, or could read to curl as one of its commands.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "net/loginfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tv::fuzz::asText(data, size);
    const tv::CookieFileLines r = tv::ParseCookieFile(text);
    FUZZ_CHECK(r.lines.size() + r.skipped <= size + 1);
    for (const std::string& line : r.lines) {
        FUZZ_CHECK(text.find(line) != std::string_view::npos);
        std::size_t tabs = 0;
        for (unsigned char c : line) {
            FUZZ_CHECK(c >= 0x20 || c == '\t');
            FUZZ_CHECK(c != 0x7F);
            tabs += c == '\t';
        }
        FUZZ_CHECK(tabs == 6);
        // curl reads a line with a colon before the first tab as a header.
        FUZZ_CHECK(line.substr(0, line.find('\t')).find(':') == std::string::npos);
    }
    return 0;
}
