// modFs on POSIX: stat, mkdir and an exclusive create for the temporary file.
#include "download/modfs.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <random>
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

namespace {

// The same path always gives the same name: "/d/a.zip" with ".tvpart" becomes "/d/.a.zip.tvpart".
// Names that agree in their first 200 bytes share one, which is why downloadAttempt compares the
// record's target before it trusts the part.
std::string besideName(const std::string& path, const char* suffix) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + "." + FileNameOfPath(path).substr(0, 200) + suffix;
}

// Kept as arrays so that sizeof yields their length; cleanFolder swaps one suffix for the other to
// find a file's partner.
constexpr const char kPartSuffix[] = ".tvpart";
constexpr const char kRecordSuffix[] = ".tvresume";

// One line of the record: no CR or LF may end a value early.
std::string oneLine(std::string_view v) {
    std::string out;
    for (char c : v)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// Eighteen digits always fit into 64 bits, so stoll cannot throw. An unknown total is written as
// "-1" and comes back as -1 because the minus sign is no digit.
std::int64_t toSize(const std::string& v) {
    if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(v);
}

bool endsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string ResumePartName(const std::string& path) {
    return besideName(path, kPartSuffix);
}

std::string ResumeRecordName(const std::string& path) {
    return besideName(path, kRecordSuffix);
}

// A weak ETag, marked W/, does not promise identical bytes and cannot guard a range, so the date
// takes its place. An empty result means the download cannot be resumed.
std::string StrongestValidator(const ResumeRecord& r) {
    if (!r.etag.empty() && r.etag.rfind("W/", 0) != 0) return r.etag;
    return r.lastModified;
}

// Leaves r untouched when the file cannot be opened or lacks the first line; after that r is reset
// and filled, even if the result is false for want of an address or target. Unknown keys are
// skipped.
bool ReadResumeRecord(const std::string& recordName, ResumeRecord& r) {
    int fd = ::open(recordName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < 65536) {
        text.resize(static_cast<std::size_t>(st.st_size));
        ssize_t n = ::read(fd, text.data(), text.size());
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    if (text.rfind("tvresume 1\n", 0) != 0) return false;
    r = ResumeRecord{};
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Splits at the first "=", so a value may contain more of them: "etag=a=b" gives the value
        // "a=b".
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "address")
            r.address = value;
        else if (key == "target")
            r.target = value;
        else if (key == "etag")
            r.etag = value;
        else if (key == "last-modified")
            r.lastModified = value;
        else if (key == "total")
            r.total = toSize(value);
        else if (key == "held")
            r.held = toSize(value);
    }
    return !r.address.empty() && !r.target.empty();
}

// Writes a second file and renames it over the record, so a reader finds either the old record or
// the complete new one.
bool WriteResumeRecord(const std::string& recordName, const ResumeRecord& r) {
    std::string text =
        "tvresume 1\naddress=" + oneLine(r.address) + "\ntarget=" + oneLine(r.target) +
        "\netag=" + oneLine(r.etag) + "\nlast-modified=" + oneLine(r.lastModified) +
        "\ntotal=" + std::to_string(r.total) + "\nheld=" + std::to_string(r.held) + "\n";
    std::string fresh = recordName + ".new";
    ::unlink(fresh.c_str());
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    // close comes first in the condition so that the descriptor is released after a short write
    // too.
    bool ok = ::close(fd) == 0 && done == text.size();
    if (ok) ok = ::rename(fresh.c_str(), recordName.c_str()) == 0;
    if (!ok) ::unlink(fresh.c_str());
    return ok;
}

// lstat makes a link count as no part file; -1 then keeps downloadAttempt from asking for a range.
std::int64_t ResumePartSize(const std::string& partName) {
    struct stat st {};
    if (::lstat(partName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// With fresh set, an old part is dropped and an empty one created. Otherwise the existing part is
// opened without truncation and positioned at its end, where the bytes of a 206 answer belong.
int OpenResumePart(const std::string& path, bool fresh) {
    const std::string part = ResumePartName(path);
    if (fresh) {
        // unlink removes a link itself, never what it points to.
        ::unlink(part.c_str());
        return ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    int fd = ::open(part.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // A part with a second hard link is refused, since appending would also change the file under
    // its other name.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        ::lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The part goes first: a record left alone leads to a size of -1 and a full download, not to a
// wrong continuation.
void RemoveResumeState(const std::string& path) {
    ::unlink(ResumePartName(path).c_str());
    ::unlink(ResumeRecordName(path).c_str());
}

namespace {

constexpr int kCleanMaxDepth = 16;
constexpr int kCleanMaxEntries = 200000;

// folder must end in "/", as names are appended directly. entries is shared by the whole walk and
// limits its total work; removed counts records, not part files deleted alone.
void cleanFolder(const std::string& folder, std::int64_t now, std::int64_t maxAge, int depth,
                 int& entries, int& removed) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    // Subfolders are visited after closedir, so the recursion holds one directory open at a time.
    std::vector<std::string> below;
    while (dirent* e = ::readdir(dir)) {
        if (++entries > kCleanMaxEntries) break;
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // Only hidden files and folders matter: the download folder's own
        // files are passed over without a stat where the folder says what they are.
        if (name[0] != '.' && e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) continue;
        std::string full = folder + name;
        struct stat st {};
        // lstat does not follow links, so a linked folder is never entered and the walk stays
        // inside the tree.
        if (::lstat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth < kCleanMaxDepth) below.push_back(full + "/");
            continue;
        }
        if (!S_ISREG(st.st_mode) || name[0] != '.') continue;
        const bool old = now - static_cast<std::int64_t>(st.st_mtime) > maxAge;
        if (endsWith(name, kRecordSuffix)) {
            ResumeRecord r;
            // A record that cannot be read names no target and is removed at any age.
            bool gone = true;
            if (ReadResumeRecord(full, r)) {
                std::size_t slash = r.target.rfind('/');
                struct stat ft {};
                // A record not beside its target was moved with its folder.
                gone = slash == std::string::npos || ResumeRecordName(r.target) != full ||
                       ::stat(r.target.substr(0, slash).c_str(), &ft) != 0 || !S_ISDIR(ft.st_mode);
            }
            if (old || gone) {
                std::string part =
                    full.substr(0, full.size() - (sizeof kRecordSuffix - 1)) + kPartSuffix;
                ::unlink(part.c_str());
                ::unlink(full.c_str());
                ++removed;
            }
        } else if (IsStaleBesideName(name)) {
            ::unlink(full.c_str());  // a killed run's file, named an instant before its rename
        } else if (endsWith(name, kPartSuffix) && old) {
            std::string record =
                full.substr(0, full.size() - (sizeof kPartSuffix - 1)) + kRecordSuffix;
            struct stat rt {};
            // An old part is deleted here only when it has no record; with one, the record's own
            // entry decides for both.
            if (::lstat(record.c_str(), &rt) != 0) ::unlink(full.c_str());
        }
    }
    ::closedir(dir);
    for (const std::string& f : below) cleanFolder(f, now, maxAge, depth + 1, entries, removed);
}

}  // namespace

int CleanResumeRecords(const std::string& folder, std::int64_t now, std::int64_t maxAgeSeconds) {
    if (folder.empty()) return 0;
    int entries = 0, removed = 0;
    cleanFolder(WithTrailingSlash(folder), now, maxAgeSeconds, 0, entries, removed);
    return removed;
}

}  // namespace tv
