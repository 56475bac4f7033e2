// The controller's side of the list files and the filename generator,
// without widgets: the File menu's commands refuse the States their rules
// forbid (a key may reach them after the State changed), the commands reach
// the controller's list, State and status, and every State reaches the
// generator's window as its buttons' enabling.
#include "main/mainlistio.h"

#include <gtest/gtest.h>

#include "filter/filterpad.h"
#include "main/maincontroller.h"
#include "support/dialog_host.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

// The generator's window as the controller sees it: what it was told.
class RecordingGenerator : public GeneratorLink {
  public:
    bool loaded() const override { return true; }
    bool visible() const override { return false; }
    void showWindow() override {}
    void hideWindow() override {}
    bool unload() override { return true; }
    void stateApplied(bool buttonsEnabled) override { enabled.push_back(buttonsEnabled); }
    std::vector<bool> enabled;
};

// The export dialog: answers Ok with the title it was given plus "!".
class OkExport : public ExportHtmlLink {
  public:
    bool showExportHtml(ExportHtmlOptions& options) override {
        titles.push_back(options.title);
        options.title += "!";
        return true;
    }
    std::vector<std::string> titles;
};

class MainListIoTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { UrlSchemesInit(); }
    void SetUp() override {
        store.Settings_Defaults(dir.path(), "tarvik");
        store.values.Refiner_AutoShow = false;
        c = std::make_unique<MainController>(host, store);
        c->load();
    }

    test::TempDir dir;
    test::DialogHost host;
    SettingsStore store;
    std::unique_ptr<MainController> c;
};

TEST_F(MainListIoTest, CommandsThatStartSomethingRefuseTheStatesTheirRulesForbid) {
    using Command = void (MainController::*)();
    struct Case {
        const char* name;
        Command command;
        bool anyState;  // Save and the map import are always enabled
    };
    const Case cases[] = {
        {"open", &MainController::OpenListfile, false},
        {"append", &MainController::AppendListfile, false},
        {"save", &MainController::SaveListfile, true},
        {"export", &MainController::ExportHtmlFile, false},
        {"import html", &MainController::ImportHtmlFile, false},
        {"import map", &MainController::ImportMapFile, true},
    };
    for (int s = 0; s <= 9; ++s) {
        c->setState(s);
        for (const Case& k : cases) {
            host.dialogs.clear();
            (c.get()->*k.command)();  // the dialog is cancelled
            const bool asks = k.anyState || s == kStateIdle || s == kStateReady;
            EXPECT_EQ(host.dialogs.size(), asks ? 1u : 0u) << k.name << " in State " << s;
        }
        // The clipboard import asks no dialog: a refusal leaves the State.
        host.setClipboard("http://h/x.zip");
        c->Task_ImportClipboard();
        const bool imports = s == kStateIdle || s == kStateReady;
        EXPECT_EQ(c->State(), imports ? kStateReady : s) << "clipboard in State " << s;
        EXPECT_EQ(c->links().rows(), imports ? Rows{"http://h/x.zip"} : Rows{});
        c->links().clear();
    }
}

TEST_F(MainListIoTest, TheCommandsWorkOnTheControllersListStateAndStatus) {
    c->links().assign({"a.zip", "ftp://o/b.zip"});
    c->setBase("http://h/");
    c->setAddress("http://x/y.html");
    OkExport dialog;
    c->exportHtml = &dialog;
    ASSERT_TRUE(c->Task_ExportHtml(dir / "e.html"));
    EXPECT_EQ(dialog.titles, Rows{"http://x/y.html"});
    EXPECT_NE(test::readBytes(dir / "e.html").find("<title>http://x/y.html!</title>"),
              std::string::npos);
    EXPECT_NE(test::readBytes(dir / "e.html").find("<a href=\"http://h/a.zip\">a.zip</a>"),
              std::string::npos);
    c->exportHtml = nullptr;
    EXPECT_FALSE(c->Task_ExportHtml(dir / "none.html"));  // no dialog: cancelled

    host.files = {dir / "l.tls"};
    c->SaveListfile();
    EXPECT_EQ(host.dialogs.back().request.initialFolder, store.programFolder());
    c->links().clear();
    c->setState(kStateIdle);
    host.files = {dir / "l.tls"};
    c->OpenListfile();
    EXPECT_EQ(c->links().rows(), (Rows{"a.zip", "ftp://o/b.zip"}));
    EXPECT_EQ(Rows(c->filterPadDocument().resetCopy()),
              c->links().rows());  // the filter pad's reset copy
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(c->statusBar().Caption(), "Ready (2 Links)");
}

TEST_F(MainListIoTest, EveryStateReachesTheGeneratorsWindow) {
    RecordingGenerator window;
    c->generator = &window;
    const char* buttons = "1010000001";  // by State, 0 to 9
    for (int s = 0; s <= 9; ++s) {
        c->setState(s);
        ASSERT_FALSE(window.enabled.empty());
        EXPECT_EQ(window.enabled.back(), buttons[s] == '1') << "State " << s;
    }
    // The generator runs in State 9 and gives the State it found back.
    window.enabled.clear();
    c->setState(kStateReady);
    FilenameGenerator& gen = c->filenameGenerator();
    gen.range = "1-3";
    gen.prefix = "p";
    gen.Generate();
    EXPECT_EQ(c->links().rows(), (Rows{"p1", "p2", "p3"}));
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(window.enabled, (std::vector<bool>{true, true, true}));  // 2, 9, 2
    EXPECT_EQ(c->statusBar().Caption(), "Ready (3 Links)");
    c->generator = nullptr;
}

}  // namespace
}  // namespace tv
