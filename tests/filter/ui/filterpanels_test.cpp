// The five editor panels in the pad, driven through their widgets: texts and
// tool tips, the "File Type" category editor (choosing, pasting, the keys it
// drops, Add, Delete, the edit area pushing the rows below down), invert
// switching cut off, the find panel's choices, the wildcard mode list, the
// clean-up rules, and panels that follow their filter.
#include <QClipboard>
#include <QComboBox>

#include "filter/ui/deck_support.h"

namespace tv {
namespace {

using test::DeckRig;
using test::Q;

// Row order is part of the result, so comparing it with a literal list checks the sorting as well
// as the texts. An empty list widget gives an empty QStringList.
QStringList itemTexts(const QListWidget* list) {
    QStringList t;
    for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
    return t;
}

// Replaces the whole content of the box, because the text is selected first. Pasting brings the
// text in as one change without key presses for its characters, so it gets past whatever drops
// typed keys. The application's clipboard is overwritten on the way.
void paste(QLineEdit* box, const char* text) {
    QApplication::clipboard()->setText(QString::fromUtf8(text));
    box->selectAll();
    box->paste();
}

// The steps build on each other: the category renamed in the middle is still in the list when Add
// and Delete are tried, so the row numbers at the end depend on what came before. Entries of the
// pad count from 1. Cleanup is added as entry 2 to have a row below that the growing panel can
// push down.
TEST(FilterPanels, FileTypeCategoriesAndTheirEditor) {
    DeckRig rig;
    rig.add("File Type");
    rig.add("Cleanup");
    FileTypePanel* p = &rig.panel<FileTypePanel>(1);
    EXPECT_EQ(itemTexts(p->fFTlist()),
              (QStringList{"archive (.zip,.gz,.tar,.rar,.arj,.ace,.tgz,.hqx,.sit,.cab,.iso,.bin)",
                           "audio (.mp3,.ogg,.wav,.voc,.aif,.xm,.mod,.s3m,.it,.sid,.rns,.rps,"
                           ".wma,.ram,.mid,.mus,.m3u)",
                           "docs (.pdf,.txt,.rtf,.doc,.sdw,.diz,.nfo)",
                           "executable (.exe,.com,.bat,.dll,.sys,.vxd)",
                           "image (.jpg,.jpeg,.jp2,.png)", "image other (.gif,.bmp,.tif)",
                           "movie (.mpg,.mpeg,.m2v,.m2p,.avi,.divx,.asx,.wmv,.mov,.rm)",
                           "webdesign (.js,.css,.swf,.ico)"}));
    EXPECT_EQ(p->fFTcmd(0)->text(), QStringLiteral("&Add"));
    EXPECT_EQ(p->fFTcmd(1)->text(), QStringLiteral("&Delete"));
    EXPECT_EQ(p->fFTcmdExpand()->text(), QStringLiteral(">>"));
    EXPECT_FALSE(p->fFTtab()->isVisible());

    // Checking a box checks the category and chooses it.
    QListWidgetItem* image = p->fFTlist()->item(4);
    // Setting the state from code raises the list's itemChanged signal just as a click on the box
    // does, so the panel reacts as it would to the user. Row 4 of the list is also index 4 of the
    // filter's categories here.
    image->setCheckState(Qt::Checked);
    EXPECT_TRUE(rig.filter(1).categories()[4].checked);
    EXPECT_EQ(p->fFTlist()->toolTip(), QStringLiteral("image (.jpg,.jpeg,.jp2,.png)"));
    EXPECT_EQ(p->fFTtxt(0)->text(), QStringLiteral("image"));
    EXPECT_EQ(p->fFTtxt(1)->text(), QStringLiteral(".jpg,.jpeg,.jp2,.png"));

    // Opening the edit area makes the panel taller and pushes the next row down at once.
    const int below = rig.model().top(2);
    // Both the row's place in the model and the real position of the editor widget are kept. After
    // the click the two must have moved by the same amount, with no event processing in between
    // that could hide a late layout.
    const int editorBelow = rig.w.editor(2)->y();
    QTest::mouseClick(p->fFTcmdExpand(), Qt::LeftButton);
    EXPECT_TRUE(p->fFTtab()->isVisible());
    EXPECT_EQ(p->fFTcmdExpand()->text(), QStringLiteral("<<"));
    const int grew = rig.model().top(2) - below;
    EXPECT_GT(grew, 20);
    EXPECT_EQ(rig.w.editor(2)->y(), editorBelow + grew);
    EXPECT_EQ(rig.w.editor(1)->height(), p->height());
    QTest::mouseClick(p->fFTcmdExpand(), Qt::LeftButton);
    // Closing the area has to give back exactly the height that opening it took, or the rows would
    // creep with each click.
    EXPECT_EQ(rig.model().top(2), below);

    // Pasted texts change the item; the boxes keep them.
    p->fFTlist()->setCurrentRow(5);  // image other
    // The list shows a category as name, blank, endings in brackets, so brackets inside the name
    // would blur where the endings begin. The item therefore drops them, "image (x)" becoming
    // "image x", while the box keeps what was pasted.
    paste(p->fFTtxt(0), "image (x)");
    EXPECT_EQ(p->fFTlist()->item(5)->text(), QStringLiteral("image x (.gif,.bmp,.tif)"));
    EXPECT_EQ(p->fFTtxt(0)->text(), QStringLiteral("image (x)"));
    // Blanks and the stray bracket are dropped from the endings in the item: ".jpg , .png)"
    // becomes ".jpg,.png".
    paste(p->fFTtxt(1), ".jpg , .png)");
    EXPECT_EQ(p->fFTlist()->item(5)->text(), QStringLiteral("image x (.jpg,.png)"));
    EXPECT_EQ(p->fFTlist()->toolTip(), QStringLiteral("image x (.jpg,.png)"));
    // "(" and ")" typed are dropped.
    p->fFTtxt(0)->selectAll();
    QTest::keyClicks(p->fFTtxt(0), "a(b)");
    EXPECT_EQ(p->fFTtxt(0)->text(), QStringLiteral("ab"));

    // Add: the new item at its sorted place, chosen, the edit area open, the
    // focus in the name box.
    QTest::mouseClick(p->fFTcmd(0), Qt::LeftButton);
    EXPECT_EQ(p->fFTlist()->currentItem()->text(), QStringLiteral("new (.end,.end2)"));
    // Seven of the eight categories sort before "new" and "webdesign" sorts after it, which gives
    // row 7 wherever the category renamed to "ab" stands.
    EXPECT_EQ(p->fFTlist()->currentRow(), 7);  // after "movie"
    EXPECT_EQ(p->fFTtxt(0)->text(), QStringLiteral("new"));
    EXPECT_TRUE(p->fFTtab()->isVisible());
    // Asking the panel for its focus child works even when the window is not the active one, which
    // hasFocus() would require.
    EXPECT_EQ(p->focusWidget(), p->fFTtxt(0));

    // Delete asks, then chooses the item now at the same place.
    rig.host.answers = {MsgResult::Yes};
    // The answer has to be queued before the click, since the question is asked and answered
    // inside it.
    QTest::mouseClick(p->fFTcmd(1), Qt::LeftButton);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].text, "Delete new (.end,.end2) ?");
    EXPECT_EQ(rig.host.messages[0].title, "Delete Filetype");
    EXPECT_EQ(p->fFTlist()->count(), 8);
    EXPECT_EQ(p->fFTlist()->currentRow(), 7);
    EXPECT_EQ(p->fFTtxt(0)->text(), QStringLiteral("webdesign"));
}

// With its one category gone the filter has nothing left to let through, so Apply empties the
// list. Even "a.gif" goes, although its ending belonged to the category that was checked before
// the deletion.
TEST(FilterPanels, DeletingTheOnlyCategoryLeavesNoToolTipAndRemovesEveryLink) {
    DeckRig rig;
    // Set before the filter is added, so that the new filter starts with this single category
    // instead of the eight default ones. The text needs no blank before the bracket.
    rig.settings.Refiner_FTentries = "pics(.gif)";
    rig.add("File Type");
    FileTypePanel* p = &rig.panel<FileTypePanel>(1);
    p->fFTlist()->item(0)->setCheckState(Qt::Checked);
    rig.host.answers = {MsgResult::Yes};
    QTest::mouseClick(p->fFTcmd(1), Qt::LeftButton);
    EXPECT_EQ(p->fFTlist()->count(), 0);
    EXPECT_EQ(p->fFTlist()->toolTip(), QString());
    rig.env.list.assign({"a.gif", "b.zip"});
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    EXPECT_TRUE(rig.env.list.empty());
}

TEST(FilterPanels, PreAndSuffix) {
    DeckRig rig;
    rig.add("Pre- and Suf-fix");
    PreSuffixPanel* p = &rig.panel<PreSuffixPanel>(1);
    QComboBox* suffix = p->fPStxtSuffix();
    EXPECT_TRUE(suffix->isEditable());
    EXPECT_EQ(suffix->count(), 3);
    EXPECT_EQ(suffix->itemText(2), QStringLiteral(".zip"));
    EXPECT_EQ(
        suffix->toolTip(),
        QStringLiteral("Link Suffix Filter - only References with selected end(ings) are taken."));
    EXPECT_EQ(p->fPStxtPrefix()->toolTip(), QStringLiteral("Link Prefix Filter"));
    EXPECT_EQ(p->fPStxtPrefixCut()->text(), QStringLiteral("&cut"));
    EXPECT_EQ(p->fPStxtPrefixCut()->toolTip(),
              QStringLiteral("Cuts the Prefix away from Link if it matches"));
    EXPECT_EQ(p->fPSchkInvert()->text(), QStringLiteral("&Invert (Remove matching links)"));

    // One blank in front and two behind: the filter first holds the suffix just as typed, and the
    // blanks behind go when the filters are applied.
    QTest::keyClicks(suffix->lineEdit(), " .zip  ");
    QTest::keyClicks(p->fPStxtPrefix(), "files/");
    QTest::mouseClick(p->fPStxtPrefixCut(), Qt::LeftButton);
    // The two flags are cut, which was just clicked, and invert, which was not.
    EXPECT_EQ(rig.filter(1).preSuffix(), (PreSuffixSettings{" .zip  ", "files/", true, false}));
    // Applying stores the suffix trimmed at its end, and the box shows it.
    rig.env.list.assign({"files/a.ZIP", "img/a.zip"});
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    // "files/a.ZIP" passes although its case differs and the stored suffix still has a blank in
    // front; its prefix is then cut, leaving "a.ZIP". "img/a.zip" has the right ending but the
    // wrong prefix and is removed.
    EXPECT_EQ(rig.env.list.rows(), std::vector<std::string>{"a.ZIP"});
    EXPECT_EQ(suffix->currentText(), QStringLiteral(" .zip"));

    // Invert switches cut off (its value stays).
    QTest::mouseClick(p->fPSchkInvert(), Qt::LeftButton);
    EXPECT_FALSE(p->fPStxtPrefixCut()->isEnabled());
    // The check mark survives while the box is disabled, so switching invert off again brings back
    // the user's earlier choice.
    EXPECT_TRUE(p->fPStxtPrefixCut()->isChecked());
    QTest::mouseClick(p->fPSchkInvert(), Qt::LeftButton);
    EXPECT_TRUE(p->fPStxtPrefixCut()->isEnabled());

    // Choosing from the list sets the suffix.
    suffix->setCurrentIndex(1);
    // Qt raises textActivated for a choice made by the user and not for setCurrentIndex, so the
    // signal is emitted by hand to stand for that choice.
    emit suffix->textActivated(suffix->currentText());
    EXPECT_EQ(rig.filter(1).preSuffix().suffix, ".jpg");
}

TEST(FilterPanels, FindAndReplace) {
    DeckRig rig;
    rig.add("Find (and Replace)");
    FindReplacePanel* p = &rig.panel<FindReplacePanel>(1);
    // The position in these arrays is the index of the option button, so a changed order of the
    // buttons fails here as well as a changed text.
    const char* texts[] = {"Anywhere", "Front", "Back"};
    const char* tips[] = {"Anywhere in the Link", "Link has to start this way",
                          "Link has to end this way"};
    const char* actions[] = {"match", "cut", "replace:"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p->fFRoptFind(i)->text(), QString::fromUtf8(texts[i]));
        EXPECT_EQ(p->fFRoptFind(i)->toolTip(), QString::fromUtf8(tips[i]));
        EXPECT_EQ(p->fFRoptReplace(i)->text(), QString::fromUtf8(actions[i]));
    }
    EXPECT_TRUE(p->fFRoptFind(0)->isChecked());
    EXPECT_TRUE(p->fFRoptReplace(0)->isChecked());
    EXPECT_EQ(p->fFRtxtFind(0)->toolTip(), QStringLiteral("Text to find / match"));
    EXPECT_EQ(p->fFRtxtFind(1)->toolTip(), QStringLiteral("Replace with this Text"));
    EXPECT_EQ(p->fFRcase()->text(), QStringLiteral("CaSe"));
    EXPECT_EQ(p->fFRcase()->toolTip(), QStringLiteral("Has to match case ?"));
    EXPECT_EQ(p->fFRmatchnot()->text(), QStringLiteral("NOT"));

    // "NOT" is there for "match" only.
    EXPECT_TRUE(p->fFRmatchnot()->isEnabled());
    QTest::mouseClick(p->fFRoptReplace(1), Qt::LeftButton);
    EXPECT_FALSE(p->fFRmatchnot()->isEnabled());
    EXPECT_EQ(rig.filter(1).findReplace().action, FindAction::Cut);
    QTest::mouseClick(p->fFRoptReplace(0), Qt::LeftButton);
    EXPECT_TRUE(p->fFRmatchnot()->isEnabled());

    // Typing into the replace box chooses "replace:".
    QTest::keyClicks(p->fFRtxtFind(0), "thumb/");
    QTest::keyClicks(p->fFRtxtFind(1), "full/");
    QTest::mouseClick(p->fFRoptFind(2), Qt::LeftButton);
    QTest::mouseClick(p->fFRcase(), Qt::LeftButton);
    EXPECT_TRUE(p->fFRoptReplace(2)->isChecked());
    // The last two flags are match case, switched on by the click above, and NOT, which stays off.
    // The action became Replace through typing into the second box, without a click on its option.
    EXPECT_EQ(rig.filter(1).findReplace(),
              (FindReplaceSettings{"thumb/", "full/", FindPosition::Back, FindAction::Replace, true,
                                   false}));
    // Entering the replace box chooses it too; entering a box selects its text.
    QTest::mouseClick(p->fFRoptReplace(0), Qt::LeftButton);
    // A widget receives keyboard focus only in an active window, and the focus event may need the
    // event loop to arrive. Hence the activation here and the waiting below.
    QApplication::setActiveWindow(&rig.w);
    p->fFRtxtFind(1)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(test::pumpUntil([&] { return p->fFRtxtFind(1)->hasSelectedText(); }));
    EXPECT_EQ(p->fFRtxtFind(1)->selectedText(), QStringLiteral("full/"));
    EXPECT_EQ(rig.filter(1).findReplace().action, FindAction::Replace);
    EXPECT_TRUE(p->fFRoptReplace(2)->isChecked());
}

TEST(FilterPanels, OneWildcardAndCleanup) {
    DeckRig rig;
    rig.add("OneWildcard*");
    rig.add("Cleanup");
    OneWildcardPanel* w = &rig.panel<OneWildcardPanel>(1);
    QStringList modes;
    for (int i = 0; i < w->modeList()->count(); ++i) modes << w->modeList()->itemText(i);
    EXPECT_EQ(modes, (QStringList{"-skip this filter-", "match & cut out", "... & cut around",
                                  "take matching links", "delete matching links"}));
    EXPECT_EQ(w->modeList()->currentIndex(), -1);  // nothing chosen at first
    EXPECT_FALSE(w->modeList()->isEditable());
    EXPECT_EQ(w->fOWtext()->toolTip(),
              QStringLiteral("Mask: You can use 1 * (star) wildcard in here: 'mask no*applied'"));
    w->modeList()->setCurrentIndex(4);
    emit w->modeList()->activated(4);
    QTest::keyClicks(w->fOWtext(), "ad*.gif");
    EXPECT_EQ(rig.filter(1).oneWildcard(), (OneWildcardSettings{kWildcardDelete, "ad*.gif"}));

    CleanupPanel* c = &rig.panel<CleanupPanel>(2);
    EXPECT_EQ(itemTexts(c->fCUopts()),
              (QStringList{"# Cut off", ". DotEnding Remove", "No Apache Stuff", "Binarize",
                           "Remove Double Entries"}));
    // The two names that do not say what they remove have a tip that does.
    EXPECT_TRUE(c->fCUopts()
                    ->item(kCleanupNoApache)
                    ->toolTip()
                    .contains(QStringLiteral("folder listings")));
    EXPECT_TRUE(c->fCUopts()
                    ->item(kCleanupBinarize)
                    ->toolTip()
                    .contains(QStringLiteral("only links to other files stay")));
    c->fCUopts()->item(4)->setCheckState(Qt::Checked);
    c->fCUopts()->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(rig.filter(2).cleanup().rules, 17u);

    rig.env.list.assign({"x#1", "ads/b.gif", "X", "x"});
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    EXPECT_EQ(rig.env.list.rows(), std::vector<std::string>{"x"});
}

TEST(FilterPanels, PanelsShowTheirFilterAndFollowItsEnabled) {
    DeckRig rig;
    rig.add("Find (and Replace)");
    FilterGen& f = rig.filter(1);
    // The panel has existed since the filter was added, so the boxes can show these values only if
    // the panel follows changes of its filter. In this format "&quote;" stands for a double quote;
    // position 1 is Front and action 1 is Cut, which is why NOT is disabled.
    f.DataWrite(
        "<data name=\"find\" value=\"a &quote;b&quote;\" /><data name=\"pos\" value=\"1\" />"
        "<data name=\"action\" value=\"1\" />");
    FindReplacePanel* p = &rig.panel<FindReplacePanel>(1);
    EXPECT_EQ(p->fFRtxtFind(0)->text(), QStringLiteral("a \"b\""));
    EXPECT_TRUE(p->fFRoptFind(1)->isChecked());
    EXPECT_TRUE(p->fFRoptReplace(1)->isChecked());
    EXPECT_FALSE(p->fFRmatchnot()->isEnabled());
    // No index is passed: the call works on the selected entry, which is the filter just added.
    rig.model().setEnabled(false);
    EXPECT_FALSE(rig.w.editor(1)->isEnabled());
    rig.model().setEnabled(true);
    EXPECT_TRUE(rig.w.editor(1)->isEnabled());

    // Text that is not UTF-8 stays as it is until the user edits it.
    f.setFindReplace({"caf\xe9", "", FindPosition::Anywhere, FindAction::Match, false, false});
    // Clicking the case box makes the panel write its settings back. The lone byte 0xE9 cannot
    // survive a trip through the box's Unicode text, so the find text must be left out of that
    // write unless the user has edited it.
    QTest::mouseClick(p->fFRcase(), Qt::LeftButton);
    EXPECT_EQ(f.findReplace().find, "caf\xe9");
}

}  // namespace
}  // namespace tv
