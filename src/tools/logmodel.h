// The log: its text (newest line first, bounded), whether it is loaded,
// docked and visible, and the address list that "List &Urls" rebuilds from
// it. The log window and the main window's docking pane draw what this holds.
// Each line's time of day is kept beside the text, not in it, so the lines
// stay as the run writes them and "List &Urls" reads them unchanged.
#pragma once

#include <deque>
#include <functional>
#include <string>

namespace tv {

// HH:MM:SS of the local time now.
std::string LocalTimeOfDay();

class LogModel {
  public:
    static constexpr std::size_t kKeepChars = 15000;

    // One line in front of the log. With show set, a hidden log is shown
    // (loading it first when needed).
    void addMessage(const std::string& text, bool& show);
    void addMessage(const std::string& text) {
        bool show = true;
        addMessage(text, show);
    }
    const std::string& text() const { return text_; }
    // The time of day (HH:MM:SS) of each line of text(), newest first; the
    // later lines of a message of several lines have "".
    const std::deque<std::string>& times() const { return times_; }
    void Clear();

    // The time of day a line gets; unset: the local time now.
    std::function<std::string()> timeOfDay;

    // The text after the first "Url: " of every line that has one, newest
    // first, joined with CR LF; empty when no line has one.
    std::string urlsText() const;

    bool loaded() const { return loaded_; }
    void load();    // loads docked with its pane shown; nothing when loaded
    void unload();  // the main window closes

    bool Docked() const { return docked_; }
    void setDocked(bool docked);

    // Docked: the main window's pane; else the log window.
    bool LogVisible() const { return docked_ ? paneVisible_ : windowVisible_; }
    bool paneVisible() const { return paneVisible_; }
    bool windowVisible() const { return windowVisible_; }

    // The View menu's "&Log" (F7) and the log's "&Hide".
    void ToggleLog();

    // The window binds these: text changed; docking or visibility changed
    // (the main window lays out again).
    std::function<void()> onTextChanged;
    std::function<void()> onLayoutChanged;

  private:
    void layoutChanged() {
        if (onLayoutChanged) onLayoutChanged();
    }

    std::string text_;
    std::deque<std::string> times_;
    bool loaded_ = false;
    bool docked_ = false;
    bool paneVisible_ = false;
    bool windowVisible_ = false;
};

}  // namespace tv
