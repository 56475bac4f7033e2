// FileDialog on Qt's own dialog: the filter entries, the default extension
// and how it follows the chosen type, the name field's length, replacing
// without a question, and the folders and files each kind insists on.
#include "listio/ui/filedialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/qthost.h"
#include "core/host.h"
#include "listio/listio.h"
#include "support/tempdir.h"

namespace tv {
namespace {

// Opens real modal dialogs and works them from inside their own event loop. A test queues a
// callback with whenUp, then makes the blocking call (FileDialog or one of the host's dialog
// methods); the callback types a name and accepts or rejects, which lets the call return. The
// callback must be queued first, since no later line of the test runs until the dialog is closed.
// The filter and set-up tests need no event loop and look at return values and at a box that is
// constructed but not run.
QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Runs `act` on the file dialog once it is up.
void whenUp(std::function<void(FileDialogBox&)> act) {
    // A zero timer fires once an event loop runs, here the dialog's own. `act` is copied because
    // whenUp returns before it is called. If another widget is the active modal one, `act` is
    // dropped and nothing closes the dialog.
    QTimer::singleShot(0, [act] {
        if (auto* d = qobject_cast<FileDialogBox*>(QApplication::activeModalWidget())) act(*d);
    });
}

void typeName(FileDialogBox& d, const QString& name) {
    QLineEdit* field = d.nameField();
    // The field may already hold a suggested name; selecting it makes the typed keys replace it
    // instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, name);
}

TEST(FileDialog, FilterEntries) {
    EXPECT_EQ(FileDialogFilters(kListFileFilter),
              (QStringList{"tarvik listfiles (*.tls)", "text files (*.txt)", "all files (*.*)"}));
    EXPECT_EQ(FileDialogFilters(HtmlFileFilter(".php,/")),
              (QStringList{"HTML files (*.html *.htm)", "HTML (and like) files (*.php */)",
                           "all files (*.*)"}));
    // A type with one pattern decides the suffix itself, without the dot, so the default ".x" is
    // passed over.
    EXPECT_EQ(FileDialogSuffix("tarvik listfiles (*.tls)", ".x"), "tls");
    EXPECT_EQ(FileDialogSuffix("HTML files (*.html *.htm)", ".html"), "html");
    // "*.*" names no extension, so the default is used with its dot removed; with an empty default
    // there is none to add.
    EXPECT_EQ(FileDialogSuffix("all files (*.*)", ".tls"), "tls");
    EXPECT_EQ(FileDialogSuffix("all files (*.*)", ""), "");
}

TEST(FileDialog, SaveAndOpenAreSetUpAsAsked) {
    test::TempDir dir;
    FileDialogBox save(true, "l", Q(dir.path()), "Save Listfile", kListFileFilter, nullptr, ".tls");
    EXPECT_EQ(save.windowTitle(), "Save Listfile");
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save.fileMode(), QFileDialog::AnyFile);
    EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(save.selectedNameFilter(), "tarvik listfiles (*.tls)");
    EXPECT_EQ(save.defaultSuffix(), "tls");
    // absolutePath() has no trailing slash while the temporary folder's path ends in one, so it is
    // added before comparing.
    EXPECT_EQ(QDir(save.directory()).absolutePath() + "/", Q(dir.path()));
    ASSERT_NE(save.nameField(), nullptr);
    EXPECT_EQ(save.nameField()->maxLength(), 512);
    EXPECT_EQ(save.nameField()->text(), "l");

    FileDialogBox open(false, "", "", "Open Listfile", kListFileFilter, nullptr, ".tls");
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open.defaultSuffix(), "");  // only a save dialog adds one
    EXPECT_EQ(open.nameField()->maxLength(), 512);
}

TEST(FileDialog, ANameWithoutExtensionGetsTheChosenTypes) {
    test::TempDir dir;
    test::writeBytes(dir / "old.tls", "old");
    struct Case {
        QString filter;  // "" leaves the first entry
        QString typed, chosen;
    };
    const Case cases[] = {
        {"", "mine", "mine.tls"},
        {"text files (*.txt)", "mine", "mine.txt"},
        {"all files (*.*)", "mine", "mine.tls"},  // several files: the default
        {"", "mine.dat", "mine.dat"},
        {"", "old.tls", "old.tls"},  // an existing file is taken without a question
    };
    for (const Case& c : cases) {
        // `c` can be captured by reference because FileDialog returns within the same pass of the
        // loop, after the callback has run.
        whenUp([&c](FileDialogBox& d) {
            // The type is chosen before accept(), because the extension added there follows the
            // type selected at that moment.
            if (!c.filter.isEmpty()) d.selectNameFilter(c.filter);
            typeName(d, c.typed);
            d.accept();
        });
        // For "old.tls" the file is already there. A question about replacing it would wait for an
        // answer that nobody gives, so the test would hang instead of failing.
        QString path =
            FileDialog(true, "", Q(dir.path()), "Save Listfile", kListFileFilter, nullptr, ".tls");
        EXPECT_EQ(path, Q(dir / c.chosen.toStdString())) << c.typed.toStdString();
    }
}

// Answers every message box that comes up over a dialog, keeping its text.
class BoxAnswerer {
  public:
    BoxAnswerer() {
        // The box is modal inside the dialog's accept(), so the code that called accept() cannot
        // answer it. A timer still fires in the box's event loop and can.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // While the file dialog itself is the active modal widget the cast gives null, so the
            // tick leaves it alone.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text());
                box->accept();
            }
        });
        timer_.start(5);
    }
    QStringList texts;

  private:
    QTimer timer_;
};

TEST(FileDialog, EachKindTakesOnlyWhatItMayUse) {
    test::TempDir dir;
    struct Case {
        bool save;
        QString typed, box;
    };
    const Case cases[] = {
        // A save in a folder that is not there.
        {true, "missing/x", "This folder does not exist."},
        // An open of a file that is not there (Qt's own words).
        {false, "none.tls", "File not found."},
    };
    for (const Case& c : cases) {
        // A new answerer for each case starts with no texts, so the count below belongs to this
        // case alone.
        BoxAnswerer answers;
        bool stayed = false;
        whenUp([&](FileDialogBox& d) {
            typeName(d, c.typed);
            d.accept();
            // Read after accept() has come back and the box is answered: a refused name must leave
            // the dialog open.
            stayed = d.isVisible();
            // The dialog is still up after the refusal, so without this FileDialog would not
            // return. Rejecting also gives the empty path expected below.
            d.reject();
        });
        EXPECT_EQ(FileDialog(c.save, "", Q(dir.path()), "T", kListFileFilter, nullptr, ".tls"), "");
        EXPECT_TRUE(stayed) << c.typed.toStdString();
        // An assertion that ends the test, because the next line indexes the first text.
        ASSERT_EQ(answers.texts.size(), 1) << c.typed.toStdString();
        EXPECT_TRUE(answers.texts[0].contains(c.box)) << answers.texts[0].toStdString();
    }
}

TEST(FileDialog, TheHostsDialogsAreIt) {
    test::TempDir dir;
    test::writeBytes(dir / "a.tls", "a");
    QtHost host;
    FileDialogRequest req;
    req.title = "Save Listfile";
    req.filter = kListFileFilter;
    req.initialFolder = dir.path();
    req.defaultExtension = ".tls";
    QString title;
    whenUp([&title](FileDialogBox& d) {
        // The title is copied out here because the test has no access to the dialog once the
        // host's call has returned.
        title = d.windowTitle();
        typeName(d, "b");
        d.accept();
    });
    // "b" becomes "b.tls" through the request's default extension.
    EXPECT_EQ(host.saveFileDialog(req), dir / "b.tls");
    EXPECT_EQ(title, "Save Listfile");

    req.title = "Open Listfile";
    whenUp([](FileDialogBox& d) {
        typeName(d, "a.tls");
        d.accept();
    });
    EXPECT_EQ(host.openFileDialog(req), dir / "a.tls");
    whenUp([](FileDialogBox& d) { d.reject(); });
    // The host reports a cancelled dialog as no value, where FileDialog itself returns an empty
    // string.
    EXPECT_EQ(host.openFileDialog(req), std::nullopt);
}

}  // namespace
}  // namespace tv
