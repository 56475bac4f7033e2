// The list's origin, the local-file rule and the Referer a page address becomes.
#include "url/listorigin.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

TEST(ListOrigin, ALocalFileOpensOnlyForALocalList) {
    EXPECT_EQ(OriginOfPage("http://h/p.html"), ListOrigin::Remote);
    EXPECT_EQ(OriginOfPage("ftp://h/"), ListOrigin::Remote);
    EXPECT_EQ(OriginOfPage("file:///home/u/p.html"), ListOrigin::Local);
    EXPECT_EQ(OriginOfPage(" FILE://localhost/p.html"), ListOrigin::Local);
    EXPECT_EQ(CombineOrigins(ListOrigin::Local, ListOrigin::Remote), ListOrigin::Remote);
    EXPECT_EQ(CombineOrigins(ListOrigin::Remote, ListOrigin::Local), ListOrigin::Remote);
    EXPECT_EQ(CombineOrigins(ListOrigin::Local, ListOrigin::Local), ListOrigin::Local);
    struct Case {
        const char* address;
        bool remoteMay;
    } cases[] = {
        {"file:///etc/passwd", false},
        {"file://localhost/etc/hostname", false},
        {"FILE:///etc/passwd", false},
        {" file:///etc/passwd", false},
        {"http://h/file:///etc/passwd", true},
        {"https://h/a.zip", true},
        {"ftp://h/a.zip", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MayOpenAddress(ListOrigin::Remote, c.address), c.remoteMay) << c.address;
        EXPECT_TRUE(MayOpenAddress(ListOrigin::Local, c.address)) << c.address;
    }
}

TEST(RefererFor, NoUserInformationFragmentOrLocalPage) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/p.html", "http://h/p.html"},
        {"http://alice:pw@h/p.html?session=T", "http://h/p.html?session=T"},
        {"https://a@b@h:8443/x#frag", "https://h:8443/x"},
        {"ftp://user:pw@h", "ftp://h"},
        {"http://h?x=a@b", "http://h?x=a@b"},
        {"http://h/a@b#c@d", "http://h/a@b"},
        {"HTTP://u@h/", "HTTP://h/"},
        {"file:///home/u/p.html", ""},
        {"file://localhost/etc/", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const auto& [page, referer] : cases) EXPECT_EQ(RefererFor(page), referer) << page;
}

}  // namespace
}  // namespace tv
