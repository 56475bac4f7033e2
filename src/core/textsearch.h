// Substring search for the scanner's many passes over large pages: a
// first/second/last-byte SIMD filter (SSE2 baseline, AVX2 chosen at run time) with
// exact and ASCII-case-insensitive variants.
#pragma once

#include <cstddef>
#include <string_view>

namespace tv {

inline constexpr std::size_t npos = std::string_view::npos;

// First occurrence of `needle` in `hay` at or after `from`, or npos.
std::size_t findExact(std::string_view hay, std::string_view needle, std::size_t from = 0);
// The same without regard to ASCII case. `needleLower` must already be lower case.
std::size_t findNoCase(std::string_view hay, std::string_view needleLower, std::size_t from = 0);
// First occurrence of the byte `c` at or after `from`, or npos.
std::size_t findByte(std::string_view hay, char c, std::size_t from = 0);

}  // namespace tv
