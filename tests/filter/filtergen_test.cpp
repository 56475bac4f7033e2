// Tests of the five filter types: every verdict the filters are specified by,
// in one table, the chosen meaning of the wildcard corner cases, the trimmed
// endings and text types, the two shared text tests, and the category list
// with the rules of its editor.
#include "filter/filtergen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "url/linklist.h"

namespace tv {
namespace {

using Configure = std::function<void(FilterGen&)>;

// Checks the verdict a single filter gives a single link, mostly from tables. A table row names
// the type and carries a Configure closure; run builds a new filter, sets its type, applies the
// closure and passes the link to FilteringLink, which returns the verdict and may rewrite the link
// in place. Verdict 0 keeps the link, 1 removes it, 2 keeps it with a changed text, and -1 means
// the filter has no type. The remaining tests call the text helpers and the category functions
// directly.
struct Case {
    const char* what;
    const char* type;
    Configure setup;
    const char* link;
    int verdict;
    // Null means the text is not compared. An empty string is a real expectation, used where a cut
    // takes the whole link.
    const char* text = nullptr;  // the changed text, for verdict 2
};

// The closure owns its copy of the items, so it can be stored in a table and run later or more
// than once.
Configure categories(std::vector<FileTypeCategory> items) {
    return [items](FilterGen& f) { f.setCategories(items); };
}
// Suffix comes first, then prefix, in the order of the settings struct. Only the pointers are
// captured, so the arguments must outlive the closure, as string literals do.
Configure preSuffix(const char* suffix, const char* prefix, bool cut, bool invert) {
    return [=](FilterGen& f) { f.setPreSuffix({suffix, prefix, cut, invert}); };
}
Configure findReplace(const char* find, FindPosition pos, FindAction action,
                      const char* replace = "", bool matchCase = false, bool matchNot = false) {
    return [=](FilterGen& f) {
        f.setFindReplace({find, replace, pos, action, matchCase, matchNot});
    };
}
// As the table uses them, mode 1 cuts the match out, 2 cuts around it, 3 takes matching links and
// 4 deletes them; 0 and -1 leave every link alone.
Configure wildcard(int mode, const char* mask) {
    return [=](FilterGen& f) { f.setOneWildcard({mode, mask}); };
}
Configure cleanup(std::initializer_list<int> list) {
    // Copies the numbers into a vector because the array behind an initializer_list is gone by the
    // time the closure runs.
    return [rules = std::vector<int>(list)](FilterGen& f) {
        CleanupSettings s;
        for (int r : rules) s.set(r, true);
        f.setCleanup(s);
    };
}

void run(const Case& c, const Settings& settings) {
    FilterGen f(settings);
    // The type has to be set before the setup: a filter that becomes "File Type" gets the default
    // categories, which the setup then replaces. An unknown name leaves the type empty, and the
    // verdict is -1.
    f.setFilter(c.type);
    c.setup(f);
    LinkList none;
    // The view is over an empty list, so the verdict rests on the link and the settings alone.
    ScanListView view(none);
    std::string link = c.link;
    EXPECT_EQ(f.FilteringLink(0, link, view), c.verdict) << c.what << ": " << c.link;
    // Tests the pointer and not the length, so an expected "" is compared as well.
    if (c.text) {
        EXPECT_EQ(link, c.text) << c.what << ": " << c.link;
    }
}

const FileTypeCategory kImage{"image (.jpg,.jpeg,.jp2,.png)", true};
const auto Any = FindPosition::Anywhere;
const auto Front = FindPosition::Front;
const auto Back = FindPosition::Back;
const auto Match = FindAction::Match;
const auto Cut = FindAction::Cut;
const auto Replace = FindAction::Replace;

TEST(FilterGen, VerdictsOfEveryType) {
    const Configure zipFiles = preSuffix(".zip", "files/", true, false);
    // Inverted, a link stays only if it has neither the suffix nor the prefix: "img/a.zip" and
    // "files/a.rar" each have one of them and go, "img/a.rar" has none and stays. Nothing is cut
    // from it, although cut is set.
    const Configure zipFilesInv = preSuffix(".zip", "files/", true, true);
    // A link that ends up empty is treated differently by type: Find and OneWildcard* answer 2
    // with an empty text, Cleanup answers 1. Cleanup cuts at the last "#", so "a#b#c" becomes
    // "a#b", and it cuts before it judges endings: "a.html#x" becomes "a.html", which binarize
    // then removes. Cutting out "sid=*&" takes "sid=42&" along with its "&" and leaves
    // "page.php?p=1".
    const Case cases[] = {
        {"image checked", "File Type", categories({kImage}), "pics/A.JPG", 0},
        {"image checked", "File Type", categories({kImage}), "pics/a.gif", 1},
        {"only the very end", "File Type", categories({kImage}), "a.jpg?x=1", 1},
        {"nothing checked", "File Type", categories({{"image (.jpg)", false}}), "a.jpg", 1},
        {"no categories", "File Type", categories({}), "a.jpg", 1},

        {"suffix and prefix, cut", "Pre- and Suf-fix", zipFiles, "files/a.ZIP", 2, "a.ZIP"},
        {"suffix and prefix, cut", "Pre- and Suf-fix", zipFiles, "files/a.rar", 1},
        {"suffix and prefix, cut", "Pre- and Suf-fix", zipFiles, "img/a.zip", 1},
        {"prefix case counts", "Pre- and Suf-fix", zipFiles, "Files/a.zip", 1},
        {"inverted", "Pre- and Suf-fix", zipFilesInv, "files/a.zip", 1},
        {"inverted", "Pre- and Suf-fix", zipFilesInv, "img/a.zip", 1},
        {"inverted", "Pre- and Suf-fix", zipFilesInv, "files/a.rar", 1},
        {"inverted, no cut", "Pre- and Suf-fix", zipFilesInv, "img/a.rar", 0},
        {"prefix only", "Pre- and Suf-fix", preSuffix("", "img/", false, false), "img/a", 0},
        {"prefix only", "Pre- and Suf-fix", preSuffix("", "img/", false, false), "IMG/a", 1},
        {"suffix blanks", "Pre- and Suf-fix", preSuffix(" .zip  ", "", false, false), "a.zip", 0},
        {"nothing set", "Pre- and Suf-fix", preSuffix("", "", true, false), "any", 0},

        {"match", "Find (and Replace)", findReplace("thumb", Any, Match), "img/Thumb/a.jpg", 0},
        {"match", "Find (and Replace)", findReplace("thumb", Any, Match), "img/a.jpg", 1},
        {"match NOT", "Find (and Replace)", findReplace("thumb", Any, Match, "", false, true),
         "img/Thumb/a.jpg", 1},
        {"match NOT", "Find (and Replace)", findReplace("thumb", Any, Match, "", false, true),
         "img/a.jpg", 0},
        {"match CaSe", "Find (and Replace)", findReplace("thumb", Any, Match, "", true),
         "img/Thumb/a.jpg", 1},
        {"replace", "Find (and Replace)", findReplace("thumb/", Any, Replace, "full/"),
         "img/thumb/a.jpg", 2, "img/full/a.jpg"},
        {"replace, not found", "Find (and Replace)", findReplace("thumb/", Any, Replace, "full/"),
         "img/a.jpg", 0},
        {"replace every one", "Find (and Replace)", findReplace("a", Any, Replace, "b"), "bAnana",
         2, "bbnbnb"},
        {"replace CaSe", "Find (and Replace)", findReplace("a", Any, Replace, "b", true), "bAnana",
         2, "bAnbnb"},
        {"replace at the back", "Find (and Replace)", findReplace(".jpeg", Back, Replace, ".jpg"),
         "a.JPEG", 2, "a.jpg"},
        {"cut at the front", "Find (and Replace)", findReplace("files/", Front, Cut), "files/a.zip",
         2, "a.zip"},
        {"front only", "Find (and Replace)", findReplace("files/", Front, Match), "x/files/a", 1},
        {"cut takes all", "Find (and Replace)", findReplace("a.jpg", Any, Cut), "a.jpg", 2, ""},
        {"empty find", "Find (and Replace)", findReplace("", Any, Match), "a", 0},

        {"cut out", "OneWildcard*", wildcard(1, "sid=*&"), "page.php?sid=42&p=1", 2,
         "page.php?p=1"},
        {"cut around", "OneWildcard*", wildcard(2, "dl/*.zip"), "go.cgi?u=dl/f.zip&r=1", 2,
         "dl/f.zip"},
        {"cut around, no match", "OneWildcard*", wildcard(2, "dl/*.zip"), "a.rar", 1},
        {"take", "OneWildcard*", wildcard(3, "pic*.jpg"), "pic1.jpg", 0},
        {"take, case counts", "OneWildcard*", wildcard(3, "pic*.jpg"), "Pic1.jpg", 1},
        {"take", "OneWildcard*", wildcard(3, "pic*.jpg"), "img.jpg", 1},
        {"delete", "OneWildcard*", wildcard(4, "ad*.gif"), "ads/banner.gif", 1},
        {"delete", "OneWildcard*", wildcard(4, "ad*.gif"), "pics/a.jpg", 0},
        {"cut out takes all", "OneWildcard*", wildcard(1, "*.jpg"), "a.jpg", 2, ""},
        {"skip", "OneWildcard*", wildcard(0, "a*"), "a", 0},
        {"nothing chosen", "OneWildcard*", wildcard(-1, "a*"), "a", 0},
        {"no star", "OneWildcard*", wildcard(4, "abc"), "abc", 0},

        {"# cut off", "Cleanup", cleanup({kCleanupCutHash}), "page.html#top", 2, "page.html"},
        {"# cut off, nothing left", "Cleanup", cleanup({kCleanupCutHash}), "#top", 1},
        {"# cut off, the last", "Cleanup", cleanup({kCleanupCutHash}), "a#b#c", 2, "a#b"},
        {"dot ending", "Cleanup", cleanup({kCleanupDotEnding}), "dir/.", 2, "dir/"},
        {"dot ending", "Cleanup", cleanup({kCleanupDotEnding}), ".", 1},
        {"dot ending", "Cleanup", cleanup({kCleanupDotEnding}), "a.b.", 0},
        {"apache", "Cleanup", cleanup({kCleanupNoApache}), "dir/?N=D", 1},
        {"binarize", "Cleanup", cleanup({kCleanupBinarize}), "index.HTML", 1},
        {"binarize", "Cleanup", cleanup({kCleanupBinarize}), "sub/", 1},
        {"binarize", "Cleanup", cleanup({kCleanupBinarize}), "a.zip", 0},
        {"# then binarize", "Cleanup", cleanup({kCleanupCutHash, kCleanupBinarize}), "a.html#x", 1},
        {"no rule", "Cleanup", cleanup({}), "#x", 0},

        {"no type", "", [](FilterGen&) {}, "a", -1},
        {"unknown type", "Sieve", [](FilterGen&) {}, "a", -1},
    };
    // The binarize rows depend on the default Scanner_TextTypes, which must cover ".html" and "/"
    // but not ".zip".
    const Settings settings;
    for (const Case& c : cases) run(c, settings);
}

// What a one-star mask does where the star meets an empty run or the second
// part could be found inside the first: the star stands for any run, the
// empty one included, and the second part is looked for after the first.
TEST(FilterGen, WildcardCornerCases) {
    // For "ab*b" the search for "b" starts behind "ab": in "abxb" it is found at index 3 and the
    // whole text is cut, while in "ab" nothing is left to search, so there is no match. Cutting
    // around a lone star answers 2 even though "abc" stays as it is. An empty link is not matched
    // by a lone star, or delete would answer 1.
    const Case cases[] = {
        {"empty run", "OneWildcard*", wildcard(3, "*.jpg"), ".jpg", 0},
        {"second part later", "OneWildcard*", wildcard(3, "a*a"), "ab a", 0},
        {"second part after the first", "OneWildcard*", wildcard(1, "ab*b"), "abxb", 2, ""},
        {"second part only inside the first", "OneWildcard*", wildcard(3, "ab*b"), "ab", 1},
        {"trailing star to the end", "OneWildcard*", wildcard(1, "sid=*"), "x?sid=1&p", 2, "x?"},
        {"lone star", "OneWildcard*", wildcard(3, "*"), "a", 0},
        {"lone star", "OneWildcard*", wildcard(2, "*"), "abc", 2, "abc"},
        {"lone star, empty link", "OneWildcard*", wildcard(4, "*"), "", 0},
    };
    const Settings settings;
    for (const Case& c : cases) run(c, settings);
}

// Endings and text types are trimmed and empty ones skipped: before, a blank
// after "," hid an ending and ",," or a trailing "," matched every link.
TEST(FilterGen, EndingsAndTextTypesAreTrimmed) {
    Settings trailingComma;
    // Has a blank on both sides of ".html" and an empty piece after the last comma. The two
    // Cleanup rows below depend on it.
    trailingComma.Scanner_TextTypes = ".htm, .html ,";
    // An empty ending would match any link, since every text ends with the empty string. "a.gif"
    // would then be kept by the File Type rows and "a.zip" removed by the Cleanup row.
    const Case cases[] = {
        {"blank after comma", "File Type", categories({{"pics (.jpg, .png)", true}}), "a.png", 0},
        {"empty ending", "File Type", categories({{"pics (.jpg,,.png)", true}}), "a.gif", 1},
        {"only blanks", "File Type", categories({{"pics ( , )", true}}), "a.gif", 1},
        {"trailing comma", "Cleanup", cleanup({kCleanupBinarize}), "a.zip", 0},
        {"blank around a type", "Cleanup", cleanup({kCleanupBinarize}), "b.HTML", 1},
    };
    for (const Case& c : cases) run(c, trailingComma);

    EXPECT_FALSE(EndsWithAny("a.zip", ".htm,,.php", ","));
    EXPECT_FALSE(EndsWithAny("a.zip", ".htm,", ","));
    // Blanks around an ending are dropped and case is ignored, in the text as well as in the list.
    EXPECT_TRUE(EndsWithAny("A.PHP", ".htm, .php ", ","));
    EXPECT_FALSE(EndsWithAny("p", ".php", ","));  // longer than the text
    // The separator is the caller's choice, and a bare "/" is an ending like any other; it is what
    // makes folder links match.
    EXPECT_TRUE(EndsWithAny("x/", ".htm|/", "|"));
}

TEST(FilterGen, ApacheListingLinks) {
    // The icon folder is recognised without regard to case, unlike the sort queries below.
    EXPECT_TRUE(IsApacheListingLink("/Icons/back.gif"));
    EXPECT_TRUE(IsApacheListingLink("dir/?N=D"));
    EXPECT_TRUE(IsApacheListingLink("?M=A"));
    // For the queries case counts, the "?" is required, and the letter after it must be a known
    // one: "?X=D" is refused although it has the same shape as "?N=D".
    EXPECT_FALSE(IsApacheListingLink("?n=d"));
    EXPECT_FALSE(IsApacheListingLink("a.zip"));
    EXPECT_FALSE(IsApacheListingLink("N=D"));
    EXPECT_FALSE(IsApacheListingLink("dir/?X=D"));
}

TEST(FilterGen, SuffixBlanksAreTrimmedBackIntoTheSetting) {
    const Settings settings;
    FilterGen f(settings);
    f.setFilter("Pre- and Suf-fix");
    f.setPreSuffix({" .zip  ", "", false, false});
    int told = 0;
    // Hooked up after setPreSuffix, so the count holds only the calls that come from filtering.
    f.onChanged = [&] { ++told; };
    LinkList none;
    std::string link = "a.zip";
    EXPECT_EQ(f.FilteringLink(0, link, ScanListView(none)), 0);
    // Only the trailing blanks are removed from the stored setting. The leading one stays there
    // but is ignored in the comparison, which is why "a.zip" still passes.
    EXPECT_EQ(f.preSuffix().suffix, " .zip");
    EXPECT_EQ(told, 1);
}

TEST(FilterGen, TypeIsSetOnceAndNewFileTypeFiltersListTheSettingsCategories) {
    const Settings settings;
    FilterGen f(settings, "Filter1");
    // Neither an empty nor an unknown name uses up the single chance to set the type, so "File
    // Type" is still accepted afterwards, while "Cleanup" comes too late and is ignored.
    f.setFilter("");
    f.setFilter("file type");  // names are exact
    EXPECT_EQ(f.Filter(), "");
    f.setFilter("File Type");
    f.setFilter("Cleanup");
    EXPECT_EQ(f.Filter(), "File Type");
    EXPECT_EQ(f.name(), "Filter1");

    std::vector<std::string> names;
    for (const FileTypeCategory& c : f.categories()) {
        names.push_back(CategoryName(c.text));
        // Nothing is checked at first, and a File Type filter with nothing checked removes every
        // link.
        EXPECT_FALSE(c.checked);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"archive", "audio", "docs", "executable", "image",
                                               "image other", "movie", "webdesign"}));
    // The position matters beyond this test: the explanation tests check category 4 by number and
    // expect it to be the image one.
    EXPECT_EQ(f.categories()[4].text, "image (.jpg,.jpeg,.jp2,.png)");
    EXPECT_EQ(FilterNames(), "Cleanup,File Type,Find (and Replace),OneWildcard*,Pre- and Suf-fix");
}

TEST(FilterGen, CategoryEditorRules) {
    // An entry ends at its ")", and leftover text without parentheses is dropped. The result is
    // sorted, unchecked and has one blank before "(", while blanks around an inner comma are kept.
    EXPECT_EQ(ParseFileTypeEntries(" b (.x) a( .y , .z )junk"),
              (std::vector<FileTypeCategory>{{"a (.y , .z)", false}, {"b (.x)", false}}));
    // Parentheses are taken out of a typed name because they mark off the endings in the item
    // text.
    EXPECT_EQ(CategoryNameFromBox("image (x)"), "image x");
    EXPECT_EQ(CategoryItemText("pics", CategoryEndingsFromBox(".jpg , .png)")), "pics (.jpg,.png)");
    EXPECT_EQ(CategoryEndings("pics (.gif)"), ".gif");
    EXPECT_EQ(CategoryName("  pics (.gif)"), "pics");

    const Settings settings;
    FilterGen f(settings);
    f.setFilter("File Type");
    // The items are sorted on the way in to a, b, Z, which the indexes below rely on.
    f.setCategories({{"b (.b)", false}, {"Z (.z)", true}, {"a (.a)", false}});
    EXPECT_EQ(f.addCategory(), 2u);  // between "b" and "Z", without regard to case
    EXPECT_EQ(f.categories()[2].text, "new (.end,.end2)");
    f.setCategoryText(0, "zz (.a)");  // stays where it is
    EXPECT_EQ(f.categories()[0].text, "zz (.a)");
    f.deleteCategory(0);
    // An index past the end is ignored. Four items less the one deleted at 0 leaves three.
    f.deleteCategory(9);
    EXPECT_EQ(f.categories().size(), 3u);
    // The check mark stays with its item while others are inserted and deleted in front of it.
    EXPECT_EQ(f.categories().back(), (FileTypeCategory{"Z (.z)", true}));
}

}  // namespace
}  // namespace tv
