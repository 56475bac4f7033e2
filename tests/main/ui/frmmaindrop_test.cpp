// Drops onto the main window's link list, sent to the list as the desktop
// sends them: a link's uri-list, plain text at each kind of line end, a
// browser's HTML selection, addresses the list has already, a drop while
// the window is busy, and the row move of the list's own mouse rules beside
// them. Then the notice at a run's end by where the window is, and its
// action opening the download folder.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <filesystem>

#include "main/ui/frmmainnotify.h"
#include "support/window_support.h"

namespace tv::uitest {
namespace {

using Rows = std::vector<std::string>;

class DropWindowTest : public WindowTest {
  protected:
    void configure(Settings& s) override { s.Refiner_AutoShow = false; }
    // Drags `mime` over the list and drops it; whether the list took the
    // drag on entering it and the drop.
    struct Dropped {
        bool entered, dropped;
    };
    Dropped drop(QMimeData& mime) {
        QWidget* vp = w->ListLinks()->viewport();
        const QPoint at = vp->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(vp, &dropped);
        QApplication::processEvents();
        return {enter.isAccepted(), dropped.isAccepted()};
    }
    Dropped dropText(const std::string& text) {
        QMimeData m;
        m.setText(Q(text));
        return drop(m);
    }
    void ready(Rows r) {
        c->links().assign(std::move(r));
        c->setState(kStateReady);
    }
};

TEST_F(DropWindowTest, ALinksUriListAddsItsAddressesNotItsTitleText) {
    ready({"http://h/old"});
    QMimeData m;
    // As a browser offers a dragged link, with a comment line in the list.
    m.setData(QStringLiteral("text/uri-list"),
              "# the page's title\r\nhttp://h/a.zip\r\nhttp://h/b.zip\r\n");
    m.setHtml(QStringLiteral("<a href=\"http://h/a.zip\">the A file</a>"));
    m.setText(QStringLiteral("the A file"));
    Dropped d = drop(m);
    EXPECT_TRUE(d.entered);
    EXPECT_TRUE(d.dropped);
    EXPECT_EQ(rows(), (Rows{"http://h/old", "http://h/a.zip", "http://h/b.zip"}));
    EXPECT_EQ(viewRows(), 3);
    EXPECT_EQ(w->ListLinks()->currentIndex().row(), 2);
}

TEST_F(DropWindowTest, PlainTextAddsALineAtEachKindOfLineEnd) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        ready({});
        const std::string e(end);
        EXPECT_TRUE(dropText("http://h/a" + e + "http://h/b" + e + e + "http://h/c" + e).dropped);
        EXPECT_EQ(rows(), (Rows{"http://h/a", "http://h/b", "http://h/c"}));
        EXPECT_EQ(viewRows(), 3);
    }
}

TEST_F(DropWindowTest, AnHtmlSelectionGoesThroughTheScannerAndAdds) {
    ready({"http://h/old"});
    QMimeData m;
    m.setHtml(
        Q(std::string("<ul><li><a href=\"http://h/a.zip\">A</a></li>"
                      "<li><img src=\"http://h/p.png\"></li></ul>")));
    m.setText(QStringLiteral("A"));
    EXPECT_TRUE(drop(m).dropped);
    EXPECT_EQ(rows(), (Rows{"http://h/old", "http://h/a.zip", "http://h/p.png"}));
    EXPECT_EQ(viewRows(), 3);
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(status(), "Ready (3 Links)");
}

TEST_F(DropWindowTest, AddressesTheListHasAlreadyAreNotAddedAgain) {
    ready({"http://h/a", "http://h/b"});
    EXPECT_TRUE(dropText("HTTP://H/B\n  http://h/a \nhttp://h/c\nhttp://h/c").dropped);
    EXPECT_EQ(rows(), (Rows{"http://h/a", "http://h/b", "http://h/c"}));
}

TEST_F(DropWindowTest, RefusedWhileAGetARunOrAFilterIsBusy) {
    for (int s :
         {kStateBusy, kStateDownloading, kStatePaused, kStateFilterApplies, kStateGenerating}) {
        SCOPED_TRACE(s);
        ready({"http://h/a"});
        c->setState(s);
        Dropped d = dropText("http://h/b");
        EXPECT_FALSE(d.entered);
        EXPECT_FALSE(d.dropped);
        EXPECT_EQ(rows(), Rows{"http://h/a"});
        EXPECT_EQ(c->State(), s);
    }
    // A drag of nothing the list reads is refused in any State.
    ready({});
    QMimeData image;
    image.setData(QStringLiteral("image/png"), "\x89PNG");
    EXPECT_FALSE(drop(image).entered);
    EXPECT_TRUE(rows().empty());
}

TEST_F(DropWindowTest, TheListsOwnMouseDragStillMovesARow) {
    ready({"a", "b", "c"});
    QApplication::processEvents();
    LinkListView* list = w->ListLinks();
    QWidget* vp = list->viewport();
    const QPoint first = list->visualRect(w->listModel()->index(0)).center();
    const QPoint last = list->visualRect(w->listModel()->index(2)).center();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, first);
    QMouseEvent move(QEvent::MouseMove, QPointF(last), vp->mapToGlobal(QPointF(last)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, last);
    EXPECT_EQ(rows(), (Rows{"b", "c", "a"}));
}

// The notices, recorded in place of the desktop's.
class RecordingNotifier : public DesktopNotifier {
  public:
    void notify(const std::string& title, const std::string& text,
                std::function<void()> onAction) override {
        notices.push_back(title + " | " + text);
        action = std::move(onAction);
    }
    std::vector<std::string> notices;
    std::function<void()> action;
};

class NotifyWindowTest : public DropWindowTest {
  protected:
    void SetUp() override {
        DropWindowTest::SetUp();
        folder = dir / "dl/";
        std::filesystem::create_directories(folder);
        c->setFolderFromUser(folder);
        c->notifier = &notifier;
    }
    void TearDown() override {
        c->notifier = nullptr;
        DropWindowTest::TearDown();
    }
    // A run of one good and one missing file, into an empty folder (no
    // file-exists question).
    void run() {
        for (const auto& e : std::filesystem::directory_iterator(folder))
            std::filesystem::remove(e.path());
        c->setBase(server->url("/"));
        ready({"data.bin", "missing.bin"});
        c->startDownload();
    }
    void activate(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    std::string folder;
    RecordingNotifier notifier;
};

// Minimised, the caption in the task bar tells which file of the run comes
// in and how far it is; the run over, it is the program's name again.
TEST_F(NotifyWindowTest, TheCaptionWhileMinimisedTellsTheProgress) {
    w->showMinimized();
    ASSERT_EQ(w->windowPresence(), WindowPresence::Minimised);
    std::vector<QString> titles;
    QObject::connect(w.get(), &QWidget::windowTitleChanged,
                     [&](const QString& t) { titles.push_back(t); });
    run();
    const auto progress = std::find_if(titles.begin(), titles.end(), [](const QString& t) {
        return t.startsWith(QStringLiteral("File 1 of 2: ")) &&
               t.endsWith(QStringLiteral(" - tarvik - the handy tool"));
    });
    EXPECT_NE(progress, titles.end()) << ::testing::PrintToString(titles);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("tarvik - the handy tool"));
    w->showNormal();
}

TEST_F(NotifyWindowTest, ARunEndingWhileTheWindowIsActiveShowsOnlyInTheStatusBar) {
    activate(*w);
    EXPECT_EQ(w->windowPresence(), WindowPresence::Active);
    run();
    EXPECT_EQ(status(), "download finished. 1 error(s)");
    EXPECT_TRUE(notifier.notices.empty());
}

TEST_F(NotifyWindowTest, ARunEndingBehindAnotherWindowMinimisedOrInTheTrayIsNotified) {
    QWidget other;
    other.resize(200, 100);
    const struct {
        const char* what;
        std::function<void()> place;
        WindowPresence presence;
    } cases[] = {
        {"behind another window", [&] { activate(other); }, WindowPresence::Inactive},
        {"minimised", [&] { w->showMinimized(); }, WindowPresence::Minimised},
        {"in the tray",
         [&] {
             w->setTrayAvailable(true);
             w->Tray_Set(true);
         },
         WindowPresence::InTray},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        notifier.notices.clear();
        k.place();
        EXPECT_EQ(w->windowPresence(), k.presence);
        run();
        EXPECT_EQ(notifier.notices,
                  Rows{"tarvik - the handy tool | download finished. 1 error(s)"});
        ASSERT_TRUE(notifier.action);
        host.opened.clear();
        notifier.action();
        EXPECT_EQ(host.opened, Rows{folder});
        if (w->inTray()) w->Tray_Set(false);
        w->showNormal();
    }
}

// Without a notification service on the bus, the notice is a balloon at the
// window's tray icon, and a click on the balloon is its action.
TEST_F(NotifyWindowTest, WithoutANotificationServiceTheTrayBalloonCarriesTheAction) {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus is there";
    w->setTrayAvailable(true);
    w->Tray_Set(true);
    int ran = 0;
    w->notices().notify("tarvik - the handy tool", "download finished. 0 error(s)",
                        [&ran] { ++ran; });
    EXPECT_EQ(w->notices().noticeId(), 0u);
    ASSERT_TRUE(w->trayIcon());
    emit w->trayIcon()->messageClicked();
    EXPECT_EQ(ran, 1);
    w->Tray_Set(false);
}

}  // namespace
}  // namespace tv::uitest
