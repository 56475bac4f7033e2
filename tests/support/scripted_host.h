// A host for tests of the main window: message boxes answered from a script
// (and recorded), input boxes likewise, a private clipboard, recorded shell
// opens and folder choices, a busy-pointer depth, and yield and idle counters.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"

namespace tv::test {

class ScriptedHost : public Host {
  public:
    // --- what the program showed
    std::vector<MsgBox> messages;
    std::vector<std::string> opened;  // shellOpen targets
    int busyDepth = 0;
    int maxBusyDepth = 0;
    long yields = 0;
    long idles = 0;

    // --- the script
    std::deque<MsgResult> answers;                  // next message's answer; empty: its default
    std::deque<std::optional<std::string>> inputs;  // next input box; empty: Cancel
    std::optional<std::string> folderChoice;        // the folder dialog's answer
    std::function<void()> onYield;                  // runs on every yield
    std::function<void(const MsgBox&)> onMessage;   // runs before the answer is taken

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

    // The texts of all messages shown so far.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const MsgBox& m : messages) t.push_back(m.text);
        return t;
    }
    std::string lastText() const { return messages.empty() ? std::string() : messages.back().text; }

    void yield() override {
        ++yields;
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
        if (answers.empty()) return defaultAnswer(box);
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
    void setBusy(bool busy) override {
        busyDepth += busy ? 1 : -1;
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
    std::optional<std::string> openFileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> saveFileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& initial) override {
        lastFolderDialog = {title, initial};
        return folderChoice;
    }

    struct InputCall {
        std::string prompt, title, defaultText;
    };
    InputCall lastInput;
    std::pair<std::string, std::string> lastFolderDialog;
};

}  // namespace tv::test
