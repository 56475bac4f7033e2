// Writing the text of the hand-off cookies file, and taking it.
#include "net/handoffcookies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "net/loginfiles.h"

namespace tv {

namespace {

constexpr std::string_view kHeader = "# tarvik hand-off cookies for ";

// The whole file, up to one byte above the bound; false when it cannot be read.
bool readBounded(int fd, std::string& data) {
    char piece[16 * 1024];
    while (data.size() <= kHandOffCookiesMax) {
        const ssize_t r = ::read(fd, piece, sizeof piece);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;
        data.append(piece, static_cast<std::size_t>(r));
    }
    return true;
}

HandOffCookies refusal(HandOffCookiesRefusal why) {
    HandOffCookies out;
    out.refused = why;
    return out;
}

HandOffCookies readTaken(int fd, std::string_view commandLine) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0)
        return refusal(HandOffCookiesRefusal::NotPrivate);
    std::string data;
    if (!readBounded(fd, data)) return refusal(HandOffCookiesRefusal::Missing);
    HandOffCookies out;
    if (data.size() > kHandOffCookiesMax) {
        out.refused = HandOffCookiesRefusal::TooLong;
    } else {
        const std::size_t end = data.find('\n');
        std::string_view first = std::string_view(data).substr(0, end);
        if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
        if (end == std::string::npos || first != HandOffCookiesHeader(commandLine))
            out.refused = HandOffCookiesRefusal::OtherLine;
        else
            out.lines = ParseCookieFile(std::string_view(data).substr(end + 1)).lines;
    }
    // The bytes held the values; they go now rather than when the heap reuses them.
    std::fill(data.begin(), data.end(), '\0');
    return out;
}

}  // namespace

bool IsHandOffCookiesName(std::string_view name) {
    const std::string_view prefix = kHandOffCookiesPrefix;
    return name.size() == prefix.size() + 2 && name.substr(0, prefix.size()) == prefix &&
           name[prefix.size()] >= '0' && name[prefix.size()] <= '9' &&
           name[prefix.size() + 1] >= '0' && name[prefix.size() + 1] <= '9';
}

std::string HandOffCookiesHeader(std::string_view commandLine) {
    return std::string(kHeader) + std::string(commandLine);
}

std::string HandOffCookiesText(std::string_view commandLine,
                               const std::vector<std::string>& lines) {
    std::string text = HandOffCookiesHeader(commandLine) + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

HandOffCookies TakeHandOffCookies(const std::string& folder, const std::string& name,
                                  std::string_view commandLine) {
    if (!IsHandOffCookiesName(name)) return refusal(HandOffCookiesRefusal::BadName);
    const std::string path = folder + name;
    // A link is never followed, nor a FIFO waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    // Taken once: whatever the name holds goes, as the hand-off file does.
    ::unlink(path.c_str());
    if (fd < 0) return refusal(HandOffCookiesRefusal::Missing);
    HandOffCookies out = readTaken(fd, commandLine);
    ::close(fd);
    return out;
}

}  // namespace tv
