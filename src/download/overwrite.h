// The file-exists question without its window: the seven answers of the
// "Overwrite ?" dialog, its caption, the caret rule of the name box, the
// information label, and Ask, which loops until an answer settles the path.
// The Qt dialog binds its widgets to an OverwriteDialog and shows it modally.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tv {

class Host;

// The file-exists policies (setting `fileexistsdo`, and the run's copy).
enum FileExistsPolicy : int {
    kExistsAsk = 0,
    kExistsOverwrite = 1,
    kExistsSkip = 2,
    kExistsOverwriteSmaller = 3,
    // The new file takes the first free "name (n).ext" beside the old one
    // (KeepBothName), claimed without ever replacing a file. Any other value
    // acts as Overwrite, as it always has.
    kExistsKeepBoth = 4,
};

// The buttons cCmd(0) to cCmd(6), by index.
enum OverwriteButton : int {
    kOverwriteOverwrite = 0,
    kOverwriteRename = 1,  // the default button (Enter)
    kOverwriteRetry = 2,
    kOverwriteSkip = 3,  // the cancel button (Esc)
    kOverwriteAll = 4,
    kOverwriteSkipAll = 5,
    kOverwriteKeepBoth = 6,  // keeps the old file, the new one takes a free name
};
inline constexpr int kOverwriteButtons = 7;

inline constexpr const char* kOverwriteWindowCaption = "Overwrite ?";
inline constexpr const char* kOverwritePrompt = "A File already exists. What to do ?";
inline constexpr const char* kOverwriteButtonCaptions[] = {
    "&Overwrite ",    "&Rename ENTER", "&Retry",    "&Skip ESC",
    "Overwrite &All", "Skip A&ll",     "&Keep Both"};
inline constexpr const char* kOverwriteNamingTip = "Download filenaming";
inline constexpr const char* kOverwriteDeleteFailed = "An Error occured while deleting a file:";

// "Current:" / old size / "New:" / new size or "unknown", CR LF between.
std::string OverwriteInfoText(std::int64_t oldSize, std::int64_t announcedSize);
// Where the caret goes in the name box: before the last "." when that dot is
// the second character or later, else at the end.
std::size_t OverwriteCaret(const std::string& path);

class OverwriteDialog {
  public:
    // Shows the dialog modally and returns the index of the pressed button.
    // The window shows txtName with the caret at caret() and writes what the
    // user typed back into txtName, and where the caret was into setCaret,
    // before returning, so a question shown again looks as it was left.
    using ShowModal = std::function<int(OverwriteDialog&)>;

    std::string txtName;

    // "Overwrite '" + file name of the path being asked about + "' ?".
    const std::string& caption() const { return caption_; }
    std::size_t caret() const { return caret_; }
    void setCaret(std::size_t caret) { caret_ = caret; }

    // InfoLbl: the label under the buttons; an empty text hides it.
    void setInfoLbl(std::string text) { info_ = std::move(text); }
    const std::string& InfoLbl() const { return info_; }
    bool infoVisible() const { return !info_.empty(); }

    // The answer: the path to download to, or "" to skip. Overwrite and
    // Overwrite All leave the old file in place; the finished download takes
    // its name, so a failed one leaves it intact. Keep Both answers the path
    // and sets keepBoth(): the download takes a free name beside it when it
    // is complete. The "All" buttons set
    // `runPolicy` (1 or 2). `host` shows the message when the old file cannot
    // be replaced; `title` is that message's title.
    std::string Ask(const std::string& path, int& runPolicy, const ShowModal& show, Host* host,
                    const std::string& title);

    // The last Ask was answered Keep Both.
    bool keepBoth() const { return keepBoth_; }

    // Set when other downloads run on while the question is open: the window
    // then shows the dialog without an event loop of its own and calls this
    // until it is answered, which hands the turn to them.
    std::function<void()> whileOpen;

  private:
    bool keepBoth_ = false;
    std::string caption_;
    std::size_t caret_ = 0;
    std::string info_;
};

}  // namespace tv
