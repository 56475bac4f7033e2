// Download file naming: the four naming modes that turn an address into a
// name relative to the download folder, and the one gate every such name
// passes so that it can never point outside that folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tv {

// The naming modes (setting `filenaming`).
enum FileNaming : int {
    kNamingLong = 0,       // server, path and file
    kNamingShort = 1,      // file only
    kNamingServerDir = 2,  // server folder + file
    kNamingRebuild = 3,    // the server's folder structure
    kNamingNumbered = 4,   // never offered; gives empty names
};

// A name built from an address, made safe to put after the download folder:
// backslashes and slashes both separate folders; empty, "." and ".." parts
// are dropped (so leading separators and climbing are gone); control
// characters become "_", and so does a "." that begins a part (a name from
// outside is never a hidden one); a part longer than 255 bytes keeps its first 255
// (fewer when that would split a UTF-8 character). A name whose last part
// was dropped keeps a trailing "/", so it still names a folder and cannot
// take a file.
std::string SafeDownloadName(std::string_view name);

// Receives the naming warning of an address that is not valid (mode 0).
using NamingLog = std::function<void(const std::string&)>;

// The name of an address under the download folder by naming mode, "/" as
// the folder separator, already through SafeDownloadName. May be empty or end
// in "/" (then it names no file).
std::string doSuck_BuildFilename(std::string_view address, int mode, const NamingLog& log = {});

// Keep Both: the name the n-th copy of `path` takes in its folder, as the
// web browsers name a second download of a file: " (n)" goes before the last
// extension ("a.b.txt" -> "a.b (1).txt"), before ".tar" and its compression's
// extension together ("archive.tar.gz" -> "archive (1).tar.gz"), or at the
// end of a name without one ("README" -> "README (1)"). A dot that begins
// the name starts no extension and becomes "_", so the copy is never a
// hidden file; a name that would pass 255 bytes gives up the end of its stem.
std::string KeepBothName(const std::string& path, int n);

// How many copies Keep Both tries beyond the name itself before it gives up.
inline constexpr int kKeepBothMax = 9999;

// Offers `path`, then KeepBothName(path, 1), (2), ... to `take`, which answers
// 0 when it took the name, EEXIST when the name is taken and any other errno
// to give up. The name taken, or "" with errno set.
std::string ClaimKeepBothName(const std::string& path,
                              const std::function<int(const std::string&)>& take);

}  // namespace tv
