// The File menu's list files, imports and HTML export and the filename
// generator through the real main window: each item with its dialog answered
// from the script, the list, the view, the State and the status it leaves,
// the items' enabling by State and clipboard, the keys that act only when
// their item may, the export dialog kept for the run, F9 and the generator
// filling the list, and the generator's window unloaded by the close.
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "filter/filterpad.h"
#include "listio/itmap.h"
#include "listio/listio.h"
#include "listio/ui/frmexporthtml.h"
#include "support/window_support.h"
#include "tools/ui/frmfiler.h"

namespace tv::uitest {
namespace {

using Rows = std::vector<std::string>;

// Runs `act` on the modal dialog of type D once it is up.
template <class D>
void whenShown(std::function<void(D&)> act) {
    QTimer::singleShot(0, [act] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) act(*d);
    });
}

class ListIoWindowTest : public WindowTest {
  protected:
    void configure(Settings& s) override { s.Refiner_AutoShow = false; }
    QAction* item(const char* name) const { return w->item(QString::fromUtf8(name)); }
    void trigger(const char* name) { item(name)->trigger(); }
    // Whether the item is enabled once the File menu opened.
    bool enabledInMenu(const char* name) {
        w->prepareMenu(QStringLiteral("zmF"));
        return item(name)->isEnabled();
    }
    const test::DialogHost::Asked& asked() const { return host.dialogs.back(); }
    std::string shownRow(int i) const {
        return w->listModel()
            ->data(w->listModel()->index(i), Qt::DisplayRole)
            .toString()
            .toStdString();
    }
};

TEST_F(ListIoWindowTest, SaveOpenAndAppendThroughTheMenu) {
    c->links().assign({"a", "b", "http://h/c"});
    c->setBase("http://h/");
    host.files = {dir / "l.tls"};
    trigger("zmFlist(2)");
    EXPECT_TRUE(asked().save);
    EXPECT_EQ(asked().request.title, "Save Listfile");
    EXPECT_EQ(asked().request.filter, kListFileFilter);
    EXPECT_EQ(asked().request.initialFolder, store.programFolder());
    EXPECT_EQ(asked().request.defaultExtension, ".tls");
    EXPECT_EQ(test::readBytes(dir / "l.tls"), "a\r\nb\r\nhttp://h/c\r\n");

    c->links().assign({"old"});
    c->setState(kStateIdle);
    host.files = {dir / "l.tls"};
    trigger("zmFlist(0)");
    EXPECT_FALSE(asked().save);
    EXPECT_EQ(asked().request.title, "Open Listfile");
    EXPECT_EQ(asked().request.initialFolder, store.programFolder());
    EXPECT_EQ(rows(), (Rows{"a", "b", "http://h/c"}));  // relative rows come back relative
    EXPECT_EQ(viewRows(), 3);
    EXPECT_EQ(shownRow(2), "http://h/c");
    EXPECT_TRUE(w->ListLinks()->updatesEnabled());  // shown again after the load
    EXPECT_EQ(c->filterPadDocument().resetCopy(), rows());
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(status(), "Ready (3 Links)");

    host.files = {dir / "l.tls"};
    trigger("zmFlist(1)");
    EXPECT_EQ(asked().request.title, "Append Listfile");
    EXPECT_EQ(rows(), (Rows{"a", "b", "http://h/c", "a", "b", "http://h/c"}));
    EXPECT_EQ(viewRows(), 6);
    EXPECT_EQ(status(), "Ready (6 Links)");

    // Cancelled: nothing. A folder that is not there: the box, the list kept.
    host.dialogs.clear();
    for (const char* name : {"zmFlist(0)", "zmFlist(1)", "zmFlist(2)"}) trigger(name);
    EXPECT_EQ(host.dialogs.size(), 3u);
    EXPECT_EQ(viewRows(), 6);
    EXPECT_TRUE(host.messages.empty());
    host.files = {dir / "no/such/l.tls"};
    trigger("zmFlist(2)");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Saving List");
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(viewRows(), 6);
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(ListIoWindowTest, FileItemsAreEnabledByStateAndClipboard) {
    struct Row {
        const char* item;
        const char* withText;  // by State 0..9, '1' enabled, text on the clipboard
        const char* withoutText;
    };
    const Row table[] = {
        {"zmFlist(0)", "1010000000", "1010000000"}, {"zmFlist(1)", "1010000000", "1010000000"},
        {"zmFlist(2)", "1111111111", "1111111111"}, {"zmFlist(4)", "1010000000", "1010000000"},
        {"zmFlist(5)", "1010000000", "1010000000"}, {"zmFlist(6)", "1010000000", "0000000000"},
        {"zmFlist(7)", "1111111111", "1111111111"},
    };
    for (bool text : {true, false}) {
        if (text) {
            host.setClipboard("x");
        } else {
            host.clearClipboard();
        }
        for (int s = 0; s <= 9; ++s) {
            c->setState(s);
            for (const Row& r : table) {
                const char* states = text ? r.withText : r.withoutText;
                EXPECT_EQ(enabledInMenu(r.item), states[s] == '1')
                    << r.item << " in State " << s << (text ? " with" : " without") << " text";
            }
        }
    }
}

// A key acts as its item would with the menu opened now, whatever the State
// was when the menu last opened.
TEST_F(ListIoWindowTest, AnItemsKeyFollowsTheStateOfTheMoment) {
    test::writeBytes(dir / "l.tls", "a\r\nb\r\n");
    c->setState(kStateBusy);
    EXPECT_FALSE(enabledInMenu("zmFlist(0)"));
    c->setState(kStateReady);
    host.files = {dir / "l.tls"};
    QTest::keyClick(w->ListLinks(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(asked().request.title, "Open Listfile");
    EXPECT_EQ(rows(), (Rows{"a", "b"}));

    // Enabled when the menu last opened; a download started since.
    EXPECT_TRUE(enabledInMenu("zmFlist(1)"));
    c->setState(kStateDownloading);
    host.files = {dir / "l.tls"};
    QTest::keyClick(w->ListLinks(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(rows(), (Rows{"a", "b"}));
    // Save is always there.
    host.files = {dir / "s.tls"};
    QTest::keyClick(w->ListLinks(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(test::readBytes(dir / "s.tls"), "a\r\nb\r\n");
}

TEST_F(ListIoWindowTest, ImportHtmlThroughTheMenu) {
    store.values.Scanner_TextTypes = ".php,/";
    test::writeBytes(dir / "p.html", "<a href=\"x.html\">x</a>\n<img src=\"i.png\">");
    test::writeBytes(dir / "none.html", "no links here");
    c->links().assign({"a"});
    host.files = {dir / "none.html"};
    trigger("zmFlist(5)");
    EXPECT_EQ(asked().request.title, "Import HTML File");
    EXPECT_EQ(asked().request.filter,
              "HTML files|*.html;*.htm|HTML (and like) files|*.php;*/|all files|*.*");
    EXPECT_EQ(asked().request.initialFolder, "");
    EXPECT_EQ(rows(), Rows{"a"});  // no links: the list as it was
    EXPECT_EQ(c->State(), kStateReady);

    host.files = {dir / "p.html"};
    QTest::keyClick(w->ListLinks(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(rows(), Rows{"x.html"});  // the settings' parse modes: links only
    EXPECT_EQ(viewRows(), 1);
    EXPECT_EQ(w->TextHtml()->toPlainText(),
              QStringLiteral("<a href=\"x.html\">x</a>\n<img src=\"i.png\">\n"));
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(status(), "Ready (1 Links)");
    EXPECT_EQ(c->doc().base(), "");  // the import builds no BASE
}

TEST_F(ListIoWindowTest, ImportClipboardScansInAllFourModes) {
    store.values.scanlink = true;
    store.values.scanimg = store.values.scanwildsrc = store.values.scantxthttp = false;
    c->links().assign({"old"});
    host.setClipboard(
        "<a href=\"x.html\">\n<img\nsrc=\"i.png\"> <param value=\"v.swf\">\nsee http://p/t\n");
    trigger("zmFlist(6)");
    EXPECT_EQ(rows(), (Rows{"x.html", "i.png", "v.swf", "http://p/t"}));
    EXPECT_EQ(viewRows(), 4);
    EXPECT_TRUE(w->TextHtml()->toPlainText().startsWith(QStringLiteral("<a href=\"x.html\">\n")));
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(status(), "Ready (4 Links)");

    // Text without a link: the list stays, by key as by menu.
    host.setClipboard("just words");
    QTest::keyClick(w->ListLinks(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(viewRows(), 4);
    EXPECT_EQ(w->TextHtml()->toPlainText(), QStringLiteral("just words"));
}

// The Part's example through the dialog, byte for byte; the second export
// shows the same dialog with the choices of the first and the title anew.
TEST_F(ListIoWindowTest, ExportThroughItsDialog) {
    c->links().assign({"a.zip", "ftp://o/b.zip"});
    c->setBase("http://h/");
    c->setAddress("http://x/y.html");
    host.files = {dir / "e.html"};
    frmExportHtml* first = nullptr;
    whenShown<frmExportHtml>([&](frmExportHtml& d) {
        first = &d;
        EXPECT_EQ(d.txtTitle()->text(), QStringLiteral("http://x/y.html"));
        EXPECT_EQ(d.parentWidget(), w.get());
        QTest::keyClicks(d.txtTitle(), "T");  // over the selected title
        d.chk(2)->click();                    // no description
        d.cmd(0)->click();
    });
    trigger("zmFlist(4)");
    EXPECT_TRUE(asked().save);
    EXPECT_EQ(asked().request.title, "Export HTML File");
    EXPECT_EQ(asked().request.filter, HtmlFileFilter(store.values.Scanner_TextTypes));
    EXPECT_EQ(asked().request.defaultExtension, ".html");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(test::readBytes(dir / "e.html"),
              test::readBytes(std::string(TARVIK_FIXTURES) + "/export_example.html"));
    EXPECT_EQ(status(), "Ready (2 Links)");
    EXPECT_EQ(host.busyDepth, 0);

    c->setAddress("http://x/z.html");
    host.files = {dir / "e2.html"};
    bool shown = false;
    whenShown<frmExportHtml>([&](frmExportHtml& d) {
        shown = true;
        EXPECT_EQ(&d, first);
        EXPECT_EQ(d.txtTitle()->text(), QStringLiteral("http://x/z.html"));
        EXPECT_FALSE(d.chk(2)->isChecked());
        EXPECT_TRUE(d.chk(0)->isChecked());
        d.cmd(1)->click();
    });
    trigger("zmFlist(4)");
    EXPECT_TRUE(shown);
    EXPECT_FALSE(std::filesystem::exists(dir / "e2.html"));  // Cancel writes nothing
}

TEST_F(ListIoWindowTest, MapImportAddsToTheList) {
    test::writeBytes(dir / "s.map", std::string(kItMapHeader) +
                                        "\r\nFILE##bare.html\r\nDOMAIN##h\r\nFOLDER##/a/\r\n"
                                        "FILE##x.html\tsize\t12\r\nEXTRALINK##http://o/e\r\n");
    c->links().assign({"HTTP://H/A/X.HTML"});
    host.files = {dir / "s.map"};
    trigger("zmFlist(7)");
    EXPECT_EQ(asked().request.title, "Import Intellitemper Map File");
    EXPECT_EQ(asked().request.filter, kItMapFilter);
    // Added to what was there, once without regard to case.
    EXPECT_EQ(rows(), (Rows{"HTTP://H/A/X.HTML", "bare.html", "http://o/e"}));
    EXPECT_EQ(viewRows(), 3);
    EXPECT_TRUE(w->ListLinks()->updatesEnabled());
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(status(), "Ready (3 Links)");
    EXPECT_EQ(host.busyDepth, 0);
}

// F9 loads the generator's window beside the main window, and hides and
// shows it again; its buttons follow the State; Generate fills the list.
TEST_F(ListIoWindowTest, F9AndTheGeneratorFillingTheList) {
    EXPECT_EQ(w->filerWindow(), nullptr);
    // Loaded while a download runs: its buttons start disabled.
    c->setState(kStateDownloading);
    QTest::keyClick(w->ListLinks(), Qt::Key_F9);
    frmFiler* f = w->filerWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->parentWidget(), w.get());
    EXPECT_TRUE(c->generator->loaded());
    EXPECT_FALSE(f->cApply(0)->isEnabled());
    EXPECT_FALSE(f->cApply(1)->isEnabled());
    c->setState(kStateReady);
    EXPECT_TRUE(f->cApply(0)->isEnabled());
    EXPECT_TRUE(f->cApply(1)->isEnabled());

    // The View menu's item hides it and shows the same window again.
    trigger("zmVind(2)");
    EXPECT_FALSE(f->isVisible());
    trigger("zmVind(2)");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(w->filerWindow(), f);

    c->links().assign({"old"});
    f->txtDef(0)->setText(QStringLiteral("pic"));
    f->txtDef(1)->setText(QStringLiteral(".jpg"));
    f->txtRange()->setText(QStringLiteral("5-12"));
    std::vector<int> states;
    QString caption;
    host.onYield = [&] {
        states.push_back(c->State());
        caption = f->cApply(0)->text();
    };
    QTest::mouseClick(f->cApply(0), Qt::LeftButton);
    host.onYield = nullptr;
    EXPECT_EQ(rows(), (Rows{"pic05.jpg", "pic06.jpg", "pic07.jpg", "pic08.jpg", "pic09.jpg",
                            "pic10.jpg", "pic11.jpg", "pic12.jpg"}));
    EXPECT_EQ(viewRows(), 8);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), kStateGenerating);
    EXPECT_EQ(caption, QStringLiteral("&Stop"));
    EXPECT_EQ(c->State(), kStateReady);  // the State it found
    EXPECT_EQ(f->cApply(0)->text(), QStringLiteral("&Generate"));
    EXPECT_EQ(status(), "Ready (8 Links)");

    // F9 in the generator's own window hides it.
    f->activateWindow();
    QTest::keyClick(f->txtRange(), Qt::Key_F9);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(ListIoWindowTest, TheCloseUnloadsTheGeneratorsWindow) {
    trigger("zmVind(2)");
    QPointer<frmFiler> f = w->filerWindow();
    ASSERT_TRUE(f);
    host.answers = {MsgResult::Yes};
    w->close();
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(w->filerWindow(), nullptr);
    EXPECT_FALSE(f);
    EXPECT_FALSE(c->generator->loaded());
}

}  // namespace
}  // namespace tv::uitest
