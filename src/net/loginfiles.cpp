// Reading the login files of a session: the cookies file checked line by
// line, the netrc checked for its owner and mode.
#include "net/loginfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/textfile.h"

namespace tv {

namespace {

bool isFlag(std::string_view v) {
    return v == "TRUE" || v == "FALSE";
}

bool allDigits(std::string_view v) {
    return !v.empty() && v.size() <= 20 &&
           v.find_first_not_of("0123456789") == std::string_view::npos;
}

// A host name or an address as a cookie's domain holds it (a leading "."
// included). Nothing else: a line that begins "Set-Cookie:" is read by curl
// as a header, whatever follows.
bool isDomain(std::string_view v) {
    if (v.empty()) return false;
    for (unsigned char c : v)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

// Any control character but the tab, which separates the fields.
bool hasControl(std::string_view v) {
    for (unsigned char c : v)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
    return false;
}

// One line of the format, or false. The fields are counted exactly: curl
// would read a short line's missing value from the name.
bool isCookieLine(std::string_view line) {
    constexpr std::string_view kHttpOnly = "#HttpOnly_";
    std::string_view rest = line;
    if (rest.substr(0, kHttpOnly.size()) == kHttpOnly) rest.remove_prefix(kHttpOnly.size());
    std::string_view field[7];
    for (int i = 0; i < 7; ++i) {
        const std::size_t tab = rest.find('\t');
        if ((tab == std::string_view::npos) != (i == 6)) return false;
        field[i] = rest.substr(0, tab);
        rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    }
    const std::string_view domain = field[0];
    return isDomain(domain) && isFlag(field[1]) && field[2].substr(0, 1) == "/" &&
           isFlag(field[3]) && allDigits(field[4]) && !field[5].empty();
}

}  // namespace

CookieFileLines ParseCookieFile(std::string_view text) {
    CookieFileLines out;
    forEachTextLine(text, [&out](std::string_view line) {
        const bool control = hasControl(line);
        if (!control && isCookieLine(line))
            out.lines.emplace_back(line);
        else if (control || (!line.empty() && line.front() != '#'))
            ++out.skipped;  // comments and empty lines pass quietly
    });
    return out;
}

bool ReadCookieFile(const std::string& path, CookieFileLines& out) {
    const int fd = openRegularFile(path);
    if (fd < 0) return false;
    std::string data;
    char piece[64 * 1024];
    for (;;) {
        const ssize_t r = ::read(fd, piece, sizeof piece);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || data.size() + static_cast<std::size_t>(r) > kCookieFileMax) {
            const bool tooLong = r > 0;
            const int err = errno;
            ::close(fd);
            errno = tooLong ? EFBIG : err;
            if (r < 0 || tooLong) return false;
            break;
        }
        data.append(piece, static_cast<std::size_t>(r));
    }
    out = ParseCookieFile(data);
    // The bytes held the values; they go now rather than when the heap reuses them.
    std::fill(data.begin(), data.end(), '\0');
    return true;
}

std::string UsableNetrc(const std::string& home, bool& refused) {
    refused = false;
    if (home.empty()) return {};
    std::string path = home;
    if (path.back() != '/') path += '/';
    path += ".netrc";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        refused = true;
        return {};
    }
    return path;
}

}  // namespace tv
