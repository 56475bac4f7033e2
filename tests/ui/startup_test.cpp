// The first start as the program runs it: the set-up question answered Yes
// switches the browser menu on, and the outcome box says why it failed while
// the browser extension does not exist.
#include "ui/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/selfsetup.h"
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

}  // namespace
}  // namespace tv
