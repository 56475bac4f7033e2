// Several downloads at once in the main window: the Downloads panel lists
// each running file while the run goes on and goes away with it, and the
// file-exists question of one row leaves the others running.
#include "download/ui/frmtransfers.h"

#include <QTimer>
#include <filesystem>

#include "download/ui/frmoverwrite.h"
#include "support/net_support.h"
#include "support/window_support.h"

namespace tv::uitest {
namespace {

namespace fs = std::filesystem;

class TransfersWindowTest : public WindowTest {
  protected:
    void configure(Settings& s) override {
        folder = dir / "dl/";
        fs::create_directories(folder);
        s.savedir = folder;
        s.filenaming = 1;
        s.netparallel = 4;
        s.netperserver = 4;
    }
    void SetUp() override {
        WindowTest::SetUp();
        // The run's yields are the window's event loop.
        host.onYield = [] { QApplication::processEvents(); };
    }
    void TearDown() override {
        host.onYield = nullptr;
        WindowTest::TearDown();
    }
    std::string folder;
};

TEST_F(TransfersWindowTest, ThePanelListsEveryRunningFileWhileTheRunGoesOn) {
    nettest::Gate gate;
    nettest::HttpServer hold;
    hold.srv.new_task_queue = [] { return new httplib::ThreadPool(8); };
    hold.srv.Get(R"(/hold/([^/]*))", [&gate](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/zip",
                                         [&gate](size_t off, httplib::DataSink& sink) {
                                             if (off == 0) {
                                                 const std::string piece(4096, 'x');
                                                 sink.write(piece.data(), piece.size());
                                                 return true;
                                             }
                                             gate.wait(std::chrono::seconds(10));
                                             sink.done();
                                             return true;
                                         });
    });
    hold.start();
    std::vector<std::string> rows;
    for (int i = 1; i <= 4; ++i) rows.push_back(hold.url("/hold/f" + std::to_string(i) + ".bin"));
    c->links().assign(rows);
    QStringList seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QTreeWidget* t = w->downloadsPanel()->table();
        if (!seen.isEmpty() || !w->downloadsPanel()->isVisible() || t->topLevelItemCount() != 4)
            return;
        for (int i = 0; i < 4; ++i)
            if (t->topLevelItem(i)->text(2) != QStringLiteral("4.10 kB")) return;
        for (int i = 0; i < 4; ++i)
            seen << t->topLevelItem(i)->text(0) + QLatin1Char(' ') + t->topLevelItem(i)->text(1);
        gate.open();
    });
    look.start(20);
    QTest::mouseClick(w->zcAny(ZcAny::StartDownload), Qt::LeftButton);
    gate.open();
    EXPECT_EQ(seen, (QStringList{"1 f1.bin", "2 f2.bin", "3 f3.bin", "4 f4.bin"}));
    EXPECT_FALSE(w->downloadsPanel()->isVisible());
    EXPECT_EQ(status(), "download finished. 0 error(s)");
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(fs::file_size(folder + "f" + std::to_string(i) + ".bin"), 4096u);
    c->net().NetClose();
}

TEST_F(TransfersWindowTest, TheOthersGoOnWhileOneRowsQuestionIsOpen) {
    server->add("/par/n.zip", "application/zip", "new-n");
    server->add("/par/m.zip", "application/zip", "new-m");
    server->add("/par/k.zip", "application/zip", "new-k");
    store.values.fileexistsdo = kExistsAsk;
    test::writeBytes(folder + "n.zip", "old");
    c->links().assign({"n.zip", "m.zip", "k.zip"});
    c->setBase(server->url("/par/"));
    bool othersDone = false;
    int asked = 0;
    QTimer answer;
    QElapsedTimer since;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<frmOverwrite*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        if (!since.isValid()) since.start();
        othersDone = fs::exists(folder + "m.zip") && fs::exists(folder + "k.zip");
        if (!othersDone && since.elapsed() < 1500) return;
        ++asked;
        d->cCmd(kOverwriteOverwrite)->click();
    });
    answer.start(5);
    QTest::mouseClick(w->zcAny(ZcAny::StartDownload), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(othersDone);
    EXPECT_EQ(test::readBytes(folder + "n.zip"), "new-n");
    EXPECT_EQ(test::readBytes(folder + "m.zip"), "new-m");
    EXPECT_EQ(status(), "download finished. 0 error(s)");
}

}  // namespace
}  // namespace tv::uitest
