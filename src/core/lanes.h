// Lanes: several straight-line tasks on the program's one thread, each on a
// stack of its own, taking turns only where they wait or yield. Code written
// for one download at a time (open, wait, read, ask) runs side by side
// unchanged: its waits go through a LaneHost, which hands the turn on instead
// of sleeping. No second thread ever runs, so nothing needs a lock.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/host.h"

namespace tv {

class Lanes {
  public:
    explicit Lanes(std::size_t stackBytes = kDefaultStack);
    ~Lanes();
    Lanes(const Lanes&) = delete;
    Lanes& operator=(const Lanes&) = delete;

    // Roomy: a lane may show a message box, whose event loop runs on its stack;
    // only the pages a lane touches are ever made.
    static constexpr std::size_t kDefaultStack = std::size_t{2} << 20;

    // A task in a lane of its own; it first runs at the next turn. The task
    // must end for its lane to end: a lane is never unwound from outside.
    void start(std::function<void()> task);
    // Lanes whose task has not ended.
    std::size_t running() const;

    // What one turn found.
    struct Turn {
        // Every lane that ran gave its turn back waiting (on the net or the
        // clock), none merely yielding: the owner may sleep.
        bool allWaiting = true;
        // The shortest wait they asked for, in milliseconds.
        int waitMs = 0;
        const std::function<void(int)>* net = nullptr;
    };
    // Runs each lane up to its next wait or yield, or its end, each turn
    // beginning one lane further on. An exception
    // that leaves a task is thrown here, on the owner's stack.
    Turn turn();
    // After a turn in which every lane waits: sleeps once for all of them,
    // on the net when one of them waits there (their transfers share one
    // set of sockets), else on the owner's host.
    void sleep(Host& owner, const Turn& turn);

    // Inside a lane: gives the turn back. `waitMs` >= 0 says the lane waits
    // that long at most for something outside (its owner may sleep), -1 that
    // it only lets the others run; `net` sleeps on the sockets it waits on.
    static void pass(int waitMs = -1, const std::function<void(int)>* net = nullptr);
    // True while a lane's task runs.
    static bool inLane();

    struct Lane;  // one task, its stack and where it stopped

  private:
    static void entry();
    void resume(Lane& lane);

    std::size_t stackBytes_;
    std::size_t rotation_ = 0;  // where the next turn begins
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::exception_ptr failure_;
};

// The host a lane's task sees: yields and waits hand the turn on, sleeps on
// the net wait for the owner's one sleep for all lanes, and everything else
// (boxes, the clipboard, programs, the clock) is the owner's host. Time the
// user spends with a question counts as nobody's silence (see quietTime).
class LaneHost : public Host {
  public:
    explicit LaneHost(Host& owner) : owner_(owner) {}

    void yield() override;
    void idle(int maxMs) override;
    Clock::duration netWait(const std::function<void(int)>& sleep, int maxMs) override;

    MsgResult message(const MsgBox& box) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText) override;
    void setBusy(bool busy) override { owner_.setBusy(busy); }
    bool clipboardHasText() override { return owner_.clipboardHasText(); }
    std::string clipboardText() override { return owner_.clipboardText(); }
    void setClipboardText(const std::string& text) override { owner_.setClipboardText(text); }
    bool shellOpen(const std::string& target) override { return owner_.shellOpen(target); }
    std::optional<std::string> openFileDialog(const FileDialogRequest& req) override {
        return owner_.openFileDialog(req);
    }
    std::optional<std::string> saveFileDialog(const FileDialogRequest& req) override {
        return owner_.saveFileDialog(req);
    }
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& initial) override {
        return owner_.chooseFolder(title, initial);
    }
    int startProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& stdinText = {}) override {
        return owner_.startProgram(program, args, stdinText);
    }
    int runProgram(const std::string& program, const std::vector<std::string>& args,
                   int maxMs) override {
        return owner_.runProgram(program, args, maxMs);
    }
    Clock::time_point now() override { return owner_.now(); }

    // The time so far that the user, not a server, held every lane up: the
    // owner's yields between turns and the questions asked in any lane.
    // A lane's wait on the net counts only the rest as silence.
    static Clock::duration quietTime();
    // Adds to it; the owner calls this around its own yields.
    static void addQuietTime(Clock::duration d);

  private:
    Host& owner_;
};

}  // namespace tv
