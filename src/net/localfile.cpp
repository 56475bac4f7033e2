// The file: protocol's view of the local file system: probing a path, the
// made-up headers, the folder listing page, and the local reader.
#include "net/localfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "net/readaccount.h"
#include "url/tarvik_url.h"

namespace tv {

namespace {

// Serves a file: address from the local disk in place of a server. LocalRequest turns the address
// into a path, ProbeLocalPath sorts that path into a file, a listing or nothing, and a listing
// page is built at once, so status, size and type are known before a body is read. read() then
// wraps the open file or the finished page in a BlockSource, from which ReadAccount pulls blocks
// until one comes back empty or the account ends the read. A path that starts with two slashes
// never reaches the disk calls.
constexpr std::size_t kLocalBlock = 1 << 20;

// The file from its start, a block at a time.
class FileSource final : public BlockSource {
  public:
    // The descriptor is only borrowed: LocalRequest::read opens and closes it, and it must stay
    // open as long as this source is used.
    explicit FileSource(int fd) : fd_(fd), buf_(kLocalBlock) {}
    long long next(const char*& p) override {
        while (true) {
            ssize_t r = ::read(fd_, buf_.data(), buf_.size());
            // 0 means the end of the file and is passed on like a length; the bytes behind p hold
            // only until the next call overwrites the buffer.
            if (r >= 0) {
                p = buf_.data();
                return r;
            }
            // A signal that interrupts the read is no failure, so the same read is tried again.
            if (errno != EINTR) return -1;
        }
    }

  private:
    int fd_;
    std::vector<char> buf_;
};

// The listing page from `pos` on, where the last read left it.
class TextSource final : public BlockSource {
  public:
    // Both references point into the LocalRequest, so the position outlives this short-lived
    // source and the next read() goes on from it.
    TextSource(const std::string& text, std::size_t& pos) : text_(text), pos_(pos) {}
    long long next(const char*& p) override {
        std::size_t n = std::min(kLocalBlock, text_.size() - pos_);
        p = text_.data() + pos_;
        pos_ += n;
        return static_cast<long long>(n);
    }

  private:
    const std::string& text_;
    std::size_t& pos_;
};

bool isOtherHost(const std::string& path) {
    return path.size() >= 2 && path[0] == '/' && path[1] == '/';
}

// "//host" or "//host/": a server, listed with its (here: no) shares.
bool isBareServer(const std::string& path) {
    // The search starts behind the two leading slashes: "//host/" has its slash at 6, the last
    // index, and is a server; "//host/a" has it at 6 of 8 characters and is not.
    std::size_t slash = path.find('/', 2);
    return slash == std::string::npos || slash == path.size() - 1;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // The root folder already ends in a slash, so "/" and "etc" give "/etc" and not "//etc".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Where a symbolic link points, as an absolute path; "" when it cannot be read.
std::string linkTarget(const std::string& folder, const std::string& linkPath) {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink(linkPath.c_str(), buf.data(), buf.size());
    // readlink puts no zero byte at the end, so its count has to give the length of the text.
    if (n <= 0) return {};
    std::filesystem::path target(std::string(buf.data(), static_cast<std::size_t>(n)));
    if (target.is_relative()) target = std::filesystem::path(folder) / target;
    // Dots are resolved in the text alone, without asking the disk: folder "/a/b" with target
    // "../c" becomes "/a/c".
    return target.lexically_normal().string();
}

}  // namespace

LocalProbe ProbeLocalPath(const std::string& path) {
    LocalProbe p;
    if (isOtherHost(path)) {
        if (isBareServer(path)) {
            p.kind = LocalKind::Listing;
            p.status = 200;
        }
        return p;
    }
    struct stat st {};
    // stat follows symbolic links, so a link is judged by what it points to; a failure of any sort
    // leaves the 404 the probe starts with.
    if (::stat(path.c_str(), &st) != 0) return p;
    if (S_ISDIR(st.st_mode)) {
        p.kind = LocalKind::Listing;
        p.status = 200;
        return p;
    }
    // A size of 0 counts as nothing readable and keeps status 404.
    if (st.st_size <= 0) return p;
    p.kind = LocalKind::File;
    p.size = st.st_size;
    p.status = 200;
    // A trial open, closed again at once, because stat succeeds even on a file this user may not
    // read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Kind and size stay those of a File, so a refused file still reports its length beside
        // the 403.
        if (errno == EACCES || errno == EPERM) p.status = 403;
    } else {
        ::close(fd);
    }
    return p;
}

std::string BuildDirectoryListing(const std::string& path) {
    std::string page =
        "<html><head><title>TvNetGet Directoryfile</title><meta name=\"generator\" "
        "value=\"TvNetGet\"></head><body>\r\n<h1>Index of " +
        path + "</h1>";
    if (!isOtherHost(path)) {
        std::vector<std::string> names;
        // A folder that cannot be opened gives a page with the heading and no entries.
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string name = e->d_name;
                if (name != ".") names.push_back(std::move(name));
            }
            ::closedir(d);
        }
        // readdir's order depends on the file system; a sorted page is the same
        // on every machine.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            // Comparing ".." with itself must give false, or std::sort would lose the strict order
            // it relies on.
            if (a == "..") return b != "..";
            if (b == "..") return false;
            return a < b;
        });
        for (const std::string& name : names) {
            std::string full = joinPath(path, name);
            std::string target = name;
            struct stat st {};
            // lstat looks at the link itself; stat would show its target, and the link branch
            // would never be taken. If it fails, the plain name stays as the target.
            if (::lstat(full.c_str(), &st) == 0) {
                if (S_ISLNK(st.st_mode)) {
                    std::string abs = linkTarget(path, full);
                    struct stat ts {};
                    // This stat does follow the link; a dangling one fails here and keeps its
                    // address without a closing slash.
                    bool dir =
                        !abs.empty() && ::stat(full.c_str(), &ts) == 0 && S_ISDIR(ts.st_mode);
                    // Normalising keeps a slash that the link text ended with, so one is added
                    // only where it is lacking.
                    if (dir && abs.back() != '/') abs += '/';
                    target = abs.empty() ? std::string() : "file://" + abs;
                } else if (S_ISDIR(st.st_mode)) {
                    target = name + "/";
                }
            }
            page += "<a href=\"" + target + "\">" + name + "</a><br />\r\n";
        }
    }
    // Another host has no shares here, so its page lists nothing.
    page += "</body></html>\r\n";
    return page;
}

std::string LocalHeaderDate(std::time_t t) {
    // Fixed tables keep the names English whatever the locale; tm_wday counts from Sunday as 0 and
    // tm_mon from January as 0, so both index directly.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string LocalResponseHeaders(int status, const std::string& contentType, long long size,
                                 std::time_t now) {
    // Each reason brings its own leading space, which parts it from the number: "HTTP/1.0 404 Not
    // Found".
    const char* reason = status == 200   ? " OK"
                         : status == 403 ? " Forbidden"
                         : status == 404 ? " Not Found"
                                         : " UNKNOWN";
    std::string h = "HTTP/1.0 " + std::to_string(status) + reason + "\r\n";
    h += "Via: FILE/1.0 TvNetGet (FILE-PROTOCOL-HANDLER)\r\n";
    h += "Date: " + LocalHeaderDate(now) + "\r\n";
    h += "Server: Filesystem (Windows/DOS)\r\n";
    h += "Content-Type: " + contentType + "\r\n";
    h += "Content-Length: " + std::to_string(size) + "\r\n";
    return h;
}

// path_ must be declared before probe_, since members are set up in that order and the probe reads
// the path.
LocalRequest::LocalRequest(std::string_view address)
    : path_(FileUrlToPath(address)), probe_(ProbeLocalPath(path_)) {
    if (probe_.kind == LocalKind::Listing) listing_ = BuildDirectoryListing(path_);
}

LocalRequest::~LocalRequest() {
    // read() closes the file itself on return; this covers a read that was left by an exception.
    if (fd_ >= 0) ::close(fd_);
}

long long LocalRequest::size() const {
    switch (probe_.kind) {
        case LocalKind::File:
            return probe_.size;
        case LocalKind::Listing:
            return static_cast<long long>(listing_.size());
        case LocalKind::Nothing:
            break;
    }
    return 0;
}

std::string LocalRequest::contentType() const {
    switch (probe_.kind) {
        case LocalKind::File:
            return "TvNetGetFile/file";
        case LocalKind::Listing:
            return "text/html";
        case LocalKind::Nothing:
            break;
    }
    return "TvNetGetFile/unknown";
}

bool LocalRequest::read(ReadAccount& account) {
    // The reader is chosen on the first call. A failed open leaves it at None, so a later call
    // tries the open again.
    if (reader_ == Reader::None) {
        if (probe_.kind == LocalKind::Listing) {
            reader_ = Reader::Listing;
            listingPos_ = 0;
        } else if (probe_.kind == LocalKind::File) {
            fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ >= 0) reader_ = Reader::File;
        }
    }
    if (reader_ == Reader::Listing) {
        TextSource source(listing_, listingPos_);
        return account.pull(source);
    }
    // Reached with None when there is nothing to read or the open failed, and with Closed on a
    // second read of a file.
    if (reader_ != Reader::File) return false;
    bool ok = false;
    {
        FileSource source(fd_);
        ok = account.pull(source);
    }
    ::close(fd_);
    // Without this the destructor would close the number again, which by then may belong to
    // another open file.
    fd_ = -1;
    reader_ = Reader::Closed;
    return ok;
}

}  // namespace tv
