// The program's own text files: reading a whole file with the line-end rules
// of every file the program reads (a line ends at CR or CR LF, a lone LF stays
// in the line), splitting text by the same rules, and writing a file so that a
// crash never leaves it half-written.
#pragma once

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

// The whole file as bytes; nullopt when it cannot be opened or read, with
// errno telling why (EISDIR for a folder).
std::optional<std::string> readFileBytes(const std::string& path);
// The same, yielding through the host after every mebibyte read.
std::optional<std::string> readFileBytes(const std::string& path, Host* host);

// The whole file as one text in which every line is followed by CR LF (the
// last one too); an empty file gives an empty text, an unreadable one nullopt.
// Shows the busy pointer while reading and yields once per line.
std::optional<std::string> File_ReadText(const std::string& path, Host* host);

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

}  // namespace tv
