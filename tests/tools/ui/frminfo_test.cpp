// The URL info window over the main window: a relative entry fetched after
// the BASE with the page address as Referer, the result and error texts,
// Apply into the remembered row only, what a second opening keeps, Test,
// the keys and the layout.
#include <QCloseEvent>
#include <mutex>

#include "support/net_support.h"
#include "support/window_support.h"
#include "tools/ui/frminfo.h"

namespace tv::uitest {
namespace {

class InfoWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        files.srv.Get("/d/f.zip", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(m);
            referer = req.get_header_value("Referer");
            accept = req.get_header_value("Accept");
            path = req.path;
            res.set_content(std::string(100000, 'z'), "application/zip");
        });
        files.start();
        info = std::make_unique<UrlInfo>(host, store.values, c->links());
        win = std::make_unique<frmInfo>(*info, w.get());
    }
    void TearDown() override {
        win.reset();
        info.reset();
        WindowTest::TearDown();
    }
    std::string text() const { return win->txt()->toPlainText().toStdString(); }

    nettest::HttpServer files;
    std::mutex m;
    std::string referer, accept, path;
    std::unique_ptr<UrlInfo> info;
    std::unique_ptr<frmInfo> win;
};

TEST_F(InfoWindowTest, RelativeEntryIsFetchedAfterTheBaseWithThePageAsReferer) {
    c->links().assign({"e.zip", "f.zip"});
    c->links().select(1);
    const std::string page = files.url("/d/index.html");
    win->GetInfo("f.zip", nullptr, page, files.url("/d/"));
    ASSERT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(win->parentWidget(), w.get());
    EXPECT_FALSE(win->isModal());
    EXPECT_EQ(win->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(win->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(win->txtUrl()->text(), QStringLiteral("f.zip"));
    EXPECT_EQ(win->StatusLbl()->model()->Caption(), kInfoStartStatus);

    win->cmd(0)->setFocus();
    // While it asks, Get Info, Apply and Close wait; the status names the address.
    std::vector<std::string> during;
    host.onYield = [&] {
        std::string s;
        for (int i = 0; i < 4; ++i) s += win->cmd(i)->isEnabled() ? '1' : '0';
        during.push_back(s + " " + info->status().Caption());
    };
    QTest::mouseClick(win->cmd(0), Qt::LeftButton);
    host.onYield = nullptr;
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(during.front(), "0100 Getting Info... :" + files.url("/d/f.zip"));
    {
        std::lock_guard<std::mutex> l(m);
        EXPECT_EQ(path, "/d/f.zip");
        EXPECT_EQ(referer, page);
        EXPECT_EQ(accept, "*/*");
    }
    // The status code, the response head as it came, the request as it
    // went, one line each; the body is never read.
    const std::string t = text();
    EXPECT_TRUE(t.starts_with("Status:200\nRaw:\nHTTP/1.1 200 OK\n")) << t;
    EXPECT_NE(t.find("Content-Length: 100000\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\n\nRequest:\nGET /d/f.zip HTTP/1.1\nHost: 127.0.0.1:"), std::string::npos)
        << t;
    EXPECT_NE(t.find("\nReferer: " + page + "\n"), std::string::npos) << t;
    EXPECT_EQ(t.find('\0'), std::string::npos);
    EXPECT_EQ(info->result().substr(0, 18), "Status:200\r\nRaw:\r\n");
    EXPECT_EQ(win->StatusLbl()->model()->Caption(), "ready");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(win->cmd(i)->isEnabled()) << i;
    EXPECT_EQ(win->focusWidget(), win->cmd(0));  // it had the focus, and has it again
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_GE(host.maxBusyDepth, 1);

    // Test opens what Get Info asked for.
    QTest::mouseClick(win->cmd(1), Qt::LeftButton);
    EXPECT_EQ(host.opened, std::vector<std::string>{files.url("/d/f.zip")});
}

TEST_F(InfoWindowTest, AServerThatCannotBeReachedGivesTheErrorText) {
    const std::string address = "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/x";
    win->GetInfo(address);
    win->txtUrl()->setFocus();
    QTest::keyClick(win->txtUrl(), Qt::Key_Return);  // Enter is Get Info
    EXPECT_EQ(info->result(),
              "Error: The attempt to connect to the server failed.\r\n Url: " + address);
    EXPECT_EQ(text(), "Error: The attempt to connect to the server failed.\n Url: " + address);
    EXPECT_NE(win->focusWidget(), win->cmd(0));  // the focus was in the box
    EXPECT_EQ(InfoErrorText("why", "http://h/"), "Error: why\r\n Url: http://h/");
}

TEST_F(InfoWindowTest, ApplyWritesOnlyTheRememberedRow) {
    c->links().assign({"a.zip", "b.zip", "c.zip"});
    c->links().select(1);
    win->GetInfo("b.zip", nullptr, "http://h/", "http://h/");
    c->links().select(2);  // another row meanwhile
    win->txtUrl()->selectAll();
    QTest::keyClicks(win->txtUrl(), QStringLiteral("b2.zip"));
    QTest::mouseClick(win->cmd(2), Qt::LeftButton);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a.zip", "b2.zip", "c.zip"}));
    EXPECT_FALSE(win->isVisible());

    // Nothing selected at the opening: Apply only closes.
    c->links().select(-1);
    win->GetInfo("a.zip");
    win->txtUrl()->selectAll();
    QTest::keyClicks(win->txtUrl(), QStringLiteral("new.zip"));
    QTest::mouseClick(win->cmd(2), Qt::LeftButton);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a.zip", "b2.zip", "c.zip"}));
    EXPECT_FALSE(win->isVisible());

    // The remembered row went away meanwhile: nothing to write.
    c->links().select(2);
    win->GetInfo("c.zip");
    c->links().assign({"only.zip"});
    QTest::mouseClick(win->cmd(2), Qt::LeftButton);
    EXPECT_EQ(rows(), std::vector<std::string>{"only.zip"});
}

TEST_F(InfoWindowTest, ASecondOpeningKeepsRefererAndBaseUntilTheWindowCloses) {
    win->GetInfo("x.zip", nullptr, "http://h/page.html", "http://h/");
    win->GetInfo("y.zip", nullptr, "http://other/page.html", "http://other/");
    EXPECT_EQ(win->txtRef()->text(), QStringLiteral("http://h/page.html"));
    EXPECT_EQ(win->txtBase()->text(), QStringLiteral("http://h/"));
    EXPECT_EQ(win->txtUrl()->text(), QStringLiteral("y.zip"));

    // Esc closes, as Close and the close box do; the next opening fills
    // the boxes anew.
    QTest::keyClick(win->txtUrl(), Qt::Key_Escape);
    EXPECT_FALSE(win->isVisible());
    win->GetInfo("z.zip", nullptr, "http://other/page.html", "http://other/");
    EXPECT_EQ(win->txtRef()->text(), QStringLiteral("http://other/page.html"));
    QCloseEvent close;
    QApplication::sendEvent(win.get(), &close);
    EXPECT_FALSE(win->isVisible());
    win->GetInfo("z.zip");
    EXPECT_TRUE(win->txtRef()->text().isEmpty());
    QTest::mouseClick(win->cmd(3), Qt::LeftButton);
    EXPECT_FALSE(win->isVisible());
}

TEST_F(InfoWindowTest, ButtonsInOneRowAndTheResultFillsTheWindow) {
    win->GetInfo("x.zip");
    win->resize(600, 400);
    QApplication::processEvents();
    const char* captions[] = {"Get &Info", "&Test", "&Apply", "&Close"};
    const char* tips[] = {"Get Info for the URL", "Open in Browser (old naming)",
                          "Apply URL-Changes to List (and close)", "Just close (ESC)"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(win->cmd(i)->text(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(win->cmd(i)->toolTip(), QString::fromUtf8(tips[i]));
    }
    EXPECT_TRUE(win->cmd(0)->isDefault());
    // Get Info, Apply, Close, Test from left to right on one line.
    const int y = win->cmd(0)->y();
    int x = -1;
    for (int i : {0, 2, 3, 1}) {
        EXPECT_EQ(win->cmd(i)->y(), y) << i;
        EXPECT_GT(win->cmd(i)->x(), x) << i;
        x = win->cmd(i)->x();
    }
    EXPECT_LT(win->txtRef()->y(), win->txtUrl()->y());
    EXPECT_EQ(win->txtRef()->y(), win->txtBase()->y());
    EXPECT_LT(win->txtRef()->x(), win->txtBase()->x());
    EXPECT_GT(win->txtUrl()->width(), win->width() - 20);
    EXPECT_GT(win->txt()->width(), win->width() - 20);
    EXPECT_GT(win->txt()->y(), y);
    EXPECT_GT(win->StatusLbl()->y(), win->txt()->y() + win->txt()->height() - 1);
    EXPECT_TRUE(win->txt()->isReadOnly());

    // Growing the window grows the boxes and the result, not the buttons.
    const int urlWidth = win->txtUrl()->width(), textHeight = win->txt()->height();
    const int buttonWidth = win->cmd(0)->width();
    win->resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(win->txtUrl()->width(), urlWidth + 200);
    EXPECT_EQ(win->txt()->height(), textHeight + 200);
    EXPECT_EQ(win->cmd(0)->width(), buttonWidth);
    EXPECT_EQ(
        win->txtRef()->toolTip(),
        QStringLiteral("Referer - you can edit this to apply this entry changes or perform tests"));
    EXPECT_EQ(win->txtBase()->toolTip(), QStringLiteral("BASE - Copy of main windows' base"));
}

}  // namespace
}  // namespace tv::uitest
