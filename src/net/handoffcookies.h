// The cookies the browser hands over with a page: a file of their own in the
// program folder, "tarvik.c" + two digits, written by tvie-host beside the
// hand-off file when the user lets the extension read the site's cookies,
// and taken (read and deleted) by the window that tvie-host starts. Its name
// reaches that window in the environment variable below, never on the command
// line, and its first line names the command line it goes with, so a window
// never takes cookies that were meant for another hand-off. The file is as
// hostile as any in a folder: it is opened without following a link or
// blocking, and used only when it is a regular file of the user's own that no
// one else may read, below a bound; only lines of the Netscape format's exact
// shape get through (ParseCookieFile). The cookies then live in the window's
// memory alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// Names the cookies file for the program tvie-host starts.
inline constexpr const char* kHandOffCookiesVariable = "TARVIK_HANDOFF_COOKIES";
// "tarvik.c" and two digits.
inline constexpr const char* kHandOffCookiesPrefix = "tarvik.c";
// A page's cookies: browsers keep a few hundred of at most 4 kB per site.
inline constexpr std::size_t kHandOffCookiesMax = 1u << 20;

// Whether a name is "tarvik.c" followed by two digits.
bool IsHandOffCookiesName(std::string_view name);

// The file's first line (without its line end) for the command line it goes
// with: what follows "--" on tarvik's command line, "/u:" + address + "/s:" +
// hand-off file name, or the page's address alone.
std::string HandOffCookiesHeader(std::string_view commandLine);

// The file's whole text: the header line, then one cookie per line, CR LF
// ended.
std::string HandOffCookiesText(std::string_view commandLine, const std::vector<std::string>& lines);

// Why a take gave no cookies (for tests; nothing of it is shown).
enum class HandOffCookiesRefusal {
    None,
    BadName,     // not "tarvik.c" + two digits: no file is touched
    Missing,     // cannot be opened (missing, a link, ...)
    NotPrivate,  // not a regular file of the user's own with no rights for others
    TooLong,     // above kHandOffCookiesMax
    OtherLine,   // its first line names another command line
};

struct HandOffCookies {
    std::vector<std::string> lines;
    HandOffCookiesRefusal refused = HandOffCookiesRefusal::None;
};

// Takes the file `name` in `folder` (ending in "/") for the command line
// `commandLine`: reads it when it may be used, and deletes it in any case but
// a bad name, as the hand-off file is deleted once read.
HandOffCookies TakeHandOffCookies(const std::string& folder, const std::string& name,
                                  std::string_view commandLine);

}  // namespace tv
