// ScanList: one of the site crawl's three address lists (to do, done, the
// cache). Entries keep their order and a level each; entries go in at either
// end and leave at the front. Whether an address is in the list is one probe
// of a case-insensitive index, never a walk over the entries, so a site of a
// hundred thousand pages costs no more per link than a small one.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tv {

// Told after each change; the window's view of the to-do list listens.
class ScanListObserver {
  public:
    virtual ~ScanListObserver() = default;
    virtual void entriesInserted(std::size_t first, std::size_t count) = 0;
    virtual void entriesRemoved(std::size_t first, std::size_t count) = 0;
    virtual void entriesReset() = 0;
};

class ScanList {
  public:
    struct Entry {
        std::string address;
        int level = 0;
    };

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Entry& at(std::size_t i) const { return entries_[i]; }
    const Entry& front() const { return entries_.front(); }

    // Whole-text comparison without regard to ASCII case.
    bool contains(std::string_view address) const;

    void append(std::string address, int level = 0);
    void prepend(std::string address, int level = 0);
    // The first entry, taken out; the list must not be empty.
    Entry takeFront();
    void clear();
    // Every entry gets the level (the take-over of the main list).
    void setAllLevels(int level);

    void setObserver(ScanListObserver* observer) { observer_ = observer; }

  private:
    // ASCII case folded hash and equality, usable with string_view keys
    // without building a folded copy for every probe.
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    void count(const std::string& address);
    void uncount(const std::string& address);

    std::deque<Entry> entries_;
    // How many entries spell each address (the take-over may queue one twice).
    std::unordered_map<std::string, std::size_t, FoldedHash, FoldedEqual> counts_;
    ScanListObserver* observer_ = nullptr;
};

}  // namespace tv
