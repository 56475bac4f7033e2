// The list commands on a selection of several rows (a single one as ever),
// and the list's undo history as the controller keeps it: one step per
// command, edit or long action, Undo and Redo in the List menu's rules.
#include "main/mainlist.h"

#include <gtest/gtest.h>

#include "filter/filterpad.h"
#include "main/maincontroller.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "tools/filenamegen.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

// One filter: OneWildcard* deleting every link that ends in ".gif".
const char kGifPad[] =
    "<filterdeck selected=\"1\">\r\n"
    "\t<filter type=\"OneWildcard*\" caption=\"no gifs\" enabled=\"1\" collapsed=\"0\" >\r\n"
    "\t\t<data name=\"action\" value=\"4\" />\r\n"
    "\t\t<data name=\"mask\" value=\"*.gif\" />\r\n"
    "\t</filter>\r\n"
    "</filterdeck>\r\n";

class MainListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UrlSchemesInit();
        store.Settings_Defaults(dir.path(), "tarvik");
        store.values.confirmclose = false;
        c = std::make_unique<MainController>(host, store);
        c->load();
    }
    Rows rows() const { return c->links().rows(); }

    test::TempDir dir;
    test::ScriptedHost host;
    SettingsStore store;
    std::unique_ptr<MainController> c;
};

TEST_F(MainListTest, CommandsTakeEverySelectedRowAndOneRowAsEver) {
    struct Case {
        std::vector<std::size_t> selected;
        Cmd command;
        std::string clipboard;
        Rows left;
        int selectedAfter;
    };
    const Case cases[] = {
        {{1, 3}, Cmd::CopyEntry, "b\nd", {"a", "b", "c", "d", "e"}, 1},
        {{1, 3}, Cmd::CopyBaseEntry, "http://h/b\nhttp://h/d", {"a", "b", "c", "d", "e"}, 1},
        {{1, 3}, Cmd::CutEntry, "b\nd", {"a", "c", "e"}, 1},
        {{3, 4}, Cmd::DeleteEntry, "-", {"a", "b", "c"}, 2},
        {{2}, Cmd::CopyEntry, "c", {"a", "b", "c", "d", "e"}, 2},
        {{4}, Cmd::CutEntry, "e", {"a", "b", "c", "d"}, 3},
        {{}, Cmd::DeleteEntry, "-", {"a", "b", "c", "d", "e"}, -1},
    };
    for (const Case& k : cases) {
        c->links().assign({"a", "b", "c", "d", "e"});
        c->setBase("http://h/");
        c->links().setSelection(k.selected, k.selected.empty() ? -1 : int(k.selected.front()));
        host.setClipboard("-");
        c->TvCommand(k.command);
        EXPECT_EQ(host.clipboard, k.clipboard) << int(k.command);
        EXPECT_EQ(rows(), k.left) << int(k.command);
        EXPECT_EQ(c->links().selected(), k.selectedAfter) << int(k.command);
        if (!k.selected.empty())
            EXPECT_EQ(c->statusBar().Caption(),
                      "Ready (" + std::to_string(k.left.size()) + " Links)");
    }
}

TEST_F(MainListTest, UndoAndRedoEachListCommand) {
    test::writeBytes(dir / "default.fdk", kGifPad);
    struct Case {
        const char* name;
        std::function<void()> change;
        Rows after;
    };
    const Case cases[] = {
        {"delete", [&] { c->TvCommand(Cmd::DeleteEntry); }, {"b.gif", "c.jpg", "d.gif"}},
        {"cut", [&] { c->TvCommand(Cmd::CutEntry); }, {"b.gif", "c.jpg", "d.gif"}},
        {"paste",
         [&] {
             host.setClipboard("x\ny");
             c->TvCommand(Cmd::Paste);
         },
         {"a.jpg", "b.gif", "c.jpg", "d.gif", "x", "y"}},
        {"clear", [&] { c->TvCommand(Cmd::ListClear); }, {}},
        {"clear and paste",
         [&] {
             host.setClipboard("x");
             c->TvCommand(Cmd::ClearPaste);
         },
         {"x"}},
        {"sort", [&] { c->TvCommand(Cmd::ListSort); }, {"a.jpg", "b.gif", "c.jpg", "d.gif"}},
        {"edit",
         [&] {
             host.inputs.push_back(std::string("edited"));
             c->editEntry();
         },
         {"edited", "b.gif", "c.jpg", "d.gif"}},
        {"filter apply",
         [&] {
             c->SetResetList();
             c->TvCommand(Cmd::FilterApply);
         },
         {"a.jpg", "c.jpg"}},
        {"generate",
         [&] {
             c->filenameGenerator().range = "1-2";
             c->filenameGenerator().Generate();
         },
         {"1", "2"}},
    };
    for (const Case& k : cases) {
        c->links().assign({"d.gif", "b.gif", "c.jpg", "a.jpg"});
        if (std::string(k.name) != "sort") c->links().assign({"a.jpg", "b.gif", "c.jpg", "d.gif"});
        c->links().select(0);
        const Rows before = rows();
        k.change();
        ASSERT_EQ(rows(), k.after) << k.name;
        ASSERT_TRUE(c->listMenuEnables().undo) << k.name;
        EXPECT_FALSE(c->listMenuEnables().redo) << k.name;
        c->TvCommand(Cmd::ListUndo);
        EXPECT_EQ(rows(), before) << k.name;
        EXPECT_EQ(c->links().selected(), 0) << k.name;
        EXPECT_EQ(c->statusBar().Caption(), "Ready (" + std::to_string(before.size()) + " Links)");
        ASSERT_TRUE(c->listMenuEnables().redo) << k.name;
        c->TvCommand(Cmd::ListRedo);
        EXPECT_EQ(rows(), k.after) << k.name;
        c->setState(kStateIdle);
    }
}

TEST_F(MainListTest, UndoWaitsForALongActionAndDropsAChangeNobodyRecorded) {
    c->links().assign({"a", "b"});
    c->links().select(0);
    c->TvCommand(Cmd::DeleteEntry);
    c->setState(kStateDownloading);  // a run: nothing undone under it
    EXPECT_FALSE(c->listMenuEnables().undo);
    c->TvCommand(Cmd::ListUndo);
    EXPECT_EQ(rows(), Rows{"b"});
    c->setState(kStateIdle);
    EXPECT_TRUE(c->listMenuEnables().undo);
    c->links().append("dragged in by hand");  // outside any step
    EXPECT_FALSE(c->listMenuEnables().undo);
    c->TvCommand(Cmd::ListUndo);
    EXPECT_EQ(rows(), (Rows{"b", "dragged in by hand"}));
}

}  // namespace
}  // namespace tv
