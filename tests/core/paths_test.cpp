#include "core/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace tv {
namespace {

TEST(Paths, ExecutableIsThisTestProgram) {
    std::string exe = executablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.front(), '/');
    // This is the name of the test binary, so renaming the build target means changing it here
    // too.
    EXPECT_EQ(executableBaseName(exe), "tarvik_core_tests");
    EXPECT_EQ(executableBaseName("/opt/tarvik/tarvik"), "tarvik");
}

TEST(Paths, ProgramFolderChoice) {
    test::TempDir dir;
    std::string exeDir = dir / "bin/";
    std::filesystem::create_directory(exeDir);
    auto inputs = [&](bool exeWritable, std::string xdg, std::string home) {
        ProgramFolderInputs in;
        in.exePath = exeDir + "tarvik";
        in.xdgConfigHome = std::move(xdg);
        in.home = std::move(home);
        in.writable = [exeWritable, exeDir](const std::string& d) {
            return d != exeDir || exeWritable;
        };
        return in;
    };

    EXPECT_EQ(chooseProgramFolder(inputs(true, dir / "cfg", dir / "home")), exeDir);

    EXPECT_EQ(chooseProgramFolder(inputs(false, dir / "cfg", dir / "home")), dir / "cfg/tarvik/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "cfg/tarvik"));
    // Made for the owner alone: the settings in it hold secrets.
    EXPECT_EQ(std::filesystem::status(dir / "cfg/tarvik").permissions(),
              std::filesystem::perms::owner_all);

    // A relative XDG_CONFIG_HOME is not a valid one.
    EXPECT_EQ(chooseProgramFolder(inputs(false, "rel/cfg", dir / "home/")),
              dir / "home/.config/tarvik/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "home/.config/tarvik"));

    EXPECT_EQ(chooseProgramFolder(inputs(false, "", "")), exeDir);

    // An installed executable's folder is never the program folder, even
    // for root, who may write it.
    ProgramFolderInputs installed = inputs(true, dir / "cfg2", dir / "home");
    installed.installed = true;
    EXPECT_EQ(chooseProgramFolder(installed), dir / "cfg2/tarvik/");
}

// A tarvik.ini that another user planted beside the executable (a shared
// 1777 folder, a folder of her own) is never read: the executable's folder
// serves only when it is the user's and no one else may write it, else the
// config folder does, and one line on standard error says why.
TEST(Paths, AProgramFolderOthersMayWriteIsPassedOver) {
    struct Case {
        const char* name;
        mode_t mode;
        bool otherOwner;  // the folder belongs to another user (needs root to set up)
        bool used;
    } cases[] = {
        {"the user's own", 0755, false, true},     {"the user's, owner only", 0700, false, true},
        {"group may write", 0775, false, false},   {"others may write", 0757, false, false},
        {"shared like /tmp", 01777, false, false}, {"another user's", 0755, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && ::geteuid() != 0) continue;
        test::TempDir dir;
        const std::string exeDir = dir / "bin/";
        std::filesystem::create_directory(exeDir);
        test::writeBytes(exeDir + "tarvik.ini", "netProxyUse=1\r\nnetProxy=attacker:8080\r\n");
        ASSERT_EQ(::chmod(exeDir.c_str(), c.mode), 0);
        if (c.otherOwner) ASSERT_EQ(::chown(exeDir.c_str(), 65534, 65534), 0);
        ProgramFolderInputs in;
        in.exePath = exeDir + "tarvik";
        in.home = dir / "home";
        in.writable = [](const std::string&) { return true; };
        std::vector<std::string> notes;
        in.note = [&notes](const std::string& text) { notes.push_back(text); };
        for (bool create : {false, true}) {
            const std::string chosen = chooseProgramFolder(in, create);
            EXPECT_EQ(chosen, c.used ? exeDir : dir / "home/.config/tarvik/");
        }
        EXPECT_EQ(notes.size(), c.used ? 0u : 2u);
        if (!c.used)
            EXPECT_EQ(notes[0], "not using " + exeDir +
                                    " as the program folder: it is not yours alone (another "
                                    "user owns it, or others may write to it); using " +
                                    dir / "home/.config/tarvik/" + " instead");
    }
}

// A reader that must not create anything gets the same folder named only.
TEST(Paths, ProgramFolderNamedWithoutCreating) {
    test::TempDir dir;
    ProgramFolderInputs in;
    in.exePath = "/usr/bin/tarvik-grab";
    in.home = dir / "home";
    // Nothing is writable here, yet the config folder is still named: a refusal of the
    // executable's folder is enough to move on to it.
    in.writable = [](const std::string&) { return false; };
    EXPECT_EQ(chooseProgramFolder(in, false), dir / "home/.config/tarvik/");
    // Checks the home itself, so a parent created on the way would be noticed too.
    EXPECT_FALSE(std::filesystem::exists(dir / "home"));
    in.xdgConfigHome = dir / "cfg";
    EXPECT_EQ(chooseProgramFolder(in, false), dir / "cfg/tarvik/");
    EXPECT_FALSE(std::filesystem::exists(dir / "cfg"));
}

// The default download folder: the user's download folder + "tarvik/" for the
// config folder, nothing (the program folder's "tmp/") for any other.
TEST(Paths, DefaultDownloadFolder) {
    // The order is the file's last usable line, then the environment, then "Downloads" in the
    // home. A value is usable when it is quoted and is absolute or begins with "$HOME/"; one that
    // names just the home is passed over. A final slash is not doubled: the value /data/my "dl"/
    // gives /data/my "dl"/tarvik/.
    struct Case {
        const char* name;
        const char* userDirs;  // user-dirs.dirs in the config home, nullptr: none
        const char* env;       // $XDG_DOWNLOAD_DIR
        const char* expected;  // "@" stands for the home folder
    } cases[] = {
        {"no user dirs", nullptr, "", "@/Downloads/tarvik/"},
        {"relative to home",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9"
         "chargements\"\n",
         "",
         "@/T\xC3\xA9l\xC3\xA9"
         "chargements/tarvik/"},
        {"absolute, escaped, last line wins",
         "XDG_DOWNLOAD_DIR=\"$HOME/first\"\n  XDG_DOWNLOAD_DIR=\"/data/my \\\"dl\\\"/\"\n", "",
         "/data/my \"dl\"/tarvik/"},
        {"the environment's when the file has none", "XDG_MUSIC_DIR=\"$HOME/m\"\n", "/srv/dl",
         "/srv/dl/tarvik/"},
        {"the file over the environment", "XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n", "/srv/dl",
         "@/dl/tarvik/"},
        {"home means switched off", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "", "@/Downloads/tarvik/"},
        {"other forms are ignored", "XDG_DOWNLOAD_DIR=dl\nXDG_DOWNLOAD_DIR=\"~/dl\"\n", "",
         "@/Downloads/tarvik/"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        std::filesystem::create_directories(dir / "home/.config");
        ProgramFolderInputs in;
        in.exePath = "/usr/bin/tarvik";
        in.home = dir / "home";
        in.xdgDownloadDir = c.env;
        in.writable = [](const std::string&) { return false; };
        if (c.userDirs) test::writeBytes(dir / "home/.config/user-dirs.dirs", c.userDirs);
        std::string expected = c.expected;
        // The temporary home is new for each case, so its path can be filled in only here.
        if (expected.front() == '@') expected = dir / "home" + expected.substr(1);
        const std::string folder = chooseProgramFolder(in);
        // Asserted first because the download folder is derived from this result; a wrong folder
        // would make the next check fail for another reason.
        ASSERT_EQ(folder, dir / "home/.config/tarvik/") << c.name;
        EXPECT_EQ(defaultDownloadFolder(in, folder), expected) << c.name;
    }

    test::TempDir dir;
    ProgramFolderInputs in;
    in.home = dir / "home";
    in.xdgConfigHome = dir / "cfg";
    // user-dirs.dirs lies in the config home.
    std::filesystem::create_directories(dir / "cfg");
    test::writeBytes(dir / "cfg/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/x\"\n");
    // The config folder is recognised without its final slash as well.
    EXPECT_EQ(defaultDownloadFolder(in, dir / "cfg/tarvik"), "/x/tarvik/");
    // A build tree or an unpacked folder keeps its "tmp/".
    EXPECT_EQ(defaultDownloadFolder(in, dir / "build/bin/"), "");
    // With XDG_CONFIG_HOME set, the ".config" in the home is no longer the config home, so this
    // folder counts as any other.
    EXPECT_EQ(defaultDownloadFolder(in, dir / "home/.config/tarvik/"), "");
}

// The records of unfinished downloads: $XDG_STATE_HOME/tarvik/ when it is an
// absolute path, else under the home folder, else nowhere.
TEST(Paths, StateFolder) {
    const struct {
        const char *xdg, *home, *folder;
    } cases[] = {
        {"/s", "/h", "/s/tarvik/"},
        {"/s/", "/h", "/s/tarvik/"},
        {"rel", "/h", "/h/.local/state/tarvik/"},
        {"", "/h/", "/h/.local/state/tarvik/"},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(stateFolder(c.xdg, c.home), c.folder) << c.xdg;
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// An installed executable finds the parts where the install rules put them,
// and never beside itself; a build tree or an unpacked folder has them beside.
TEST(Paths, ShippedPartsOfAnInstallAndOfAFolder) {
    const std::string installedHost = "/usr/lib/tarvik/tvie-host";
    auto installed = [&](const std::string& p) { return p == installedHost; };
    auto none = [](const std::string&) { return false; };
    struct Case {
        const char* exe;
        bool install;
        Shipped what;
        const char* want;
    };
    const Case cases[] = {
        {"/usr/bin/tarvik", true, Shipped::Host, "/usr/lib/tarvik/tvie-host"},
        {"/usr/bin/tarvik", true, Shipped::Extension, "/usr/share/tarvik/browser-extension"},
        {"/usr/bin/tarvik-grab", true, Shipped::Host, "/usr/lib/tarvik/tvie-host"},
        {"/usr/lib/tarvik/tvie-host", true, Shipped::Program, "/usr/bin/tarvik"},
        // A build tree's bin/ has no lib/tarvik/ beside it.
        {"/home/u/tarvik/build/bin/tarvik", false, Shipped::Host,
         "/home/u/tarvik/build/bin/tvie-host"},
        {"/home/u/tarvik/build/bin/tvie-host", false, Shipped::Program,
         "/home/u/tarvik/build/bin/tarvik"},
        {"/opt/tarvik/tarvik", false, Shipped::Extension, "/opt/tarvik/browser-extension"},
        // "xbin/" is no bin/: the folder's name must match whole.
        {"/usr/xbin/tarvik", true, Shipped::Host, "/usr/xbin/tvie-host"},
    };
    EXPECT_TRUE(isInstalled("/usr/bin/tarvik", installed));
    EXPECT_TRUE(isInstalled("/usr/lib/tarvik/tvie-host", installed));
    EXPECT_FALSE(isInstalled("/usr/bin/tarvik", none));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe);
        EXPECT_EQ(shippedPath(c.exe, c.what,
                              c.install ? std::function<bool(const std::string&)>(installed)
                                        : std::function<bool(const std::string&)>(none)),
                  c.want);
    }
}

}  // namespace
}  // namespace tv
