// What the window tests share: a main window over a scripted host (its file
// dialogs scripted too) and a settings store in a fresh folder, shown on the
// offscreen platform, a loopback page server with a few fixed pages, and
// Re-Route targets of which none is installed unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <memory>

#include "main/maincontroller.h"
#include "main/ui/frmmain.h"
#include "main/ui/linklistmodel.h"
#include "main/ui/linklistview.h"
#include "support/dialog_host.h"
#include "support/page_server.h"
#include "support/reroute_fakes.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "tools/ui/ctlstatusbar.h"
#include "tools/ui/frmlog.h"
#include "url/tarvik_url.h"

namespace tv::uitest {

inline const char* kLinkPage =
    "<html><body><a href=\"a.html\">A</a> <a href=\"b.html\">B</a>"
    " <a href=\"http://other.example/c\">C</a></body></html>";

inline QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Runs the event loop until `done` holds, at most about two seconds.
template <class F>
bool pumpUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        UrlSchemesInit();
        server = new test::PageServer;
        server->add("/links.html", "text/html", kLinkPage);
        server->add("/data.bin", "application/octet-stream", kLinkPage);
        server->add("/nolinks.html", "text/html", "<html><body>no links</body></html>");
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        store.Settings_Defaults(dir.path(), "tarvik");
        store.values.nettimeout = 5000;
        store.values.confirmclose = true;
        configure(store.values);
        c = std::make_unique<MainController>(host, store, reroutePlatform());
        w = std::make_unique<frmMain>(*c);
        w->onTerminate = [this] { terminated = true; };
        w->onUnloaded = [this] { unloaded = true; };
        w->load();
        w->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        w.reset();
        c.reset();
    }
    // Tests change the settings before the window loads here.
    virtual void configure(Settings&) {}
    // What the Re-Route targets are probed through: by default no program on
    // PATH, no aria2 answering, no Windows target.
    virtual ReRoutePlatform reroutePlatform() {
        ReRoutePlatform p;
        p.rpc = &rpc;
        p.findProgram = [](const std::string&) { return std::string(); };
        return p;
    }

    std::vector<std::string> rows() const { return c->links().rows(); }
    int viewRows() const { return w->listModel()->rowCount(); }
    void typeAddress(const std::string& text) {
        QLineEdit* edit = w->txtUrl()->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, Q(text));
    }
    void clickGet() { QTest::mouseClick(w->cGo(), Qt::LeftButton); }
    std::string status() const { return c->statusBar().Caption(); }

    static test::PageServer* server;
    test::TempDir dir;
    test::DialogHost host;  // the file dialogs answer from its script
    test::RecordingRpc rpc;
    SettingsStore store;
    std::unique_ptr<MainController> c;
    std::unique_ptr<frmMain> w;
    bool terminated = false;
    bool unloaded = false;
};

}  // namespace tv::uitest
