// The main window's side of the filter pad without any window: the reset
// copy that SetResetList takes into the pad, and the pad run by the
// controller alone (loaded from its default file, applied and reset through
// the command numbers, unloaded and saved by the close sequence).
#include "main/mainfilter.h"

#include <gtest/gtest.h>

#include "main/maincontroller.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

// One filter: OneWildcard* deleting every link that ends in ".gif".
const char kGifPad[] =
    "<filterdeck selected=\"1\">\r\n"
    "\t<filter type=\"OneWildcard*\" caption=\"no gifs\" enabled=\"1\" collapsed=\"0\" >\r\n"
    "\t\t<data name=\"action\" value=\"4\" />\r\n"
    "\t\t<data name=\"mask\" value=\"*.gif\" />\r\n"
    "\t</filter>\r\n"
    "</filterdeck>\r\n";

class MainFilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UrlSchemesInit();
        store.Settings_Defaults(dir.path(), "tarvik");
        store.values.confirmclose = false;
        c = std::make_unique<MainController>(host, store);
        c->load();
    }

    test::TempDir dir;
    test::ScriptedHost host;
    SettingsStore store;
    std::unique_ptr<MainController> c;
};

TEST_F(MainFilterTest, SetResetListCopiesOrClearsIntoThePad) {
    EXPECT_FALSE(c->FilterDeckLoaded());
    c->links().assign({"a", "A"});
    c->SetResetList();
    EXPECT_TRUE(c->FilterDeckLoaded());  // taking the copy loads the pad
    EXPECT_EQ(c->filterPadDocument().resetCopy(), (Rows{"a", "A"}));
    EXPECT_EQ(c->State(), kStateReady);

    c->setState(kStateIdle);
    c->links().clear();
    c->SetResetList();
    EXPECT_TRUE(c->filterPadDocument().resetCopy().empty());
    EXPECT_EQ(c->State(), kStateIdle);  // nothing was produced
}

TEST_F(MainFilterTest, WithoutAWindowTheControllerRunsThePadItself) {
    test::writeBytes(dir / "default.fdk", kGifPad);
    c->links().assign({"a.gif", "b.jpg", "c.gif"});
    c->SetResetList();
    ASSERT_EQ(c->filterPadDocument().list().EntryCount(), 1);

    c->TvCommand(Cmd::FilterApply);
    EXPECT_EQ(c->links().rows(), Rows{"b.jpg"});
    EXPECT_EQ(c->State(), kStateIdle);
    c->TvCommand(Cmd::FilterReset);
    EXPECT_EQ(c->links().rows(), (Rows{"a.gif", "b.jpg", "c.gif"}));

    // Closing unloads it, which writes the default file again.
    c->filterPadDocument().list().setCaption(1, "renamed");
    EXPECT_TRUE(c->closeRequested());
    EXPECT_FALSE(c->FilterDeckLoaded());
    EXPECT_NE(test::readBytes(dir / "default.fdk").find("caption=\"renamed\""), std::string::npos);
    EXPECT_TRUE(host.messages.empty());
}

// Counts the resets the link list tells its view of.
class Resets : public LinkListObserver {
  public:
    int resets = 0;
    void rowsAppended(std::size_t, std::size_t) override {}
    void rowsRemoved(std::size_t, std::size_t) override {}
    void rowsChanged(std::size_t, std::size_t) override {}
    void listReset() override { ++resets; }
    void selectionChanged(int) override {}
};

TEST_F(MainFilterTest, TheListsViewHearsOfAnApplyOnce) {
    test::writeBytes(dir / "default.fdk", kGifPad);
    c->links().assign({"a.gif#x", "b.jpg#y", "c.gif"});
    c->SetResetList();
    FilterPad& pad = c->filterPadDocument();
    pad.list().setEntryIndex(0);
    const int cut = pad.AddFilter("Cleanup");
    dynamic_cast<FilterGen&>(*pad.list().EntryControl(cut)).setCleanup([] {
        CleanupSettings s;
        s.set(kCleanupCutHash, true);
        return s;
    }());
    Resets view;
    c->links().setObserver(&view);
    c->TvCommand(Cmd::FilterApply);
    c->links().setObserver(nullptr);
    EXPECT_EQ(c->links().rows(), Rows{"b.jpg"});
    EXPECT_EQ(view.resets, 1);  // two filters changed the list
}

}  // namespace
}  // namespace tv
