// The crawl's address lists and their case-insensitive index.
#include "scanner/scanlist.h"

#include <utility>

#include "core/strutil.h"

namespace tv {

// Keeps the entries in a deque and, beside it, a count per address that ignores ASCII case. Adding
// or taking an entry changes both, so a lookup needs only the index. The observer is told last,
// when deque and index agree again.
std::size_t ScanList::FoldedHash::operator()(std::string_view s) const {
    // FNV-1a over the folded bytes.
    std::size_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(asciiLower(c));
        h *= 1099511628211ull;
    }
    return h;
}

// Has to fold exactly as FoldedHash does; otherwise equal addresses could land in different
// buckets and contains would miss them.
bool ScanList::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    return iequals(a, b);
}

bool ScanList::contains(std::string_view address) const {
    return counts_.find(address) != counts_.end();
}

void ScanList::count(const std::string& address) {
    auto it = counts_.find(std::string_view(address));
    if (it == counts_.end())
        counts_.emplace(address, 1);
    else
        ++it->second;
}

void ScanList::uncount(const std::string& address) {
    auto it = counts_.find(std::string_view(address));
    if (it == counts_.end()) return;
    if (--it->second == 0) counts_.erase(it);
}

void ScanList::append(std::string address, int level) {
    count(address);
    entries_.push_back(Entry{std::move(address), level});
    if (observer_) observer_->entriesInserted(entries_.size() - 1, 1);
}

void ScanList::prepend(std::string address, int level) {
    count(address);
    entries_.push_front(Entry{std::move(address), level});
    if (observer_) observer_->entriesInserted(0, 1);
}

ScanList::Entry ScanList::takeFront() {
    Entry e = std::move(entries_.front());
    entries_.pop_front();
    uncount(e.address);
    if (observer_) observer_->entriesRemoved(0, 1);
    return e;
}

void ScanList::clear() {
    entries_.clear();
    counts_.clear();
    if (observer_) observer_->entriesReset();
}

void ScanList::setAllLevels(int level) {
    for (Entry& e : entries_) e.level = level;
}

}  // namespace tv
