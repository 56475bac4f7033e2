// modFs: the small file-system helpers of the download around the naming:
// trailing separators, the file part of a path, existence tests, creating the
// folders on the way to a file, the test whether a path can take a file, and
// the temporary file a download is written into before it gets its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

class Host;

// Appends "/" unless the text already ends in one; "" gives "/".
std::string EnsureTrailingBackslash(std::string_view text);
// The text after the last "/", or the whole text.
std::string FileNameOfPath(std::string_view path);
// True when a file or folder of that name exists, and also when asking fails
// for another reason than its absence (no permission, a name too long).
bool DirExists(const std::string& name);
// The path names a regular file longer than 0 bytes; any error is "no".
bool FileExistsNonEmpty(const std::string& path);
// Size of a regular file, -1 when there is none.
std::int64_t FileSizeOf(const std::string& path);
// Creates every missing folder on the way to the file `path` (never the root
// and never the file). A failure is shown through the host as a message box
// titled `title`, and the next folder is tried.
void CreateDirectoryPath(const std::string& path, Host* host, const std::string& title);
// True when the path can take a file: false for a path ending in "/" (the
// download folder itself, a folder name), for one the file system cannot
// hold (a NUL byte, a part or a whole too long), and for one whose folder is
// missing or is no folder (its creation failed).
bool IsNotFolder(const std::string& path);

// Creates the file a download streams into: a hidden name beside `path`
// (same folder, so the final rename never crosses file systems), made new
// and exclusively (never an existing file or a symbolic link; a name that is
// taken is passed over for another). Returns its descriptor, open for
// writing, and its name in `temp`; -1 with errno set when the folder cannot
// take it. A fresh file is never truncated, which would make some file
// systems (ext4) flush it at close, costly for large downloads.
int CreateTempBeside(const std::string& path, std::string& temp);
// Whether the folder of `path` lets us put a file in place of the one there.
bool CanReplaceFile(const std::string& path);

}  // namespace tv
