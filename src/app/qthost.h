// QtHost: the desktop side of the host interface for the Qt program: cheap
// event-loop yields, waits that sleep in the event loop, Qt message and input
// boxes, the busy pointer, the clipboard, opening addresses and documents,
// and the file dialogs (FileDialog).
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/host.h"

namespace tv {

class QtHost : public Host {
  public:
    // Dialogs are owned by `parent` (the main window) once it is set.
    explicit QtHost(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    // Runs the event loop only when about 16 ms have passed since it last ran,
    // read on the coarse clock at every call: that costs a few nanoseconds, so
    // a loop that yields per row runs at full speed, and a caller that yields
    // rarely still gets the window repainted in time. A yield from inside an
    // event handler that a yield started does nothing.
    void yield() override;
    // Runs the event loop until it has handled something or maxMs have
    // passed, sleeping in between.
    void idle(int maxMs) override;
    MsgResult message(const MsgBox& box) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText) override;
    void setBusy(bool busy) override;
    bool clipboardHasText() override;
    std::string clipboardText() override;
    void setClipboardText(const std::string& text) override;
    bool shellOpen(const std::string& target) override;
    std::optional<std::string> openFileDialog(const FileDialogRequest& req) override;
    std::optional<std::string> saveFileDialog(const FileDialogRequest& req) override;
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& initial) override;
    // Programs start as the core starts them: an argument vector, no shell.
    int startProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& stdinText = {}) override;
    int runProgram(const std::string& program, const std::vector<std::string>& args,
                   int maxMs) override;

    long pumps() const { return pumps_; }

  private:
    QPointer<QWidget> parent_;
    long long lastPumpMs_ = 0;
    bool inYield_ = false;
    int busyDepth_ = 0;
    long pumps_ = 0;
};

// The caption a message box without a title of its own shows.
QString QtDialogTitle(const std::string& title);

}  // namespace tv
