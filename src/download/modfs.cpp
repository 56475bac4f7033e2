// modFs on POSIX: stat, mkdir and an exclusive create for the temporary file.
#include "download/modfs.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "core/host.h"
#include "core/strutil.h"

namespace tv {

std::string EnsureTrailingBackslash(std::string_view text) {
    return WithTrailingSlash(text);
}

std::string FileNameOfPath(std::string_view path) {
    std::size_t k = path.rfind('/');
    return std::string(k == std::string_view::npos ? path : path.substr(k + 1));
}

bool DirExists(const std::string& name) {
    if (name.empty()) return false;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) return true;
    return errno != ENOENT && errno != ENOTDIR;
}

std::int64_t FileSizeOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool FileExistsNonEmpty(const std::string& path) {
    return FileSizeOf(path) > 0;
}

void CreateDirectoryPath(const std::string& path, Host* host, const std::string& title) {
    // The common case, a folder that is there already: when the last folder
    // exists, so does every one before it, and one look is enough.
    std::size_t last = path.rfind('/');
    if (last == std::string::npos || last == 0 || DirExists(path.substr(0, last))) return;
    // Every prefix that ends just before a "/" names a folder; the empty
    // prefix (the root) and repeated separators name nothing to create.
    for (std::size_t k = path.find('/', 1); k != std::string::npos; k = path.find('/', k + 1)) {
        if (path[k - 1] == '/') continue;
        std::string folder = path.substr(0, k);
        if (DirExists(folder)) continue;
        if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) continue;
        int err = errno;
        if (!host) continue;
        MsgBox box;
        box.text = "Failed to create Directory:\r\n" + folder + "\r\nfor file:\r\n" + path +
                   "\r\n\r\nReason " + std::to_string(err) + ":\r\n" + std::strerror(err);
        box.title = title;
        box.icon = MsgIcon::Critical;
        host->message(box);
    }
}

bool IsNotFolder(const std::string& path) {
    if (path.empty() || path.back() == '/') return false;
    if (path.find('\0') != std::string::npos || path.size() >= PATH_MAX) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t k = path.find('/', start);
        if (k == std::string::npos) k = path.size();
        if (k - start > NAME_MAX) return false;
        start = k + 1;
    }
    // A folder on the way that could not be made (a file stands in its place,
    // no permission) leaves nowhere to put the file: that is known before
    // anything is asked of the server.
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    struct stat st {};
    if (::stat(path.substr(0, slash).c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return errno != ENOENT && errno != ENOTDIR;
}

int CreateTempBeside(const std::string& path, std::string& temp) {
    static std::mt19937 rng{std::random_device{}()};
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // The leaf is shortened so that the decorated name stays within NAME_MAX.
    std::string leaf = FileNameOfPath(path).substr(0, 200);
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string tag;
        for (int i = 0; i < 8; ++i) tag += kChars[rng() % (sizeof kChars - 1)];
        std::string name = folder + "." + leaf + "." + tag + ".part";
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool CanReplaceFile(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace tv
