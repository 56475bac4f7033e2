// The address helpers: scheme table, splits, small text helpers, file:
// addresses and canonicalisation.
#include "url/tarvik_url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

TEST(TarvikUrl, SchemeTableAndValidity) {
    // The list check below is exact in order and length, so a second call that appended the
    // entries again would fail it.
    UrlSchemesInit();
    UrlSchemesInit();  // a second call does nothing
    // First match wins, so "telnet://" must come before "telnet:".
    EXPECT_EQ(KnownSchemes(),
              (std::vector<std::string>{"http://", "https://", "ftp://", "mms://", "gopher://",
                                        "file://", "telnet://",
                                        "mailto:", "callto:", "news:", "javascript:", "telnet:"}));
    // A known scheme at the start is enough, in any letter case. What follows it need not look
    // like a host.
    for (const char* valid : {"HTTP://X", "Ftp://x", "mailto:a@b", "javascript:void(0)", "news:x"})
        EXPECT_TRUE(IsValidUrl(valid)) << valid;
    // "http:/x" fails because the table entry has two slashes, and "//host/x" because it names no
    // scheme at all.
    for (const char* invalid : {"www.x/", "/a/b.html", "", "http:/x", "//host/x"})
        EXPECT_FALSE(IsValidUrl(invalid)) << invalid;
    // The result is the lower-case table entry, not the text as it was typed.
    EXPECT_EQ(UrlSchemePrefix("TELNET://h"), "telnet://");
    EXPECT_EQ(UrlSchemePrefix("telnet:h"), "telnet:");
    // "ht" begins several entries but holds none of them whole, so nothing matches.
    EXPECT_EQ(UrlSchemePrefix("ht"), "");
}

TEST(TarvikUrl, ServerSplitAndBase) {
    // The server part keeps the scheme and the user info but stops before the port.
    EXPECT_EQ(UrlServer("http://u@h:81/a"), "http://u@h");
    EXPECT_EQ(UrlServer("http://h"), "http://h");
    EXPECT_EQ(UrlServer("h/x"), "");

    std::string prefix, user, host, port, path;
    // The prefix keeps its "://" and the path its leading "/", while the "@" and ":" between the
    // pieces belong to none of them.
    ASSERT_TRUE(UrlSplit("http://u@h:81/a/b.zip", prefix, user, host, port, path));
    EXPECT_EQ(prefix + "|" + user + "|" + host + "|" + port + "|" + path,
              "http://|u|h|81|/a/b.zip");
    std::string p2, u2, h2, o2, a2;
    ASSERT_TRUE(UrlSplit("http://h", p2, u2, h2, o2, a2));
    EXPECT_EQ(h2, "h");
    EXPECT_EQ(a2, "");
    // Without a known scheme the split reports failure, even though the text has a slash.
    EXPECT_FALSE(UrlSplit("x/y", p2, u2, h2, o2, a2));
    // Without "@" or ":" the user info and the port are not touched.
    std::string p3, u3 = "keep", h3, o3 = "keep", a3 = "keep";
    // The path also starts as "keep" but comes back empty. A caller that reuses its strings must
    // therefore clear user and port itself before the call.
    ASSERT_TRUE(UrlSplit("ftp://h", p3, u3, h3, o3, a3));
    EXPECT_EQ(p3 + "|" + u3 + "|" + h3 + "|" + o3 + "|" + a3, "ftp://|keep|h|keep|");

    // The cut falls after the last slash of the path, so the file name goes together with its
    // query.
    EXPECT_EQ(UrlBase("http://h/a/b.html?x=1"), "http://h/a/");
    EXPECT_EQ(UrlBase(""), "");
}

TEST(TarvikUrl, HostPortSplitsAtTheFirstColon) {
    const struct {
        const char* text;
        const char* host;
        const char* port;
        // Tells "h:" from "h": both give an empty port, but only the first has the colon. The port
        // is plain text and isn't checked as a number, so "h:81:82" yields "81:82".
        bool hasPort;
    } cases[] = {
        {"h:81", "h", "81", true}, {"h", "h", "", false},           {"h:", "h", "", true},
        {":81", "", "81", true},   {"h:81:82", "h", "81:82", true}, {"", "", "", false},
    };
    for (const auto& c : cases) {
        const HostPort hp = SplitHostPort(c.text);
        EXPECT_EQ(hp.host, c.host) << c.text;
        EXPECT_EQ(hp.port, c.port) << c.text;
        EXPECT_EQ(hp.hasPort, c.hasPort) << c.text;
    }
}

TEST(TarvikUrl, SmallTextHelpers) {
    std::string folder = "untouched", file;
    SplitLastSlash("a/b/c.zip", folder, file);
    EXPECT_EQ(folder, "a/b");
    EXPECT_EQ(file, "c.zip");
    // Set again because the first split stored "a/b". Text without a slash must leave the folder
    // alone and fill only the file.
    folder = "untouched";
    SplitLastSlash("c.zip", folder, file);
    EXPECT_EQ(folder, "untouched");
    EXPECT_EQ(file, "c.zip");
    // The cut is at the last "#", so an earlier one stays in the result.
    EXPECT_EQ(StripFragment("p.html#x#y"), "p.html#x");
    EXPECT_EQ(StripFragment("p.html"), "p.html");
    EXPECT_EQ(StripFragment(""), "");
    // The entity matches in any letter case, and the unfinished "&am" at the end passes through
    // unchanged.
    EXPECT_EQ(DecodeAmpEntity("a&amp;b&AMP;c&Amp;&am"), "a&b&c&&am");
}

TEST(TarvikUrl, FileUrls) {
    EXPECT_TRUE(IsFileUrl("FILE:///x"));
    EXPECT_FALSE(IsFileUrl("file:/x"));
    // Three slashes mean an empty host, so the path begins at the third. "localhost" in the next
    // case counts as an empty host too.
    EXPECT_EQ(FileUrlToPath("file:///home/u/x.zip"), "/home/u/x.zip");
    EXPECT_EQ(FileUrlToPath("file://localhost/home/u/x.zip"), "/home/u/x.zip");
    // Any other host becomes the start of a "//server" path, and the query is cut off.
    EXPECT_EQ(FileUrlToPath("file://server/share/f.txt?q=1"), "//server/share/f.txt");
    EXPECT_EQ(FileUrlToPath("file:///"), "/");
    // The host is compared without regard to case and after its port is removed. The fragment is
    // dropped like a query.
    EXPECT_EQ(FileUrlToPath("file://LocalHost:81/x#f"), "/x");
    // With only two slashes "C:" sits in the host position, so it is read as host "C" with an
    // empty port and loses its colon.
    EXPECT_EQ(FileUrlToPath("file://C:/dir/f.txt"), "//C/dir/f.txt");
}

TEST(TarvikUrl, CanonicalizeResolvesDotSegmentsAndEscapes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"http://h/a/./b/../c.html", "http://h/a/c.html"},
        {"http://h/a/b/..", "http://h/a/"},
        {"http://h/../../x", "http://h/x"},
        {"http://h/a/.", "http://h/a/"},
        {"http://h/a/..?q=../x", "http://h/?q=../x"},
        {"http://h/my%20file%2Ezip", "http://h/my file.zip"},
        {"http://h/a b/c", "http://h/a b/c"},
        {"http://h/%41%zz%4", "http://h/A%zz%4"},
        {"http://h", "http://h"},
        {"mailto:a@b/../c", "mailto:a@b/../c"},
        {"my scheme://h/a/../b", "my scheme://h/b"},
        // Query and fragment keep their dot segments, also without a path.
        {"http://h/a/b?x=/../c", "http://h/a/b?x=/../c"},
        {"http://h?x=/../y", "http://h?x=/../y"},
        {"http://h#/a/../b", "http://h#/a/../b"},
        {"http://h/a/..#x/../y", "http://h/#x/../y"},
        // Backslashes separate in web addresses, up to the query.
        {"http://h/a\\..\\b.zip", "http://h/b.zip"},
        {"ftp://h\\a/../b?q=\\x", "ftp://h/b?q=\\x"},
        {"file:///home/u/a\\b", "file:///home/u/a\\b"},
        {"file:///home/u/../x", "file:///home/x"},
        {"ht\ttp://h/a\r\nb\t", "http://h/ab"},
        // Case and bytes above 127 stay as they are.
        {"HTTP://Host/A/../B", "HTTP://Host/B"},
        {"http://h/caf\xC3\xA9%20x", "http://h/caf\xC3\xA9 x"},
        {"http://h/100%", "http://h/100%"},
        // The escapes of "?" and "#" stay: decoded, they would start a query
        // or a fragment and name another resource.
        {"http://h/dir/a%3Fb.zip", "http://h/dir/a%3Fb.zip"},
        {"http://h/dir/a%3fb%23c%2E.zip", "http://h/dir/a%3fb%23c..zip"},
        {"http://h/a%23/../b?x=%3F%3d#f%23", "http://h/b?x=%3F=#f%23"},
        {"http://h/%253F", "http://h/%3F"},
    };
    for (const Case& c : cases) EXPECT_EQ(CanonicalizeUrl(c.in), c.out) << c.in;
}

TEST(TarvikUrl, CanonicalizeLengthLimit) {
    std::string base = "http://h/";
    // The base has 9 characters, so 250 letters bring the address to exactly 259, the longest
    // accepted. One more gives an empty result, not a shortened one.
    std::string fits = base + std::string(259 - base.size(), 'a');
    EXPECT_EQ(CanonicalizeUrl(fits), fits);
    EXPECT_EQ(CanonicalizeUrl(fits + "a"), "");
    // The limit holds for the escaped form: 90 spaces need 270 characters.
    EXPECT_EQ(CanonicalizeUrl(base + std::string(90, ' ')), "");
    // Dot segments that shrink the address below the limit are fine.
    std::string longWithDots = base + std::string(200, 'b') + "/../" + std::string(50, 'c');
    // The input has 9 + 200 + 4 + 50 = 263 characters, but ".." removes the long segment and
    // leaves 59. The limit is thus applied to the resolved address.
    EXPECT_EQ(CanonicalizeUrl(longWithDots), base + std::string(50, 'c'));
}

}  // namespace
}  // namespace tv
