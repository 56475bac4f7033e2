// The log window: docking into the main window, undocking, the close box that
// only hides, F7, and List Urls back into the link list.
#include <QCloseEvent>
#include <deque>

#include "support/window_support.h"

namespace tv::uitest {
namespace {

TEST_F(WindowTest, FirstMessageDocksTheLogIntoTheMainWindow) {
    EXPECT_FALSE(w->zParentLog()->isVisible());
    c->log().addMessage("Error: 404 - Url: http://h/a.html");
    frmLog* log = w->logWindow();
    EXPECT_TRUE(w->zParentLog()->isVisible());
    EXPECT_EQ(log->zContainer()->parentWidget(), w->zParentLog());
    EXPECT_FALSE(log->isVisible());
    EXPECT_TRUE(log->cmdDocked()->isChecked());
    EXPECT_EQ(log->txtLog()->toPlainText(), QStringLiteral("Error: 404 - Url: http://h/a.html"));
    w->prepareMenu(QStringLiteral("zmV"));
    EXPECT_TRUE(w->item(QStringLiteral("zmVind(0)"))->isChecked());

    QTest::keyClick(w->ListLinks(), Qt::Key_F7);
    EXPECT_FALSE(w->zParentLog()->isVisible());
    w->prepareMenu(QStringLiteral("zmV"));
    EXPECT_FALSE(w->item(QStringLiteral("zmVind(0)"))->isChecked());
    c->log().addMessage("skipping: is text/html - Url: http://h/b.html");
    EXPECT_TRUE(w->zParentLog()->isVisible());
    EXPECT_EQ(log->txtLog()->toPlainText(),
              QStringLiteral("skipping: is text/html - Url: http://h/b.html\n"
                             "Error: 404 - Url: http://h/a.html"));
}

// The times stand in a column of their own left of the text: the text is the
// lines as logged, and the column shows each line's time.
TEST_F(WindowTest, TheLogShowsEachLinesTimeInAColumnOfItsOwn) {
    std::deque<std::string> clock = {"10:11:12", "10:11:13"};
    c->log().timeOfDay = [&] {
        std::string t = clock.front();
        clock.pop_front();
        return t;
    };
    c->log().addMessage("Error: 404 - Url: http://h/a.html");
    c->log().addMessage("Skipped: the file exists - Url: http://h/b.html");
    frmLog* log = w->logWindow();
    EXPECT_EQ(log->txtLog()->toPlainText(),
              QStringLiteral("Skipped: the file exists - Url: http://h/b.html\n"
                             "Error: 404 - Url: http://h/a.html"));
    EXPECT_EQ(log->lineTimes(), (QStringList{"10:11:13", "10:11:12"}));
    w->show();
    QApplication::processEvents();
    QWidget* times = log->txtLogTimes();
    EXPECT_TRUE(times->isVisible());
    // Beside the text, never over it.
    EXPECT_LE(times->geometry().right(), log->txtLog()->viewport()->geometry().left());
    EXPECT_GE(times->width(),
              QFontMetrics(log->txtLog()->font()).horizontalAdvance(QStringLiteral("10:11:13")));
    c->log().timeOfDay = nullptr;
}

TEST_F(WindowTest, UndockedLogHidesOnItsCloseBoxAndComesBackWithTheNextMessage) {
    c->log().addMessage("first");
    frmLog* log = w->logWindow();
    QTest::mouseClick(log->cmdDocked(), Qt::LeftButton);
    EXPECT_FALSE(c->log().Docked());
    EXPECT_TRUE(log->isVisible());
    EXPECT_FALSE(w->zParentLog()->isVisible());
    EXPECT_EQ(log->zContainer()->parentWidget(), log);
    EXPECT_EQ(log->windowTitle(), QStringLiteral("Log"));
    // A tool window with a close box and no minimise or maximise buttons: the
    // hints count only when the flags are customised.
    const Qt::WindowFlags flags = log->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    QCloseEvent close;
    QApplication::sendEvent(log, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(log->isVisible());
    EXPECT_TRUE(c->log().loaded());
    c->log().addMessage("second");
    EXPECT_TRUE(log->isVisible());
    // F7 in the log window hides it; main window keys work there too.
    QTest::keyClick(log->txtLog(), Qt::Key_F7);
    EXPECT_FALSE(log->isVisible());
}

TEST_F(WindowTest, ListUrlsReplacesTheListWithTheLoggedAddresses) {
    c->links().assign({"old"});
    c->log().addMessage("Error: nothing to list here");
    frmLog* log = w->logWindow();
    QTest::mouseClick(log->cmdTop(2), Qt::LeftButton);
    EXPECT_EQ(c->links().rows(), std::vector<std::string>{"old"});  // no "Url: " line

    c->log().addMessage("Error: 404 - Url: http://h/a.html");
    c->log().addMessage("skipping: is text/html - Url: http://h/b.html");
    EXPECT_EQ(log->cmdTop(2)->toolTip(),
              QStringLiteral("Replace list of links with all urls in the log."));
    QTest::mouseClick(log->cmdTop(2), Qt::LeftButton);
    EXPECT_EQ(c->links().rows(), (std::vector<std::string>{"http://h/b.html", "http://h/a.html"}));
    EXPECT_EQ(viewRows(), 2);
    EXPECT_EQ(status(), "Ready (2 Links)");

    QTest::mouseClick(log->cmdTop(3), Qt::LeftButton);  // "Clr && Hi&de"
    EXPECT_TRUE(log->txtLog()->toPlainText().isEmpty());
    EXPECT_FALSE(w->zParentLog()->isVisible());
}

}  // namespace
}  // namespace tv::uitest
