// What the window benchmarks share: milliseconds, the median of the runs, one
// timed run of tarvik-grab beside the window, the real main window over a Qt
// host on the offscreen platform, and the 5 ms timer whose longest gap shows
// how long the window stood still.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/qthost.h"
#include "core/settings.h"
#include "main/maincontroller.h"
#include "main/ui/frmmain.h"

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One run of the program args[0] with the rest as its arguments and its
// standard output into `out`; wall time in ms.
inline double runTimed(const std::vector<std::string>& args, const char* out = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
    }
    return ms(Clock::now() - t0);
}

// The main window with its settings in `folder` (the pad left out of sight,
// no close question) over `host`. load() reads it in as the program's start
// does; show() puts it on the screen and lets it settle.
struct WindowRig {
    WindowRig(tv::QtHost& h, const std::string& folder) : host(h), store(storeIn(folder)) {}
    void load() {
        host.setParent(&w);
        w.load();
    }
    void show() {
        w.resize(800, 600);
        w.show();
        QApplication::processEvents();
    }

    static tv::SettingsStore storeIn(const std::string& folder) {
        tv::SettingsStore s;
        s.Settings_Defaults(folder, "tarvik");
        s.values.Refiner_AutoShow = false;
        s.values.confirmclose = false;
        return s;
    }

    // In this order: the controller is made over the store's settings.
    tv::QtHost& host;
    tv::SettingsStore store;
    tv::MainController c{host, store};
    tv::frmMain w{c};
};

// Ticks every 5 ms; between begin() and end() it keeps the longest gap between
// two ticks, and hands each gap to `onGap` when one is set.
class GapTicker {
  public:
    std::function<void(double)> onGap;

    GapTicker() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            if (measuring_) {
                const double gap = ms(now - last_);
                longest_ = std::max(longest_, gap);
                if (onGap) onGap(gap);
            }
            last_ = now;
        });
        timer_.start();
    }
    // Starts a measurement; `fresh` forgets the longest gap so far.
    void begin(bool fresh = false) {
        if (fresh) longest_ = 0;
        last_ = Clock::now();
        measuring_ = true;
    }
    void end() { measuring_ = false; }
    double longest() const { return longest_; }

  private:
    QTimer timer_;
    Clock::time_point last_ = Clock::now();
    double longest_ = 0;
    bool measuring_ = false;
};

}  // namespace bench
