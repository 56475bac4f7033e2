#include "core/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/tempdir.h"

namespace tv {
namespace {

TEST(Paths, ExecutableIsThisTestProgram) {
    std::string exe = executablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.front(), '/');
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

    // A relative XDG_CONFIG_HOME is not a valid one.
    EXPECT_EQ(chooseProgramFolder(inputs(false, "rel/cfg", dir / "home/")),
              dir / "home/.config/tarvik/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "home/.config/tarvik"));

    EXPECT_EQ(chooseProgramFolder(inputs(false, "", "")), exeDir);
}

}  // namespace
}  // namespace tv
