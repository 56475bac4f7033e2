// MainFolder: the download folder as the main window shows it. It owns the
// folder box's text and look (red when the folder does not exist, the folder
// button's tool tip), the check that turns the box into `savedir`, the folder
// picker, the Favourites menu with the default folder, and whether the
// download-folder toolbar is shown.
#pragma once

#include <string>
#include <vector>

#include "core/settingsnotice.h"

namespace tv {

class MainController;

class MainFolder {
  public:
    // The box follows the settings-changed notice: it shows the download
    // folder the preferences stored.
    explicit MainFolder(MainController& controller);

    // The box and the folder button's tool tip start from `savedir`.
    void load();
    // Shows a text in the box and colours it; `savedir` stays as it is.
    void setFolderText(const std::string& text);
    // `savedir`, the tool tip and the box all become `dir`.
    void setSavedir(const std::string& dir);

    void setFolderFromUser(const std::string& text);
    void folderCheck();
    bool folderRed() const { return folderRed_; }
    const std::string& folderTip() const { return folderTip_; }
    void zmFprefDownloadfolder_Click();
    std::string defaultFolder() const;

    std::vector<std::string> zmDir_Build() const;
    int favouriteChecked() const;
    bool defaultFolderChecked() const;
    void chooseDefaultFolder();
    void chooseFavourite(const std::string& caption);

    bool toolbarVisible() const { return toolbarVisible_; }
    void toggleToolbar();

  private:
    MainController& c_;
    SettingsNotice::Subscription settingsChanged_;
    bool folderRed_ = false;
    std::string folderTip_ = "'Download Folder' - Folder browse";
    bool toolbarVisible_ = false;
};

}  // namespace tv
