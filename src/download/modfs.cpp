// modFs on POSIX: stat, mkdir and an exclusive create for the temporary file.
#include "download/modfs.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/host.h"
#include "core/strutil.h"
#include "core/textfile.h"

namespace tv {

// Turns a target path into what a download needs on disk: the folders before it, a hidden file
// beside it, and the part and record files that let a later run go on. A download first has
// CreateDirectoryPath make the folders, then asks IsNotFolder whether the path can take a file.
// FolderLook predicts the same outcome without creating anything. The resume functions derive both
// hidden names from the target alone, so the next run finds them again without an index.
// CleanResumeRecords walks the folder tree and deletes those that are too old or have lost their
// target folder.
std::string EnsureTrailingBackslash(std::string_view text) {
    return WithTrailingSlash(text);
}

// A path that ends in "/" gives an empty name; one without any "/" is returned whole.
std::string FileNameOfPath(std::string_view path) {
    std::size_t k = path.rfind('/');
    return std::string(k == std::string_view::npos ? path : path.substr(k + 1));
}

// True for whatever stat finds, a plain file included, and also when stat fails for a reason such
// as EACCES. Only ENOENT and ENOTDIR mean absent, so CreateDirectoryPath tries mkdir just where
// nothing stands. A caller that needs a real folder has to test S_ISDIR itself.
bool DirExists(const std::string& name) {
    if (name.empty()) return false;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) return true;
    return errno != ENOENT && errno != ENOTDIR;
}

// Gives -1 for a missing path and for anything but a regular file, so 0 means an empty file that
// exists. Links are followed. When folder is given it is set on every call, to false for a missing
// path.
std::int64_t FileSizeOf(const std::string& path, bool* folder) {
    struct stat st {};
    const bool there = !path.empty() && ::stat(path.c_str(), &st) == 0;
    if (folder) *folder = there && S_ISDIR(st.st_mode);
    if (!there || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// An empty file counts as absent, so downloadAttempt replaces it without applying the file-exists
// policy.
bool FileExistsNonEmpty(const std::string& path) {
    return FileSizeOf(path) > 0;
}

// Works through the path from the left: "/d/a/f.zip" tries "/d", then "/d/a", and leaves the text
// after the last "/" alone. It returns nothing, and without a host a failure is silent, so callers
// follow it with IsNotFolder to learn whether the folder is there.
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
        // EEXIST is success: another process may have made the folder since DirExists looked.
        if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) continue;
        // Saved at once, because building the message below may change errno.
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

// Judges the text alone and never touches the disk. PATH_MAX counts the terminating zero, hence
// >=, while NAME_MAX does not, hence > for each component. A zero byte inside the path is refused
// because the system calls would see only the part before it.
bool PathNamesFile(const std::string& path) {
    if (path.empty() || path.back() == '/') return false;
    if (path.find('\0') != std::string::npos || path.size() >= PATH_MAX) return false;
    std::size_t start = 0;
    // The bound includes size() so that the last component is checked too. For "a/bc" the
    // components start at 0 and 2, then start becomes 5, past the size of 4, and the loop ends.
    while (start <= path.size()) {
        std::size_t k = path.find('/', start);
        if (k == std::string::npos) k = path.size();
        if (k - start > NAME_MAX) return false;
        start = k + 1;
    }
    return true;
}

// Looks at the parent folder on disk, not at the path itself; of the path only the text is
// checked.
bool IsNotFolder(const std::string& path) {
    if (!PathNamesFile(path)) return false;
    // A folder on the way that could not be made (a file stands in its place,
    // no permission) leaves nowhere to put the file: that is known before
    // anything is asked of the server.
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    struct stat st {};
    if (::stat(path.substr(0, slash).c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return errno != ENOENT && errno != ENOTDIR;
}

// Starts with an empty memory each time. A caller with many folders to ask about saves repeated
// stats by keeping one FolderLook.
bool FolderWouldHoldFile(const std::string& folder) {
    return FolderLook().look(folder) != FolderLook::Answer::Blocked;
}

// Recurses towards the root until it meets something that exists, and remembers the answer for
// each folder on the way. With only "/d" present and writable, "/d/a/b" asks "/d/a", which asks
// "/d": Writable there makes both missing folders Made. Remembered answers are not refreshed, so
// later changes on disk go unnoticed by the same object.
FolderLook::Seen FolderLook::seen(const std::string& folder) {
    if (auto it = seen_.find(folder); it != seen_.end()) return it->second;
    Seen result;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        result = !S_ISDIR(st.st_mode)                         ? Seen::Blocked
                 : ::access(folder.c_str(), W_OK | X_OK) == 0 ? Seen::Writable
                                                              : Seen::ReadOnly;
    } else if (errno != ENOENT) {
        // IsNotFolder lets a folder it cannot look at pass; a file on the
        // way stops it.
        result = errno == ENOTDIR ? Seen::Blocked : Seen::Unknown;
    } else {
        // CreateDirectoryPath makes every missing folder below the nearest
        // one that is there; a file there, or no right to write in it, stops
        // it. A repeated separator names nothing.
        std::size_t slash = folder.rfind('/');
        while (slash != std::string::npos && slash > 0 && folder[slash - 1] == '/') --slash;
        // "a" has the parent ".", "/a" has "/", and "/a//b" has "/a" because the loop above steps
        // back over the doubled separator.
        const std::string parent = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : folder.substr(0, slash);
        // "." and "/" are their own parents; without this test a failed look at either would
        // recurse without end.
        const Seen above = parent == folder ? Seen::Blocked : seen(parent);
        result = above == Seen::Writable || above == Seen::Made ? Seen::Made : Seen::Blocked;
    }
    seen_.emplace(folder, result);
    return result;
}

// Writable, ReadOnly and Unknown all answer There: a missing write permission blocks only folders
// still to be made below. An empty name stands for the current folder.
FolderLook::Answer FolderLook::look(const std::string& folder) {
    if (folder.empty()) return Answer::There;
    switch (seen(folder)) {
        case Seen::Made:
            return Answer::WouldBeMade;
        case Seen::Blocked:
            return Answer::Blocked;
        default:
            return Answer::There;
    }
}

const FolderNames::Names& FolderNames::names(const std::string& folder) {
    auto [at, fresh] = folders_.try_emplace(folder);
    Names& n = at->second;
    if (!fresh) return n;
    // A folder we may list but not enter shows names that stat cannot reach.
    DIR* dir = ::access(folder.c_str(), X_OK) == 0 ? ::opendir(folder.c_str()) : nullptr;
    if (!dir) return n;
    n.read = true;
    while (const dirent* e = ::readdir(dir)) {
        Kind kind = Kind::Other;
        switch (e->d_type) {
            case DT_REG:
                kind = Kind::File;
                break;
            case DT_DIR:
                kind = Kind::Folder;
                break;
            case DT_LNK:
                kind = Kind::Link;
                break;
            case DT_UNKNOWN:
                kind = Kind::Unknown;
                break;
            default:
                break;
        }
        n.kinds.emplace(e->d_name, kind);
    }
    ::closedir(dir);
    return n;
}

const FolderNames::Names* FolderNames::split(const std::string& path, std::string_view& leaf) {
    const std::size_t slash = path.rfind('/');
    leaf = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (leaf.empty()) return nullptr;
    const std::string_view folder = slash == std::string::npos ? std::string_view(".")
                                    : slash == 0               ? std::string_view("/")
                                                 : std::string_view(path.data(), slash);
    // Paths in a row mostly share their folder.
    if (!last_ || folder != lastFolder_) {
        lastFolder_.assign(folder);
        last_ = &names(lastFolder_);
    }
    return last_;
}

std::int64_t FolderNames::sizeOf(const std::string& path, bool* folder) {
    std::string_view leaf;
    const Names* n = split(path, leaf);
    if (!n || !n->read) return FileSizeOf(path, folder);
    const auto at = n->kinds.find(leaf);
    const Kind kind = at == n->kinds.end() ? Kind::Other : at->second;
    if (kind == Kind::File || kind == Kind::Link || kind == Kind::Unknown)
        return FileSizeOf(path, folder);
    if (folder) *folder = kind == Kind::Folder;
    return -1;
}

bool FolderNames::there(const std::string& path) {
    std::string_view leaf;
    const Names* n = split(path, leaf);
    struct stat st {};
    if (!n || !n->read) return ::lstat(path.c_str(), &st) == 0;
    return n->kinds.count(leaf) > 0;
}

// The file lies in the target's folder so that a later rename stays within one file system. On
// success the caller owns the descriptor and temp holds the name; on failure temp is unchanged and
// errno tells why.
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
        // O_EXCL makes the create fail when the name is taken, even by a link, so no existing file
        // is ever opened. The name has at most 1 + 200 + 1 + 8 + 5 = 215 bytes.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp = name;
            return fd;
        }
        // Only a taken name is worth another tag; any other error would come back.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// A rename needs write and search permission on the folder, not on the file it replaces, so the
// file's own mode is not consulted.
bool CanReplaceFile(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool CreateFoldersInside(const std::string& root, const std::string& path, Host* host,
                         const std::string& title) {
    if (root.empty() || root.back() != '/' || path.compare(0, root.size(), root) != 0) {
        CreateDirectoryPath(path, host, title);
        return true;
    }
    // The download folder itself is the user's choice, a link or not.
    CreateDirectoryPath(root, host, title);
    int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    bool ok = true;
    std::size_t start = root.size();
    for (std::size_t k = path.find('/', start); ok && k != std::string::npos;
         start = k + 1, k = path.find('/', start)) {
        if (k == start) continue;
        const std::string part = path.substr(start, k - start);
        int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(dir, part.c_str(), 0777) != 0 && errno != EEXIST) {
                const int err = errno;
                if (host) {
                    MsgBox box;
                    box.text = "Failed to create Directory:\r\n" + path.substr(0, k) +
                               "\r\nfor file:\r\n" + path + "\r\n\r\nReason " +
                               std::to_string(err) + ":\r\n" + std::strerror(err);
                    box.title = title;
                    box.icon = MsgIcon::Critical;
                    host->message(box);
                }
                ::close(dir);
                return false;
            }
            next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // ELOOP or ENOTDIR: a link or a file in a folder's place.
        ::close(dir);
        dir = next;
        ok = dir >= 0;
    }
    if (dir >= 0) ::close(dir);
    return ok;
}

bool FoldersInside::make(const std::string& root, const std::string& path, Host* host,
                         const std::string& title) {
    const std::size_t slash = path.rfind('/');
    const std::string_view folder =
        slash == std::string::npos ? std::string_view() : std::string_view(path.data(), slash);
    struct stat st {};
    if (!folder_.empty() && folder == folder_ && root == root_ &&
        ::stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_dev) == device_ &&
        static_cast<std::uint64_t>(st.st_ino) == inode_)
        return PathNamesFile(path);
    folder_.clear();
    if (!CreateFoldersInside(root, path, host, title) || !IsNotFolder(path)) return false;
    if (!folder.empty() && ::stat(std::string(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        root_ = root;
        folder_ = folder;
        device_ = static_cast<std::uint64_t>(st.st_dev);
        inode_ = static_cast<std::uint64_t>(st.st_ino);
    }
    return true;
}

bool LinkOnTheWay(const std::string& root, const std::string& path) {
    if (root.empty() || root.back() != '/' || path.compare(0, root.size(), root) != 0) return false;
    for (std::size_t k = path.find('/', root.size()); k != std::string::npos;
         k = path.find('/', k + 1)) {
        struct stat st {};
        if (::lstat(path.substr(0, k).c_str(), &st) != 0) return false;
        if (S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

namespace {

constexpr const char kPartSuffix[] = ".tvpart";
// Starts a journal line that names a resumable part file's target; a target
// holds no control characters, so no other line starts so.
constexpr char kResumableMark = '\x1f';
constexpr const char kRecordSuffix[] = ".tvresume";
constexpr const char kRecordHead[] = "tvresume 2\n";
constexpr std::size_t kRecordMax = 65536;

// One line of the record: no CR or LF may end a value early.
std::string oneLine(std::string_view v) {
    std::string out;
    for (char c : v)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// A whole decimal that fits, a "-" allowed in front when `sign`; false else.
bool toNumber(std::string_view v, std::int64_t& out, bool sign = false) {
    if (v.empty() || (!sign && v.front() == '-')) return false;
    const char* end = v.data() + v.size();
    auto [at, ec] = std::from_chars(v.data(), end, out);
    return ec == std::errc() && at == end;
}

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::int64_t modifiedNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool sameFile(const struct stat& st, const ResumeRecord& r) {
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == r.device &&
           static_cast<std::uint64_t>(st.st_ino) == r.inode;
}

// The file as the record left it, or grown since with a later time: a kill
// mid-read leaves more bytes than its record last counted, written by that
// read alone, as nothing but tarvik's read writes under a hidden name. One
// that shrank, went back in time or changed at its size is another's work.
bool boundAs(const struct stat& st, const ResumeRecord& r) {
    if (!sameFile(st, r) || st.st_nlink != 1 || st.st_uid != ::geteuid()) return false;
    const auto size = static_cast<std::int64_t>(st.st_size);
    const std::int64_t time = modifiedNs(st);
    return (size == r.held && time == r.modifiedNs) || (size > r.held && time >= r.modifiedNs);
}

// Removes the part file of a record when it is still the file the record
// made (an inode number is soon given to another file).
void removeBoundPart(const ResumeRecord& r) {
    const std::string part = ResumePartName(r.target);
    struct stat st {};
    if (::lstat(part.c_str(), &st) == 0 && boundAs(st, r)) ::unlink(part.c_str());
}

}  // namespace

std::string ResumePartName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + "." + FileNameOfPath(path).substr(0, 200) + kPartSuffix;
}

std::string ResumeRecordName(const std::string& stateFolder, const std::string& path) {
    // FNV-1a: stable across builds, unlike std::hash.
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : path) h = (h ^ c) * 1099511628211ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return WithTrailingSlash(stateFolder) + hex + kRecordSuffix;
}

std::string PrivateStateFolder(const std::string& folder) {
    if (folder.empty() || folder.front() != '/') return {};
    std::string dir = WithTrailingSlash(folder);
    for (std::size_t k = dir.find('/', 1); k != std::string::npos; k = dir.find('/', k + 1))
        if (dir[k - 1] != '/') ::mkdir(dir.substr(0, k).c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.substr(0, dir.size() - 1).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return {};
    return dir;
}

// A weak ETag, marked W/, does not promise identical bytes and cannot guard a range, so the date
// takes its place. An empty result means the download cannot be resumed.
std::string StrongestValidator(const ResumeRecord& r) {
    if (!r.etag.empty() && r.etag.rfind("W/", 0) != 0) return r.etag;
    return r.lastModified;
}

std::string ResumeRecordText(const ResumeRecord& r) {
    return kRecordHead + ("address=" + oneLine(r.address)) + "\ntarget=" + oneLine(r.target) +
           "\netag=" + oneLine(r.etag) + "\nlast-modified=" + oneLine(r.lastModified) +
           "\ntotal=" + std::to_string(r.total) + "\nheld=" + std::to_string(r.held) +
           "\ndevice=" + std::to_string(r.device) + "\ninode=" + std::to_string(r.inode) +
           "\nmodified=" + std::to_string(r.modifiedNs) + "\n";
}

bool ParseResumeRecord(std::string_view text, ResumeRecord& r) {
    if (text.size() > kRecordMax || text.substr(0, sizeof kRecordHead - 1) != kRecordHead)
        return false;
    ResumeRecord out;
    bool numbers = true;
    std::int64_t device = -1, inode = -1;
    std::size_t start = sizeof kRecordHead - 1;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) return false;  // cut short
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return false;
        std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "address")
            out.address = value;
        else if (key == "target")
            out.target = value;
        else if (key == "etag")
            out.etag = value;
        else if (key == "last-modified")
            out.lastModified = value;
        else if (key == "total")
            numbers = numbers && toNumber(value, out.total, true);
        else if (key == "held")
            numbers = numbers && toNumber(value, out.held);
        else if (key == "device")
            numbers = numbers && toNumber(value, device);
        else if (key == "inode")
            numbers = numbers && toNumber(value, inode);
        else if (key == "modified")
            numbers = numbers && toNumber(value, out.modifiedNs, true);
    }
    if (!numbers || device < 0 || inode <= 0 || out.address.empty() || out.target.empty())
        return false;
    out.device = static_cast<std::uint64_t>(device);
    out.inode = static_cast<std::uint64_t>(inode);
    r = std::move(out);
    return true;
}

bool ReadResumeRecord(const std::string& recordName, ResumeRecord& r) {
    int fd = ::open(recordName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size <= static_cast<off_t>(kRecordMax)) {
        text.resize(static_cast<std::size_t>(st.st_size));
        ssize_t n = ::read(fd, text.data(), text.size());
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    return ParseResumeRecord(text, r);
}

bool WriteResumeRecord(const std::string& recordName, const ResumeRecord& r) {
    const std::string text = ResumeRecordText(r);
    std::string fresh = recordName + ".new";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(fresh.c_str(), flags, 0600);
    // A new file a killed writer left: removed only when it is in the way.
    if (fd < 0 && errno == EEXIST && ::unlink(fresh.c_str()) == 0)
        fd = ::open(fresh.c_str(), flags, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    bool ok = ::close(fd) == 0 && done == text.size();
    if (ok) ok = ::rename(fresh.c_str(), recordName.c_str()) == 0;
    if (!ok) ::unlink(fresh.c_str());
    return ok;
}

bool BindResumePart(int fd, ResumeRecord& r) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    r.device = static_cast<std::uint64_t>(st.st_dev);
    r.inode = static_cast<std::uint64_t>(st.st_ino);
    r.held = static_cast<std::int64_t>(st.st_size);
    r.modifiedNs = modifiedNs(st);
    return true;
}

bool ResumePartBound(const std::string& partName, ResumeRecord& r) {
    struct stat st {};
    if (::lstat(partName.c_str(), &st) != 0 || !boundAs(st, r)) return false;
    r.held = static_cast<std::int64_t>(st.st_size);
    r.modifiedNs = modifiedNs(st);
    return true;
}

// lstat makes a link count as no part file; -1 then keeps downloadAttempt from asking for a range.
std::int64_t ResumePartSize(const std::string& partName) {
    struct stat st {};
    if (::lstat(partName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

int OpenResumePart(const std::string& path, const ResumeRecord* bound) {
    const std::string part = ResumePartName(path);
    if (!bound)
        return ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Without blocking: a FIFO in its place would wait for a reader for ever.
    int fd = ::open(part.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !boundAs(st, *bound) ||
        static_cast<std::int64_t>(st.st_size) != bound->held || ::lseek(fd, 0, SEEK_END) < 0 ||
        ::fcntl(fd, F_SETFL, O_WRONLY) != 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

void RemoveResumeState(const std::string& stateFolder, const std::string& path) {
    if (stateFolder.empty()) return;
    const std::string record = ResumeRecordName(stateFolder, path);
    ResumeRecord r;
    if (ReadResumeRecord(record, r) && r.target == path) removeBoundPart(r);
    ::unlink(record.c_str());
}

namespace {

constexpr int kCleanMaxEntries = 200000;
// A record write's new file older than this was left by a writer that died.
constexpr std::int64_t kNewFileMaxAgeSeconds = 60;

// Whether a record has nothing left to continue: unreadable, not under its
// own name, or its target's folder gone.
bool recordGone(const std::string& stateFolder, const std::string& full, ResumeRecord& r) {
    if (!ReadResumeRecord(full, r)) return true;
    const std::size_t slash = r.target.rfind('/');
    struct stat ft {};
    return slash == std::string::npos || ResumeRecordName(stateFolder, r.target) != full ||
           ::stat(r.target.substr(0, slash).c_str(), &ft) != 0 || !S_ISDIR(ft.st_mode);
}

}  // namespace

int CleanResumeRecords(const std::string& stateFolder, std::int64_t now, std::int64_t maxAgeSeconds,
                       RecordIndex* index) {
    if (index) *index = {};
    if (stateFolder.empty()) return 0;
    const std::string folder = WithTrailingSlash(stateFolder);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        // No folder, no records; any other failure leaves every one to be looked for.
        if (index) index->complete = errno == ENOENT;
        return 0;
    }
    int entries = 0, removed = 0;
    bool whole = true;
    while (dirent* e = ::readdir(dir)) {
        if (++entries > kCleanMaxEntries) {
            whole = false;
            break;
        }
        const std::string name = e->d_name;
        const bool record = endsWith(name, kRecordSuffix);
        if (!record && !endsWith(name, std::string(kRecordSuffix) + ".new")) continue;
        const std::string full = folder + name;
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const std::int64_t age = now - static_cast<std::int64_t>(st.st_mtime);
        if (!record) {
            if (age > kNewFileMaxAgeSeconds) ::unlink(full.c_str());
            continue;
        }
        ResumeRecord r;
        const bool gone = recordGone(folder, full, r);
        if (!gone && age <= maxAgeSeconds) {
            if (index) index->add(full);
            continue;
        }
        // The part file goes only when the record names it and it is the
        // very file the record made.
        if (!r.target.empty() && ResumeRecordName(folder, r.target) == full) removeBoundPart(r);
        ::unlink(full.c_str());
        ++removed;
    }
    ::closedir(dir);
    if (index) index->complete = whole;
    return removed;
}

namespace {

constexpr const char kJournalSuffix[] = ".tvrun";
constexpr const char kJournalHead[] = "tvrun 1\n";
constexpr off_t kJournalMax = 64 << 20;
constexpr std::size_t kTagLength = 8;

// The whole of a small regular file, opened without blocking; "" else.
std::string readSmallFile(const std::string& path, off_t max) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= max) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t have = 0;
        while (have < text.size()) {
            ssize_t n = ::read(fd, text.data() + have, text.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            have += static_cast<std::size_t>(n);
        }
        text.resize(have);
    }
    ::close(fd);
    return text;
}

// In `dir`, the names "." + leaf + "." + pid + "-" + tag + ".part" of a leaf
// in `leaves`.
int sweepBeside(const std::string& dir, const std::unordered_set<std::string>& leaves,
                const std::string& pid) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    const std::string mark = "." + pid + "-";
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name.size() < 2 || name[0] != '.' || !endsWith(name, ".part")) continue;
        const std::string_view core = name.substr(1, name.size() - 1 - 5);
        if (core.size() <= mark.size() + kTagLength) continue;
        const std::string_view tag = core.substr(core.size() - kTagLength);
        const std::size_t at = core.size() - kTagLength - mark.size();
        if (tag.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos ||
            core.substr(at, mark.size()) != mark || !leaves.count(std::string(core.substr(0, at))))
            continue;
        const std::string full = dir + std::string(name);
        struct stat st {};
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

// A resumable part file a killed run noted: its bytes are kept when a record
// binds them (the next try continues them), removed otherwise.
int sweepResumablePart(const std::string& stateFolder, const std::string& target) {
    const std::string part = ResumePartName(target);
    ResumeRecord r;
    if (ReadResumeRecord(ResumeRecordName(stateFolder, target), r) && r.target == target &&
        ResumePartBound(part, r))
        return 0;
    struct stat st {};
    return ::lstat(part.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(part.c_str()) == 0
               ? 1
               : 0;
}

}  // namespace

void WriterJournal::open(const std::string& stateFolder) {
    close();
    if (stateFolder.empty()) return;
    static std::mt19937 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
        std::string tag;
        for (std::size_t i = 0; i < kTagLength; ++i)
            tag += "abcdefghijklmnopqrstuvwxyz"[rng() % 26];
        name_ = WithTrailingSlash(stateFolder) + std::to_string(::getpid()) + "-" + tag +
                kJournalSuffix;
        fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                     0600);
    }
    if (fd_ < 0 || ::write(fd_, kJournalHead, sizeof kJournalHead - 1) < 0) close();
}

void WriterJournal::note(const std::string& target) {
    if (fd_ < 0) return;
    const std::string line = oneLine(target) + "\n";
    // One write: lines of two runs never mix, and a kill leaves whole lines.
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) close();
}

bool WriterJournal::noteResumable(const std::string& target) {
    if (fd_ < 0) return false;
    note(kResumableMark + target);
    return fd_ >= 0;
}

void WriterJournal::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(name_.c_str());
    fd_ = -1;
}

int SweepKilledWriters(const std::string& stateFolder) {
    if (stateFolder.empty()) return 0;
    const std::string folder = WithTrailingSlash(stateFolder);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> journals;
    int entries = 0;
    while (dirent* e = ::readdir(dir)) {
        if (++entries > kCleanMaxEntries) break;
        const std::string name = e->d_name;
        const std::size_t dash = name.find('-');
        if (!endsWith(name, kJournalSuffix) || dash == 0 || dash == std::string::npos ||
            name.find_first_not_of("0123456789") != dash || dash > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name.substr(0, dash)));
        // A journal of a process still running is that run's own.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        journals.push_back(name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : journals) {
        const std::string text = readSmallFile(folder + name, kJournalMax);
        if (text.rfind(kJournalHead, 0) == 0) {
            // The targets by folder, so each folder is read once.
            std::unordered_map<std::string, std::unordered_set<std::string>> byFolder;
            std::size_t start = sizeof kJournalHead - 1;
            for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                const std::string target = text.substr(start, end - start);
                if (target.rfind(kResumableMark, 0) == 0) {
                    removed += sweepResumablePart(stateFolder, target.substr(1));
                    continue;
                }
                const std::size_t slash = target.rfind('/');
                if (slash == std::string::npos || slash + 1 == target.size()) continue;
                byFolder[target.substr(0, slash + 1)].insert(target.substr(slash + 1, 200));
            }
            const std::string pid = name.substr(0, name.find('-'));
            for (const auto& [dirName, leaves] : byFolder)
                removed += sweepBeside(dirName, leaves, pid);
        }
        ::unlink((folder + name).c_str());
    }
    return removed;
}

}  // namespace tv
