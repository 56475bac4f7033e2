// TvUrl: the split of an address into components and the composition back.
#include "url/tvurl.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tv {
namespace {

// One input address with the values expected after parsing. The entries below are filled by
// position, so a new or moved field means changing every one of them.
struct UrlCase {
    const char* in;
    const char* scheme;
    // Holds "//" when the scheme is followed by it and is empty for forms such as "mailto:".
    const char* extra;
    const char* user;
    const char* password;
    const char* host;
    const char* port;
    // Has no leading slash but ends with one unless it is empty, so folder and file can be joined
    // directly.
    const char* folder;
    const char* file;
    const char* query;
    const char* readBack;
    const char* base;
};

// GoogleTest finds this overload through the namespace of UrlCase and shows the address in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << c.in;
}

class TvUrlParse : public ::testing::TestWithParam<UrlCase> {};

TEST_P(TvUrlParse, SplitsAndComposes) {
    const UrlCase& c = GetParam();
    TvUrl u(c.in);
    EXPECT_EQ(u.Scheme, c.scheme);
    EXPECT_EQ(u.Extra, c.extra);
    EXPECT_EQ(u.Username, c.user);
    EXPECT_EQ(u.Password, c.password);
    EXPECT_EQ(u.Host, c.host);
    EXPECT_EQ(u.Port, c.port);
    EXPECT_EQ(u.Folder, c.folder);
    EXPECT_EQ(u.File, c.file);
    EXPECT_EQ(u.Query, c.query);
    // Holds for every case, including inputs with "#top" or "#sec", so it needs no field in the
    // table.
    EXPECT_EQ(u.Fragment, "");
    EXPECT_EQ(u.url(), c.readBack);
    EXPECT_EQ(u.Base(), c.base);
}

// Each entry runs as a test of its own, so one failing address does not hide the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, TvUrlParse,
    ::testing::Values(
        UrlCase{"http://h", "http", "//", "", "", "h", "", "", "", "", "http://h/", "http://h/"},
        UrlCase{"http://h:8080/a/b/c.html?x=1#top", "http", "//", "", "", "h", "8080", "a/b/",
                "c.html", "x=1", "http://h:8080/a/b/c.html?x=1", "http://h:8080/a/b/"},
        UrlCase{"ftp://me:pw@h/d/f.zip", "ftp", "//", "me", "pw", "h", "", "d/", "f.zip", "",
                "ftp://me:pw@h/d/f.zip", "ftp://me:pw@h/d/"},
        UrlCase{"http://h/a/b", "http", "//", "", "", "h", "", "a/", "b", "", "http://h/a/b",
                "http://h/a/"},
        UrlCase{"http://h/a/b/", "http", "//", "", "", "h", "", "a/b/", "", "", "http://h/a/b/",
                "http://h/a/b/"},
        UrlCase{"http://h/p.html#sec", "http", "//", "", "", "h", "", "", "p.html", "",
                "http://h/p.html", "http://h/"},
        // The "#" is looked for only in a non-empty query.
        UrlCase{"http://h/p.html#a?b=1", "http", "//", "", "", "h", "", "", "p.html#a", "b=1",
                "http://h/p.html#a?b=1", "http://h/"},
        UrlCase{"http://h?q=1", "http", "//", "", "", "h?q=1", "", "", "", "", "http://h?q=1/",
                "http://h?q=1/"},
        UrlCase{"file:///C:/dir/f.txt", "file", "//", "", "", "", "", "C:/dir/", "f.txt", "",
                "file:///C:/dir/f.txt", "file:///C:/dir/"},
        UrlCase{"mailto:a@b", "mailto", "", "a", "", "b", "", "", "", "", "mailto:a@b/",
                "mailto:a@b/"},
        UrlCase{"http://u@h/", "http", "//", "u", "", "h", "", "", "", "", "http://u@h/",
                "http://u@h/"}));

TEST(TvUrl, TextWithoutColonChangesNothing) {
    TvUrl u;
    u.set_url("no-colon-here");
    // A default object has only empty components; what remains is the colon after the scheme and
    // the slash before the folder.
    EXPECT_EQ(u.url(), ":/");
    TvUrl v("http://h/a/");
    v.set_url("plain");
    EXPECT_EQ(v.url(), "http://h/a/");
    // A path without "/" leaves the folder as it was, also through url.
    TvUrl w("http://h/a/b");
    // Scheme, host and file are replaced, so the file "b" becomes empty, while the folder "a/"
    // survives from the first address. Use a new object when nothing old may remain.
    w.set_url("http://x");
    EXPECT_EQ(w.url(), "http://x/a/");
    w.set_url("ftp://y/c");
    EXPECT_EQ(w.url(), "ftp://y/a/c");
}

TEST(TvUrl, ComponentAssignments) {
    TvUrl u("http://h/x");
    // The setter adds the closing slash, which composition relies on to keep folder and file
    // apart.
    u.set_Folder("a/b");
    EXPECT_EQ(u.Folder, "a/b/");
    u.set_Path("file-only");  // no "/": the folder stays
    EXPECT_EQ(u.Folder, "a/b/");
    EXPECT_EQ(u.File, "file-only");
    // Parsing left the fragment empty in the cases above, but one assigned directly is written out
    // after a "#".
    u.Fragment = "f";
    EXPECT_EQ(u.url(), "http://h/a/b/file-only#f");
    u.set_Userinfo("user");
    // With an empty password the user info is the bare name, without a colon.
    EXPECT_EQ(u.Userinfo(), "user");
    // Replaces user, password, host and port in one step, so the "user" set above is gone. Reading
    // the authority back gives the same text.
    u.set_Authority("x:y@host:99");
    EXPECT_EQ(u.Username, "x");
    EXPECT_EQ(u.Password, "y");
    EXPECT_EQ(u.Port, "99");
    EXPECT_EQ(u.Authority(), "x:y@host:99");
}

}  // namespace
}  // namespace tv
