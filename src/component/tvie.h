// The browser integration component: the library libtvie.so that the native
// messaging host (tvie-host) links. It holds the class Exec, which writes what
// the user picked in the browser into a hand-off file in the program folder
// and starts tarvik with a command line naming the page and that file. It
// sees the browser's document only through the small interfaces below, filled
// by the host from the extension's message, and reaches the desktop only
// through TvieDesktop, so the whole component runs in tests without either.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tv {

// What a call fails with; the host returns its text to the extension.
class TvieError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The script page's own window (`self`): only its address is read.
class TvieSelf {
  public:
    virtual ~TvieSelf() = default;
    virtual std::string locationHref() const = 0;
};

// The browser window in which the menu was opened (`external.menuArguments`).
class TvieMenuWindow {
  public:
    virtual ~TvieMenuWindow() = default;
    virtual std::string locationHref() const = 0;
    virtual int clientX() const = 0;
    virtual int clientY() const = 0;
    // The current selection's HTML; empty when nothing is selected.
    virtual std::string selectionHtml() const = 0;
    // The outer HTML of the element at the point; throws TvieError (with its
    // number and description in the text) when it cannot be read.
    virtual std::string outerHtmlAt(int x, int y) const = 0;
    // The cookies the browser holds for the page's address, as checked
    // Netscape lines; empty unless the user let the extension send them.
    virtual std::vector<std::string> cookieLines() const { return {}; }
};

// The desktop as the component needs it.
class TvieDesktop {
  public:
    virtual ~TvieDesktop() = default;
    // Opens a document or starts a program (an argument vector, never a
    // shell). Returns a value of 32 or more on success, else the code of
    // the failure (2 not found, 3 path not found, 5 access denied, 8 out
    // of memory, another value below 32 for anything else).
    virtual int shellOpen(const std::string& target, const std::string& param) = 0;
    // shellOpen for the program, telling it the name of the hand-off
    // cookies file (see net/handoffcookies.h) in its environment: never on
    // its command line, which others may read.
    virtual int shellOpenWithCookies(const std::string& target, const std::string& param,
                                     const std::string& cookiesName) = 0;
    virtual void messageBox(const std::string& title, const std::string& text) = 0;
    // The information window, modeless: caption, label and text.
    virtual void showInfo(const std::string& caption, const std::string& label,
                          const std::string& text) = 0;
};

class Exec {
  public:
    explicit Exec(TvieDesktop& desktop) : desktop_(desktop) {}

    int DebugMode = 0;

    // The script method Exec (a member cannot carry the class's name).
    void Exec_(const std::string& sCmd, const std::string& sParam = {});
    void ExecExtLNL(const std::string& sPath, const std::string& sCmd, const std::string& sUrl,
                    const std::string& sData);
    void Info(const std::string& sText);
    void Exec2(const TvieMenuWindow& external, const TvieSelf& self, const std::string& range);

  private:
    void reportStart(int code, const std::string& sCmd);
    // Starts the program; with the page's cookies to hand over, writes them
    // into a cookies file for this command line first (removed again when
    // the start fails).
    int start(const std::string& target, const std::string& param);
    TvieDesktop& desktop_;
    // Set by Exec2 for its one start: the cookies and the folder they go to.
    std::vector<std::string> cookies_;
    std::string cookiesFolder_;
};

// The program's executable name beside the component.
inline constexpr const char* kTvieProgram = "tarvik";
inline constexpr const char* kTvieInfoCaption = "TarVik Integration Component";

// The script address decoded: every "+" a blank, every "%" and the two
// characters after it the character of that hexadecimal code. Throws
// TvieError on a "%" without two hexadecimal digits after it.
std::string TvieDecode(const std::string& text);

// The program folder named by the script page's address: the "file://"
// prefix dropped, "%20" a blank, the rest decoded, everything up to and
// including the last "/".
std::string TvieProgramFolder(const std::string& scriptHref);

// The file: address of a local path, every byte outside [A-Za-z0-9/._~-]
// escaped, so TvieProgramFolder gives the path's folder back.
std::string TvieFileAddress(const std::string& path);

// Writes a hand-off file "tarvik.l00" ... "tarvik.l99" into folder (ending in
// "/"): the first name that is free or names an empty file. The content
// (data + CR LF) is written to a private temporary file first and then
// linked under the name, which fails when the name exists, so two hand-offs
// in the same instant never share a file and a claimed name is never seen
// empty. Returns the bare name; throws TvieError when the folder cannot be
// written or all hundred names are taken.
std::string WriteHandOffFile(const std::string& folder, const std::string& data);

// Writes the hand-off cookies file "tarvik.c00" ... "tarvik.c99" for the
// command line `param` into folder, claimed as WriteHandOffFile claims its
// name; the file is private to the user (0600). Returns the bare name;
// throws TvieError as WriteHandOffFile does, and when the cookies are longer
// than allowed or the command line holds a control character.
std::string WriteHandOffCookies(const std::string& folder, const std::string& param,
                                const std::vector<std::string>& lines);

// The folder the program reads hand-off files from when it runs from
// programFolder: that folder when it is writable, else the program's
// configuration folder (as the program chooses its own folder).
std::string HandOffFolder(const std::string& programFolder);

// Line breaks for the information window: CR LF and lone LF become CR, then
// every CR becomes CR LF.
std::string TvieInfoText(const std::string& text);

}  // namespace tv
