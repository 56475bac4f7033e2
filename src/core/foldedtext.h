// Case-folded hashing and comparison of texts, eight bytes at a time: the link
// list's index and the filter pad's multiset hash and compare a million texts
// of 40 to 80 bytes, where a byte loop would dominate. A-Z fold to a-z; bytes
// from 0x80 on stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tv {

namespace folded {

inline std::uint64_t loadWord(const char* p, std::size_t n) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
}

inline std::uint64_t foldWord(std::uint64_t x) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::uint64_t low7 = x & ~kHigh;
    std::uint64_t atLeastA = low7 + 0x3F3F3F3F3F3F3F3Full;  // high bit set from 'A' on
    std::uint64_t aboveZ = low7 + 0x2525252525252525ull;    // high bit set above 'Z'
    std::uint64_t upper = atLeastA & ~aboveZ & ~x & kHigh;  // bytes >= 0x80 never fold
    return x | (upper >> 2);                                // 0x80 >> 2 is the case bit
}

}  // namespace folded

// A 64-bit hash of the text with A-Z folded to a-z.
inline std::uint64_t FoldedHash(std::string_view s) {
    using folded::foldWord;
    using folded::loadWord;
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        h = (h ^ foldWord(loadWord(s.data() + i, 8))) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    if (i < s.size()) {
        h = (h ^ foldWord(loadWord(s.data() + i, s.size() - i))) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    h *= 0x94D049BB133111EBull;
    h ^= h >> 32;
    return h;
}

// The two texts are equal with A-Z folded to a-z.
inline bool EqualFolded(std::string_view a, std::string_view b) {
    using folded::foldWord;
    using folded::loadWord;
    if (a.size() != b.size()) return false;
    std::size_t i = 0;
    for (; i + 8 <= a.size(); i += 8)
        if (foldWord(loadWord(a.data() + i, 8)) != foldWord(loadWord(b.data() + i, 8)))
            return false;
    std::size_t rest = a.size() - i;
    return rest == 0 ||
           foldWord(loadWord(a.data() + i, rest)) == foldWord(loadWord(b.data() + i, rest));
}

}  // namespace tv
