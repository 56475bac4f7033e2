// The program's own text files: reading a whole file with the line-end rule
// of every text the program reads (a line ends at CR LF, LF or a lone CR, so
// the files every other Linux program writes read line by line too),
// splitting text by the same rule, and writing a file so that a crash never
// leaves it half-written. What the program writes ends its lines with CR LF.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Host;

// The line end at or after `from`: where it begins and how long it is (2 for
// CR LF, 1 for a lone LF or a lone CR); at is npos when the rest has none.
struct LineEnd {
    std::size_t at;
    std::size_t length;
};
inline LineEnd NextLineEnd(std::string_view text, std::size_t from) {
    // Both ends are looked for with memchr a piece at a time: fast over long
    // lines, and a text with only one kind of end is never searched to its
    // end for the other kind at every line.
    constexpr std::size_t kPiece = 256;
    const char* p = text.data();
    const std::size_t n = text.size();
    for (std::size_t at = from; at < n; at += kPiece) {
        const std::size_t len = std::min(kPiece, n - at);
        const auto* cr = static_cast<const char*>(std::memchr(p + at, '\r', len));
        const auto* lf = static_cast<const char*>(
            std::memchr(p + at, '\n', cr ? static_cast<std::size_t>(cr - (p + at)) : len));
        if (lf) return {static_cast<std::size_t>(lf - p), 1};
        if (cr) {
            const auto i = static_cast<std::size_t>(cr - p);
            return {i, i + 1 < n && p[i + 1] == '\n' ? std::size_t{2} : 1};
        }
    }
    return {std::string_view::npos, 0};
}

// The lines of a text: a line ends at CR LF, LF or a lone CR. A last line
// without a line end counts; an empty text has no lines. The views point
// into `text`.
std::vector<std::string_view> splitTextLines(std::string_view text);

// Calls fn(line) for every line of `text`, by the same rule, without
// collecting them.
template <typename Fn>
void forEachTextLine(std::string_view text, Fn&& fn) {
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        const LineEnd end = NextLineEnd(text, start);
        if (end.at == std::string_view::npos) {
            fn(text.substr(start));
            return;
        }
        fn(text.substr(start, end.at - start));
        start = end.at + end.length;
    }
}

// Opens a file for reading, the way every file the program reads is opened:
// without waiting (a FIFO or a device at the name would hold the open, and
// then the read, until a writer came: for ever) and only when it is a regular
// file. -1 with errno: EISDIR for a folder, EINVAL for anything else that is
// not a regular file.
int openRegularFile(const std::string& path);

// The whole file as bytes, through openRegularFile; nullopt when it cannot be
// opened or read, with errno telling why.
std::optional<std::string> readFileBytes(const std::string& path);
// The same, yielding through the host after every mebibyte read.
std::optional<std::string> readFileBytes(const std::string& path, Host* host);

// The whole file as one text in which every line is followed by CR LF (the
// last one too); an empty file gives an empty text, an unreadable one nullopt.
// Shows the busy pointer while reading and yields once per line.
std::optional<std::string> File_ReadText(const std::string& path, Host* host);

// A new file written beside its target that takes the target's name only
// when complete. Where the file system allows it the file has no name at all
// while it is written (O_TMPFILE), so a process killed half-way leaves
// nothing behind, and a complete file whose target is free is linked straight
// to it; a file that replaces one (or where the file system has no nameless
// files) takes a hidden name beside the target first,
// "." + leaf + "." + the process number + "-" + eight random characters +
// `suffix`, and is renamed over it.
class BesideFile {
  public:
    BesideFile() = default;
    ~BesideFile() { discard(); }
    BesideFile(const BesideFile&) = delete;
    BesideFile& operator=(const BesideFile&) = delete;

    // Called once, just before the file first takes a hidden name (so that
    // whoever must know of such names hears of them before one exists).
    void onNaming(std::function<void()> call) { onNaming_ = std::move(call); }
    // Opens the new empty file for writing; false with errno.
    bool create(const std::string& target, mode_t mode, const char* suffix = "");
    // The same, but only a file without a name: false (EOPNOTSUPP) where the
    // file system cannot make one, and nothing is made then.
    bool createNameless(const std::string& target, mode_t mode, const char* suffix = "");
    int fd() const { return fd_; }
    // True while the file has no name at all.
    bool nameless() const { return anonymous_ && temp_.empty(); }
    // The hidden name while there is one ("" for a file without a name).
    const std::string& tempName() const { return temp_; }
    // Closes the file: false with errno (a network file system reports a
    // failed write as late as this), and the file is removed then. A file
    // without a name keeps a handle, so that it can still take one.
    bool close();
    // Closes the file if still open and gives it the target's name: linked
    // to it when nothing has that name, renamed over what is there otherwise.
    // False with errno, and the file is removed then.
    bool place();
    // Closes the file if still open and gives it the name `target` only when
    // nothing has that name. False with errno: EEXIST keeps the file for
    // another name, any other failure removes it.
    bool placeAt(const std::string& target);
    // Gives a file without a name the name `name` without replacing
    // anything, and hands over its descriptor (open for writing, or the
    // handle close() kept): from here on the file is the caller's, and
    // nothing here removes it. -1 with errno (EEXIST: something has that
    // name), and the file stays as it was.
    int takeName(const std::string& name);
    // Closes and removes the file, if it is still open or still named.
    void discard();

  private:
    bool begin(const std::string& target, const char* suffix);
    int openNameless(mode_t mode);
    bool giveHiddenName();
    int linkFd() const { return fd_ >= 0 ? fd_ : handle_; }

    int fd_ = -1;
    int handle_ = -1;  // a closed file without a name, kept so that it can take one
    bool anonymous_ = false;
    std::string target_;
    std::string dir_;
    std::string leaf_;
    std::string suffix_;
    std::string temp_;
    std::function<void()> onNaming_;
};

// rename(2) that never replaces: renameat2 with RENAME_NOREPLACE, or where
// the file system lacks it, link(2) and unlink(2) of the old name. 0, or -1
// with errno (EEXIST when something has the new name).
int renameNoReplace(const std::string& from, const std::string& to);

// True for a hidden name of a BesideFile (".part" or no suffix) whose writer
// is no longer running: what a kill in the instant between naming the file
// and renaming it over its target leaves. The program's own writes remove
// such names beside their target, a download run those in its folder.
bool IsStaleBesideName(std::string_view name);

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path`. False on any failure, with errno telling why; no temporary file is
// left behind then. A new
// file gets the usual permissions (0666 less the umask), a replaced one keeps
// its own. A symbolic link (also a chain of them) is followed: the file it
// names is replaced beside itself, and the link stays a link.
bool writeFileAtomic(const std::string& path, std::string_view bytes, bool sync = false);
// The same, yielding through the host after every mebibyte written.
bool writeFileAtomic(const std::string& path, std::string_view bytes, Host* host,
                     bool sync = false);
// writeFileAtomic for bytes made as they are written, so that they never
// stand in memory whole: `fill` hands each piece in order to the sink, which
// returns false once a write failed; `fill` then stops and returns false.
using PieceSink = std::function<bool(std::string_view)>;
bool writeFileAtomicPieces(const std::string& path,
                           const std::function<bool(const PieceSink&)>& fill);
// The same for a file that only its owner may read (the settings with their
// secrets, the histories, the seen links): a new file is made 0600, and a
// replaced one loses whatever group and others had.
bool writePrivateFileAtomic(const std::string& path, std::string_view bytes);

}  // namespace tv
