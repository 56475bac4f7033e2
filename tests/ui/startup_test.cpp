// The start-up as the program runs it: the Re-Route table is known before
// the settings are read, and the first-start set-up question answered Yes
// switches the browser menu on, and the outcome box says why it failed while
// the browser extension does not exist.
#include "ui/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/paths.h"
#include "core/selfsetup.h"
#include "support/loopback.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"

namespace tv {
namespace {

TEST(Startup, FirstStartYesSaysWhyTheIntegrationFailed) {
    const std::filesystem::path saved = std::filesystem::current_path();
    for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        test::TempDir dir;
        test::ScriptedHost host;
        host.answers = {answer};
        NoBrowserMenu menu;
        SelfSetup(dir.path(), host,
                  [&host, &menu](int mode) { IntegrateBrowserMenu(host, menu, mode); });
        if (answer == MsgResult::No) {
            EXPECT_EQ(host.messages.size(), 1u);
            continue;
        }
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_NE(host.messages[0].text.find("integrate tarvik into your web browser ?"),
                  std::string::npos);
        EXPECT_EQ(host.messages[1].text,
                  "Integration failed\r\nThe browser extension is not built yet.");
        EXPECT_EQ(host.messages[1].title, kMainCaption);
        EXPECT_EQ(host.messages[1].buttons, MsgButtons::Ok);
    }
    std::filesystem::current_path(saved);
}

// Reading the settings keeps the default target's row only when the table
// was built first; the window's default entry is named after that target.
TEST(Startup, TheReRouteTableIsBuiltBeforeTheSettingsAreRead) {
    const std::filesystem::path saved = std::filesystem::current_path();
    test::TempDir dir;
    std::filesystem::create_directory(dir / "tmp");  // not a first start
    const std::string exe = programFolderInputs().exePath;
    const std::string closedRpc =
        "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/jsonrpc";
    test::writeBytes(dir / (executableBaseName(exe) + ".ini"),
                     "ReRouteDefaultId=wget\r\nReRoute_Aria2Rpc=" + closedRpc + "\r\n");
    std::unique_ptr<Program> p = StartProgram("", dir.path());
    EXPECT_EQ(p->settings.values.ReRouteDefaultRow, 15);
    EXPECT_EQ(p->window->item(QStringLiteral("zmRdef"))->text(),
              QStringLiteral("GNU Wget (Default)"));
    p.reset();
    std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace tv
