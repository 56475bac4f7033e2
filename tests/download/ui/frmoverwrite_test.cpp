// frmOverwrite over the main window: a download started with the start button
// into a folder where the files exist already asks with the real dialog,
// which is answered through its buttons and keys; its naming buttons change
// the naming and the folder but not the file-exists policy.
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "download/naming.h"
#include "download/ui/frmoverwrite.h"
#include "support/window_support.h"

namespace tv::uitest {
namespace {

namespace fs = std::filesystem;

// Acts on every frmOverwrite that comes up, one step per dialog in the order
// they come; a dialog without a step of its own is answered Skip. Each step
// must answer the dialog it gets.
class DialogScript {
  public:
    using Step = std::function<void(frmOverwrite&)>;
    explicit DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(5);
    }
    int shown = 0;

  private:
    void tick() {
        if (busy_) return;
        auto* d = qobject_cast<frmOverwrite*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        busy_ = true;
        const std::size_t i = static_cast<std::size_t>(shown++);
        if (i < steps_.size()) {
            steps_[i](*d);
        } else {
            d->cCmd(kOverwriteSkip)->click();
        }
        busy_ = false;
    }
    std::vector<Step> steps_;
    QTimer timer_;
    bool busy_ = false;
};

class OverwriteWindowTest : public WindowTest {
  protected:
    static void SetUpTestSuite() {
        WindowTest::SetUpTestSuite();
        server->add("/dl/n.tar.gz", "application/gzip", "new-n");
        server->add("/dl/m.zip", "application/zip", "new-m");
        server->add("/dl/caf\xe9.zip", "application/zip", "new-c");
    }
    void configure(Settings& s) override {
        folder = dir / "dl/";
        fs::create_directories(folder);
        s.savedir = folder;
        s.filenaming = 1;
        s.fileexistsdo = kExistsAsk;
    }
    // Both files exist; the start button downloads them.
    void download() {
        for (const char* n : {"n.tar.gz", "m.zip"}) test::writeBytes(folder + n, "old");
        c->links().assign({"n.tar.gz", "m.zip"});
        c->setBase(server->url("/dl/"));
        QTest::mouseClick(w->zcAny(2), Qt::LeftButton);
    }
    std::string file(const std::string& name) const { return test::readBytes(folder + name); }

    std::string folder;
};

TEST_F(OverwriteWindowTest, TheDialogAsksAndEachAnswerActs) {
    // What the first question looks like.
    auto look = [this](frmOverwrite& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Overwrite 'n.tar.gz' ?"));
        EXPECT_EQ(d.parentWidget(), w.get());
        EXPECT_TRUE(d.isModal());
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(d.zLblTitle()->text(), QStringLiteral("A File already exists. What to do ?"));
        EXPECT_TRUE(d.zLblTitle()->font().bold());
        EXPECT_EQ(d.txtName()->text(), Q(folder + "n.tar.gz"));
        EXPECT_EQ(d.txtName()->cursorPosition(), Q(folder + "n.tar").size());
        EXPECT_EQ(d.focusWidget(), d.txtName());
        const char* captions[] = {"&Overwrite ",    "&Rename ENTER", "&Retry",    "&Skip ESC",
                                  "Overwrite &All", "Skip A&ll",     "&Keep Both"};
        for (int i = 0; i < kOverwriteButtons; ++i)
            EXPECT_EQ(d.cCmd(i)->text(), QString::fromUtf8(captions[i]));
        EXPECT_TRUE(d.cCmd(kOverwriteRename)->isDefault());
        EXPECT_TRUE(d.zLblInfo()->isVisible());
        EXPECT_EQ(d.zLblInfo()->text(), QStringLiteral("Current:\n3 bytes\nNew:\n5 bytes"));
        EXPECT_TRUE(w->frameGeometry().contains(d.frameGeometry().center()));
    };
    struct Case {
        const char* what;
        DialogScript::Step answer;
        std::string n, m;  // n.tar.gz and m.zip afterwards
        int shown;
    };
    const std::string renamed = folder + "r.tar.gz";
    const Case cases[] = {
        {"Overwrite", [](frmOverwrite& d) { QTest::mouseClick(d.cCmd(0), Qt::LeftButton); },
         "new-n", "old", 2},
        {"Rename with Enter",
         [&](frmOverwrite& d) {
             d.txtName()->selectAll();
             QTest::keyClicks(d.txtName(), Q(renamed));
             QTest::keyClick(d.txtName(), Qt::Key_Return);
         },
         "old", "old", 2},
        {"Retry after the file went",
         [&](frmOverwrite& d) {
             fs::remove(folder + "n.tar.gz");
             QTest::mouseClick(d.cCmd(2), Qt::LeftButton);
         },
         "new-n", "old", 2},
        {"Skip with Esc", [](frmOverwrite& d) { QTest::keyClick(d.txtName(), Qt::Key_Escape); },
         "old", "old", 2},
        {"Overwrite All", [](frmOverwrite& d) { QTest::mouseClick(d.cCmd(4), Qt::LeftButton); },
         "new-n", "new-m", 1},
        {"Skip All", [](frmOverwrite& d) { QTest::mouseClick(d.cCmd(5), Qt::LeftButton); }, "old",
         "old", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(renamed);
        DialogScript script({[&](frmOverwrite& d) {
            look(d);
            k.answer(d);
        }});
        download();
        EXPECT_EQ(script.shown, k.shown);
        EXPECT_EQ(file("n.tar.gz"), k.n);
        EXPECT_EQ(file("m.zip"), k.m);
        EXPECT_EQ(fs::exists(renamed), k.what == std::string("Rename with Enter"));
        if (fs::exists(renamed)) {
            EXPECT_EQ(file("r.tar.gz"), "new-n");
        }
        // A file left old was skipped, unless the new one went to another name.
        const int skipped =
            (k.n == std::string("old") && !fs::exists(renamed)) + (k.m == std::string("old"));
        EXPECT_EQ(status(), "download finished. 0 error(s)" +
                                (skipped ? ", " + std::to_string(skipped) + " skipped" : ""));
        EXPECT_EQ(c->State(), kStateIdle);
        EXPECT_EQ(store.values.fileexistsdo, kExistsAsk);
    }
}

// Keep Both: the old file stays, the new one is saved
// beside it as its first free copy's name; the next question is asked anew.
TEST_F(OverwriteWindowTest, KeepBothKeepsTheOldFileAndSavesACopy) {
    test::writeBytes(folder + "n (1).tar.gz", "one");
    DialogScript script({[](frmOverwrite& d) {
        EXPECT_TRUE(d.cCmd(kOverwriteKeepBoth)->isVisible());
        QTest::mouseClick(d.cCmd(kOverwriteKeepBoth), Qt::LeftButton);
    }});
    download();
    EXPECT_EQ(script.shown, 2);
    EXPECT_EQ(file("n.tar.gz"), "old");
    EXPECT_EQ(file("n (1).tar.gz"), "one");
    EXPECT_EQ(file("n (2).tar.gz"), "new-n");
    EXPECT_EQ(file("m.zip"), "old");
    EXPECT_EQ(status(), "download finished. 0 error(s), 1 skipped");
    EXPECT_EQ(store.values.fileexistsdo, kExistsAsk);
}

// A name that is not UTF-8 (a Latin-1 byte from the address) is shown as
// well as it can be; Enter on it untouched means that same file, which still
// exists, so the question comes again rather than a download under a
// mangled name.
TEST_F(OverwriteWindowTest, AnUntouchedNameKeepsItsBytes) {
    const std::string name = "caf\xe9.zip";
    test::writeBytes(folder + name, "old");
    DialogScript script({[](frmOverwrite& d) { QTest::keyClick(d.txtName(), Qt::Key_Return); }});
    c->links().assign({"caf%E9.zip"});
    c->setBase(server->url("/dl/"));
    QTest::mouseClick(w->zcAny(2), Qt::LeftButton);
    EXPECT_EQ(script.shown, 2);
    EXPECT_EQ(file(name), "old");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{name});
}

TEST_F(OverwriteWindowTest, NamingButtonsChangeNamingAndFolderButNotThePolicy) {
    const std::string other = dir / "other";
    fs::create_directories(other);
    host.folderChoice = other;
    bool policyItemsOff = false, namingItemsOn = false;
    DialogScript script({[&](frmOverwrite& d) {
        EXPECT_EQ(d.cCmdNaming(0)->toolTip(), w->zcAny(5)->toolTip());
        EXPECT_EQ(d.cCmdNaming(0)->toolTip(), Q(folder));
        EXPECT_EQ(d.cCmdNaming(1)->toolTip(), QStringLiteral("Download filenaming"));
        EXPECT_FALSE(d.cCmdNaming(1)->icon().isNull());
        // The naming menu pops up below the button; "Server-&Dir" is chosen
        // by its key.
        QTimer::singleShot(50, [&] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_EQ(m, w->menu(QStringLiteral("zmFprefFile")));
            policyItemsOff = namingItemsOn = true;
            for (int i = 0; i < 4; ++i) {
                policyItemsOff &= !w->item(QStringLiteral("zmFprefFask(%1)").arg(i))->isEnabled();
                namingItemsOn &= w->item(QStringLiteral("zmFprefFiles(%1)").arg(i))->isEnabled();
            }
            policyItemsOff &= !w->item(QStringLiteral("zmFprefFask(4)"))->isEnabled();
            QTest::keyClick(m, Qt::Key_D);
        });
        QTest::mouseClick(d.cCmdNaming(1), Qt::LeftButton);
        QTest::mouseClick(d.cCmdNaming(0), Qt::LeftButton);
        QTest::mouseClick(d.cCmd(kOverwriteSkip), Qt::LeftButton);
    }});
    download();
    EXPECT_TRUE(policyItemsOff);
    EXPECT_TRUE(namingItemsOn);
    EXPECT_EQ(store.values.filenaming, kNamingServerDir);
    EXPECT_EQ(store.values.savedir, other + "/");
    EXPECT_EQ(w->zcAny(5)->toolTip(), Q(other + "/"));
    EXPECT_EQ(store.values.fileexistsdo, kExistsAsk);
    EXPECT_TRUE(c->savenameEnabled());
    // The first file was skipped; the second went by the new naming into the
    // new folder.
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(file("n.tar.gz"), "old");
    EXPECT_EQ(test::readBytes(other + "/127.0.0.1/m.zip"), "new-m");
    w->prepareMenu(QStringLiteral("zmFprefFile"));
    EXPECT_TRUE(w->item(QStringLiteral("zmFprefFask(0)"))->isEnabled());
}

}  // namespace
}  // namespace tv::uitest
