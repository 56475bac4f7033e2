// The core: settings, histories, text files, paths, the command line, the
// State values, the progress sink and, here, the host. Every other folder
// builds on it; it includes nothing outside itself and never Qt.
//
// The one door from the core to the desktop: event-loop yields, message and
// input boxes, the busy pointer, the clipboard, shell open, file dialogs,
// starting other programs and the clock. The Qt program implements it once;
// tests script it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tv {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore, RetryCancel };
enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgResult { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

struct MsgBox {
    std::string text;
    std::string title;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 0;  // 0 = first button, 1 = second, ...
};

struct FileDialogRequest {
    std::string title;
    std::string filter;         // "Text|*.txt|All|*.*" as the callers write it
    std::string initialPath;    // the file name the dialog starts with (a path or a bare name)
    std::string initialFolder;  // empty: the desktop's default folder
    // Save dialogs only: ".tls" or "tls", added to a name typed without an
    // extension; empty: nothing is added.
    std::string defaultExtension;
};

class Host {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~Host() = default;

    // Lets the desktop repaint and handle input. Called very often (per scanner
    // candidate, per chunk), so implementations must make the common call cheap.
    virtual void yield() = 0;
    // Waits for the desktop: returns when an event was handled or after at
    // most maxMs milliseconds. For loops that only watch for a change the
    // user makes (a paused run), which would spin a core on yield() alone.
    // Without a desktop there is nothing to wait for but the time.
    virtual void idle(int maxMs);
    // Sleeps on the net for at most maxMs: `sleep` waits on the sockets of
    // the transfer. Returns the time that counts as the server's silence. A
    // host whose transfers take turns (core/lanes.h) sleeps once for all.
    virtual Clock::duration netWait(const std::function<void(int)>& sleep, int maxMs) {
        const Clock::time_point t = now();
        sleep(maxMs);
        return now() - t;
    }

    virtual MsgResult message(const MsgBox& box) = 0;
    // Empty optional on Cancel; the text otherwise (possibly empty).
    virtual std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                             const std::string& defaultText) = 0;
    virtual void setBusy(bool busy) = 0;

    virtual bool clipboardHasText() = 0;
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(const std::string& text) = 0;

    virtual bool shellOpen(const std::string& target) = 0;

    virtual std::optional<std::string> openFileDialog(const FileDialogRequest& req) = 0;
    virtual std::optional<std::string> saveFileDialog(const FileDialogRequest& req) = 0;
    virtual std::optional<std::string> chooseFolder(const std::string& title,
                                                    const std::string& initial) = 0;

    // Starts a program detached (its own session, output discarded, standard
    // input fed from stdinText), always with an argument vector, never a
    // shell. Returns its process id, 0 when it could not be started. A host
    // that cannot start programs keeps this default.
    virtual int startProgram(const std::string& /*program*/,
                             const std::vector<std::string>& /*args*/,
                             const std::string& /*stdinText*/ = {}) {
        return 0;
    }
    // Runs a program and waits at most maxMs for it (the desktop stays
    // alive meanwhile); its exit status, -1 when it could not be started, did
    // not exit normally or ran out of time.
    virtual int runProgram(const std::string& /*program*/, const std::vector<std::string>& /*args*/,
                           int /*maxMs*/) {
        return -1;
    }

    virtual Clock::time_point now() { return Clock::now(); }
};

// Shows the busy pointer for the lifetime of the guard.
class BusyGuard {
  public:
    explicit BusyGuard(Host* host) : host_(host) {
        if (host_) host_->setBusy(true);
    }
    ~BusyGuard() {
        if (host_) host_->setBusy(false);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

  private:
    Host* host_;
};

// A host without a desktop, for the command-line tools: yields do nothing,
// idle sleeps, questions take their default answer, the clipboard is a
// private string, programs start through fork and exec (core/program.h).
class HeadlessHost : public Host {
  public:
    void yield() override {}
    MsgResult message(const MsgBox& box) override;
    std::optional<std::string> input(const std::string&, const std::string&,
                                     const std::string& defaultText) override {
        return defaultText;
    }
    void setBusy(bool) override {}
    bool clipboardHasText() override { return !clipboard_.empty(); }
    std::string clipboardText() override { return clipboard_; }
    void setClipboardText(const std::string& text) override { clipboard_ = text; }
    bool shellOpen(const std::string&) override { return false; }
    std::optional<std::string> openFileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> saveFileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return {};
    }
    int startProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& stdinText = {}) override;
    int runProgram(const std::string& program, const std::vector<std::string>& args,
                   int maxMs) override;

  private:
    std::string clipboard_;
};

// The answer a message box gives when nobody is there to press a button.
MsgResult defaultAnswer(const MsgBox& box);

}  // namespace tv
