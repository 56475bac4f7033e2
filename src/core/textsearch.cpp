// Substring search used by every pass of the link scanner and by the string
// replacements. Candidates are found by comparing the needle's first, second
// and last byte against a whole vector of text positions at once (SSE2 on
// every x86-64, AVX2 when the processor has it, chosen once at run time); only
// positions where all three match are compared in full.
#include "core/textsearch.h"

#include <cstdint>
#include <cstring>

#include "core/strutil.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TV_SEARCH_X86 1
#endif

namespace tv {
namespace {

inline bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The filter compares (byte | mask) with target. For a letter under case
// folding, mask 0x20 maps both cases (and nothing else) onto the lower case;
// every other byte must match exactly.
struct ByteKey {
    char target;
    char mask;
};

template <bool Fold>
inline ByteKey keyFor(char c) {
    if (Fold && isAsciiLetter(c)) return {asciiLower(c), 0x20};
    return {c, 0};
}

template <bool Fold>
inline bool sameByte(char h, char n) {
    return Fold ? asciiLower(h) == asciiLower(n) : h == n;
}

// Compares the bytes between the first and the last one.
template <bool Fold>
inline bool middleEqual(const char* h, const char* n, std::size_t len) {
    if constexpr (!Fold) {
        return std::memcmp(h, n, len) == 0;
    } else {
        for (std::size_t i = 0; i < len; ++i)
            if (asciiLower(h[i]) != asciiLower(n[i])) return false;
        return true;
    }
}

// Checks the candidate at `pos` whose filtered bytes already matched.
template <bool Fold>
inline bool verify(const char* h, std::size_t pos, const char* n, std::size_t nlen) {
    return nlen <= 2 || middleEqual<Fold>(h + pos + 1, n + 1, nlen - 2);
}

// Plain loop for the positions that no longer fill a whole vector.
template <bool Fold>
std::size_t findScalar(const char* h, std::size_t hlen, const char* n, std::size_t nlen,
                       std::size_t i) {
    const std::size_t lastOff = nlen - 1;
    for (; i + lastOff < hlen; ++i) {
        if (sameByte<Fold>(h[i], n[0]) && sameByte<Fold>(h[i + lastOff], n[lastOff]) &&
            verify<Fold>(h, i, n, nlen))
            return i;
    }
    return npos;
}

#if defined(TV_SEARCH_X86) && defined(__SSE2__)

// Also the tail of the AVX2 search, kept out of line so that the AVX2 loop
// does not pay for its registers.
template <bool Fold>
__attribute__((noinline)) std::size_t findSse2(const char* h, std::size_t hlen, const char* n,
                                               std::size_t nlen, std::size_t i) {
    const std::size_t lastOff = nlen - 1;
    const std::size_t midOff = nlen > 2 ? 1 : 0;  // as in the AVX2 search
    const ByteKey fk = keyFor<Fold>(n[0]), mk = keyFor<Fold>(n[midOff]),
                  lk = keyFor<Fold>(n[lastOff]);
    const __m128i ft = _mm_set1_epi8(fk.target), fm = _mm_set1_epi8(fk.mask);
    const __m128i mt = _mm_set1_epi8(mk.target), mm = _mm_set1_epi8(mk.mask);
    const __m128i lt = _mm_set1_epi8(lk.target), lm = _mm_set1_epi8(lk.mask);
    // A block covers the starts i .. i+15 and so reads up to h[i + 15 + lastOff].
    while (i + 16 + lastOff <= hlen) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + midOff));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + lastOff));
        const __m128i eq = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, fm), ft),
                                                       _mm_cmpeq_epi8(_mm_or_si128(b, mm), mt)),
                                         _mm_cmpeq_epi8(_mm_or_si128(c, lm), lt));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(eq));
        while (mask != 0) {
            const std::size_t pos = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (verify<Fold>(h, pos, n, nlen)) return pos;
            mask &= mask - 1;
        }
        i += 16;
    }
    return findScalar<Fold>(h, hlen, n, nlen, i);
}

// Bit k set: text position at+k holds the needle's first byte, at+k+midOff
// its second (or again its first) and at+k+lastOff its last byte.
struct Avx2Keys {
    __m256i ft, fm, mt, mm, lt, lm;
};

template <bool Fold>
__attribute__((target("avx2"))) inline Avx2Keys avx2Keys(const char* n, std::size_t midOff,
                                                         std::size_t lastOff) {
    const ByteKey f = keyFor<Fold>(n[0]), m = keyFor<Fold>(n[midOff]), l = keyFor<Fold>(n[lastOff]);
    return {_mm256_set1_epi8(f.target), _mm256_set1_epi8(f.mask),   _mm256_set1_epi8(m.target),
            _mm256_set1_epi8(m.mask),   _mm256_set1_epi8(l.target), _mm256_set1_epi8(l.mask)};
}

__attribute__((target("avx2"))) inline __m256i avx2Candidates(const char* at, std::size_t midOff,
                                                              std::size_t lastOff,
                                                              const Avx2Keys& k) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + midOff));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + lastOff));
    return _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, k.fm), k.ft),
                                             _mm256_cmpeq_epi8(_mm256_or_si256(b, k.mm), k.mt)),
                            _mm256_cmpeq_epi8(_mm256_or_si256(c, k.lm), k.lt));
}

template <bool Fold>
__attribute__((target("avx2"))) std::size_t findAvx2(const char* h, std::size_t hlen, const char* n,
                                                     std::size_t nlen, std::size_t i) {
    const std::size_t lastOff = nlen - 1;
    // The second byte joins the filter: in a page, the first and the last
    // byte of a needle alone match far too often ('h' and '/' of "http://"
    // in every href="/...).
    const std::size_t midOff = nlen > 2 ? 1 : 0;
    const Avx2Keys keys = avx2Keys<Fold>(n, midOff, lastOff);
    // Two blocks per round with one branch for both: most rounds have no
    // candidate at all.
    while (i + 64 + lastOff <= hlen) {
        const __m256i e0 = avx2Candidates(h + i, midOff, lastOff, keys);
        const __m256i e1 = avx2Candidates(h + i + 32, midOff, lastOff, keys);
        if (_mm256_movemask_epi8(_mm256_or_si256(e0, e1)) != 0) {
            std::uint64_t mask =
                static_cast<std::uint32_t>(_mm256_movemask_epi8(e0)) |
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(e1)))
                    << 32;
            while (mask != 0) {
                const std::size_t pos = i + static_cast<std::size_t>(__builtin_ctzll(mask));
                if (verify<Fold>(h, pos, n, nlen)) return pos;
                mask &= mask - 1;
            }
        }
        i += 64;
    }
    while (i + 32 + lastOff <= hlen) {
        auto mask = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(avx2Candidates(h + i, midOff, lastOff, keys)));
        while (mask != 0) {
            const std::size_t pos = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (verify<Fold>(h, pos, n, nlen)) return pos;
            mask &= mask - 1;
        }
        i += 32;
    }
    return findSse2<Fold>(h, hlen, n, nlen, i);
}

#endif

using FindFn = std::size_t (*)(const char*, std::size_t, const char*, std::size_t, std::size_t);

struct Finders {
    FindFn exact;
    FindFn folded;
};

Finders pickFinders() {
#if defined(TV_SEARCH_X86) && defined(__SSE2__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return {&findAvx2<false>, &findAvx2<true>};
    return {&findSse2<false>, &findSse2<true>};
#else
    return {&findScalar<false>, &findScalar<true>};
#endif
}

// Chosen before main, so a search pays no guard for the choice.
const Finders gFinders = pickFinders();

const Finders& finders() {
    return gFinders;
}

// Handles what every search shares: the empty needle (found at `from`, as
// std::string_view::find has it) and needles that cannot fit.
inline bool trivial(std::string_view hay, std::string_view needle, std::size_t from,
                    std::size_t& result) {
    if (from > hay.size()) {
        result = npos;
        return true;
    }
    if (needle.empty()) {
        result = from;
        return true;
    }
    if (needle.size() > hay.size() - from) {
        result = npos;
        return true;
    }
    return false;
}

}  // namespace

std::size_t findExact(std::string_view hay, std::string_view needle, std::size_t from) {
    std::size_t result;
    if (trivial(hay, needle, from, result)) return result;
    if (needle.size() == 1) return findByte(hay, needle[0], from);
    return finders().exact(hay.data(), hay.size(), needle.data(), needle.size(), from);
}

std::size_t findNoCase(std::string_view hay, std::string_view needleLower, std::size_t from) {
    std::size_t result;
    if (trivial(hay, needleLower, from, result)) return result;
    if (needleLower.size() == 1 && !isAsciiLetter(needleLower[0]))
        return findByte(hay, needleLower[0], from);
    return finders().folded(hay.data(), hay.size(), needleLower.data(), needleLower.size(), from);
}

std::size_t findByte(std::string_view hay, char c, std::size_t from) {
    if (from >= hay.size()) return npos;
    const void* hit = std::memchr(hay.data() + from, c, hay.size() - from);
    if (hit == nullptr) return npos;
    return static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
}

}  // namespace tv
