// The seen-links store: its file format, damaged files, the size bound and
// the only-new step over two Gets of a page that gained links.
#include "main/seenlinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tempdir.h"

namespace tv {
namespace {

using Links = std::vector<std::string>;

// The pages as "address: link link" lines, most recent first.
std::vector<std::string> shape(const SeenLinks& s) {
    std::vector<std::string> out;
    for (const SeenPage& p : s.pages()) {
        std::string line = p.address + ":";
        for (const std::string& l : p.links) line += " " + l;
        out.push_back(line);
    }
    return out;
}

TEST(SeenLinks, WritesItsVersionedLinesAndReadsThemBack) {
    SeenLinks s;
    s.replace("http://a/", {"x.html", " y.html ", "", "X.HTML", "bad\r\nline"});
    s.replace("http://b/", {"z"});
    const std::string text = s.text();
    EXPECT_EQ(text,
              "tarvik seen links 1\r\nP http://b/\r\nL z\r\nP http://a/\r\nL x.html\r\n"
              "L y.html\r\n");
    SeenLinks again;
    again.parse(text);
    EXPECT_EQ(shape(again), shape(s));
    EXPECT_EQ(again.text(), text);
}

// A page's set is replaced as a whole, found again under its address in any
// letter case, and moves to the front.
TEST(SeenLinks, ReplaceTakesTheWholeSetAndTheAddressInAnyCase) {
    SeenLinks s;
    s.replace("http://Site/index.html", {"a", "b"});
    s.replace("http://other/", {"o"});
    s.replace("HTTP://site/INDEX.html", {"b", "c"});
    EXPECT_EQ(shape(s),
              (std::vector<std::string>{"HTTP://site/INDEX.html: b c", "http://other/: o"}));
    ASSERT_NE(s.find("http://site/index.html"), nullptr);
    EXPECT_EQ(s.find("http://site/index.htm"), nullptr);
}

// A damaged file reads as empty or as what of it is readable.
TEST(SeenLinks, DamagedFilesReadAsWhatIsReadable) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> pages;
    } cases[] = {
        {"empty", "", {}},
        {"no header", "P http://a/\r\nL x\r\n", {}},
        {"another version", "tarvik seen links 2\r\nP http://a/\r\nL x\r\n", {}},
        {"binary", std::string("\0\xff\x01P L \r\n", 8), {}},
        {"links before a page",
         "tarvik seen links 1\r\nL lost\r\nP http://a/\r\nL x\r\n",
         {"http://a/: x"}},
        {"junk lines",
         "tarvik seen links 1\r\nP http://a/\r\nQ what\r\nL\r\nLx\r\n\r\nL x\r\nL \r\n",
         {"http://a/: x"}},
        {"a page twice: the first counts",
         "tarvik seen links 1\r\nP http://a/\r\nL x\r\nP HTTP://A/\r\nL y\r\nP http://b/\r\nL z",
         {"http://a/: x", "http://b/: z"}},
        {"duplicate links",
         "tarvik seen links 1\r\nP http://a/\r\nL x\r\nL X\r\nL x\r\n",
         {"http://a/: x"}},
        {"an empty address",
         "tarvik seen links 1\r\nP \r\nL gone\r\nP http://a/\r\nL x\r\n",
         {"http://a/: x"}},
        {"cut in the middle",
         "tarvik seen links 1\r\nP http://a/\r\nL x\r\nL y",
         {"http://a/: x y"}},
        {"LF line ends", "tarvik seen links 1\nP http://a/\nL x\n", {"http://a/: x"}},
    };
    for (const auto& c : cases) {
        SeenLinks s;
        s.parse(c.text);
        EXPECT_EQ(shape(s), c.pages) << c.name;
    }
}

// The least recently used page goes first; a page keeps its first links up
// to the limit; the whole text stays within its bytes.
TEST(SeenLinks, TheSizeBoundDropsTheOldestPageFirst) {
    SeenLinksLimits limits;
    limits.pages = 3;
    limits.linksPerPage = 2;
    SeenLinks s(limits);
    s.replace("p1", {"a"});
    s.replace("p2", {"a"});
    s.replace("p3", {"a", "b", "c"});
    s.replace("p1", {"b"});  // used again: p2 is now the oldest
    s.replace("p4", {"d"});
    EXPECT_EQ(shape(s), (std::vector<std::string>{"p4: d", "p1: b", "p3: a b"}));

    // Reading applies the same limits to a file written with larger ones.
    SeenLinks big;
    for (const char* p : {"q1", "q2", "q3", "q4", "q5"}) big.replace(p, {"a", "b", "c"});
    SeenLinks small(limits);
    small.parse(big.text());
    EXPECT_EQ(shape(small), (std::vector<std::string>{"q5: a b", "q4: a b", "q3: a b"}));

    SeenLinksLimits bytes;
    bytes.bytes = 60;  // the header takes 21, "P p1" 6 and each "L aaa" 7, CR LF included
    SeenLinks b(bytes);
    b.replace("p1", {"aaa", "bbb"});
    b.replace("p2", {"ccc", "ddd"});
    EXPECT_EQ(shape(b), (std::vector<std::string>{"p2: ccc ddd"}));
    // The newest page alone too big: it keeps the links that fit.
    b.replace("p3", {"111", "222", "333", "444", "555", "666"});
    EXPECT_EQ(shape(b), (std::vector<std::string>{"p3: 111 222 333 444"}));
    EXPECT_EQ(b.text().size(), 55u);
}

TEST(SeenLinks, StatusText) {
    EXPECT_EQ(OnlyNewStatus({3, 120, true}), "3 new of 120 links");
    EXPECT_EQ(OnlyNewStatus({0, 7, false}),
              "0 new of 7 links (seenlinks.txt could not be written)");
}

TEST(SeenLinksTakeNew, TwoGetsOfAPageThatGainedThreeLinks) {
    test::TempDir dir;
    const std::string store = dir / kSeenLinksFileName;
    Links first = {"a.html", "b.html", "B.HTML", " c.html", "d.html"};
    OnlyNewCount one = SeenLinks_TakeNew(store, "http://h/index.html", first);
    EXPECT_EQ(first, (Links{"a.html", "b.html", "c.html", "d.html"}));
    EXPECT_EQ(OnlyNewStatus(one), "4 new of 4 links");

    // The second Get finds the old links (one of them in other letters, one
    // gone) and three new ones.
    Links second = {"new1.html", "A.html", "b.html", "new2.html", "c.html", "new3.html"};
    OnlyNewCount two = SeenLinks_TakeNew(store, "HTTP://h/index.html", second);
    EXPECT_EQ(second, (Links{"new1.html", "new2.html", "new3.html"}));
    EXPECT_EQ(OnlyNewStatus(two), "3 new of 6 links");

    // The set was replaced by the whole of the second Get: d.html is gone.
    Links third = {"d.html", "new1.html"};
    SeenLinks_TakeNew(store, "http://h/index.html", third);
    EXPECT_EQ(third, (Links{"d.html"}));
    // Another page has its own set.
    Links other = {"a.html"};
    EXPECT_EQ(SeenLinks_TakeNew(store, "http://h/other.html", other).fresh, 1u);
}

TEST(SeenLinksTakeNew, ADamagedStoreCountsAsEmptyAndIsWrittenAnew) {
    test::TempDir dir;
    const std::string store = dir / kSeenLinksFileName;
    test::writeBytes(store, std::string("\x89PNG\r\n\x1a\n\0\0garbage", 18));
    Links found = {"a", "b"};
    OnlyNewCount count = SeenLinks_TakeNew(store, "http://h/", found);
    EXPECT_EQ(found, (Links{"a", "b"}));
    EXPECT_TRUE(count.saved);
    EXPECT_EQ(test::readBytes(store), "tarvik seen links 1\r\nP http://h/\r\nL a\r\nL b\r\n");

    // A store that cannot be written still gives the new links, and says so.
    Links again = {"a", "c"};
    OnlyNewCount failed = SeenLinks_TakeNew(dir / "missing/seenlinks.txt", "http://h/", again);
    EXPECT_EQ(again, (Links{"a", "c"}));
    EXPECT_FALSE(failed.saved);
}

}  // namespace
}  // namespace tv
