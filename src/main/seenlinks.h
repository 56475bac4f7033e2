// The links that earlier Gets of a page found, kept per page address in the
// program folder, so that a Get can keep only what the page has added since.
// Both the main window's Get and tarvik-grab --new-only read and write it.
//
// The file is line based, each line ended by CR LF (read with the program's
// line-end rules):
//   tarvik seen links 1          the header with the format's version
//   P <page address>             a page, most recently used first
//   L <link>                     one link of the page above, in the order found
// A file without this header, or with another version, reads as empty; a line
// of any other form, a link before the first page, a page seen before (with
// its links) and anything beyond the limits are skipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

inline constexpr const char* kSeenLinksFileName = "seenlinks.txt";
inline constexpr const char* kSeenLinksHeader = "tarvik seen links 1";

// Keeps the file small enough to read and rewrite after every Get. A page's
// links beyond the limits are not kept, so they count as new each time.
struct SeenLinksLimits {
    std::size_t pages = 50;
    std::size_t linksPerPage = 10000;
    // The whole file's text; pages that do not fit are dropped, the least
    // recently used first. Also the most that is read of a file.
    std::size_t bytes = 16u << 20;
};

struct SeenPage {
    std::string address;
    // Unique without regard to case (as the link list compares rows).
    std::vector<std::string> links;
};

class SeenLinks {
  public:
    explicit SeenLinks(SeenLinksLimits limits = {}) : limits_(limits) {}

    // Replaces the pages by those of a file's text (see above).
    void parse(std::string_view text);
    // The file's text; parse(text()) gives the same pages.
    std::string text() const;

    // Most recently used first.
    const std::vector<SeenPage>& pages() const { return pages_; }
    // The page whose address equals `address` without regard to case; null
    // when there is none.
    const SeenPage* find(std::string_view address) const;
    // The page's links become `links` as a whole (trimmed of spaces, empty
    // ones and duplicates dropped) and the page moves first; pages beyond the
    // limits go, the least recently used first. An address or link holding a
    // CR or LF cannot be kept in a line and is left out.
    void replace(std::string_view address, const std::vector<std::string>& links);

  private:
    void enforceLimits();

    SeenLinksLimits limits_;
    std::vector<SeenPage> pages_;
};

// What one Get of a page found and how much of it was new.
struct OnlyNewCount {
    std::size_t fresh = 0;
    std::size_t found = 0;
    bool saved = true;  // false when the store could not be written
};

// The status text after an only-new Get: "3 new of 120 links".
std::string OnlyNewStatus(const OnlyNewCount& count);

// Reads the store file at `path` (a missing or damaged one as empty, or as
// what of it is readable), removes from `found` every text that the page's
// earlier Get found (`found` also loses empty texts and duplicates, trimmed of
// spaces as the list takes them), records the page's whole set and writes the
// store back atomically. record false: the store is only read (a preview).
OnlyNewCount SeenLinks_TakeNew(const std::string& path, std::string_view page,
                               std::vector<std::string>& found, const SeenLinksLimits& limits = {},
                               bool record = true);

}  // namespace tv
