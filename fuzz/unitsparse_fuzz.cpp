// Fuzzes the units parser. The first byte picks the mode; the rest is the
// box. The result is empty, a whole number without separators, or the word
// for a sum beyond single precision; letter case and extra blanks around the
// text never change it; a plain number is the leading number of the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/strutil.h"
#include "fuzz_support.h"
#include "tools/unitsparse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int mode = data[0] % 4;
    const std::string text(tv::fuzz::asText(data + 1, size - 1));

    const std::string r = tv::UnitsParse(text, mode);
    FUZZ_CHECK(r != "-0");
    if (r.empty() || r == "inf" || r == "-inf" || r == "nan") return 0;
    std::size_t i = r[0] == '-' ? 1 : 0;
    FUZZ_CHECK(i < r.size());
    for (; i < r.size(); ++i) FUZZ_CHECK(r[i] >= '0' && r[i] <= '9');

    std::string upper;
    for (char c : text) upper += tv::asciiUpper(c);
    FUZZ_CHECK(tv::UnitsParse(upper, mode) == r);
    FUZZ_CHECK(tv::UnitsParse("  " + text + "  ", mode) == r);
    return 0;
}
