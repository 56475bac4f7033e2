// The history lists, their files and the recording step.
#include "core/history.h"

#include <algorithm>

#include "core/strutil.h"
#include "core/textfile.h"

namespace tv {

// Keeps each list's entries, current text and enabled flag in step with a listener: state changes
// first, then notify runs, so a callback reads the new value. Setting an equal text or flag, or
// clearing an empty list, stays silent. Recording moves a text to the front and rewrites the whole
// file in list order, so a later load into an empty list restores the same order.
void HistoryList::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    notify(Change::Text);
}

void HistoryList::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    notify(Change::Enabled);
}

void HistoryList::append(std::vector<std::string> more) {
    if (more.empty()) return;
    if (entries_.empty()) {
        entries_ = std::move(more);
    } else {
        entries_.insert(entries_.end(), std::make_move_iterator(more.begin()),
                        std::make_move_iterator(more.end()));
    }
    notify(Change::Entries);
}

void HistoryList::clear() {
    if (entries_.empty()) return;
    entries_.clear();
    notify(Change::Entries);
}

// With a, b, c and text b, erase leaves a, c, push_back gives a, c, b and rotate yields b, a, c.
// The text must not refer to an element of entries_, since erase shifts them before push_back
// reads it.
void HistoryList::addFirst(const std::string& text) {
    std::erase(entries_, text);
    entries_.push_back(text);
    std::rotate(entries_.begin(), entries_.end() - 1, entries_.end());
    notify(Change::Entries);
    // Follows the Entries notification, so a listener already has the entry when the text changes.
    setText(text);
}

bool History_Load(HistoryList& list, const std::string& path) {
    std::optional<std::string> data = readFileBytes(path);
    if (!data || data->empty()) return false;
    list.setEnabled(false);
    std::vector<std::string> lines;
    for (std::string_view line : splitTextLines(*data)) lines.emplace_back(line);
    list.append(std::move(lines));
    // Ends enabled even if the list was disabled before the call.
    list.setEnabled(true);
    return true;
}

void History_Add(HistoryList& list, const std::string& text) {
    list.addFirst(text);
}

bool History_Save(HistoryList& list, const std::string& path) {
    std::size_t size = 0;
    for (const std::string& e : list.entries()) size += e.size() + 2;
    std::string out;
    out.reserve(size);
    for (const std::string& e : list.entries()) {
        out += e;
        out += "\r\n";
    }
    return writePrivateFileAtomic(path, out);
}

void Task_History_Do(HistoryList& addressList, const std::string& addressText,
                     HistoryList& folderList, const std::string& folderText,
                     const std::string& addressFile, const std::string& folderFile) {
    std::string a(trimSpaces(addressText));
    if (!a.empty() && a != "http://") History_Add(addressList, a);
    History_Save(addressList, addressFile);
    History_Add(folderList, std::string(trimSpaces(folderText)));
    History_Save(folderList, folderFile);
}

}  // namespace tv
