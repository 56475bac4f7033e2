// What a drop's formats mean: the uri-list's addresses (comments left out),
// else the HTML, else the plain text's lines, each at any line end; and the
// controller adding them by the list's duplicate rule, refused while busy.
#include "main/maindrop.h"

#include <gtest/gtest.h>

#include "main/maincontroller.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;
using Kind = DropContent::Kind;

TEST(ReadDropTest, EachFormatAtAnyLineEnd) {
    // The formats are filled in the order uri-list, HTML, plain text, with nullopt for one the
    // drop did not offer; addresses and html are what ReadDrop must return for them.
    struct Case {
        const char* what;
        DropFormats formats;
        Kind kind;
        Rows addresses;
        std::string html;
    };
    const std::string page = "<a href=\"http://h/x\">x</a>";
    // The rows fix the order of precedence as well as the splitting. A format that is present but
    // yields nothing, such as a uri-list of comments only or HTML of a single space, must let the
    // next one be tried.
    const Case cases[] = {
        {"uri-list, CR LF and comments",
         {"# from a browser\r\nhttp://h/a\r\nhttp://h/b\r\n", std::nullopt, std::nullopt},
         Kind::Addresses,
         {"http://h/a", "http://h/b"},
         ""},
        {"uri-list, LF, lone CR, blank lines",
         {"http://h/a\n\nhttp://h/b\rhttp://h/c", std::nullopt, std::nullopt},
         Kind::Addresses,
         {"http://h/a", "http://h/b", "http://h/c"},
         ""},
        {"a link: the uri-list before its HTML and text",
         {"http://h/a\r\n", page, "http://h/a"},
         Kind::Addresses,
         {"http://h/a"},
         ""},
        {"uri-list of comments only gives way to the HTML",
         {"# nothing\r\n", page, "x"},
         Kind::Html,
         {},
         page},
        {"a selection: HTML before its text", {std::nullopt, page, "x"}, Kind::Html, {}, page},
        {"empty HTML gives way to the text",
         {std::nullopt, " ", "http://h/a"},
         Kind::Addresses,
         {"http://h/a"},
         ""},
        {"plain text, CR LF",
         {std::nullopt, std::nullopt, "http://h/a\r\nhttp://h/b\r\n"},
         Kind::Addresses,
         {"http://h/a", "http://h/b"},
         ""},
        {"plain text, LF, spaces trimmed",
         {std::nullopt, std::nullopt, "  http://h/a \nhttp://h/b"},
         Kind::Addresses,
         {"http://h/a", "http://h/b"},
         ""},
        {"plain text, lone CR; a # is no comment there",
         {std::nullopt, std::nullopt, "http://h/a\r#b\r"},
         Kind::Addresses,
         {"http://h/a", "#b"},
         ""},
        {"nothing readable", {std::nullopt, std::nullopt, "\r\n \n"}, Kind::None, {}, ""},
        {"no formats", {}, Kind::None, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropContent d = ReadDrop(c.formats);
        // All three fields are compared for every kind, so an Html result must leave the addresses
        // empty and an Addresses result must leave html empty, even when the drop offered both.
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.addresses, c.addresses);
        EXPECT_EQ(d.html, c.html);
    }
}

class MainDropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UrlSchemesInit();
        store.Settings_Defaults(dir.path(), "tarvik");
        c = std::make_unique<MainController>(host, store);
        c->load();
    }
    Rows rows() const { return c->links().rows(); }
    static DropFormats text(const std::string& t) { return {std::nullopt, std::nullopt, t}; }

    // Members are destroyed in reverse order, so the controller goes before the store, the host
    // and the directory it works with.
    test::TempDir dir;
    test::ScriptedHost host;
    SettingsStore store;
    std::unique_ptr<MainController> c;
};

TEST_F(MainDropTest, AddressesFollowTheRowsWithoutDuplicates) {
    c->links().assign({"http://h/a"});
    c->setState(kStateReady);
    EXPECT_TRUE(c->dropLinks(text("HTTP://H/A\nhttp://h/b\nhttp://h/b\rhttp://h/c")));
    EXPECT_EQ(rows(), (Rows{"http://h/a", "http://h/b", "http://h/c"}));
    // Rows count from zero, so 2 is the last row added.
    EXPECT_EQ(c->links().selected(), 2);
    EXPECT_EQ(c->State(), kStateReady);
    // Only rows it has already: nothing changes, the drop still counts.
    EXPECT_TRUE(c->dropLinks(text("http://h/c")));
    EXPECT_EQ(rows().size(), 3u);
    // Text without a single address is no drop at all and returns false, unlike one whose
    // addresses are all duplicates.
    EXPECT_FALSE(c->dropLinks(text("\n")));
}

TEST_F(MainDropTest, HtmlGoesThroughTheClipboardImportsScanAndAdds) {
    c->links().assign({"http://h/a"});
    c->setState(kStateReady);
    DropFormats f;
    f.html = "<p><a href=\"http://h/a\">a</a> <img src=\"http://h/i.png\"> see http://h/t.zip </p>";
    EXPECT_TRUE(c->dropLinks(f));
    EXPECT_EQ(rows(), (Rows{"http://h/a", "http://h/i.png", "http://h/t.zip"}));
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(c->sourceText(), f.html);
}

TEST_F(MainDropTest, RefusedInEveryStateThatRefusesTheListCommands) {
    // The states are walked as consecutive integers, so one numbered after kStateGenerating would
    // not be covered here.
    for (int s = kStateIdle; s <= kStateGenerating; ++s) {
        SCOPED_TRACE(s);
        // Emptying the list each time keeps the address from being a duplicate of the previous
        // pass, so the row count alone shows whether the drop was taken.
        c->links().clear();
        c->setState(s);
        EXPECT_EQ(c->dropAllowed(), StateAllowsStart(s));
        EXPECT_EQ(c->dropLinks(text("http://h/a")), StateAllowsStart(s));
        EXPECT_EQ(rows().size(), StateAllowsStart(s) ? 1u : 0u);
        // The state stays put for accepted drops too: adding a row while idle does not make it
        // ready.
        EXPECT_EQ(c->State(), s);
    }
}

}  // namespace
}  // namespace tv
