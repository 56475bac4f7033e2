// Tests of the "File Type" category editor: choosing fills the boxes and the
// tool tip, typed and pasted texts change the item but not the box, Add
// chooses the new item and opens the edit area, Delete asks and chooses the
// item at the same place or the last one.
#include "filter/filetypeeditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "filter/filtergen.h"
#include "support/scripted_host.h"
#include "url/linklist.h"

namespace tv {
namespace {

struct EditorRig {
    Settings settings;
    FilterGen filter{settings};
    FileTypeEditor editor{filter};
    explicit EditorRig(std::vector<FileTypeCategory> items) {
        filter.setFilter("File Type");
        filter.setCategories(std::move(items));
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const FileTypeCategory& c : filter.categories()) t.push_back(c.text);
        return t;
    }
};

TEST(FileTypeEditor, ChoosingFillsTheBoxesAndTheToolTip) {
    EditorRig rig({{"pics (.gif,.png)", false}, {"docs (.txt)", false}});
    EXPECT_EQ(rig.editor.selected(), -1);
    rig.editor.choose(1);  // sorted: docs, pics
    EXPECT_EQ(rig.editor.nameBox(), "pics");
    EXPECT_EQ(rig.editor.endingsBox(), ".gif,.png");
    EXPECT_EQ(rig.editor.toolTip(), "pics (.gif,.png)");
    rig.editor.choose(7);
    EXPECT_EQ(rig.editor.selected(), -1);
}

TEST(FileTypeEditor, PastedTextsChangeTheItemNotTheBox) {
    struct Case {
        const char* name;
        const char* endings;
        const char* item;
    };
    const Case cases[] = {
        {"image (x)", ".gif", "image x (.gif)"},
        {"pics", ".jpg , .png)", "pics (.jpg,.png)"},
        {"  pics  ", " .jpg ,, ", "pics (.jpg,,)"},
    };
    for (const Case& c : cases) {
        EditorRig rig({{"pics (.gif)", false}, {"zz (.z)", false}});
        rig.editor.choose(0);
        rig.editor.nameChanged(c.name);
        rig.editor.endingsChanged(c.endings);
        EXPECT_EQ(rig.texts()[0], c.item) << c.name << c.endings;
        EXPECT_EQ(rig.editor.toolTip(), c.item);
        EXPECT_EQ(rig.editor.nameBox(), c.name);
        EXPECT_EQ(rig.editor.endingsBox(), c.endings);
    }
    // The renamed item keeps its place; the list is not sorted again.
    EditorRig rig({{"a (.a)", false}, {"b (.b)", false}});
    rig.editor.choose(0);
    rig.editor.nameChanged("z");
    EXPECT_EQ(rig.texts(), (std::vector<std::string>{"z (.a)", "b (.b)"}));
    // Typing with nothing chosen changes nothing.
    EditorRig none({{"a (.a)", false}});
    none.editor.nameChanged("x");
    EXPECT_EQ(none.texts(), (std::vector<std::string>{"a (.a)"}));
    EXPECT_TRUE(FileTypeEditor::ignoredKey('('));
    EXPECT_TRUE(FileTypeEditor::ignoredKey(')'));
    EXPECT_FALSE(FileTypeEditor::ignoredKey('x'));
}

TEST(FileTypeEditor, AddChoosesTheNewItemAndOpensTheEditArea) {
    EditorRig rig({{"audio (.mp3)", false}, {"pics (.gif)", false}});
    EXPECT_EQ(rig.editor.expandCaption(), ">>");
    EXPECT_EQ(rig.editor.add(), 1);
    EXPECT_EQ(rig.texts()[1], "new (.end,.end2)");
    EXPECT_EQ(rig.editor.selected(), 1);
    EXPECT_EQ(rig.editor.nameBox(), "new");
    EXPECT_EQ(rig.editor.endingsBox(), ".end,.end2");
    EXPECT_TRUE(rig.editor.editAreaOpen());
    EXPECT_EQ(rig.editor.expandCaption(), "<<");
}

TEST(FileTypeEditor, DeleteAsksAndChoosesTheItemAtItsPlaceOrTheLast) {
    EditorRig rig({{"a (.a)", false}, {"b (.b)", false}, {"c (.c)", false}});
    test::ScriptedHost host;
    EXPECT_FALSE(rig.editor.deleteSelected(host));  // nothing chosen, nothing asked
    EXPECT_TRUE(host.messages.empty());

    rig.editor.choose(1);
    host.answers = {MsgResult::No};
    EXPECT_FALSE(rig.editor.deleteSelected(host));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Delete b (.b) ?");
    EXPECT_EQ(host.messages[0].title, "Delete Filetype");
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(rig.texts().size(), 3u);

    host.answers = {MsgResult::Yes};
    EXPECT_TRUE(rig.editor.deleteSelected(host));
    EXPECT_EQ(rig.texts(), (std::vector<std::string>{"a (.a)", "c (.c)"}));
    EXPECT_EQ(rig.editor.selected(), 1);  // the item now at the same place
    EXPECT_EQ(rig.editor.nameBox(), "c");
    host.answers = {MsgResult::Yes};
    EXPECT_TRUE(rig.editor.deleteSelected(host));
    EXPECT_EQ(rig.editor.selected(), 0);  // the last one
    EXPECT_EQ(rig.editor.toolTip(), "a (.a)");
    host.answers = {MsgResult::Yes};
    EXPECT_TRUE(rig.editor.deleteSelected(host));
    EXPECT_EQ(rig.editor.selected(), -1);
    EXPECT_EQ(rig.editor.toolTip(), "");
    // With the only category gone the filter removes every link.
    LinkList none;
    std::string link = "a.a";
    EXPECT_EQ(rig.filter.FilteringLink(0, link, ScanListView(none)), kVerdictRemove);
}

}  // namespace
}  // namespace tv
