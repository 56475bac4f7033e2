// The SIMD substring search against plain references: std::string_view::find
// for the exact search and a naive folded loop for the case-insensitive one,
// on random texts, from every offset, for needles of 1 to 40 bytes.
#include "core/textsearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "core/strutil.h"

namespace tv {
namespace {

std::size_t naiveNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    if (from > hay.size()) return npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (iequals(hay.substr(i, needle.size()), needle)) return i;
    return npos;
}

// A heap block of exactly the text's size, so that a read past the end is
// caught by the sanitizer build.
struct ExactBuffer {
    explicit ExactBuffer(const std::string& s) : data(new char[s.size()]), size(s.size()) {
        s.copy(data.get(), s.size());
    }
    std::string_view view() const { return {data.get(), size}; }
    std::unique_ptr<char[]> data;
    std::size_t size;
};

// Letters of both cases and the bytes that differ from another one only in
// bit 0x20 without being letters: folding must not join them.
constexpr std::string_view kAlphabet = "aAbB@`[{ <>=\xc1\xe1";

std::string randomText(std::mt19937& rng, std::size_t len) {
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string s(len, ' ');
    for (char& c : s) c = kAlphabet[pick(rng)];
    return s;
}

void checkAllOffsets(std::string_view hay, const std::string& needle) {
    const std::string lowered = toLower(needle);
    for (std::size_t from = 0; from <= hay.size() + 1; ++from) {
        ASSERT_EQ(findExact(hay, needle, from), hay.find(needle, from))
            << "needle '" << needle << "' from " << from << " in '" << hay << "'";
        ASSERT_EQ(findNoCase(hay, lowered, from), naiveNoCase(hay, needle, from))
            << "needle '" << needle << "' from " << from << " in '" << hay << "'";
    }
}

TEST(TextSearch, MatchesReferenceOnRandomTexts) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 6; ++round) {
        const std::string text = randomText(rng, 150 + static_cast<std::size_t>(round) * 17);
        const ExactBuffer buf(text);
        std::uniform_int_distribution<std::size_t> start(0, text.size() - 1);
        for (std::size_t len = 1; len <= 40; ++len) {
            // One needle that occurs (in another case, so the folded search
            // has to fold) and one that mostly does not.
            std::size_t at = start(rng) % (text.size() - len + 1);
            std::string present = text.substr(at, len);
            for (char& c : present) c = (rng() & 1) ? asciiUpper(c) : c;
            checkAllOffsets(buf.view(), text.substr(at, len));
            checkAllOffsets(buf.view(), present);
            checkAllOffsets(buf.view(), randomText(rng, len));
        }
    }
}

TEST(TextSearch, FindsAMatchAtEveryPlaceAroundBlockEdgesAndTheEnd) {
    // One occurrence placed at every position of texts whose lengths straddle
    // the 16- and 32-byte blocks and the two-block round, so that every
    // filter position and every tail length is taken.
    for (std::string_view needle :
         {"<a", " href=", "http://", "x", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"}) {
        const std::string lowered = toLower(needle);
        for (std::size_t len = needle.size(); len <= 140; len += (len < 70 ? 1 : 7)) {
            for (std::size_t at = 0; at + needle.size() <= len; ++at) {
                std::string text(len, '.');
                text.replace(at, needle.size(), needle);
                const ExactBuffer buf(text);
                ASSERT_EQ(findExact(buf.view(), needle, 0), at) << len << " " << at;
                ASSERT_EQ(findNoCase(buf.view(), lowered, 0), at) << len << " " << at;
                ASSERT_EQ(findExact(buf.view(), needle, at + 1), npos);
            }
        }
    }
}

TEST(TextSearch, EdgeCases) {
    EXPECT_EQ(findExact("abc", "abcd"), npos);  // needle longer than the text
    EXPECT_EQ(findNoCase("ABC", "abcd"), npos);
    EXPECT_EQ(findExact("", "a"), npos);
    EXPECT_EQ(findExact("abc", "", 2), 2u);  // empty needle: as std::string_view::find
    EXPECT_EQ(findExact("abc", "", 3), 3u);
    EXPECT_EQ(findExact("abc", "", 4), npos);
    EXPECT_EQ(findNoCase("abc", "c", 9), npos);
    EXPECT_EQ(findNoCase("xYz", "y"), 1u);
    EXPECT_EQ(findNoCase("a@b", "`"), npos);  // '@' and '`' are not one letter
    EXPECT_EQ(findNoCase("\xc1", "\xe1"), npos);
    EXPECT_EQ(findByte("abcabc", 'c', 3), 5u);
    EXPECT_EQ(findByte("abc", 'c', 3), npos);
}

TEST(TextSearch, ReplacementsStillWork) {
    EXPECT_EQ(replaceAll("a  b   c", "  ", " "), "a b  c");
    EXPECT_EQ(replaceAll("abc", "x", "y"), "abc");
    EXPECT_EQ(ireplaceAll("p?a=1&AMP;b=2&amp;c", "&amp;", "&"), "p?a=1&b=2&c");
}

}  // namespace
}  // namespace tv
