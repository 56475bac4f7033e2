// The files a session takes its logins from: a cookies file in the Netscape
// format (what curl, wget and the browsers' exporters write) and the user's
// ~/.netrc. Both may sit where others write (a shared folder, a home that
// was copied about), so both are hostile until checked: the cookies file is
// read without blocking, as a regular file, up to a bound, and only lines
// of the format's exact shape get through to curl; a netrc is used only
// when it is a regular file of the user's own that no one else may read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The longest cookies file read; a browser's whole export is a few hundred kB.
constexpr std::size_t kCookieFileMax = 4u << 20;

struct CookieFileLines {
    std::vector<std::string> lines;  // each one cookie, as curl's cookie list takes it
    std::size_t skipped = 0;         // lines that were neither a cookie, a comment nor empty
};

// The cookies of a Netscape cookies file's text: seven fields split by tabs
// (domain, include-subdomains TRUE/FALSE, path from "/", secure TRUE/FALSE,
// expiry in seconds, name, value), optionally marked "#HttpOnly_" before the
// domain. Comments and empty lines are passed over; anything else, and
// every line holding another control character, is skipped, so nothing in
// the file can read to curl as one of its commands.
CookieFileLines ParseCookieFile(std::string_view text);

// Reads and parses the file; false when it cannot be opened, is not a
// regular file or is longer than kCookieFileMax (errno says which: EFBIG).
bool ReadCookieFile(const std::string& path, CookieFileLines& out);

// The netrc curl is to read for a session, or "" when none is to be used:
// $HOME/.netrc when it is a regular file owned by this user with no
// permission for the group or others (as ftp clients insist). A missing file
// gives "" and refused stays false; a file refused for its owner, type or
// mode gives "" with refused true.
std::string UsableNetrc(const std::string& home, bool& refused);

}  // namespace tv
