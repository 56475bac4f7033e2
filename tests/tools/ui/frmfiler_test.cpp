// frmFiler driven through its widgets over a main window stand-in: its
// controls, a generation from the Generate button with the button turning
// into Stop, Stop, Clear, the buttons following the main window's State,
// and the close box and F9 that only hide it.
#include "tools/ui/frmfiler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <vector>

#include "core/state.h"
#include "support/scripted_host.h"
#include "url/linklist.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

// The main window as the generator sees it: the two buttons follow its
// State by the rule of its table (States 0, 2 and 9).
class Env : public GeneratorEnv {
  public:
    int State() const override { return state; }
    // Stores the value before passing it on, so a reader of State() during the callback already
    // sees the new one. A test that writes the state field directly skips the callback, and the
    // window is not told.
    void setState(int s) override {
        state = s;
        Interface_Set_State(s);
    }
    LinkList& links() override { return list; }
    void Interface_Status(const std::string& text) override { status = text; }
    void Interface_Statusbar_Resize(int p) override { percent = p; }
    void Interface_Set_State(int s) override {
        applied.push_back(s);
        // The pointer is null until SetUp has built the window, so a call made during construction
        // is just recorded. The generating state is let through besides the start states because
        // the first button must stay enabled to work as Stop.
        if (window) window->stateApplied(StateAllowsStart(s) || s == kStateGenerating);
    }

    LinkList list;
    int state = kStateIdle;
    std::string status;
    int percent = 0;
    std::vector<int> applied;
    // Not owned: it points at the fixture's w, and SetUp fills it in.
    frmFiler* window = nullptr;
};

class FilerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = std::make_unique<frmFiler>(gen);
        env.window = w.get();
        w->show();
        QApplication::processEvents();
    }
    // The order matters: gen is built from host and env, and the window from gen. Members are
    // destroyed in reverse, so the window goes first, while the generator it was given still
    // exists.
    test::ScriptedHost host;
    Env env;
    FilenameGenerator gen{host, env};
    std::unique_ptr<frmFiler> w;
};

TEST_F(FilerTest, ControlsAndTheirFirstValues) {
    EXPECT_EQ(w->windowTitle(), "Filename Generator");
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(w->txtDef(0)->toolTip(), "Filename Start");
    EXPECT_EQ(w->txtDef(1)->toolTip(), "Filename End");
    EXPECT_EQ(w->zLbl()->text(), "&Range:");
    EXPECT_EQ(w->txtRange()->text(), "0-999");
    EXPECT_EQ(w->txtRangeTrail()->text(), "&Format");
    EXPECT_TRUE(w->txtRangeTrail()->isChecked());
    EXPECT_EQ(w->txtRangeTrail()->toolTip(), "Uses 000 instead of 0 in 0-999 for example");
    EXPECT_EQ(w->chkAdd()->text(), "&Add (Maxrange ignored)");
    EXPECT_EQ(w->chkAdd()->toolTip(),
              "This will add stuff  to the existing list  instead of creating a new list");
    EXPECT_FALSE(w->chkAdd()->isChecked());
    EXPECT_EQ(w->chkAddOpt(0)->text(), "in &front");
    EXPECT_EQ(w->chkAddOpt(1)->text(), "at &end");
    EXPECT_TRUE(w->chkAddOpt(0)->isChecked());
    EXPECT_EQ(w->cApply(0)->text(), "&Generate");
    EXPECT_EQ(w->cApply(0)->toolTip(), "Generates Filenames");
    EXPECT_TRUE(w->cApply(0)->isDefault());
    EXPECT_EQ(w->cApply(1)->text(), "&Clear");
    EXPECT_EQ(w->cApply(1)->toolTip(), "Clears the List");
    // The loaded window asked for the State once.
    EXPECT_EQ(env.applied, std::vector<int>{kStateIdle});

    // The options follow "&Add".
    EXPECT_FALSE(w->chkAddOpt(0)->isEnabled());
    // The click reaches the generator at once: gen.add is true below without a press of Generate.
    w->chkAdd()->click();
    EXPECT_TRUE(w->chkAddOpt(0)->isEnabled());
    EXPECT_TRUE(w->chkAddOpt(1)->isEnabled());
    EXPECT_TRUE(gen.add);
}

TEST_F(FilerTest, GenerateFromTheBoxes) {
    QTest::keyClicks(w->txtDef(0), "pic");
    QTest::keyClicks(w->txtDef(1), ".jpg");
    w->txtRange()->setFocus();
    // Lets the focus change take effect, so that the default range is selected and the keys typed
    // next replace it instead of being added to it.
    QApplication::processEvents();
    EXPECT_EQ(w->txtRange()->selectedText(), "0-999");  // the focus selects all
    QTest::keyClicks(w->txtRange(), "5-12");
    env.list.assign({"old"});
    // The run has to come back to this State when it ends, after being 9 on the way.
    env.state = kStateReady;
    std::vector<std::string> during;
    // Called from inside the click below when the generator yields. It keeps a snapshot of the
    // first yield, because texts and enabled flags are back to normal by the time click() returns.
    host.onYield = [&] {
        if (!during.empty()) return;
        during.push_back(w->cApply(0)->text().toStdString());
        during.push_back(w->cApply(0)->isEnabled() ? "stop enabled" : "stop disabled");
        during.push_back(w->cApply(1)->isEnabled() ? "clear enabled" : "clear disabled");
        during.push_back(w->txtRange()->isEnabled() ? "inputs" : "no inputs");
        during.push_back(std::to_string(env.state));
    };
    w->cApply(0)->click();
    EXPECT_EQ(during, (std::vector<std::string>{"&Stop", "stop enabled", "clear disabled",
                                                "no inputs", "9"}));
    // 5 to 12 inclusive makes 8 names, and they replace the row "old" because Add is off. With
    // Format checked, 5 is padded to the two digits of 12, which gives pic05.jpg.
    EXPECT_EQ(env.list.size(), 8u);
    EXPECT_EQ(env.list.row(0), "pic05.jpg");
    EXPECT_EQ(env.list.row(7), "pic12.jpg");
    EXPECT_EQ(env.state, kStateReady);
    EXPECT_EQ(env.status, "ready");
    EXPECT_EQ(w->cApply(0)->text(), "&Generate");
    EXPECT_TRUE(w->cApply(1)->isEnabled());
    EXPECT_TRUE(w->txtRange()->isEnabled());
}

TEST_F(FilerTest, AddAtEndAndStop) {
    w->chkAdd()->click();
    w->chkAddOpt(1)->click();
    QTest::keyClicks(w->txtDef(0), "-");
    env.list.assign({"a", "b", "c", "d"});
    host.onYield = [&] {
        // Row 1 stops being "b" once the second name is written, so this click lands on the same
        // button while it means Stop.
        if (env.list.row(1) != "b") w->cApply(0)->click();  // "&Stop" after the second
    };
    w->cApply(0)->click();
    // At the end means old text, then "-", then the number padded to the three digits of 999: "a"
    // becomes "a-000". The rows after the stop keep their old text.
    EXPECT_EQ(env.list.rows(), (Rows{"a-000", "b-001", "c", "d"}));
    EXPECT_EQ(gen.runState(), FilenameGenerator::Idle);
}

TEST_F(FilerTest, ButtonsFollowTheState) {
    env.list.assign({"a"});
    // Goes through setState so that the window hears of it. Downloading is neither a start state
    // nor the generating one, so stateApplied gets false and both buttons are disabled.
    env.setState(kStateDownloading);
    EXPECT_FALSE(w->cApply(0)->isEnabled());
    EXPECT_FALSE(w->cApply(1)->isEnabled());
    env.setState(kStateReady);
    EXPECT_TRUE(w->cApply(1)->isEnabled());
    // Esc is the Clear button.
    QTest::keyClick(w->txtRange(), Qt::Key_Escape);
    EXPECT_TRUE(env.list.empty());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(FilerTest, CloseBoxAndF9OnlyHide) {
    w->close();
    EXPECT_FALSE(w->isVisible());
    w->show();
    QApplication::processEvents();
    w->activateWindow();
    w->txtRange()->setFocus();
    // F9 with Shift must not count as F9, so the window stays until the plain key follows.
    QTest::keyClick(w->txtRange(), Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(w->txtRange(), Qt::Key_F9);
    EXPECT_FALSE(w->isVisible());
    // Hiding keeps the window object alive, so its boxes still hold their text.
    EXPECT_EQ(w->txtRange()->text(), "0-999");
}

}  // namespace
}  // namespace tv
