// The program's own text files: reading a whole file with the line-end rules
// of every file the program reads (a line ends at CR or CR LF, a lone LF stays
// in the line), splitting text by the same rules, and writing a file so that a
// crash never leaves it half-written.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Host;

// The lines of a text: a line ends at CR or at a CR LF pair; a lone LF stays
// inside its line. A last line without a line end counts; an empty text has
// no lines. The views point into `text`.
std::vector<std::string_view> splitTextLines(std::string_view text);

// Calls fn(line) for every line of `text`, by the same rules, without
// collecting them.
template <typename Fn>
void forEachTextLine(std::string_view text, Fn&& fn) {
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t cr = text.find('\r', start);
        if (cr == std::string_view::npos) {
            fn(text.substr(start));
            return;
        }
        fn(text.substr(start, cr - start));
        start = cr + 1;
        if (start < n && text[start] == '\n') ++start;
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
// nothing behind; elsewhere it is a hidden name beside the target,
// "." + leaf + "." + the process number + "-" + eight random characters +
// `suffix`.
class BesideFile {
  public:
    BesideFile() = default;
    ~BesideFile() { discard(); }
    BesideFile(const BesideFile&) = delete;
    BesideFile& operator=(const BesideFile&) = delete;

    // Opens the new empty file for writing; false with errno.
    bool create(const std::string& target, mode_t mode, const char* suffix = "");
    int fd() const { return fd_; }
    // The hidden name while there is one ("" for a file without a name).
    const std::string& tempName() const { return temp_; }
    // Gives a file without a name its hidden one and closes it: false with
    // errno (a network file system reports a failed write as late as this),
    // and the file is removed then.
    bool close();
    // Closes the file if still open and renames it over the target. False
    // with errno, and the file is removed then.
    bool place();
    // Closes and removes the file, if it is still open or still named.
    void discard();

  private:
    int fd_ = -1;
    bool anonymous_ = false;
    std::string target_;
    std::string dir_;
    std::string leaf_;
    std::string suffix_;
    std::string temp_;
};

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
// The same for a file that only its owner may read (the settings with their
// secrets, the histories, the seen links): a new file is made 0600, and a
// replaced one loses whatever group and others had.
bool writePrivateFileAtomic(const std::string& path, std::string_view bytes);

}  // namespace tv
