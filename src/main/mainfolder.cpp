// The download folder box, the folder picker, the Favourites menu and the
// toolbar switch.
#include "main/mainfolder.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/strutil.h"
#include "main/maincontroller.h"

namespace tv {

namespace fs = std::filesystem;

MainFolder::MainFolder(MainController& controller)
    : c_(controller),
      settingsChanged_(c_.settingsStore().changed.subscribe(
          [this](const Settings& now) { setFolderFromUser(now.savedir); })) {}

void MainFolder::load() {
    const std::string& dir = c_.settings().savedir;
    folderTip_ = dir;
    setFolderText(dir);
}

std::string MainFolder::defaultFolder() const {
    return c_.settingsStore().programFolder() + "tmp/";
}

void MainFolder::setFolderText(const std::string& text) {
    c_.folderBox().setText(text);
    // The check works on a trimmed copy with a slash added, so the box keeps the text exactly as
    // given. With an error code the test does not throw: a path that cannot be examined simply
    // gives false and turns the box red.
    std::error_code ec;
    std::string t(trimSpaces(text));
    AddTrailingSlash(t);
    folderRed_ = !fs::is_directory(t, ec);
    if (c_.view_) c_.view_->folderLookChanged();
}

void MainFolder::setFolderFromUser(const std::string& text) {
    c_.folderBox().setText(text);
    folderCheck();
}

void MainFolder::folderCheck() {
    std::error_code ec;
    std::string t(trimSpaces(c_.folderBox().text()));
    // A path to a file with content gets no slash and is marked red. An empty file takes the other
    // branch, where the directory test turns it red as well.
    const bool nonEmptyFile = fs::is_regular_file(t, ec) && fs::file_size(t, ec) > 0;
    if (!nonEmptyFile) {
        AddTrailingSlash(t);
        folderRed_ = !fs::is_directory(t, ec);
    } else {
        folderRed_ = true;
    }
    // Stored whether red or not, so code that reads the setting can meet a folder that does not
    // exist. The box and the tool tip are left alone here.
    c_.settings().savedir = t;
    if (c_.view_) c_.view_->folderLookChanged();
}

void MainFolder::setSavedir(const std::string& dir) {
    c_.settings().savedir = dir;
    folderTip_ = dir;
    setFolderText(dir);
}

void MainFolder::zmFprefDownloadfolder_Click() {
    std::string dir = c_.settings().savedir;
    // Cancelling keeps the current folder, which still passes through setSavedir, so text in the
    // box that differs from the setting is replaced.
    if (std::optional<std::string> picked = c_.host().chooseFolder("Download Folder", dir)) {
        dir = *picked;
    }
    AddTrailingSlash(dir);
    setSavedir(dir);
}

std::vector<std::string> MainFolder::zmDir_Build() const {
    std::vector<std::string> out;
    const std::string& all = c_.settings().savedirs;
    if (all.empty()) return out;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = all.find(',', start);
        // For the last piece comma is npos, and substr cuts the oversized length to what is left.
        // "a/,b/" gives "a/" and "b/"; "a/,,b/" also gives an empty entry in the middle.
        out.push_back(all.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

int MainFolder::favouriteChecked() const {
    std::vector<std::string> favs = zmDir_Build();
    for (std::size_t i = 0; i < favs.size(); ++i) {
        // The comparison is exact, so "D:/a" does not match a setting of "D:/a/". With duplicates
        // the first one is checked.
        if (favs[i] == c_.settings().savedir) return static_cast<int>(i);
    }
    return -1;
}

bool MainFolder::defaultFolderChecked() const {
    return c_.settings().savedir == defaultFolder();
}

void MainFolder::chooseDefaultFolder() {
    setSavedir(defaultFolder());
}

void MainFolder::chooseFavourite(const std::string& caption) {
    setSavedir(caption);
}

void MainFolder::toggleToolbar() {
    toolbarVisible_ = !toolbarVisible_;
    c_.settings().Tlb_DownloadDirectory = toolbarVisible_;
    if (c_.view_) c_.view_->toolbarChanged();
}

}  // namespace tv
