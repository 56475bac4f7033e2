// Byte-string helpers: ASCII case folding, trimming, replacing, rounding.
#include "core/strutil.h"

#include <cfenv>
#include <cmath>

#include "core/textsearch.h"

namespace tv {

// Works on single bytes: folding changes A to Z only, so UTF-8 sequences pass through unchanged
// and lengths stay the same. replaceAll and ireplaceAll share one replacing loop and differ only
// in the search they hand to it.
std::string toLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

bool istartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

std::string_view trimSpaces(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

namespace {
bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}
}  // namespace

bool hasControlChars(std::string_view s) {
    for (char c : s)
        if (isControl(c)) return true;
    return false;
}

std::string withoutControlChars(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (!isControl(c)) out += c;
    return out;
}

namespace {
// An empty `from` returns the text unchanged; a search for it could match at the same place
// forever.
template <typename Find>
std::string replaceWith(std::string_view s, std::string_view from, std::string_view to, Find find) {
    if (from.empty()) return std::string(s);
    std::size_t pos = find(s, from, 0);
    if (pos == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t last = 0;
    while (pos != std::string_view::npos) {
        out.append(s.data() + last, pos - last);
        out.append(to);
        // The search resumes behind the match in s and never looks at inserted text, so replacing
        // "a" with "aa" ends. "aaa" with "aa" replaced by "b" gives "ba".
        last = pos + from.size();
        pos = find(s, from, last);
    }
    out.append(s.data() + last, s.size() - last);
    return out;
}
}  // namespace

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    return replaceWith(s, from, to, [](std::string_view h, std::string_view n, std::size_t p) {
        return findExact(h, n, p);
    });
}

std::string ireplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    // Folding keeps the length, which replaceWith needs to step over a match.
    std::string lowered = toLower(from);
    return replaceWith(s, lowered, to, [](std::string_view h, std::string_view n, std::size_t p) {
        return findNoCase(h, n, p);
    });
}

std::string percentEscape(std::string_view s, bool (*escape)(unsigned char)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        // Where char is signed, a byte such as 0xE9 would be negative and index before kHex. As
        // unsigned it gives "%E9".
        auto c = static_cast<unsigned char>(ch);
        if (escape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string WithTrailingSlash(std::string_view folder) {
    std::string s(folder);
    AddTrailingSlash(s);
    return s;
}

double roundHalfEven(double v) {
    // nearbyint honours the current rounding mode, which is to-nearest-even
    // unless someone changed it; make sure of it.
    if (std::fegetround() != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    // 2.5 gives 2 and 3.5 gives 4. Infinities pass through, so callers check the range before
    // casting.
    return std::nearbyint(v);
}

}  // namespace tv
