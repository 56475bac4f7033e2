// The browser-menu switch writes one host manifest per browser into the
// user's folders and removes them again.
#include "component/browsermenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/tempdir.h"

namespace tv {
namespace {

// Runs the browser-menu switch inside a temporary folder that stands in for the user's home, and
// judges it by the files it leaves and the reason it reports. The first test goes through on, on
// again, off and off again; the second makes switching on fail, first for want of the host, then
// for a blocked folder.
TEST(SwitchBrowserMenu, OnWritesEachBrowsersManifestOffRemovesThem) {
    test::TempDir home;
    const std::string host = home / "my tarvik/tvie-host";
    std::filesystem::create_directory(home / "my tarvik");
    test::writeBytes(host, "#!/bin/sh\n");
    std::filesystem::permissions(host, std::filesystem::perms::owner_all);
    // The folder "h" is not created here, so switching on has to make the whole chain of folders.
    // With the last field empty the Chromium and Chrome manifests go under ".config"; the second
    // test fills it and finds them there instead.
    BrowserManifestPlaces places{host, home.path() + "h", ""};
    const std::vector<std::string> paths = manifestPaths(places);
    // Stops the test here on a wrong count, since the lines below index up to 2.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], home / "h/.config/chromium/NativeMessagingHosts/org.tarvik.tvie.json");
    EXPECT_EQ(paths[1], home / "h/.config/google-chrome/NativeMessagingHosts/org.tarvik.tvie.json");
    EXPECT_EQ(paths[2], home / "h/.mozilla/native-messaging-hosts/org.tarvik.tvie.json");
    // Twice on: still one file per browser, written again.
    for (int round = 0; round < 2; ++round) EXPECT_TRUE(SwitchBrowserMenu(places, 1));
    for (size_t i = 0; i < paths.size(); ++i) {
        nlohmann::json m = nlohmann::json::parse(test::readBytes(paths[i]));
        EXPECT_EQ(m["name"], "org.tarvik.tvie");
        EXPECT_EQ(m["path"], host);
        EXPECT_EQ(m["type"], "stdio");
        // Index 2 is the Mozilla manifest, which admits callers by extension id; the other two
        // list origins.
        if (i == 2) {
            EXPECT_EQ(m["allowed_extensions"], nlohmann::json::array({"tvie@tarvik.org"}));
            EXPECT_FALSE(m.contains("allowed_origins"));
        } else {
            EXPECT_EQ(
                m["allowed_origins"],
                nlohmann::json::array({"chrome-extension://oifmmchcpipgndnfbpeemmppkmpingjh/"}));
        }
        // Exactly one entry per folder after two rounds: a second manifest or a leftover temporary
        // file would fail here.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(
                                    std::filesystem::path(paths[i]).parent_path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
    EXPECT_TRUE(SwitchBrowserMenu(places, 0));
    for (const std::string& p : paths) EXPECT_FALSE(std::filesystem::exists(p));
    // Off again: nothing to remove is a failure, named.
    std::string why;
    EXPECT_FALSE(SwitchBrowserMenu(places, 0, &why));
    EXPECT_NE(why.find("not there"), std::string::npos);
}

TEST(SwitchBrowserMenu, AMissingHostOrAFolderThatCannotBeMadeFailsWithItsName) {
    test::TempDir home;
    BrowserManifestPlaces places{home / "tvie-host", home.path(), home / "cfg"};
    std::string why;
    EXPECT_FALSE(SwitchBrowserMenu(places, 1, &why));
    EXPECT_NE(why.find("tvie-host"), std::string::npos) << why;
    // The host has only been named, not created; the switch must notice that before it makes any
    // folder.
    EXPECT_FALSE(std::filesystem::exists(home / "cfg"));

    test::writeBytes(places.hostPath, "#!/bin/sh\n");
    std::filesystem::permissions(places.hostPath, std::filesystem::perms::owner_all);
    // With the host now in place, a plain file called ".mozilla" is what keeps the folders below
    // that name from being made.
    test::writeBytes(home / ".mozilla", "a file in the folder's place");
    EXPECT_FALSE(SwitchBrowserMenu(places, 1, &why));
    EXPECT_NE(why.find(".mozilla"), std::string::npos) << why;
    // A failure at one browser does not take back the manifest already written for another.
    EXPECT_TRUE(
        std::filesystem::exists(home / "cfg/chromium/NativeMessagingHosts/org.tarvik.tvie.json"));
}

}  // namespace
}  // namespace tv
