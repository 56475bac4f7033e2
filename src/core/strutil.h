// Byte-string helpers shared by every subsystem. Text is bytes; "without
// regard to case" means ASCII case folding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tv {

inline constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
inline constexpr char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
std::string toLower(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
bool istartsWith(std::string_view s, std::string_view prefix);

// Removes leading and trailing spaces (only the space character, as the
// original's Trim does).
std::string_view trimSpaces(std::string_view s);

// Control characters: the bytes below 32 (CR, LF, TAB among them) and DEL.
// A text that goes into one line of a file or a request must hold none.
bool hasControlChars(std::string_view s);
std::string withoutControlChars(std::string_view s);

// Every non-overlapping occurrence of `from`, left to right, in one pass.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
// The same, matching `from` without regard to case.
std::string ireplaceAll(std::string_view s, std::string_view from, std::string_view to);

// Every byte for which `escape` says yes becomes "%" and two upper-case hex
// digits; the others stay.
std::string percentEscape(std::string_view s, bool (*escape)(unsigned char));

// The folder text with one "/" at its end: "" becomes "/", "a" and "a/" both
// become "a/".
std::string WithTrailingSlash(std::string_view folder);
inline void AddTrailingSlash(std::string& folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
}

// Rounds to the nearest integer, halves to the even neighbour.
double roundHalfEven(double v);

}  // namespace tv
