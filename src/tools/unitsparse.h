// The units parser of the preferences' number boxes: "1m 30s" as
// milliseconds, "1.5kb" as bytes. A unit counts only when it follows its
// number directly; one written after a blank is a piece of its own worth 0.
#pragma once

#include <string>
#include <string_view>

namespace tv {

enum class UnitsMode : int {
    Size = 0,   // bytes: k, kb, kbs; m, mb, mbs, mo
    Time = 1,   // milliseconds: ms; s, sec, secs; m, min, mins
    Plain = 2,  // the leading number of the text (any other mode number)
};

// The value as a whole number without separators, rounded halves to even
// from a single-precision sum; "" for 0. A sum beyond single precision gives
// "inf" (or "nan" for infinities of both signs), which no integer box takes.
std::string UnitsParse(std::string_view text, int mode);
inline std::string UnitsParse(std::string_view text, UnitsMode mode) {
    return UnitsParse(text, static_cast<int>(mode));
}

// The number at the start of s (sign, digits, a fraction, an exponent); 0
// when s starts with none.
double UnitsLeadingNumber(std::string_view s);

}  // namespace tv
