// file: addresses on Linux: what a local path is (file, folder, another
// host), the made-up HTTP/1.0 response headers, the folder listing page, and
// the local reader that serves such an address through the engine's
// interface, its body read into a ReadAccount like a remote one.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace tv {

class ReadAccount;

enum class LocalKind : int {
    Nothing = 0,  // nothing readable
    File = 1,
    Listing = 2,  // a folder or a server: its listing page
};

struct LocalProbe {
    LocalKind kind = LocalKind::Nothing;
    int status = 404;    // 200, 403 or 404
    long long size = 0;  // file size (a File)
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

// The open request of a file: address: what it names, the fields of its
// made-up head, and its body. A file is read once, from its start (a second
// read of the same request fails); the listing page reads on from where the
// last read ended.
class LocalRequest {
  public:
    explicit LocalRequest(std::string_view address);
    ~LocalRequest();
    LocalRequest(const LocalRequest&) = delete;
    LocalRequest& operator=(const LocalRequest&) = delete;

    int status() const { return probe_.status; }
    // Of the file or the listing page; 0 for nothing readable.
    long long size() const;
    std::string contentType() const;

    // Reads the body into the account: false when there is nothing to read,
    // reading failed, or the account ended the read false.
    bool read(ReadAccount& account);

  private:
    enum class Reader : int { None, File, Listing, Closed };  // Closed: the file was read

    std::string path_;
    LocalProbe probe_;
    std::string listing_;
    std::size_t listingPos_ = 0;
    Reader reader_ = Reader::None;
    int fd_ = -1;
};

}  // namespace tv
