// frmExportHtml driven through its widgets: its controls, the description
// box that follows its tick, the result of each way out, and the options it
// keeps for the next export.
#include "listio/ui/frmexporthtml.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace tv {
namespace {

// Runs `act` on the dialog once it is shown modally.
void whenShown(frmExportHtml& d, std::function<void()> act) {
    QTimer::singleShot(0, &d, [&d, act] {
        if (QApplication::activeModalWidget() == &d) act();
    });
}

TEST(frmExportHtml, ControlsAndTheirFirstValues) {
    frmExportHtml d;
    EXPECT_EQ(d.windowTitle(), "HTML Export");
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(d.zlbl(0)->text(), "&Title:");
    EXPECT_EQ(d.txtTitle()->toolTip(), "This will be the Title of the Document");
    EXPECT_EQ(d.chk(0)->text(), "&Headline Title on page");
    EXPECT_EQ(d.chk(1)->text(), "&Open Links in new Window");
    EXPECT_EQ(d.chk(2)->text(), "Use &Description:");
    EXPECT_TRUE(d.chk(0)->isChecked());
    EXPECT_FALSE(d.chk(1)->isChecked());
    EXPECT_TRUE(d.chk(2)->isChecked());
    EXPECT_EQ(d.txtDesc()->toolTip(), "Add a Description onto your Page");
    EXPECT_TRUE(d.txtDesc()->toPlainText().isEmpty());
    EXPECT_EQ(d.cmd(0)->text(), "&Ok");
    EXPECT_EQ(d.cmd(1)->text(), "&Cancel");
    EXPECT_TRUE(d.cmd(0)->isDefault());

    // The description box is enabled exactly while its tick is set.
    EXPECT_TRUE(d.txtDesc()->isEnabled());
    d.chk(2)->click();
    EXPECT_FALSE(d.txtDesc()->isEnabled());
    d.chk(2)->click();
    EXPECT_TRUE(d.txtDesc()->isEnabled());
}

TEST(frmExportHtml, OkStoresTheBoxesAndTheNextShowHasThem) {
    frmExportHtml d;
    ExportHtmlOptions o;
    o.title = "http://h/p.html";
    whenShown(d, [&d] {
        EXPECT_EQ(d.txtTitle()->text(), "http://h/p.html");
        EXPECT_EQ(d.txtTitle()->selectedText(), "http://h/p.html");
        QTest::keyClicks(d.txtTitle(), "My links");  // typed over the selected title
        d.chk(0)->click();
        d.chk(1)->click();
        QTest::keyClicks(d.txtDesc(), "one");
        QTest::keyClick(d.txtDesc(), Qt::Key_Return);
        QTest::keyClicks(d.txtDesc(), "<b>two</b>");
        d.cmd(0)->click();
    });
    EXPECT_EQ(d.Show(o), "ok");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(o.title, "My links");
    EXPECT_FALSE(o.headline);
    EXPECT_TRUE(o.newWindow);
    EXPECT_TRUE(o.useDescription);
    EXPECT_EQ(o.description, "one\r\n<b>two</b>");

    // Shown again with a new title: the ticks and the description are there.
    o.title = "http://h/q.html";
    whenShown(d, [&d] {
        EXPECT_EQ(d.txtTitle()->text(), "http://h/q.html");
        EXPECT_FALSE(d.chk(0)->isChecked());
        EXPECT_TRUE(d.chk(1)->isChecked());
        EXPECT_EQ(d.txtDesc()->toPlainText(), "one\n<b>two</b>");
        QTest::keyClick(d.txtTitle(), Qt::Key_Return);  // Enter: the default button
    });
    EXPECT_EQ(d.Show(o), "ok");
    EXPECT_EQ(o.title, "http://h/q.html");
}

TEST(frmExportHtml, CancelEscAndTheCloseBoxCancelButKeepTheTicks) {
    const std::function<void(frmExportHtml&)> ways[] = {
        [](frmExportHtml& d) { d.cmd(1)->click(); },
        [](frmExportHtml& d) { QTest::keyClick(d.txtTitle(), Qt::Key_Escape); },
        [](frmExportHtml& d) { d.close(); },
    };
    for (const auto& way : ways) {
        frmExportHtml d;
        ExportHtmlOptions o;
        whenShown(d, [&d, &way] {
            d.chk(2)->click();
            way(d);
        });
        EXPECT_EQ(d.Show(o), "cancel");
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(o.useDescription);
    }
}

}  // namespace
}  // namespace tv
