// The units parser: normalise the text, spell every unit as one letter, then
// add up the pieces between blanks, each its leading number times its unit.
#include "tools/unitsparse.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/strutil.h"

namespace tv {

namespace {

// Turns a text such as "1m 30s" into a whole number written as digits. UnitsParse() rewrites the
// unit spellings to single letters, cuts the text at blanks, and has UnitsLeadingNumber() read the
// number at the front of each piece. Nothing is kept between calls.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

double UnitsLeadingNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // Covers "", "-", "." and "kb": without a digit there is no number, whatever sign or point was
    // passed over.
    if (digits == 0) return 0.0;
    std::size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        // The exponent counts only when a digit follows, so "2e3" is read whole while "2em" ends
        // after the 2.
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            end = j;
        }
    }
    // strtod needs a terminated copy; the span is short after the scan.
    std::string number(s.substr(0, end));
    return std::strtod(number.c_str(), nullptr);
}

std::string UnitsParse(std::string_view text, int mode) {
    std::string t = toLower(trimSpaces(text));
    // The unit patterns below end in a blank, so that they match only at the end of a piece. The
    // added blank lets the last piece match too: "1.5kb" becomes "1.5kb ", then "1.5k ", and gives
    // 1536.
    t = replaceAll(t, "  ", " ") + " ";

    float sum = 0.0f;
    if (mode == 0 || mode == 1) {
        struct Unit {
            char letter;
            double factor;
        };
        std::vector<Unit> units;
        if (mode == 0) {
            for (const char* from : {"kbs ", "kb "}) t = replaceAll(t, from, "k ");
            for (const char* from : {"mbs ", "mb ", "mo "}) t = replaceAll(t, from, "m ");
            units = {{'k', 1024.0}, {'m', 1048576.0}};
        } else {
            // Milliseconds are the base, so their unit is simply removed. Left in place, "250ms"
            // would end in "s" and be multiplied by 1000.
            t = replaceAll(t, "ms ", " ");
            for (const char* from : {"mins ", "min "}) t = replaceAll(t, from, "m ");
            for (const char* from : {"secs ", "sec "}) t = replaceAll(t, from, "s ");
            units = {{'s', 1000.0}, {'m', 60000.0}};
        }
        std::size_t start = 0;
        // After the trailing blank, start equals the size once; that last piece is empty and adds
        // 0.
        while (start <= t.size()) {
            std::size_t blank = t.find(' ', start);
            if (blank == std::string::npos) blank = t.size();
            std::string_view piece(t.data() + start, blank - start);
            double v = UnitsLeadingNumber(piece);
            if (!piece.empty())
                for (const Unit& u : units)
                    if (piece.back() == u.letter) v *= u.factor;
            // "1m 30s" adds 60000 and 30000 to 90000. The sum is single precision, so whole
            // numbers above 16777216 may lose their last digits.
            sum += static_cast<float>(v);
            start = blank + 1;
        }
    } else {
        sum = static_cast<float>(UnitsLeadingNumber(t));
    }

    if (sum == 0.0f) return {};
    if (!std::isfinite(sum)) return std::isnan(sum) ? "nan" : (sum < 0 ? "-inf" : "inf");
    const double rounded = roundHalfEven(static_cast<double>(sum));
    if (rounded == 0.0) return "0";  // never "-0"
    // The largest finite float has 39 digits, so 64 characters hold it with its sign.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", rounded);
    return buf;
}

}  // namespace tv
