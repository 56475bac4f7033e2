// The main window's links to windows and services that live elsewhere: the
// tool windows it opens and closes, the filter pad's dispatcher, the export
// dialog, the file-exists dialog, the browser-menu switch and starting
// programs. Each is an interface so the controller runs without them (tests,
// and until a window exists) and tests can record what it asked for.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tv {

class OverwriteDialog;
struct ExportHtmlOptions;

// A tool window as the main window sees it. The windows are widgets, whose
// own show() and hide() only change the visibility, so these have names of
// their own.
class ToolWindowLink {
  public:
    virtual ~ToolWindowLink() = default;
    virtual bool loaded() const = 0;
    virtual bool visible() const = 0;
    // Loads the window when needed and shows it, owned by the main window.
    virtual void showWindow() = 0;
    // Hides it; it stays loaded.
    virtual void hideWindow() = 0;
    // Asks the window to unload; false when it refused (it stays loaded).
    virtual bool unload() = 0;
};

// The URL info window: a tool window that shows one entry's headers.
class InfoWindowLink : public ToolWindowLink {
  public:
    // Shows the window for an entry as the list holds it, with the page
    // address as referrer and the BASE, owned by the main window; an open
    // window keeps the referrer and BASE it shows.
    virtual void GetInfo(const std::string& address, const std::string& referrer,
                         const std::string& base) = 0;
};

// The filter pad's window. The pad itself (its document, the reset copy,
// applying) is the controller's, which runs it without a window too; the
// window shows it, and loading it places it and reads the default file.
class FilterPadLink : public ToolWindowLink {
  public:
    // Loads the window without showing it.
    virtual void load() = 0;
    // 3000 apply, 3001 reset, 3002 stop; loads the window when needed.
    virtual void TvCommands_FC(int command) = 0;
    // The controller applied a State; the pad enables its buttons.
    virtual void stateApplied(int state) = 0;
};

// The filename generator's window: a tool window whose two buttons follow
// the State table.
class GeneratorLink : public ToolWindowLink {
  public:
    // The controller applied a State; true when it enables the buttons.
    virtual void stateApplied(bool buttonsEnabled) = 0;
};

// The HTML export's options dialog, one for the run: shows the options
// modally, stores the boxes back into them and says whether "&Ok" ended it.
class ExportHtmlLink {
  public:
    virtual ~ExportHtmlLink() = default;
    virtual bool showExportHtml(ExportHtmlOptions& options) = 0;
};

// The preferences dialog, opened modal at one page (1 About ... 8 Scanner).
class PreferencesLink {
  public:
    virtual ~PreferencesLink() = default;
    virtual bool isOpen() const = 0;
    virtual void openAt(int page) = 0;
};

// The "Overwrite ?" window: shows one file-exists question modally over the
// main window and returns the index of the button that answered it
// (OverwriteButton); the question's rules are the OverwriteDialog's.
class OverwriteLink {
  public:
    virtual ~OverwriteLink() = default;
    virtual int showOverwrite(OverwriteDialog& question) = 0;
};

// Switches the browser context-menu integration on (1) or off; true when it
// worked.
class BrowserMenuSwitch {
  public:
    virtual ~BrowserMenuSwitch() = default;
    virtual bool Switch(int mode) = 0;
    // What the user still has to do after a successful switch on; empty
    // when nothing.
    virtual std::string afterSwitchOn() const { return {}; }
};

// Where the main window stands for the user.
enum class WindowPresence {
    Active,     // the program's window has the focus
    Inactive,   // on the screen, behind another program's window
    Minimised,  // in the task bar
    InTray,     // hidden, its icon in the notification area
};

// The desktop's notifications: a notice with a title and a text, whose
// action (a click on it) runs `action`. A newer notice replaces the last.
class DesktopNotifier {
  public:
    virtual ~DesktopNotifier() = default;
    virtual void notify(const std::string& title, const std::string& text,
                        std::function<void()> action) = 0;
};

// Starts a program detached, with an argument vector (never a shell).
class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    virtual bool startDetached(const std::string& program,
                               const std::vector<std::string>& args) = 0;
};

}  // namespace tv
