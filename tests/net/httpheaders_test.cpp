// The header helpers from tables: values by name, blanks, sizes, media types,
// status codes and the request lines as they go out and are reported.
#include "net/httpheaders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tv {
namespace {

using namespace std::string_literals;

// An absent field and an empty one both give "", so "Content" and "X-Empty" look alike to a
// caller. Of the two Content-Type lines the first wins, whatever the case of its name.
TEST(HttpHeaders, ValueByNameIsTheFirstLineWithoutRegardToCase) {
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type:  text/html \r\ncontent-type: second\r\n"
        "X-Tab:\tv\r\nX-Empty:\r\nLast: end";
    struct Case {
        const char* name;
        const char* value;
    };
    // The name asked for is trimmed and must then match in full: "Content" is no prefix match for
    // Content-Type, and a status line without a colon is not a field.
    const Case cases[] = {
        {"content-type", "text/html "},  // spaces after the colon only
        {" CONTENT-TYPE ", "text/html "},
        {"X-Tab", "\tv"},
        {"X-Empty", ""},
        {"Last", "end"},  // the block need not end in CR LF
        {"Content", ""},
        {"HTTP/1.1 200 OK", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(headerValueIn(head, c.name), c.value) << c.name;
    EXPECT_EQ(headerValueIn("", "a"), "");
}

TEST(HttpHeaders, BlanksSizesAndMediaTypes) {
    struct Trim {
        const char* in;
        const char* out;
    };
    // Only spaces and tabs count as blanks. A CR LF at either end stays, and blanks between words
    // are kept.
    for (const Trim& c : {Trim{" \t a b \t", "a b"}, Trim{"", ""}, Trim{"\t\t", ""},
                          Trim{"\r\nx\r\n", "\r\nx\r\n"}})
        EXPECT_EQ(trimBlanks(c.in), c.out) << c.in;

    struct Size {
        const char* in;
        std::int64_t out;
    };
    // Blanks around the digits are allowed, but anything else makes the whole text 0, so an
    // unreadable size and a real 0 look the same. The limit is by digit count: 19 digits can pass
    // the 64-bit maximum, so even 1000000000000000000, which would fit, gives 0.
    const Size sizes[] = {
        {"1000", 1000},
        {" \t3000000000\t ", 3000000000LL},
        {"999999999999999999", 999999999999999999LL},  // 18 digits
        {"1000000000000000000", 0},                    // 19: more than it can be sure of
        {"", 0},
        {"-5", 0},
        {"12a", 0},
        {"1 2", 0},
    };
    for (const Size& c : sizes) EXPECT_EQ(parseSize(c.in), c.out) << c.in;
    EXPECT_EQ(clampedSize(-1), 0);
    EXPECT_EQ(clampedSize(42), 42);

    struct Type {
        const char* in;
        const char* out;
    };
    // The type is what stands before the first semicolon, trimmed; ";x" has nothing there and
    // gives "".
    for (const Type& c :
         {Type{"text/html; charset=x", "text/html"}, Type{" text/html\t", "text/html"},
          Type{"text/plain;", "text/plain"}, Type{";x", ""}, Type{"", ""}})
        EXPECT_EQ(mediaType(c.in), c.out) << c.in;
}

TEST(HttpHeaders, ContentLengthIsOnePlainNumber) {
    struct Case {
        const char* head;
        std::optional<std::int64_t> length;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 42\r\n", 42},
        {"HTTP/1.1 200 OK\r\ncontent-length:\t 007 \t", 7},
        {"HTTP/1.1 200 OK\r\nContent-Length: 42\r\nContent-Length: 42\r\n", 42},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", -1},
        {"", -1},
        {"X-Content-Length: 0x1\r\nContent-Length : 5\r\n", -1},  // neither is the header
        {"Content-Length: 999999999999999999", 999999999999999999LL},
        {"Content-Length: 0x9c2b", std::nullopt},
        {"Content-Length: 3951 5", std::nullopt},
        {"Content-Length: 42\r\nContent-Length: 43", std::nullopt},
        {"Content-Length: 42, 42", std::nullopt},
        {"Content-Length: -1", std::nullopt},
        {"Content-Length: +1", std::nullopt},
        {"Content-Length:", std::nullopt},
        {"Content-Length: \t", std::nullopt},
        {"Content-Length: 1000000000000000000", std::nullopt},  // 19 digits
        {"Content-Length: 4x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        std::optional<std::int64_t> got = ContentLengthOf(c.head);
        ASSERT_EQ(got.has_value(), c.length.has_value());
        if (got) EXPECT_EQ(*got, *c.length);
    }
}

TEST(HttpHeaders, StatusLineCode) {
    struct Case {
        const char* line;
        int code;
    };
    // The code is the second word whatever the protocol version; 0 means it is missing or not a
    // number.
    const Case cases[] = {
        {"HTTP/1.1 200 OK", 200}, {"HTTP/1.0 404 Not Found", 404},
        {"HTTP/2 301", 301},      {"HTTP/1.1 100 Continue", 100},
        {"HTTP/1.1", 0},          {"HTTP/1.1 x", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(statusLineCode(c.line), c.code) << c.line;
}

TEST(HttpHeaders, RequestLinesCarryNoLineBreakOfTheirOwn) {
    struct Case {
        std::string headers;
        std::vector<std::string> lines;
    };
    // Only CR LF together ends a line. A lone CR or LF is dropped and the text around it joined,
    // so "a\nX-Evil: 2" cannot become a second header line. Empty lines vanish.
    const Case cases[] = {
        {"", {}},
        {"User-Agent: a\r\naccept: */html\r\n", {"User-Agent: a", "accept: */html"}},
        {"Referer: a\nX-Evil: 2\r\n\r\nlast", {"Referer: aX-Evil: 2", "last"}},
        {"\r\n\r\n", {}},
        {"a\rb", {"ab"}},
    };
    for (const Case& c : cases) EXPECT_EQ(requestHeaderLines(c.headers), c.lines) << c.headers;
}

TEST(HttpHeaders, RequestBlockIsReportedNulSeparated) {
    struct Case {
        std::string block;
        std::string reported;
    };
    // The s suffix keeps the length of the literal; as a plain C string the expected text would
    // end at its first NUL. NULs stand between lines only, none at the end, and the empty line
    // after the headers leaves no trace.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", "GET / HTTP/1.1\0Host: h"s},
        {"GET / HTTP/1.1\r\n\r\nAccept: x", "GET / HTTP/1.1\0Accept: x"s},
        {"", ""},
        {"\r\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(nulSeparatedLines(c.block), c.reported);
}

}  // namespace
}  // namespace tv
