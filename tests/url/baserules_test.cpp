// Tests of BaseMerge and the rules that form full addresses from entries.
#include "url/baserules.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

TEST(BaseRules, BaseMerge) {
    struct Case {
        const char* base;
        const char* entry;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h/a/", "", "http://h/a/"},
        {"http://h/a/", "x.html", "http://h/a/x.html"},
        {"http://h/a/", "/x.html", "http://h/x.html"},
        {"http://h/a/", "ftp://o/x", "ftp://o/x"},
        {"images/", "/x.png", "images//x.png"},
        {"http://h:81/x/y/", "/a/b.html", "http://h:81/a/b.html"},
        {"http://u:p@h/x/", "/a", "http://u:p@h/a"},
        {"HTTP://H/a/", "/x", "HTTP://H/x"},  // the base keeps its letters
        {"http://h/a/", "MAILTO:x@y", "MAILTO:x@y"},
        {"", "x", "x"},
        {"", "/x", "/x"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseMerge(c.base, c.entry), c.expected) << c.base << " + " << c.entry;
}

// Each rule for the same inputs; they differ on purpose.
TEST(BaseRules, TheRulesStayApart) {
    struct Case {
        const char* base;
        const char* page;
        const char* entry;
        const char* safeA;
        const char* joinC;
        const char* exportD;
        const char* browseE;
    };
    const Case cases[] = {
        // Copy Base + Entry and Open in Browser concatenate; BaseSafe goes to the root.
        {"http://h/a/", "", "/x", "http://h/x", "http://h/a//x", "http://h/a//x", "http://h/a//x"},
        {"http://h/a/", "http://p/d/i.html", "x", "http://h/a/x", "http://h/a/x", "http://h/a/x",
         "http://h/a/x"},
        // A relative BASE: A and D fall back to the page's folder, C leaves the
        // entry, E resolves the BASE itself against the page.
        {"sub/", "http://p/d/i.html?q", "x", "http://p/d/x", "x", "http://p/d/x",
         "http://p/d/sub/x"},
        {"sub/", "http://p/d/i.html", "/x", "http://p/x", "/x", "http://p/d//x",
         "http://p/d/sub//x"},
        {"http://h/a/", "http://p/", "ftp://o/y", "ftp://o/y", "ftp://o/y", "ftp://o/y",
         "ftp://o/y"},
        {"http://h/a/", "", "", "http://h/a/", "http://h/a/", "http://h/a/", "http://h/a/"},
        {"", "", "x", "x", "x", "x", "x"},
        {"", "http://p/d/", "", "http://p/d/", "", "http://p/d/", "http://p/d/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " | " + c.page + " | " + c.entry);
        EXPECT_EQ(BaseSafe(c.entry, c.base, c.page), c.safeA);
        EXPECT_EQ(JoinBase(c.base, c.entry), c.joinC);
        EXPECT_EQ(ExportAddress(c.entry, c.base, c.page), c.exportD);
        EXPECT_EQ(BrowseAddress(c.entry, c.base, c.page), c.browseE);
    }
}

}  // namespace
}  // namespace tv
