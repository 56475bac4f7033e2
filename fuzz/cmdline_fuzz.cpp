// Fuzzes CommandLine_Split: whatever the line holds, a hand-off name is only
// ever "tarvik.l" and two digits, a refused hand-off leaves nothing to act
// on, and an accepted one is exactly "/u:" address "/s:" name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/cmdline.h"
#include "core/strutil.h"
#include "fuzz_support.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(tv::fuzz::asText(data, size));
    const tv::CommandLineStart start = tv::CommandLine_Split(line);
    const std::string_view trimmed = tv::trimSpaces(line);

    const std::string& name = start.handoffFile;
    if (!name.empty()) {
        FUZZ_CHECK(name.size() == 10 && name.compare(0, 8, "tarvik.l") == 0);
        FUZZ_CHECK(isDigit(name[8]) && isDigit(name[9]));
    }

    if (start.form == tv::CommandLineStart::Form::Plain) {
        FUZZ_CHECK(trimmed.substr(0, 3) != "/u:");
        FUZZ_CHECK(name.empty() && start.error.empty());
        FUZZ_CHECK(start.address.find(' ') == std::string::npos);
        FUZZ_CHECK(trimmed.substr(0, start.address.size()) == start.address);
        FUZZ_CHECK(start.address.size() == trimmed.size() || trimmed[start.address.size()] == ' ');
    } else {
        FUZZ_CHECK(trimmed.substr(0, 3) == "/u:");
        if (!start.error.empty()) {
            FUZZ_CHECK(name.empty() && start.address.empty());
        } else {
            FUZZ_CHECK(!name.empty());
            FUZZ_CHECK("/u:" + start.address + "/s:" + name == trimmed);
            // The address ends at the first "/s:tarvik.l" after its third
            // character.
            FUZZ_CHECK(start.address.find("/s:tarvik.l", 3) == std::string::npos);
        }
    }
    return 0;
}
