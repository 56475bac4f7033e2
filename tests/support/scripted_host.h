// The one host of the tests: it writes down everything the program asks of
// the desktop and answers from a script. Message boxes take the next scripted
// answer, then the fallback (unset: each box's default button), input boxes
// likewise (then Cancel); the clipboard is private; shell opens, folder
// choices and program starts are recorded; it counts yields, idle waits and
// the busy pointer. Unscripted program starts and runs get the answers of a
// host that cannot start programs, unless a test starts them for real. Its
// clock is the system's unless a test sets one.
// A test picks its defaults when it sets the host up, e.g.
// `ScriptedHost host{MsgResult::Abort};` for a user who gives up on every
// unscripted question.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/host.h"
#include "core/program.h"

namespace tv::test {

class ScriptedHost : public Host {
  public:
    ScriptedHost() = default;
    // Every message without a scripted answer gets `answer`.
    explicit ScriptedHost(MsgResult answer) : fallback(answer) {}

    // --- what the program showed
    std::vector<MsgBox> messages;
    std::vector<std::string> opened;  // shellOpen targets
    int busyDepth = 0;
    int maxBusyDepth = 0;
    int busyCalls = 0;  // how often the busy pointer was switched on
    long yields = 0;
    long yieldsWhileBusy = 0;
    long idles = 0;

    // --- the script
    std::deque<MsgResult> answers;                  // next message's answer
    std::optional<MsgResult> fallback;              // then this; unset: the box's default
    std::deque<std::optional<std::string>> inputs;  // next input box; empty: Cancel
    std::optional<std::string> folderChoice;        // the folder dialog's answer
    std::optional<std::string> openChoice;          // the open dialog's answer
    std::function<void()> onYield;                  // runs on every yield and idle wait
    std::function<void(const MsgBox&)> onMessage;   // runs before the answer is taken
    std::optional<Clock::time_point> clock;         // now(); unset: the system clock

    std::string clipboard;
    bool clipboardText_ = false;

    void setClipboard(const std::string& text) {
        clipboard = text;
        clipboardText_ = true;
    }
    void clearClipboard() {
        clipboard.clear();
        clipboardText_ = false;
    }

    bool busy() const { return busyDepth > 0; }

    // The texts of all messages shown so far.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const MsgBox& m : messages) t.push_back(m.text);
        return t;
    }
    std::string lastText() const { return messages.empty() ? std::string() : messages.back().text; }

    // --- programs
    struct Start {
        std::string program;
        std::vector<std::string> args;
        std::string stdinText;
    };
    std::vector<Start> started;  // every startProgram, in order
    std::vector<Start> ran;      // every runProgram, in order
    // Unset: 0 and -1, as a host that cannot start programs.
    std::function<int(const Start&)> startAnswer;
    std::function<int(const Start&)> runAnswer;
    bool reallyStart = false;  // starts detached for real, over startAnswer (end-to-end tests)
    std::vector<int> pids;     // of the programs really started

    Clock::time_point now() override { return clock ? *clock : Host::now(); }
    void yield() override {
        ++yields;
        if (busy()) ++yieldsWhileBusy;
        if (onYield) onYield();
    }
    // A wait for the user: the same hook, without the sleep.
    void idle(int) override {
        ++idles;
        if (onYield) onYield();
    }
    MsgResult message(const MsgBox& box) override {
        messages.push_back(box);
        if (onMessage) onMessage(box);
        if (answers.empty()) return fallback ? *fallback : defaultAnswer(box);
        MsgResult r = answers.front();
        answers.pop_front();
        return r;
    }
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText) override {
        lastInput = {prompt, title, defaultText};
        if (inputs.empty()) return std::nullopt;
        std::optional<std::string> r = inputs.front();
        inputs.pop_front();
        return r;
    }
    void setBusy(bool on) override {
        busyDepth += on ? 1 : -1;
        if (on) ++busyCalls;
        if (busyDepth > maxBusyDepth) maxBusyDepth = busyDepth;
    }
    bool clipboardHasText() override { return clipboardText_ && !clipboard.empty(); }
    std::string clipboardText() override { return clipboard; }
    void setClipboardText(const std::string& text) override {
        clipboard = text;
        clipboardText_ = !text.empty();
    }
    bool shellOpen(const std::string& target) override {
        opened.push_back(target);
        return true;
    }
    std::optional<std::string> openFileDialog(const FileDialogRequest& req) override {
        lastOpenDialog = req;
        return openChoice;
    }
    std::optional<std::string> saveFileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& initial) override {
        lastFolderDialog = {title, initial};
        return folderChoice;
    }
    int startProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& stdinText = {}) override {
        started.push_back({program, args, stdinText});
        if (reallyStart) {
            int pid = StartDetachedProgram(program, args, stdinText);
            if (pid > 0) pids.push_back(pid);
            return pid;
        }
        return startAnswer ? startAnswer(started.back())
                           : Host::startProgram(program, args, stdinText);
    }
    int runProgram(const std::string& program, const std::vector<std::string>& args,
                   int maxMs) override {
        ran.push_back({program, args, {}});
        return runAnswer ? runAnswer(ran.back()) : Host::runProgram(program, args, maxMs);
    }

    struct InputCall {
        std::string prompt, title, defaultText;
    };
    InputCall lastInput;
    std::pair<std::string, std::string> lastFolderDialog;
    FileDialogRequest lastOpenDialog;
};

}  // namespace tv::test
