// tarvik-grab --links against a page that does not end: the read stops at
// netpagemax with an error naming the limit and the address, and the
// program's memory stays near the limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/net_support.h"
#include "support/tempdir.h"

namespace tv {
namespace {

using namespace std::chrono_literals;

struct MeasuredRun {
    int status = -1;
    std::string out;
    long long peakKb = 0;  // the most resident memory it had
};

// Runs tarvik-grab with standard output and error into one file, and takes
// its peak resident size from the kernel's account of it.
MeasuredRun runMeasured(const std::vector<std::string>& args, const test::TempDir& dir) {
    std::vector<std::string> all = {TARVIK_GRAB_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = dir / "out.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || ::dup2(o, 1) < 0 || ::dup2(o, 2) < 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    MeasuredRun r;
    int st = 0;
    rusage ru{};
    if (pid < 0 || ::wait4(pid, &st, 0, &ru) != pid) return r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = test::readBytes(out);
    r.peakKb = ru.ru_maxrss;
    return r;
}

TEST(TarvikGrabPageLimit, AnEndlessPageEndsAtTheLimit) {
    nettest::Watchdog watchdog(60s);
    constexpr long long kLimit = 32 << 20;
    const std::string page = "<a href=\"x.zip\">x</a>" + std::string(1 << 20, ' ');
    const std::string html = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    struct Row {
        const char* what;
        long long limit;
        std::string head;
        bool endless;
        int status;
    };
    const Row rows[] = {
        {"a long page", kLimit, html + "\r\n" + page, false, 0},
        // Without the limit it would read all 128 MB the server has.
        {"endless", kLimit, html + "\r\n", true, 2},
        {"a length above the limit", 512 << 10,
         html + "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page, false, 2},
    };
    test::TempDir dir;
    long long pagePeakKb = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        nettest::RawServer srv([&](int fd, const std::string&) {
            if (r.endless)
                nettest::sendEndless(fd, r.head, 4 * kLimit);
            else
                nettest::sendAll(fd, r.head);
        });
        test::writeBytes(dir / "tarvik.ini", "netpagemax=" + std::to_string(r.limit) + "\r\n");
        const std::string address = srv.url("/page.html");
        MeasuredRun run = runMeasured({"--full", "--settings", dir / "tarvik.ini", address}, dir);
        EXPECT_EQ(run.status, r.status) << run.out;
        if (r.status == 0) {
            EXPECT_EQ(run.out, srv.url("/x.zip") + "\n");
            pagePeakKb = run.peakKb;
            continue;
        }
        EXPECT_EQ(run.out, "Error: The page is longer than netpagemax (" + std::to_string(r.limit) +
                               " bytes) - Url: " + address + "\n");
        if (r.endless) {
            // The page once, never the twice of a growing copy, over what the
            // program that read a 1 MB page had.
            EXPECT_LT(run.peakKb, pagePeakKb + kLimit / 1024 + 16 * 1024) << pagePeakKb;
        }
    }
}

}  // namespace
}  // namespace tv
