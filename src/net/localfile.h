// file: addresses on Linux: what a local path is (file, folder, another
// host), the made-up HTTP/1.0 response headers, and the folder listing page.
#pragma once

#include <ctime>
#include <string>

namespace tv {

struct LocalProbe {
    int kind = 0;        // 0 nothing readable, 1 a file, 2 a folder or a server (listing)
    int status = 404;    // 200, 403 or 404
    long long size = 0;  // file size (kind 1)
};

// Looks at a local path as FileUrlToPath gives it. "//host/..." belongs to
// another host: "//host" and "//host/" are a server (listed, without shares),
// anything below is not found; the local file system is never asked.
LocalProbe ProbeLocalPath(const std::string& path);

// The listing page of a folder, or of a server ("//host/"), which has no shares.
// Entries: ".." first, then by name; "." is left out. A subfolder links to
// name + "/", a symbolic link to "file://" + its absolute target (with "/"
// when the target is a folder), anything else to its name.
std::string BuildDirectoryListing(const std::string& path);

// "Ddd, Dd mmm yyyy hh:nn:ss" with English names, local time.
std::string LocalHeaderDate(std::time_t t);

// The response header block of a local address, each line ended by CR LF.
std::string LocalResponseHeaders(int status, const std::string& contentType, long long size,
                                 std::time_t now);

}  // namespace tv
