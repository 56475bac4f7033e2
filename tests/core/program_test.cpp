// Tests of starting other programs: detached with an argument vector that no
// shell ever parses, standard input fed from a text, nothing of ours
// inherited; and the bounded wait for a program's exit status.
#include "core/program.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/host.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Waits (bounded) until `path` holds `expected`.
bool waitForContent(const std::string& path, const std::string& expected) {
    for (int i = 0; i < 1000; ++i) {
        if (test::readBytes(path) == expected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A process that is gone or a zombie (reaped by init at its own pace).
bool alive(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Ends a process this test started (by its pid) and waits until it is gone.
void endProcess(int pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    for (int i = 0; i < 1000 && alive(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The parent's pid from /proc/PID/stat (field 4, after the name in parentheses).
int parentOf(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    char state = 0;
    int ppid = -1;
    std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid);
    return ppid;
}

TEST(Program, FindsExecutablesOnPath) {
    EXPECT_FALSE(FindProgramOnPath("sh").empty());
    EXPECT_EQ(FindProgramOnPath("tarvik-no-such-program"), "");
    EXPECT_EQ(FindProgramOnPath(""), "");
    EXPECT_EQ(FindProgramOnPath("/bin/sh"), "/bin/sh");
    test::TempDir dir;
    test::writeBytes(dir / "plain", "x");
    fs::permissions(dir / "plain", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FindProgramOnPath(dir / "plain"), "");  // not executable
}

TEST(Program, ArgumentsReachTheProgramUnparsedAndStdinIsTheText) {
    test::TempDir dir;
    // A name a shell would split, expand and run: tee must create exactly it.
    const std::string name = dir / "a b $(touch injected) ; 'q' *.txt";
    const std::string text = "http://h/a b\nhttp://h/'c'\n$(x)\n";
    HeadlessHost host;
    int pid = host.startProgram("tee", {name}, text);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitForContent(name, text));
    EXPECT_FALSE(fs::exists(dir / "injected"));
    EXPECT_FALSE(fs::exists("injected"));
    endProcess(pid);
}

TEST(Program, StartsDetachedWithNothingOfOursInherited) {
    int leak[2];
    ASSERT_EQ(::pipe(leak), 0);  // without close-on-exec on purpose
    int pid = StartDetachedProgram("sleep", {"30"}, {});
    ::close(leak[0]);
    ::close(leak[1]);
    ASSERT_GT(pid, 0);
    EXPECT_NE(::getsid(pid), ::getsid(0));  // not in our session
    EXPECT_NE(parentOf(pid), ::getpid());   // not our child: nothing to reap
    // The dynamic loader holds libraries open for a moment while the program
    // starts; a descriptor of ours would stay.
    const std::vector<std::string> expected = {"0 /dev/null", "1 /dev/null", "2 /dev/null"};
    std::vector<std::string> fds;
    for (int i = 0; i < 500 && fds != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        fds.clear();
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
            fds.push_back(e.path().filename().string() + " " +
                          fs::read_symlink(e.path(), ec).string());
        std::sort(fds.begin(), fds.end());
    }
    EXPECT_EQ(fds, expected);
    endProcess(pid);
}

TEST(Program, AProgramThatCannotStartGivesZero) {
    EXPECT_EQ(StartDetachedProgram("tarvik-no-such-program", {}, "x"), 0);
    test::TempDir dir;
    test::writeBytes(dir / "plain", "x");
    fs::permissions(dir / "plain", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(StartDetachedProgram(dir / "plain", {}, {}), 0);
}

TEST(Program, RunWaitsForTheExitStatusWithinItsBound) {
    HeadlessHost host;
    EXPECT_EQ(host.runProgram("true", {}, 5000), 0);
    EXPECT_EQ(host.runProgram("false", {}, 5000), 1);
    EXPECT_EQ(RunProgramWait("sh", {"-c", "exit 7"}, 5000, nullptr), 7);
    EXPECT_EQ(RunProgramWait("tarvik-no-such-program", {}, 5000, nullptr), -1);
    // Out of time: killed and reaped, -1.
    EXPECT_EQ(RunProgramWait("sleep", {"30"}, 50, nullptr), -1);
}

TEST(Program, AHostWithoutProgramsSaysSo) {
    test::ScriptedHost bare;  // unscripted, it gives the base class's answers
    EXPECT_EQ(bare.startProgram("true", {}), 0);
    EXPECT_EQ(bare.runProgram("true", {}, 1000), -1);
}

}  // namespace
}  // namespace tv
