// The seen-links store: its file format, its limits and the only-new step of
// a Get.
#include "main/seenlinks.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_set>

#include "core/foldedtext.h"
#include "core/strutil.h"
#include "core/textfile.h"

namespace tv {

namespace {

// Remembers for each page address the links found there, so that a Get can keep just the new ones.
// SeenLinks_TakeNew reads the file, compares, and if asked to record replaces the page's entry and
// writes the whole store back. Pages stand with the most recently recorded first, and the limits
// cut from the end. Addresses and links are compared in folded form, and texts with equal folding
// must have equal hashes for the sets to find them.
struct FoldedHashOf {
    std::size_t operator()(std::string_view s) const { return FoldedHash(s); }
};
struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const { return EqualFolded(a, b); }
};
// Views into strings that stay put while the set is used.
using FoldedSet = std::unordered_set<std::string_view, FoldedHashOf, FoldedEqual>;

// The file holds one text per line, so a line break inside a text would be read back as a separate
// record.
bool fitsInALine(std::string_view s) {
    return s.find_first_of("\r\n") == std::string_view::npos;
}

// The bytes a page takes in the file.
std::size_t pageBytes(const SeenPage& p) {
    // The 4 covers the two-character prefix and the CR LF. An address of 20 characters with one
    // link of 10 takes 24 + 14 = 38 bytes. It must match what text() writes.
    std::size_t n = p.address.size() + 4;
    for (const std::string& l : p.links) n += l.size() + 4;
    return n;
}

constexpr std::size_t kHeaderBytes = std::char_traits<char>::length(kSeenLinksHeader) + 2;

// At most `max` bytes of the file; nullopt when it cannot be opened.
std::optional<std::string> readHead(const std::string& path, std::size_t max) {
    const int fd = openRegularFile(path);
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (!f) {
        if (fd >= 0) ::close(fd);
        return std::nullopt;
    }
    std::string data;
    char buf[1 << 16];
    while (data.size() < max) {
        std::size_t want = std::min(sizeof buf, max - data.size());
        std::size_t n = std::fread(buf, 1, want, f);
        if (n == 0) break;
        data.append(buf, n);
    }
    std::fclose(f);
    return data;
}

}  // namespace

void SeenLinks::parse(std::string_view text) {
    pages_.clear();
    std::vector<std::string_view> lines = splitTextLines(text);
    // A missing or different header leaves the store empty, as the pages were cleared before.
    if (lines.empty() || lines.front() != kSeenLinksHeader) return;
    // The texts stay in `text` while the sets look at them.
    FoldedSet addresses;
    FoldedSet links;
    bool taking = false;  // the lines belong to a page that is kept
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.size() < 2 || line[1] != ' ') continue;
        std::string_view value = line.substr(2);
        if (line[0] == 'P') {
            // Reset before the checks, so the links after a rejected page line are skipped and not
            // added to the page before it.
            taking = false;
            if (value.empty() || !fitsInALine(value) || pages_.size() >= limits_.pages) continue;
            // A repeated address is dropped together with its links. The first one wins, which is
            // the more recent, since replace puts pages at the front.
            if (!addresses.insert(value).second) continue;
            pages_.push_back({std::string(value), {}});
            // Duplicates are judged within one page; the same link may stand under several.
            links.clear();
            taking = true;
        } else if (line[0] == 'L' && taking) {
            SeenPage& page = pages_.back();
            std::string_view link = trimSpaces(value);
            if (link.empty() || !fitsInALine(link) || page.links.size() >= limits_.linksPerPage)
                continue;
            if (links.insert(link).second) page.links.emplace_back(link);
        }
    }
    // The loop checks the numbers of pages and links but not the byte limit, which is applied
    // here.
    enforceLimits();
}

std::string SeenLinks::text() const {
    std::size_t n = kHeaderBytes;
    for (const SeenPage& p : pages_) n += pageBytes(p);
    std::string out;
    out.reserve(n);
    out += kSeenLinksHeader;
    out += "\r\n";
    for (const SeenPage& p : pages_) {
        out += "P ";
        out += p.address;
        out += "\r\n";
        for (const std::string& l : p.links) {
            out += "L ";
            out += l;
            out += "\r\n";
        }
    }
    return out;
}

const SeenPage* SeenLinks::find(std::string_view address) const {
    // The returned pointer is valid until pages_ changes, so callers must be done with it before
    // replace.
    for (const SeenPage& p : pages_)
        if (EqualFolded(p.address, address)) return &p;
    return nullptr;
}

void SeenLinks::replace(std::string_view address, const std::vector<std::string>& links) {
    // An unusable address leaves the store as it was.
    if (address.empty() || !fitsInALine(address)) return;
    SeenPage page{std::string(address), {}};
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (EqualFolded(it->address, address)) {
            pages_.erase(it);
            // Stopping here is required, since erase has made the iterator invalid. One match is
            // enough because addresses are unique.
            break;
        }
    }
    FoldedSet seen;
    seen.reserve(links.size());
    // The lower of the two numbers avoids reserving room for links that the limit would cut off.
    page.links.reserve(std::min(links.size(), limits_.linksPerPage));
    for (const std::string& l : links) {
        if (page.links.size() >= limits_.linksPerPage) break;
        std::string_view t = trimSpaces(l);
        if (t.empty() || !fitsInALine(t)) continue;
        if (seen.insert(t).second) page.links.emplace_back(t);
    }
    // Going in at the front makes this the most recent page, the last one the limits would drop.
    pages_.insert(pages_.begin(), std::move(page));
    enforceLimits();
}

void SeenLinks::enforceLimits() {
    if (pages_.size() > limits_.pages) pages_.resize(limits_.pages);
    std::size_t total = kHeaderBytes;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        SeenPage& p = pages_[i];
        const std::size_t bytes = pageBytes(p);
        if (total + bytes <= limits_.bytes) {
            total += bytes;
            continue;
        }
        // With total 30, an address of 20 and a limit of 100, used starts at 54. Links of 16
        // characters add 20 each: 74, 94, then 114 would be too much, so two stay.
        if (i == 0) {
            // The most recent page keeps what fits of its links.
            std::size_t used = total + p.address.size() + 4;
            if (used > limits_.bytes) {
                // If not even the address fits, the store ends up empty, older pages included.
                pages_.clear();
                return;
            }
            std::size_t keep = 0;
            while (keep < p.links.size() && used + p.links[keep].size() + 4 <= limits_.bytes)
                used += p.links[keep++].size() + 4;
            p.links.resize(keep);
            pages_.resize(1);
        } else {
            // Drops this page and everything older, even an older page that would have been small
            // enough.
            pages_.resize(i);
        }
        break;
    }
}

std::string OnlyNewStatus(const OnlyNewCount& count) {
    // With 3 fresh links among 12 the text reads "3 new of 12 links".
    std::string text =
        std::to_string(count.fresh) + " new of " + std::to_string(count.found) + " links";
    if (!count.saved) text += std::string(" (") + kSeenLinksFileName + " could not be written)";
    return text;
}

OnlyNewCount SeenLinks_TakeNew(const std::string& path, std::string_view page,
                               std::vector<std::string>& found, const SeenLinksLimits& limits,
                               bool record) {
    // The list's own reading of the texts: trimmed, empty and duplicate ones dropped.
    std::vector<std::string> unique;
    unique.reserve(found.size());
    {
        FoldedSet seen;
        seen.reserve(found.size());
        for (std::string& s : found) {
            std::string_view t = trimSpaces(s);
            if (t.empty() || !seen.insert(t).second) continue;
            unique.emplace_back(t);
        }
    }
    found.clear();

    SeenLinks store(limits);
    if (std::optional<std::string> text = readHead(path, limits.bytes)) store.parse(*text);
    OnlyNewCount count;
    count.found = unique.size();
    FoldedSet earlier;
    if (const SeenPage* p = store.find(page)) {
        earlier.reserve(p->links.size());
        for (const std::string& l : p->links) earlier.insert(l);
    }
    for (const std::string& s : unique)
        if (!earlier.contains(s)) found.push_back(s);
    count.fresh = found.size();
    if (!record) return count;
    earlier.clear();  // its views point into the store's old set
    store.replace(page, unique);
    count.saved = writePrivateFileAtomic(path, store.text());
    return count;
}

}  // namespace tv
