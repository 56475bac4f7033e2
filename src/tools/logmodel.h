// The log: its text (newest line first, bounded), whether it is loaded,
// docked and visible, and the address list that "List &Urls" rebuilds from
// it. The log window and the main window's docking pane draw what this holds.
#pragma once

#include <functional>
#include <string>

namespace tv {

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
    void Clear();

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
    bool loaded_ = false;
    bool docked_ = false;
    bool paneVisible_ = false;
    bool windowVisible_ = false;
};

}  // namespace tv
