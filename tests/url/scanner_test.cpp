// The link scanner: what each mode finds on the texts that trip a scanner up,
// the result order over a page with every kind of link, the status display,
// the yields to the host, and the two text preparations.
#include "url/scanner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scripted_host.h"
#include "tools/statusbar.h"

namespace tv {
namespace {

using Strings = std::vector<std::string>;

using test::ScriptedHost;

// What the main window does with a page text before it scans.
std::string prepared(const std::string& raw) {
    return NormalizeScanText(NormalizeLineBreaks(raw));
}

struct ScanCase {
    const char* name;
    std::string text;
    int modes;
    bool prepare;  // false: the raw text, as the site scanner passes it
    Strings expected;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanLinksCases : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanLinksCases, FindsExactlyTheExpectedValues) {
    const ScanCase& c = GetParam();
    ScriptedHost host;
    StatusBarModel mainBar;
    LinkScanner scanner(host, mainBar);
    Strings results{"kept"};  // the scanner only appends
    const std::string text = c.prepare ? prepared(c.text) : c.text;
    const bool any = scanner.ScanLinks(text, results, c.modes);
    Strings expected{"kept"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(results, expected);
    EXPECT_EQ(any, !c.expected.empty());
}

constexpr int L = ParseLinks, I = ParseImages, W = ParseWildSrc, P = ParsePlainText;

INSTANTIATE_TEST_SUITE_P(
    Scanner, ScanLinksCases,
    testing::Values(
        ScanCase{"UpperCaseTagAndAttribute", R"(<A HREF="x.html">)", L, true, {"x.html"}},
        ScanCase{
            "SingleQuotesAfterAnotherAttribute", "<a class=c href='y.html'>", L, true, {"y.html"}},
        ScanCase{"UnquotedEndsAtSpace", "<a href=z.html target=_blank>", L, true, {"z.html"}},
        ScanCase{"UnquotedEndsAtGt", "<a href=z.html> more text", L, true, {"z.html"}},
        ScanCase{"UnquotedEndsAtGtWithNoSpaceAfter", "<a href=z.html>", L, true, {"z.html"}},
        ScanCase{"UnquotedWithoutEnd", "<a href=z.html", L, true, {}},
        ScanCase{"AttributeAtTextEnd", "<a href=", L, true, {}},
        ScanCase{"EmptyValueThenGoesOnAfterQuote",
                 R"(<a href=""><a href="n.html">)",
                 L,
                 true,
                 {"n.html"}},
        ScanCase{"UnclosedQuote", R"(<a href="open)", L, true, {}},
        ScanCase{
            "UnclosedQuoteSearchGoesOnFromValue", R"(<a href="open <a href=x>)", L, true, {"x"}},
        ScanCase{"QuotedValueKeepsSpaceAndGt", R"(<a href="a b>c">)", L, true, {"a b>c"}},
        ScanCase{"OtherQuoteInsideValue", R"(<a href="it's">)", L, true, {"it's"}},
        ScanCase{"AmpDecoded", R"(<a href="p?a=1&amp;b=2">)", L, true, {"p?a=1&b=2"}},
        ScanCase{
            "AmpDecodedInAnyCase", R"(<a href="p?a=1&AMP;b=2&Amp;c">)", L, true, {"p?a=1&b=2&c"}},
        ScanCase{"LineBreakCountsAsSpaceLf", "<a\nhref=\"x\">", L, true, {"x"}},
        ScanCase{"LineBreakCountsAsSpaceRaw", "<a\r\nhref=\"x\">", L, false, {"x"}},
        ScanCase{"LineBreakCountsAsSpaceCr", "<a\rhref=\"x\">", L, false, {"x"}},
        ScanCase{"SpacesAroundEqualsPrepared", R"(<a href = "x">)", L, true, {"x"}},
        ScanCase{"SpacesAroundEqualsRaw", R"(<a href = "x">)", L, false, {}},
        ScanCase{"TagIsAPrefixAndAttributeRunsPastIt",
                 R"(<abbr title="t"> <b href="q">)",
                 L,
                 true,
                 {"q"}},
        ScanCase{"AreaIsAnA", R"(<area shape=rect href="m.html">)", L, true, {"m.html"}},
        ScanCase{"IframeIsNoFrame", R"(<iframe src="f.html">)", L, true, {}},
        ScanCase{"IframeInWildMode", R"(<iframe src="f.html">)", W, true, {"f.html"}},
        ScanCase{"WildTakesFormValues",
                 R"(<input type=text value="v" src=s.gif>)",
                 W,
                 true,
                 {"s.gif", "v"}},
        ScanCase{"WildNeedsASpaceBefore", R"(<img lowsrc="l.jpg">)", W, true, {}},
        ScanCase{"LinksBeforeImages",
                 R"(<a href="i.jpg"><img src="i.jpg"></a>)",
                 L | I,
                 true,
                 {"i.jpg", "i.jpg"}},
        ScanCase{
            "ImageSubScansInOrder",
            R"(<td background="d.gif"><img lowsrc="lo.jpg" src="i.jpg"><body background=b.gif>)",
            I,
            true,
            {"i.jpg", "lo.jpg", "b.gif", "d.gif"}},
        ScanCase{"PlainKeepsTrailingComma", "see http://a/x, and more", P, true, {"http://a/x,"}},
        ScanCase{
            "PlainEndsAtNextHttp", "http://a/?u=http://b/", P, true, {"http://a/?u=", "http://b/"}},
        ScanCase{"PlainDeobfuscated", "hxxp://c/f.zip", P, true, {"http://c/f.zip"}},
        ScanCase{"PlainUpperObfuscationStays", "HXXP://c/f.zip", P, true, {}},
        ScanCase{"PlainRunsToTextEnd", "get ftp://d/file", P, false, {"ftp://d/file"}},
        ScanCase{"PlainEndsAtDoubleQuote", "get ftp://d/file\"", P, false, {"ftp://d/file"}},
        ScanCase{"PlainKeepsOtherPunctuation", "'http://q/'<br>", P, false, {"http://q/'<br>"}},
        ScanCase{"PlainHttpNeedleSkipsHttps", "https://e/", P, true, {"https://e/"}},
        ScanCase{
            "PlainFoundInAnyCaseKeepsCase", "HTTP://A http://b", P, true, {"HTTP://A", "http://b"}},
        // The next search starts one character past the needle's end.
        ScanCase{"PlainNextSearchSkipsOneCharacter", "http://http://x", P, true, {"http://"}},
        ScanCase{"PlainHttpsEndsAtHttp", "https://a/http://b", P, true, {"http://b", "https://a/"}},
        ScanCase{"EmptyText", "", L | I | W | P, true, {}},
        ScanCase{"NoModes", R"(<a href="x">)", 0, true, {}}),
    [](const testing::TestParamInfo<ScanCase>& row) { return std::string(row.param.name); });

TEST(Scanner, FixturePageInModeThenSubScanThenTextOrder) {
    std::ifstream in(std::string(TARVIK_FIXTURES) + "/scan_all_modes.html", std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    ASSERT_FALSE(page.str().empty());

    ScriptedHost host;
    StatusBarModel mainBar;
    LinkScanner scanner(host, mainBar);
    Strings results;
    EXPECT_TRUE(scanner.ScanLinks(prepared(page.str()), results, ParseAll));
    const Strings expected{// Links: a (also area), link, frame (first matches frameset), map, form
                           "one.html", "two.html", "three.html", "spaced.html", "area.html",
                           "style.css", "f.html", "area.html", "/post.cgi?a=1&b=2",
                           // Images: img src, img lowsrc, body, table, tr, td
                           "i.jpg", "lo.jpg", "bg.gif", "t.gif", "r.gif", "d.gif",
                           // Wild: every src=, then every value=
                           "f.html", "i.jpg", "if.html", "v1",
                           // Plain: http://, https://, ftp://
                           "http://plain.example/x,", "http://obf.example/o",
                           "https://secure.example/y", "ftp://files.example/z"};
    EXPECT_EQ(results, expected);
}

TEST(Scanner, StatusBarCaptionsStepsAndFinalState) {
    ScriptedHost host;
    StatusBarModel mainBar;
    StatusBarModel bar("Ready");
    Strings captions, mainCaptions;
    std::vector<int> steps;
    bar.onRedraw = [&] {
        if (captions.empty() || captions.back() != bar.Caption()) captions.push_back(bar.Caption());
        if (steps.empty() || steps.back() != bar.step()) steps.push_back(bar.step());
    };
    mainBar.onRedraw = [&] {
        if (mainCaptions.empty() || mainCaptions.back() != mainBar.Caption())
            mainCaptions.push_back(mainBar.Caption());
    };
    LinkScanner scanner(host, mainBar);
    Strings results;
    scanner.ScanLinks(R"(<a href="x"> http://y)", results, ParseAll, &bar);

    EXPECT_EQ(captions, (Strings{"Ready", "Scanning...", "Scanning href...", "Scanning images...",
                                 "Scanning src...", "Scanning plain...", "Scanning done."}));
    // 5 + 6 + 1 steps shown for 5 + 6 + 7 counted: the bar never fills.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}));
    EXPECT_EQ(bar.steps(), 21);
    EXPECT_EQ(bar.Caption(), "Scanning done.");
    EXPECT_EQ(bar.Mode(), 0);
    EXPECT_EQ(bar.step(), 0);
    EXPECT_EQ(bar.Percent(), 0);
    // The plain-text scan reports on the main window's bar whatever bar it was given.
    EXPECT_EQ(mainCaptions, (Strings{"Parse: http:// (Plain Text)", "Parse: https:// (Plain Text)",
                                     "Parse: ftp:// (Plain Text)"}));
}

TEST(Scanner, WithoutABarTheMainBarShowsTheScan) {
    ScriptedHost host;
    StatusBarModel mainBar;
    LinkScanner scanner(host, mainBar);
    Strings results;
    scanner.ScanLinks(R"(<a href="x">)", results, ParseLinks | ParseImages);
    EXPECT_EQ(mainBar.steps(), 11);
    EXPECT_EQ(mainBar.Caption(), "Scanning done.");
    EXPECT_EQ(mainBar.Mode(), 0);

    // No modes: nothing found, the bar only reset.
    mainBar.setMode(1);
    mainBar.setPercent(40);
    EXPECT_FALSE(scanner.ScanLinks(R"(<a href="x">)", results, 0));
    EXPECT_EQ(mainBar.steps(), 0);
    EXPECT_EQ(mainBar.Mode(), 0);
    EXPECT_EQ(mainBar.Percent(), 0);
    EXPECT_EQ(mainBar.Caption(), "Scanning done.");
}

TEST(Scanner, PlainTextPercentPerCandidateRoundsHalvesToEven) {
    ScriptedHost host;
    StatusBarModel mainBar;
    mainBar.setPercent(-1);
    std::vector<int> percents;
    mainBar.onRedraw = [&] { percents.push_back(mainBar.Percent()); };
    LinkScanner scanner(host, mainBar);
    Strings results;
    // 12.5 % per character; the candidates start at 1, 3, 5 and 7 (counting from 1).
    EXPECT_TRUE(scanner.ScanPlainText("a a a a ", "a", results));
    EXPECT_EQ(results, (Strings{"a", "a", "a", "a"}));
    // The caption, then one percent before each search: 0, 12.5, 37.5, 62.5, 87.5.
    EXPECT_EQ(percents, (std::vector<int>{-1, 0, 12, 38, 62, 88}));
    EXPECT_EQ(mainBar.Caption(), "Parse: a (Plain Text)");
}

TEST(Scanner, PlainTextWithoutTextOrNeedleDoesNothing) {
    ScriptedHost host;
    StatusBarModel mainBar("Ready");
    LinkScanner scanner(host, mainBar);
    Strings results;
    EXPECT_FALSE(scanner.ScanPlainText("", "http://", results));
    EXPECT_FALSE(scanner.ScanPlainText("http://x", "", results));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(mainBar.Caption(), "Ready");
    EXPECT_EQ(host.yields, 0);
}

TEST(Scanner, YieldsAfterEveryCandidateAndBetweenLinksAndImages) {
    ScriptedHost host;
    StatusBarModel mainBar;
    LinkScanner scanner(host, mainBar);
    Strings results;
    std::vector<std::size_t> sizesAtYield;
    host.onYield = [&] { sizesAtYield.push_back(results.size()); };

    // Two anchors: a yield after each, then the one before the Images mode.
    scanner.ScanLinks(R"(<a href="x"> <a href=y>)", results, ParseLinks);
    EXPECT_EQ(sizesAtYield, (std::vector<std::size_t>{1, 2, 2}));

    // A candidate that yields nothing still yields to the host.
    sizesAtYield.clear();
    results.clear();
    scanner.ScanLinks(R"(<a href=""> <a href="open)", results, ParseLinks);
    EXPECT_EQ(sizesAtYield, (std::vector<std::size_t>{0, 0, 0}));

    // Plain text: one yield per search, so candidates + 1 per needle.
    sizesAtYield.clear();
    results.clear();
    scanner.ScanLinks("http://a http://b", results, ParsePlainText);
    EXPECT_EQ(sizesAtYield, (std::vector<std::size_t>{0, 0, 1, 2, 2, 2}));

    sizesAtYield.clear();
    scanner.ScanLinks("", results, 0);
    EXPECT_EQ(sizesAtYield.size(), 1u);
}

TEST(Scanner, SubScansCalledDirectly) {
    ScriptedHost host;
    StatusBarModel mainBar;
    LinkScanner scanner(host, mainBar);
    Strings results;
    // Line breaks are the caller's business here: ScanLinks turns them into spaces.
    EXPECT_FALSE(scanner.ScanTagAttribute("<a\nhref=x>", "a", "href", results));
    EXPECT_TRUE(scanner.ScanTagAttribute("<FRAMESET><frame SRC=f>", "frame", "src", results));
    EXPECT_TRUE(scanner.ScanTagAttribute("x value='1' value=2 ", "", "value", results));
    EXPECT_EQ(results, (Strings{"f", "1", "2"}));
}

struct Rewrite {
    std::string in;
    std::string out;
};

TEST(Scanner, NormalizeLineBreaksMakesEveryLineEndCrLf) {
    const Rewrite cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb", "a\r\nb"},
        {"a\nb", "a\r\nb"},
        {"x\r", "x\r\n"},
        {"\n", "\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"\n\r", "\r\n\r\n"},
        {"\r\n\n\r\r", "\r\n\r\n\r\n\r\n"},
        {"a\n\nb\r\n", "a\r\n\r\nb\r\n"},
    };
    for (const Rewrite& c : cases) EXPECT_EQ(NormalizeLineBreaks(c.in), c.out) << c.in;
}

TEST(Scanner, NormalizeScanTextRunsEachPassOnce) {
    const Rewrite cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a\tb", "a b"},
        {"a   b", "a  b"},  // one pass: three spaces become two
        {"a    b", "a  b"},
        {"a\t\tb", "a b"},  // tabs first, then the double space
        {R"(href = "x")", R"(href="x")"},
        {"x =  y", "x=y"},
        {"a= =b", "a==b"},
        {"hxxp://a hxxps://b HXXP://c hXXp://d", "http://a https://b HXXP://c hXXp://d"},
        {"hxxphxxp://a", "hxxphttp://a"},
    };
    for (const Rewrite& c : cases) EXPECT_EQ(NormalizeScanText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tv
