// Tests of the export page: the example page and an escaped one against
// committed files byte for byte, rule D's addresses, the optional lines, and
// the percent shown before each row.
#include "listio/htmlexport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

std::string fixture(const char* name) {
    return test::readBytes(std::string(TARVIK_FIXTURES) + "/" + name);
}

class HtmlExport : public ::testing::Test {
  protected:
    void SetUp() override { UrlSchemesInit(); }
};

TEST_F(HtmlExport, PagesMatchTheirFiles) {
    struct Case {
        const char* file;
        ExportHtmlOptions options;
        std::string base, page;
        Rows rows;
    };
    ExportHtmlOptions example;
    example.title = "T";
    example.useDescription = false;
    example.description = "not written: the box is not ticked";
    // Title, rows and addresses escaped; the description is the user's HTML.
    ExportHtmlOptions escaped;
    escaped.title = "Tom & \"Jerry\" <3";
    escaped.newWindow = true;
    escaped.description = "Links <b>we</b> like:\r\n<i>all</i> of them";
    const Case cases[] = {
        {"export_example.html",
         example,
         "http://h/",
         "http://x/y.html",
         {"a.zip", "ftp://o/b.zip"}},
        {"export_escaped.html",
         escaped,
         "",
         "http://h/d/p.html",
         {"a<b&c\".zip", "http://o/?q=\"x\"&y=>"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportHtml_Page(c.rows, c.options, c.base, c.page), fixture(c.file)) << c.file;
    }
}

TEST_F(HtmlExport, LinesFollowTheOptions) {
    struct Case {
        bool headline, useDescription;
        Rows rows;
        std::string base, page;
        std::string expected;
    };
    const std::string head = "<html>\r\n<head><title>t</title></head>\r\n<body>\r\n";
    const std::string tail = "</body>\r\n</html>\r\n";
    const Case cases[] = {
        // An empty list: no link line.
        {false, false, {}, "http://h/", "", head + tail},
        {true, true, {}, "", "", head + "<h1>t</h1>\r\n<p>d</p>\r\n" + tail},
        // No BASE: the folder of the page address.
        {false,
         false,
         {"x.gif"},
         "",
         "http://h/d/p.html",
         head + "<a href=\"http://h/d/x.gif\">x.gif</a><br />\r\n" + tail},
        // A relative BASE counts as none; the join is plain, "/" or not.
        {false,
         false,
         {"/r.gif"},
         "sub/",
         "http://h/d/p.html",
         head + "<a href=\"http://h/d//r.gif\">/r.gif</a><br />\r\n" + tail},
        // Neither gives a full address: the row as it stands.
        {false, false, {"x.gif"}, "", "", head + "<a href=\"x.gif\">x.gif</a><br />\r\n" + tail},
    };
    for (const Case& c : cases) {
        ExportHtmlOptions o;
        o.title = "t";
        o.headline = c.headline;
        o.useDescription = c.useDescription;
        o.description = "d";
        EXPECT_EQ(ExportHtml_Page(c.rows, o, c.base, c.page), c.expected);
    }
}

TEST_F(HtmlExport, PercentBeforeEachRow) {
    std::vector<int> shown;
    test::ScriptedHost host;
    ExportHtml_Page(
        {"a", "b", "c", "d", "e", "f", "g", "h"}, ExportHtmlOptions{}, "http://h/", "",
        [&shown](int p) { shown.push_back(p); }, &host);
    // 12.5 and 62.5 round to even; each share is told once.
    EXPECT_EQ(shown, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
    EXPECT_EQ(host.yields, 8);
}

}  // namespace
}  // namespace tv
