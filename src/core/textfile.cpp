// Whole-file reading and splitting with the program's line-end rules, and the
// write-beside-then-rename that every file of the program goes through.
#include "core/textfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <random>
#include <utility>

#include "core/host.h"

namespace tv {

std::vector<std::string_view> splitTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    forEachTextLine(text, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

namespace {

// Closes a descriptor on every path out of a function.
class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    // Keeps errno: a failure's reason outlives the close on the way out.
    ~FdGuard() {
        if (fd_ < 0) return;
        int saved = errno;
        ::close(fd_);
        errno = saved;
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// The piece that reads and writes go in between two yields.
constexpr std::size_t kIoPiece = 1 << 20;

bool writeAll(int fd, std::string_view bytes, Host* host) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, host ? std::min(left, kIoPiece) : left);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        left -= static_cast<std::size_t>(w);
        if (host && left > 0) host->yield();
    }
    return true;
}

// The file that a path finally names: symbolic links are followed one by one
// (a relative target counts from its link's folder), so the file in a linked
// dotfiles folder is replaced and the link stays. A target that does not exist
// yet is the path to create. nullopt for a loop or an unreadable link.
std::optional<std::string> followLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/') {
            std::string::size_type slash = path.rfind('/');
            target.insert(0,
                          slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
        }
        path = std::move(target);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> readFileBytes(const std::string& path) {
    return readFileBytes(path, nullptr);
}

int openRegularFile(const std::string& path) {
    // O_NONBLOCK means nothing to a regular file, so it can stay set.
    FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return -1;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        // Say why it cannot be read rather than leave a stale errno.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return fd.release();
}

std::optional<std::string> readFileBytes(const std::string& path, Host* host) {
    FdGuard fd(openRegularFile(path));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::nullopt;
    // The size is a hint only: files in /proc report 0, others may grow or
    // shrink while they are read. Read straight into the string, a piece at
    // a time, so that faulting in a big file's pages is spread between the
    // yields too.
    std::string data;
    data.reserve(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : kIoPiece);
    std::size_t have = 0;
    for (;;) {
        if (data.capacity() == have) data.reserve(2 * have);
        const std::size_t piece = std::min(data.capacity() - have, kIoPiece);
        data.resize(have + piece);
        ssize_t r = ::read(fd.get(), data.data() + have, piece);
        if (r < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (r == 0) break;
        have += static_cast<std::size_t>(r);
        data.resize(have);
        if (host && static_cast<std::size_t>(r) == kIoPiece) host->yield();
    }
    data.resize(have);
    return data;
}

std::optional<std::string> File_ReadText(const std::string& path, Host* host) {
    BusyGuard busy(host);
    std::optional<std::string> raw = readFileBytes(path);
    if (!raw) return std::nullopt;
    std::string out;
    out.reserve(raw->size() + raw->size() / 16 + 2);
    forEachTextLine(*raw, [&out, host](std::string_view line) {
        out.append(line);
        out.append("\r\n", 2);
        if (host) host->yield();
    });
    return out;
}

namespace {

// Cuts an open file down a piece at a time, yielding in between.
void cutDownYielding(int fd, off_t size, Host* host) {
    const auto piece = static_cast<off_t>(kIoPiece);
    while (size > 0) {
        size = size > piece ? size - piece : 0;
        if (::ftruncate(fd, size) != 0) break;
        host->yield();
    }
}

constexpr char kTagChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTagLength = 8;

// The writer's process number and a random part: a name left by a writer
// that is gone (the instant between naming and renaming a file, or a whole
// write where files cannot be made without a name) can be told from one
// being written right now.
std::string randomTag() {
    static std::mt19937 rng{std::random_device{}()};
    std::string tag = std::to_string(::getpid()) + "-";
    for (std::size_t i = 0; i < kTagLength; ++i) tag += kTagChars[rng() % (sizeof kTagChars - 1)];
    return tag;
}

// Removes the hidden files beside `leaf` in `dir` that writers now gone left.
void sweepStale(const std::string& dir, const std::string& leaf) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    const std::string start = "." + leaf + ".";
    while (dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name.size() > start.size() && name.compare(0, start.size(), start) == 0 &&
            name.find('.', start.size()) == std::string_view::npos && IsStaleBesideName(name))
            ::unlink((dir + std::string(name)).c_str());
    }
    ::closedir(d);
}

std::string procPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

constexpr int kNameAttempts = 64;

}  // namespace

bool IsStaleBesideName(std::string_view name) {
    if (name.size() < 2 || name[0] != '.') return false;
    constexpr std::string_view kPart = ".part";
    if (name.size() > kPart.size() && name.substr(name.size() - kPart.size()) == kPart)
        name.remove_suffix(kPart.size());
    const std::size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string_view::npos) return false;
    const std::string_view tag = name.substr(dot + 1);
    const std::size_t dash = tag.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 ||
        tag.size() != dash + 1 + kTagLength || tag.find_first_not_of("0123456789") != dash ||
        tag.find_first_not_of(kTagChars, dash + 1) != std::string_view::npos)
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(tag.substr(0, dash))));
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

namespace {

// Whether a file without a name can be linked to one through /proc (asked
// once: /proc is mounted or not for the whole process).
bool procLinks(int fd) {
    static std::atomic<int> known{-1};
    int k = known.load(std::memory_order_relaxed);
    if (k < 0) {
        k = ::access(procPath(fd).c_str(), F_OK) == 0 ? 1 : 0;
        known.store(k, std::memory_order_relaxed);
    }
    return k == 1;
}

// link(2) of an open file without a name: never replaces what has `name`.
int linkOpen(int fd, const std::string& name) {
    return ::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

bool BesideFile::begin(const std::string& target, const char* suffix) {
    discard();
    const std::string::size_type slash = target.rfind('/');
    target_ = target;
    dir_ = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // The leaf is shortened so that the decorated name stays within NAME_MAX.
    leaf_ = (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
    suffix_ = suffix;
    anonymous_ = false;
    if (!leaf_.empty()) return true;
    errno = EINVAL;
    return false;
}

// 1: a file without a name is open; 0: the file system has none (errno
// EOPNOTSUPP); -1: no file can be made there at all.
int BesideFile::openNameless(mode_t mode) {
#ifdef O_TMPFILE
    int fd = ::open(dir_.empty() ? "." : dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        // The name comes later through /proc; without it the file takes one now.
        if (procLinks(fd)) {
            fd_ = fd;
            anonymous_ = true;
            return 1;
        }
        ::close(fd);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return -1;  // a missing folder, no permission, a full disk: a name fares no better
    }
#else
    (void)mode;
#endif
    errno = EOPNOTSUPP;
    return 0;
}

bool BesideFile::create(const std::string& target, mode_t mode, const char* suffix) {
    if (!begin(target, suffix)) return false;
    const int nameless = openNameless(mode);
    if (nameless != 0) return nameless > 0;
    if (onNaming_) std::exchange(onNaming_, nullptr)();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = dir_ + "." + leaf_ + "." + randomTag() + suffix_;
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

bool BesideFile::createNameless(const std::string& target, mode_t mode, const char* suffix) {
    return begin(target, suffix) && openNameless(mode) > 0;
}

// A file without a name gets a hidden one: rename is what replaces the
// target in one step, and it needs a name to move. A kill can leave that name
// only in the instant before the rename.
bool BesideFile::giveHiddenName() {
    if (onNaming_) std::exchange(onNaming_, nullptr)();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = dir_ + "." + leaf_ + "." + randomTag() + suffix_;
        if (linkOpen(linkFd(), name) == 0) {
            temp_ = std::move(name);
            closeFd(handle_);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

bool BesideFile::close() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // A file without a name lives on in a second descriptor until it takes
    // one. The close of the first is where a failed write shows late.
    if (nameless() && (handle_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0)) < 0) {
        discard();  // keeps errno
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        discard();
        return false;
    }
    return true;
}

bool BesideFile::place() {
    if (fd_ >= 0 && !close()) return false;
    if (nameless()) {
        // The common case, a target that is not there: one link, no rename.
        if (linkOpen(handle_, target_) == 0) {
            closeFd(handle_);
            anonymous_ = false;
            return true;
        }
        if (errno != EEXIST || !giveHiddenName()) {
            discard();
            return false;
        }
    }
    if (temp_.empty()) {
        errno = EBADF;
        return false;
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        discard();
        return false;
    }
    temp_.clear();
    return true;
}

bool BesideFile::placeAt(const std::string& target) {
    if (fd_ >= 0 && !close()) return false;
    if (nameless()) {
        if (linkOpen(handle_, target) == 0) {
            closeFd(handle_);
            anonymous_ = false;
            return true;
        }
        if (errno != EEXIST) discard();
        return false;
    }
    if (temp_.empty()) {
        errno = EBADF;
        return false;
    }
    if (renameNoReplace(temp_, target) != 0) {
        if (errno != EEXIST) discard();
        return false;
    }
    temp_.clear();
    return true;
}

int BesideFile::takeName(const std::string& name) {
    const int fd = linkFd();
    if (!nameless() || fd < 0) {
        errno = EINVAL;
        return -1;
    }
    if (linkOpen(fd, name) != 0) return -1;
    fd_ = handle_ = -1;
    anonymous_ = false;
    onNaming_ = nullptr;
    return fd;
}

int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    // A file system without the flag: a hard link fails on a taken name just
    // the same, and the old name goes once the new one holds the file.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    ::unlink(from.c_str());
    return 0;
}

void BesideFile::discard() {
    int reason = errno;
    closeFd(fd_);
    closeFd(handle_);
    anonymous_ = false;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    errno = reason;
}

bool writeFileAtomic(const std::string& target, std::string_view bytes, bool sync) {
    return writeFileAtomic(target, bytes, nullptr, sync);
}

namespace {

// `write` puts the new file's bytes into the descriptor it is given.
bool writeAtomic(const std::string& target, const std::function<bool(int)>& write, Host* host,
                 bool sync, bool ownerOnly) {
    // Renaming over a link would replace the link; the file it names is meant.
    std::optional<std::string> resolved = followLinks(target);
    if (!resolved) return false;
    const std::string& path = *resolved;
    if (path.empty() || path.back() == '/') {
        errno = EINVAL;
        return false;
    }

    mode_t mode;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        mode = st.st_mode & (ownerOnly ? 07700 : 07777);
    } else if (ownerOnly) {
        mode = 0600;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    const std::string::size_type slash = path.rfind('/');
    sweepStale(slash == std::string::npos ? std::string() : path.substr(0, slash + 1),
               path.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 200));
    BesideFile file;
    if (!file.create(path, mode)) return false;
    if (::fchmod(file.fd(), mode) != 0 || !write(file.fd()) || (sync && ::fsync(file.fd()) != 0)) {
        file.discard();  // keeps errno
        return false;
    }
    // Replacing a big file frees its blocks inside the rename: some 30 ms
    // for 40 MB. With a host the old file stays open until the new one
    // stands in its place, and is then cut down a slice at a time between
    // yields; having no name by then, it leaves nothing behind whatever ends
    // the process. (A program still reading the old file sees it end early,
    // where a plain rename would let it read on.)
    FdGuard old(host && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                        st.st_size > static_cast<off_t>(4 * kIoPiece)
                    ? ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC)
                    : -1);
    if (!file.place()) return false;
    if (old.get() >= 0) cutDownYielding(old.get(), st.st_size, host);
    return true;
}

}  // namespace

bool writeFileAtomic(const std::string& target, std::string_view bytes, Host* host, bool sync) {
    return writeAtomic(
        target, [&](int fd) { return writeAll(fd, bytes, host); }, host, sync, false);
}

bool writeFileAtomicPieces(const std::string& target,
                           const std::function<bool(const PieceSink&)>& fill) {
    return writeAtomic(
        target,
        [&](int fd) {
            const PieceSink put = [fd](std::string_view piece) {
                return writeAll(fd, piece, nullptr);
            };
            return fill(put);
        },
        nullptr, false, false);
}

bool writePrivateFileAtomic(const std::string& path, std::string_view bytes) {
    return writeAtomic(
        path, [&](int fd) { return writeAll(fd, bytes, nullptr); }, nullptr, false, true);
}

}  // namespace tv
