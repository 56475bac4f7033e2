// The status strip's speed-limit menu: the presets set the limit, the one in
// force is checked, Custom... asks through the host and reads units.
#include "tools/ui/ctlstatusbar.h"

#include <QAction>
#include <QMenu>

#include "support/scripted_host.h"
#include "support/window_support.h"
#include "tools/speedmenu.h"

namespace tv {
namespace {

QAction* action(QMenu* m, const QString& text) {
    for (QAction* a : m->actions())
        if (a->text() == text) return a;
    return nullptr;
}

TEST(CtlStatusBarSpeed, TheMenuSetsAndShowsTheLimit) {
    StatusBarModel model;
    ctlStatusBar strip(&model);
    EXPECT_EQ(strip.speedMenu(), nullptr);  // no limit to set: no menu
    test::ScriptedHost host{MsgResult::Ok};
    int limit = 0;
    strip.setSpeedLimit([&] { return limit; }, [&](int r) { limit = r; }, &host);

    QMenu* m = strip.speedMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(action(m, "&No Speed Limit")->isChecked());
    action(m, "1 MB/s")->trigger();
    EXPECT_EQ(limit, 1 << 20);
    m = strip.speedMenu();
    EXPECT_TRUE(action(m, "1 MB/s")->isChecked());
    EXPECT_FALSE(action(m, "&No Speed Limit")->isChecked());

    const struct {
        const char* answer;
        int limit;
    } custom[] = {{"2m", 2 << 20}, {"fast", 2 << 20}, {"750k", 750 << 10}, {"0", 0}};
    for (const auto& c : custom) {
        host.inputs.push_back(std::string(c.answer));
        action(strip.speedMenu(), "&Custom...")->trigger();
        EXPECT_EQ(limit, c.limit) << c.answer;
    }
    EXPECT_EQ(host.lastInput.prompt, kSpeedCustomPrompt);
    // Cancel leaves it.
    limit = 12345;
    action(strip.speedMenu(), "&Custom...")->trigger();
    EXPECT_EQ(limit, 12345);
    EXPECT_TRUE(action(strip.speedMenu(), "&Custom...")->isChecked());
}

}  // namespace
}  // namespace tv
