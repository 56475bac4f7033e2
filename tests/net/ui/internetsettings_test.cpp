// The internet settings helper: the first known panel on PATH is started
// with its page; with none on PATH the user is told.
#include "net/ui/internetsettings.h"

#include <gtest/gtest.h>

#include <QThread>
#include <cstdlib>
#include <filesystem>

#include "support/scripted_host.h"
#include "support/tempdir.h"

namespace tv {
namespace {

class PathGuard {
  public:
    explicit PathGuard(const std::string& path)
        : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", path.c_str(), 1);
    }
    ~PathGuard() { ::setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

TEST(InternetSettings, TheDesktopsPanelOrAMessage) {
    test::TempDir dir;
    test::ScriptedHost host;
    {
        PathGuard path(dir.path());
        EXPECT_FALSE(OpenInternetSettings(host, "tarvik"));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, kNoInternetSettings);
    }

    // A KDE panel stand-in that writes the page it was asked for.
    const std::string panel = dir / "kcmshell6";
    const std::string out = dir / "asked";
    test::writeBytes(panel, "#!/bin/sh\necho \"$1\" > \"" + out + ".part\" && mv \"" + out +
                                ".part\" \"" + out + "\"\n");
    std::filesystem::permissions(panel, std::filesystem::perms::owner_all);
    {
        PathGuard path(dir.path() + ":/usr/bin:/bin");
        EXPECT_TRUE(OpenInternetSettings(host, "tarvik"));
    }
    EXPECT_EQ(host.messages.size(), 1u);
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) QThread::msleep(10);
    EXPECT_EQ(test::readBytes(out), "kcm_proxy\n");
}

}  // namespace
}  // namespace tv
