// QtHost's wait for the user: it sleeps in the event loop and comes back when
// something arrives, so a paused run neither spins nor misses Continue; its
// input box keeps the default's bytes and is wide enough for an address.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/qthost.h"
#include "support/tempdir.h"

namespace tv {
namespace {

TEST(QtHostIdle, ReturnsWithTheEventThatArrives) {
    QtHost host;
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    // Other events may end a wait first; the timer's ends one of the next
    // few. A wait that does not run the event loop never sees it, and one
    // that does not wait is over before it is due.
    for (int i = 0; i < 10 && !fired; ++i) host.idle(1000);
    EXPECT_TRUE(fired);
    EXPECT_GE(host.pumps(), 1);
}

// A wait inside a handler that a pump started leaves the events to the outer
// pump: no event is handled in it.
TEST(QtHostIdle, DoesNotPumpInsideAPump) {
    QtHost host;
    bool inner = false, innerBeforeIdleReturned = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { inner = true; });
        host.idle(5);
        innerBeforeIdleReturned = inner;
    });
    for (int i = 0; i < 10 && !inner; ++i) host.idle(1000);
    EXPECT_TRUE(inner);
    EXPECT_FALSE(innerBeforeIdleReturned);
}

// An input box answered without a change gives back the default's own bytes,
// which need not be UTF-8 (the Edit box over a row "caf\xE9.html").
TEST(QtHostInput, AnUntouchedAnswerKeepsTheDefaultsBytes) {
    const std::string latin1 = "http://h/caf\xE9.html";
    struct Case {
        const char* what;
        std::function<void(QInputDialog*)> answer;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"OK", [](QInputDialog* d) { d->accept(); }, latin1},
        {"edited",
         [](QInputDialog* d) {
             d->setTextValue(QStringLiteral("http://h/caf\u00e9.html"));
             d->accept();
         },
         std::string("http://h/caf\xC3\xA9.html")},
        {"Cancel", [](QInputDialog* d) { d->reject(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QtHost host;
        QTimer poll;
        int ticks = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (d && d->isVisible()) {
                poll.stop();
                c.answer(d);
            } else if (++ticks > 500) {
                poll.stop();  // no box came; the test fails below
            }
        });
        poll.start(10);
        std::optional<std::string> got =
            host.input("Modify Entry or Press Cancel to Reset.", "Edit Entry", latin1);
        EXPECT_EQ(got, c.expected);
    }
}

// The Edit Entry box shows an address of 80 characters whole: with the
// cursor at its end the text has not scrolled.
TEST(QtHostInput, TheBoxShowsEightyCharacters) {
    const QString address = QStringLiteral(
        "https://downloads.example.org/pub/releases/2024/11/tarvik-2.4-sources-all.tar.gz");
    ASSERT_EQ(address.size(), 80);
    QtHost host;
    QTimer poll;
    int ticks = 0;
    int shown = -1;
    int needed = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (d && d->isVisible()) {
            poll.stop();
            auto* edit = d->findChild<QLineEdit*>();
            if (edit) {
                needed = edit->fontMetrics().horizontalAdvance(address);
                edit->setCursorPosition(0);
                edit->repaint();
                const int start =
                    edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                edit->end(false);
                edit->repaint();  // the scroll follows the cursor as it is painted
                shown = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - start;
            }
            d->reject();
        } else if (++ticks > 500) {
            poll.stop();
        }
    });
    poll.start(10);
    host.input("Modify Entry or Press Cancel to Reset.", "Edit Entry", address.toStdString());
    EXPECT_GE(shown, needed - 1);
}

// The folder chooser chooses folders, an empty one too, and comes up over
// the window it is asked from.
TEST(QtHostFolder, TheChooserTakesAnEmptyFolderOverTheActiveWindow) {
    test::TempDir dir;
    const std::string empty = dir / "empty";
    std::filesystem::create_directory(empty);
    QWidget asking;
    asking.show();
    asking.activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != &asking; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(QApplication::activeWindow(), &asking);
    QtHost host;
    QTimer poll;
    int ticks = 0;
    bool directories = false;
    QWidget* over = nullptr;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (d && d->isVisible()) {
            poll.stop();
            directories =
                d->fileMode() == QFileDialog::Directory && d->testOption(QFileDialog::ShowDirsOnly);
            over = d->parentWidget();
            d->setDirectory(QString::fromStdString(empty));  // went into it
            static_cast<QDialog*>(d)->accept();
        } else if (++ticks > 500) {
            poll.stop();
        }
    });
    poll.start(10);
    std::optional<std::string> got = host.chooseFolder("Download Folder", dir.path());
    EXPECT_TRUE(directories);
    EXPECT_EQ(over, &asking);
    EXPECT_EQ(got, empty);
}

// The window's Re-Route targets start their programs through this host, as
// tarvik-grab's do through the headless one.
TEST(QtHostPrograms, StartAndRunWithAnArgumentVector) {
    QtHost host;
    EXPECT_EQ(host.runProgram("sh", {"-c", "exit 3"}, 5000), 3);
    EXPECT_EQ(host.runProgram("no-such-program-here", {}, 5000), -1);
    EXPECT_GT(host.startProgram("true", {}), 0);
    EXPECT_EQ(host.startProgram("no-such-program-here", {}), 0);
}

}  // namespace
}  // namespace tv
