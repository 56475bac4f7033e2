// The address and folder histories: the list model behind the main window's
// two combo boxes, their files (one entry per line, most recent first) and
// the recording step the main window runs after a Get, a hand-off and at close.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tv {

// Owns one combo box's drop-down entries, its current text and whether it is
// enabled; the view listens through onChanged.
class HistoryList {
  public:
    enum class Change { Entries, Text, Enabled };

    const std::vector<std::string>& entries() const { return entries_; }
    const std::string& text() const { return text_; }
    bool enabled() const { return enabled_; }

    void setText(std::string text);
    void setEnabled(bool on);
    // Appends in order; one notification for the whole batch.
    void append(std::vector<std::string> more);
    void clear();
    // Removes every entry equal to `text` (case-sensitive), puts it first and
    // selects it, so it becomes the current text too.
    void addFirst(const std::string& text);

    std::function<void(Change)> onChanged;

  private:
    void notify(Change c) {
        if (onChanged) onChanged(c);
    }
    std::vector<std::string> entries_;
    std::string text_;
    bool enabled_ = true;
};

// Appends every line of the file (untrimmed, empty lines too) while the box is
// disabled. A missing or empty file leaves the list as it is; false then.
bool History_Load(HistoryList& list, const std::string& path);
void History_Add(HistoryList& list, const std::string& text);
// Writes every entry followed by CR LF, replacing the file. False on failure.
bool History_Save(HistoryList& list, const std::string& path);

// Records the trimmed address (unless it is empty or just "http://") and the
// trimmed folder (even when empty), then saves both files.
void Task_History_Do(HistoryList& addressList, const std::string& addressText,
                     HistoryList& folderList, const std::string& folderText,
                     const std::string& addressFile, const std::string& folderFile);

}  // namespace tv
