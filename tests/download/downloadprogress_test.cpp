// The download's progress caption: its words and shorter forms, and the
// watch that measures the file and the speed on the host's clock.
#include "download/downloadprogress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "tools/statusbar.h"

namespace tv {
namespace {

using namespace std::chrono_literals;

TEST(DownloadProgress, Words) {
    struct Case {
        std::int64_t n;
        const char* bytes;
        const char* duration;
    };
    const Case cases[] = {
        {0, "0 B", "0:00"},
        {999, "999 B", "16:39"},
        {1000, "1.00 kB", "16:40"},
        {45600, "45.6 kB", "12:40:00"},
        {999499, "999 kB", "277:38:19"},
        {999500, "1.00 MB", "277:38:20"},
        {4560000000, "4.56 GB", "1266666:40:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ByteCountText(c.n), c.bytes) << c.n;
        EXPECT_EQ(DurationText(c.n), c.duration) << c.n;
    }
}

TEST(DownloadProgress, CaptionAndItsShorterForms) {
    struct Case {
        FileProgress p;
        std::vector<std::string> forms;
    };
    const Case cases[] = {
        {{3, 12, 1500000, 4500000, 300000},
         {"File 3 of 12: 1.50 MB of 4.50 MB, 300 kB/s, 0:10 left",
          "3/12: 1.50 MB of 4.50 MB, 300 kB/s, 0:10 left", "3/12, 300 kB/s, 0:10 left",
          "3/12, 0:10 left"}},
        // No length: no time left; no speed before any time has passed.
        {{1, 1, 2048, -1, 1000},
         {"File 1 of 1: 2.05 kB, 1.00 kB/s", "1/1: 2.05 kB, 1.00 kB/s", "1/1, 1.00 kB/s", "1/1"}},
        {{2, 5, 0, 100, -1}, {"File 2 of 5: 0 B of 100 B", "2/5: 0 B of 100 B", "2/5", "2/5"}},
        // A part of a second left is a second.
        {{1, 2, 1, 1002, 1000},
         {"File 1 of 2: 1 B of 1.00 kB, 1.00 kB/s, 0:02 left",
          "1/2: 1 B of 1.00 kB, 1.00 kB/s, 0:02 left", "1/2, 1.00 kB/s, 0:02 left",
          "1/2, 0:02 left"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressCaptions(c.p), c.forms);
}

// The speed is what this read brought over the host's time since it began;
// what a resumed file held before does not count.
TEST(DownloadProgress, WatchMeasuresTheFileOnTheHostsClock) {
    test::TempDir tmp;
    const std::string path = tmp / "part";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string held(50000, 'h');
    ASSERT_EQ(::write(fd, held.data(), held.size()), static_cast<ssize_t>(held.size()));

    test::ScriptedHost host;
    host.clock = Host::Clock::time_point{} + 1000s;
    TvNetGet net(&host);
    NetObserver owner;
    net.setObserver(&owner);
    StatusBarModel status;
    {
        ReadProgressWatch watch(host, net, status, fd, 2, 3, 500000);
        EXPECT_EQ(net.observer(), &watch);
        watch.StatusChanged();
        EXPECT_EQ(status.Caption(), "File 2 of 3: 50.0 kB of 500 kB");
        const std::string more(150000, 'm');
        ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
        *host.clock += 500ms;
        watch.StatusChanged();
        EXPECT_EQ(status.captionForms(),
                  (std::vector<std::string>{"File 2 of 3: 200 kB of 500 kB, 300 kB/s, 0:01 left",
                                            "2/3: 200 kB of 500 kB, 300 kB/s, 0:01 left",
                                            "2/3, 300 kB/s, 0:01 left", "2/3, 0:01 left"}));
    }
    EXPECT_EQ(net.observer(), &owner);
    ::close(fd);
}

// A run nobody watches gets no captions made for it, and the watch still
// tells when the body did not come in one piece.
TEST(DownloadProgress, AnUnwatchedRunGetsNoCaptionsButHearsOfAShortBody) {
    struct Unwatched : ProgressSink {
        int captions = 0;
        void setCaptionForms(const std::vector<std::string>&) override { ++captions; }
        bool watched() const override { return false; }
    };
    test::TempDir tmp;
    const std::string path = tmp / "part";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "0123", 4), 4);
    test::ScriptedHost host;
    TvNetGet net(&host);
    Unwatched status;
    int shorts = 0;
    {
        ReadProgressWatch watch(host, net, status, fd, 1, 1, 1000);
        watch.onShort([&] { ++shorts; });
        watch.StatusChanged();
        watch.StatusChanged();
    }
    EXPECT_EQ(status.captions, 0);
    EXPECT_EQ(shorts, 1);
    ::close(fd);
}

}  // namespace
}  // namespace tv
