/*
 * Runs SelfSetup on temporary folders with a ScriptedHost that supplies the answer to message
 * boxes and records them, and a callback that records what it is called with. The cases differ in
 * what stands at "tmp" beforehand: a folder, nothing, nothing with the parent missing too, or a
 * regular file. SelfSetup returns true where the yes/no question was shown and false where the
 * start simply goes on.
 */
#include "core/selfsetup.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/scripted_host.h"
#include "support/tempdir.h"

namespace tv {
namespace {

using test::ScriptedHost;

// SelfSetup changes the process's current directory; every test puts it back.
class SelfSetupTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = std::filesystem::current_path(); }
    // Runs before the fixture's members are destroyed, so the process has left dir_ by the time
    // dir_ goes away.
    void TearDown() override { std::filesystem::current_path(saved_); }
    std::filesystem::path saved_;
    test::TempDir dir_;
    std::vector<int> integrated_;
    std::function<void(int)> integrate_ = [this](int v) { integrated_.push_back(v); };
};

TEST_F(SelfSetupTest, PresentFolderBecomesCurrentSilently) {
    std::filesystem::create_directory(dir_ / "tmp");
    ScriptedHost host(MsgResult::Yes);
    EXPECT_FALSE(SelfSetup(dir_.path(), host, integrate_));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(integrated_.empty());
    // Compares the folders themselves, not their spelling, so a symbolic link in the temporary
    // path does no harm.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir_ / "tmp"));
}

TEST_F(SelfSetupTest, MissingFolderIsCreatedAndIntegrationOfferedOnce) {
    for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        // Each answer needs a fresh folder: the "tmp" made in the first round would suppress the
        // question in the second.
        test::TempDir dir;
        std::vector<int> calls;
        ScriptedHost host(answer);
        EXPECT_TRUE(SelfSetup(dir.path(), host, [&calls](int v) { calls.push_back(v); }));
        EXPECT_TRUE(std::filesystem::is_directory(dir / "tmp"));
        ASSERT_EQ(host.messages.size(), 1u);
        const MsgBox& box = host.messages[0];
        // The path is joined to "tmp" without a separator, so SelfSetup is given a folder that
        // already ends in one.
        EXPECT_EQ(box.text, "Created the following directory:\r\n" + dir.path() +
                                "tmp\r\n\r\nNo Error was reported.\r\n\r\n"
                                "Do you want to integrate tarvik into your web browser ?\r\n"
                                "(Right-Click menu)\r\n\r\n"
                                "(You can change this setting anytime in preferences dialog "
                                "(F4) settings tab.");
        EXPECT_EQ(box.title, "tarvik self-setup routine");
        EXPECT_EQ(box.buttons, MsgButtons::YesNo);
        EXPECT_EQ(box.icon, MsgIcon::Question);
        EXPECT_EQ(calls, answer == MsgResult::Yes ? std::vector<int>{1} : std::vector<int>{});
        // The start that creates the folder does not enter it; only the next one does.
        EXPECT_EQ(std::filesystem::current_path(), saved_);

        // The next start finds the folder: no question.
        ScriptedHost next(MsgResult::Yes);
        EXPECT_FALSE(SelfSetup(dir.path(), next, integrate_));
        EXPECT_TRUE(next.messages.empty());
        // Leaves this round's folder before dir is destroyed, and restores what the next round
        // compares with.
        std::filesystem::current_path(saved_);
    }
    EXPECT_TRUE(integrated_.empty());
}

TEST_F(SelfSetupTest, FailedCreationIsReportedInTheQuestion) {
    ScriptedHost host(MsgResult::No);
    // The parent is missing, so creating "tmp" fails with ENOENT, 2. The question still comes, and
    // the result is still true.
    EXPECT_TRUE(SelfSetup(dir_ / "no-such-folder/", host, integrate_));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("\r\n\r\nFailed: 2:No such file or directory\r\n\r\nDo "),
              std::string::npos);
}

TEST_F(SelfSetupTest, OtherErrorIsShownAndTheStartGoesOn) {
    test::writeBytes(dir_ / "tmp", "a file where the folder belongs");
    ScriptedHost host(MsgResult::Ok);
    EXPECT_FALSE(SelfSetup(dir_.path(), host, integrate_));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "an unexpected error occured:\r\n20:Not a directory");
    EXPECT_EQ(host.messages[0].title, "");
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(integrated_.empty());
}

}  // namespace
}  // namespace tv
