// The link scanner: what each mode finds on the texts that trip a scanner up,
// the result order over a page with every kind of link, the status display,
// the yields to the host, and the two text preparations.
#include "url/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/foldedtext.h"
#include "core/strutil.h"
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
    if (!c.prepare) return;

    // The page prepared in its own buffer and scanned in place finds the
    // same, and so do the pieces of a parallel scan, however it is cut.
    ScanTextBuffer buf;
    buf.assign(c.text);
    buf.prepare();
    ScanFinds finds;
    EXPECT_EQ(scanner.ScanPrepared(buf.text(), finds, c.modes), any);
    EXPECT_EQ(Strings(finds.values.begin(), finds.values.end()), c.expected);
    EXPECT_EQ(finds.keys.size(), finds.values.size());
    ScanFinds unkeyed;
    unkeyed.keyed = false;
    EXPECT_EQ(scanner.ScanPrepared(buf.text(), unkeyed, c.modes), any);
    EXPECT_EQ(unkeyed.values, finds.values);
    EXPECT_TRUE(unkeyed.keys.empty());
    for (unsigned threads : {1u, 3u}) {
        ScanPieces pieces;
        ScanPreparedParallel(buf.text(), pieces, c.modes, threads, 1);
        Strings parallel;
        pieces.forEach([&](std::string_view v, std::uint32_t) { parallel.emplace_back(v); });
        EXPECT_EQ(parallel, c.expected) << threads << " threads";
    }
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

// What the scan runs over: the two preparations, then every CR and LF a space.
std::string scanText(const std::string& raw) {
    std::string t = prepared(raw);
    for (char& c : t)
        if (c == '\r' || c == '\n') c = ' ';
    return t;
}

// The one pass in place gives what the passes one after another give: line
// ends of each kind (growing the text), runs of spaces, tabs and "=", and
// the obfuscated schemes, also where they meet; read in one piece or in
// several, and prepared partly while the rest is still to come.
TEST(Scanner, ScanTextBufferPreparesInOnePassWhatThePassesGive) {
    std::string manyLineEnds;
    for (int i = 0; i < 20000; ++i) manyLineEnds += i % 5 == 0 ? "\n\n\r" : "x\n";
    std::string longRun(5000, ' ');
    longRun[17] = '\t';
    longRun[2500] = '=';
    const std::string raws[] = {
        "",
        "plain text without any change at all, longer than one vector of bytes",
        "a\nb\rc\r\nd\n\re\r\r\nf\r",
        "\n",
        "\r",
        "<a\thref = \"x\">\t\t<b  =  c>  = \t= \t=",
        "= \t \t =\n = \r\n\t",
        "hxxp://a hxxps://b hxxhxxp://c hxxxp://d HXXP://e hxxps:/ hxxp:/ x xx xxx",
        "see hxxp://obf.example/o\r\nand\thxxps://s",
        manyLineEnds,
        "<a href=" + longRun + "x>" + longRun,
    };
    for (const std::string& raw : raws) {
        const std::string expected = scanText(raw);
        ScanTextBuffer whole;
        whole.assign(raw);
        whole.prepare();
        EXPECT_EQ(std::string(whole.text()), expected) << raw.substr(0, 40);

        ScanTextBuffer pieces;
        for (std::size_t at = 0; at < raw.size();) {
            const std::size_t n = std::min<std::size_t>(raw.size() - at, 97 + at % 1000);
            std::memcpy(pieces.room(n), raw.data() + at, n);
            pieces.commit(n);
            pieces.prepareSoFar();
            at += n;
        }
        pieces.prepare();
        EXPECT_EQ(std::string(pieces.text()), expected) << raw.substr(0, 40);
    }
}

// The start of a page's preparation, made from its beginning alone, is the
// start of the whole one, however the page's line ends, runs of spaces and
// obfuscated schemes fall around where it stops reading; and it does stop,
// on a page of many lines and on a page of one.
TEST(Scanner, NormalizedStartIsTheStartOfTheWholePreparation) {
    const std::string pieces[] = {"\r\n",       "\n\r",      "\r",       "\n",
                                  "  \t = \t ", "hxxp://h/", "hxxps://s"};
    std::vector<std::string> raws = {"", "<a href=x>", "a\r\nb\n\rc  d\thxxp://e"};
    // Each piece just before, over and after the places the reading may stop.
    for (const std::string& piece : pieces) {
        for (std::size_t stop : {4096u, 8192u}) {
            for (std::size_t at = stop - 10; at <= stop + 1; ++at) {
                std::string raw(12000, 'a');
                for (std::size_t i = 500; i < raw.size(); i += 997) raw[i] = '\n';
                raw.replace(at, piece.size(), piece);
                raw.replace(at + 1 + piece.size(), piece.size(), piece);
                raws.push_back(raw);
            }
        }
    }
    std::string lines, oneLine;
    while (lines.size() < 1000000) lines += "<a  href = \"x\">\t\n";
    while (oneLine.size() < 1000000) oneLine += "<a  href = \"hxxp://x\">\t";
    raws.push_back(lines);
    raws.push_back(oneLine);
    for (const std::string& raw : raws) {
        const std::string whole = prepared(raw);
        for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{4090}, std::size_t{4096},
                              std::size_t{4097}, std::size_t{32001}, raw.size()}) {
            const std::string start = NormalizedStart(raw, n);
            EXPECT_GE(start.size(), std::min(n, whole.size())) << n << " " << raw.substr(0, 20);
            EXPECT_EQ(start, whole.substr(0, start.size())) << n << " " << raw.substr(0, 20);
        }
    }
    EXPECT_LT(NormalizedStart(lines, 32001).size(), 100000u);
    EXPECT_LT(NormalizedStart(oneLine, 32001).size(), 100000u);
}

// A generated page of every kind of link, with line ends inside values and
// tags and values that run far.
std::string mixedPage() {
    std::string page;
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 9) {
            case 0:
                page += "<a href=\"/p" + n + ".html\">";
                break;
            case 1:
                page += "<A\nHREF='/Q" + n + "'> <img src=i" + n + ".gif>";
                break;
            case 2:
                page += "see http://h" + n + ".example/x\r\nor ftp://f/" + n + " ";
                break;
            case 3:
                page += "<td background=\"bg" + n + "&amp;x\"><input value=v" + n + ">";
                break;
            case 4:
                page += "<a href=\"/p" + std::to_string(i - 4) + ".html\">";
                break;
            case 5:
                page += "<a href=\"unclosed " + n + " ";
                break;
            case 6:
                page += "<form action=/f" + n + "> https://s/" + n + "\"";
                break;
            case 7:
                page += "<link  href = s" + n + ".css><frame src=\"fr" + n + "\">";
                break;
            default:
                page += "<a href=\"\"> <map href=m" + n + "> hxxp://o/" + n + "\n";
        }
    }
    return page;
}

// However a parallel scan is cut and on however many threads, its values and
// their keys are those of one scan in place, in that one's order.
TEST(Scanner, ParallelScanFindsWhatOneScanFindsWhereverItIsCut) {
    ScanTextBuffer buf;
    buf.assign(mixedPage());
    buf.prepare();
    ScriptedHost host;
    StatusBarModel bar;
    LinkScanner scanner(host, bar);
    for (int modes : {L, I | P, W, L | I | W | P}) {
        ScanFinds one;
        scanner.ScanPrepared(buf.text(), one, modes);
        ASSERT_FALSE(one.values.empty());
        for (std::size_t i = 0; i < one.values.size(); ++i)
            ASSERT_EQ(one.keys[i],
                      static_cast<std::uint32_t>(FoldedHash(trimSpaces(one.values[i]))));
        for (unsigned threads : {1u, 2u, 5u, 7u}) {
            for (std::size_t minPiece : {std::size_t{1}, std::size_t{4096}}) {
                ScanPieces pieces;
                ScanPreparedParallel(buf.text(), pieces, modes, threads, minPiece);
                std::vector<std::string_view> values;
                std::vector<std::uint32_t> keys;
                pieces.forEach([&](std::string_view v, std::uint32_t k) {
                    values.push_back(v);
                    keys.push_back(k);
                });
                EXPECT_EQ(pieces.size(), values.size());
                EXPECT_EQ(values, one.values) << modes << " " << threads << " " << minPiece;
                EXPECT_EQ(keys, one.keys) << modes << " " << threads << " " << minPiece;
            }
        }
    }
}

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
