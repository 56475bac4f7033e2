// Extra > "Preview Download..." in the main window: the preview window opens
// with a row for every row of the list, joined with the BASE box, named into
// the download folder box's folder, with the run's verdicts; choosing it
// again shows the list as it is then in the same window; a wider window
// widens the address and the verdict alike.
#include "download/ui/frmpreview.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <array>
#include <filesystem>

#include "support/window_support.h"

namespace tv::uitest {
namespace {

class PreviewWindowTest : public WindowTest {
  protected:
    std::string cell(frmPreview* p, int row, int column) const {
        return p->model()->index(row, column).data().toString().toStdString();
    }
};

TEST_F(PreviewWindowTest, TheMenuItemOpensThePreviewOfTheList) {
    const std::string folder = dir / "dl/";
    std::filesystem::create_directories(folder);
    test::writeBytes(folder + "b.zip", "12345");
    c->setFolderFromUser(folder);
    QTest::keyClicks(w->txtUrlBase(), QStringLiteral("http://h.dom/files/"));
    c->links().assign({"a.zip", "http://h.dom/files/b.zip", "http://h.dom/other/a.zip",
                       "http://h.dom/files/dir/"});

    QAction* item = w->item(QStringLiteral("zmEpreview"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "Preview Download...");
    item->trigger();
    auto* p = w->findChild<frmPreview*>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->windowTitle().toStdString(), "Download Preview");
    ASSERT_EQ(p->model()->rowCount(), 4);
    ASSERT_EQ(p->model()->columnCount(), 4);
    using Col = PreviewTableModel::Column;
    EXPECT_EQ(cell(p, 0, Col::Row), "1");
    EXPECT_EQ(cell(p, 0, Col::Address), "http://h.dom/files/a.zip");
    EXPECT_EQ(cell(p, 0, Col::Path), folder + "a.zip");
    EXPECT_EQ(cell(p, 0, Col::Verdict), "new");
    EXPECT_EQ(cell(p, 1, Col::Verdict), "exists (local 5 bytes)");
    EXPECT_EQ(cell(p, 2, Col::Verdict), "same path as row 1");
    EXPECT_EQ(cell(p, 3, Col::Verdict), "refused: Error: FS: Can't create File  - File: " + folder +
                                            " - Url: http://h.dom/files/dir/");
    EXPECT_EQ(p->summary()->text().toStdString(),
              "preview: 4 row(s): 1 new, 1 exists, 1 same path, 1 refused; no request made");
    // Nothing was written: the folder holds what it held.
    EXPECT_FALSE(std::filesystem::exists(folder + "a.zip"));

    c->links().assign({"http://h.dom/files/c.zip"});
    item->trigger();
    EXPECT_EQ(w->findChildren<frmPreview*>().size(), 1);
    ASSERT_EQ(p->model()->rowCount(), 1);
    EXPECT_EQ(cell(p, 0, Col::Path), folder + "c.zip");
}

// Relative rows and an empty BASE: the preview says above its rows that the
// run would not start; with a BASE the notice goes.
TEST_F(PreviewWindowTest, RelativeRowsWithoutABaseAreNamedAboveTheRows) {
    c->links().assign({"a.zip", "sub/b.zip", "http://h.dom/files/c.zip"});
    QAction* item = w->item(QStringLiteral("zmEpreview"));
    item->trigger();
    auto* p = w->findChild<frmPreview*>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->notice()->isVisible());
    EXPECT_EQ(p->notice()->text().toStdString(), "2 rows are relative and there is no BASE");
    EXPECT_EQ(p->model()->rowCount(), 3);

    QTest::keyClicks(w->txtUrlBase(), QStringLiteral("http://h.dom/files/"));
    item->trigger();
    EXPECT_FALSE(p->notice()->isVisible());
    EXPECT_EQ(cell(p, 1, PreviewTableModel::Column::Verdict), "new");
}

}  // namespace
}  // namespace tv::uitest

namespace tv::uitest {
namespace {

// A wider window widens the address and the verdict alike, and a cut text
// keeps its start.
TEST_F(PreviewWindowTest, ExtraWidthGoesToAddressAndVerdict) {
    c->links().assign({"http://h.dom/files/a.zip"});
    w->item(QStringLiteral("zmEpreview"))->trigger();
    auto* p = w->findChild<frmPreview*>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->table()->textElideMode(), Qt::ElideRight);
    QHeaderView* h = p->table()->horizontalHeader();
    using Col = PreviewTableModel::Column;
    auto widths = [&] {
        QApplication::processEvents();
        return std::array<int, 4>{h->sectionSize(Col::Row), h->sectionSize(Col::Address),
                                  h->sectionSize(Col::Path), h->sectionSize(Col::Verdict)};
    };
    p->resize(700, 400);
    const auto narrow = widths();
    p->resize(1100, 400);
    const auto wide = widths();
    EXPECT_EQ(wide[Col::Row], narrow[Col::Row]);
    EXPECT_EQ(wide[Col::Path], narrow[Col::Path]);
    const int address = wide[Col::Address] - narrow[Col::Address];
    const int verdict = wide[Col::Verdict] - narrow[Col::Verdict];
    EXPECT_NEAR(address, 200, 1);
    EXPECT_NEAR(verdict, 200, 1);
    EXPECT_EQ(wide[0] + wide[1] + wide[2] + wide[3], p->table()->viewport()->width())
        << "the columns fill the view";
    // Roomy: the address shows whole.
    EXPECT_GE(wide[Col::Address], p->table()->fontMetrics().horizontalAdvance(
                                      QStringLiteral("http://h.dom/files/a.zip")));
}

}  // namespace
}  // namespace tv::uitest
