// The log's text rules and its docking and visibility states.
#include "tools/logmodel.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tv {

std::string LocalTimeOfDay() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

namespace {
// Lines as the window shows them: a lone LF breaks a line there too.
std::size_t lineCount(const std::string& text) {
    const std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}
}  // namespace

void LogModel::addMessage(const std::string& text, bool& show) {
    if (!loaded_) load();
    if (text_.size() > kKeepChars) {
        text_.resize(kKeepChars);
        times_.resize(std::min(times_.size(), lineCount(text_)));
    }
    text_.insert(0, text + "\r\n");
    for (std::size_t k = std::count(text.begin(), text.end(), '\n'); k > 0; --k)
        times_.emplace_front();
    times_.push_front(timeOfDay ? timeOfDay() : LocalTimeOfDay());
    if (onTextChanged) onTextChanged();
    if (show && !LogVisible()) {
        if (docked_) {
            paneVisible_ = true;
        } else {
            windowVisible_ = true;
        }
        layoutChanged();
    }
}

void LogModel::Clear() {
    text_.clear();
    times_.clear();
    if (onTextChanged) onTextChanged();
}

std::string LogModel::urlsText() const {
    static constexpr std::string_view kMark = "Url: ";
    std::string out;
    std::size_t start = 0;
    while (start < text_.size()) {
        std::size_t end = text_.find("\r\n", start);
        if (end == std::string::npos) end = text_.size();
        std::string_view line(text_.data() + start, end - start);
        std::size_t at = line.find(kMark);
        if (at != std::string_view::npos) {
            if (!out.empty()) out += "\r\n";
            out += line.substr(at + kMark.size());
        }
        // Skips the CR LF; after a last line without one, start passes the size and the loop ends.
        start = end + 2;
    }
    return out;
}

void LogModel::load() {
    if (loaded_) return;
    loaded_ = true;
    setDocked(true);
}

void LogModel::unload() {
    loaded_ = false;
    // Lets the setDocked(true) of the next load pass its no-change test and show the pane.
    docked_ = false;
    paneVisible_ = false;
    windowVisible_ = false;
    layoutChanged();
}

void LogModel::setDocked(bool docked) {
    if (docked == docked_) return;
    docked_ = docked;
    if (docked) {
        windowVisible_ = false;
        paneVisible_ = true;
    } else {
        paneVisible_ = false;
        windowVisible_ = true;
    }
    layoutChanged();
}

void LogModel::ToggleLog() {
    if (!loaded_) {
        load();
        return;
    }
    if (docked_) {
        paneVisible_ = !paneVisible_;
    } else {
        windowVisible_ = !windowVisible_;
    }
    layoutChanged();
}

}  // namespace tv
