// A count of texts compared without regard to ASCII case, for "Remove Double
// Entries": the pad asks, for every row, whether another row equals a text,
// and keeps the count current as rows go and change, so one filter costs one
// pass over the list instead of a search of the whole list per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class FoldedCount {
  public:
    using Key = std::uint32_t;  // one per distinct folded text
    static constexpr Key kNone = 0xFFFFFFFFu;

    // Counts every row; rowKeys[i] is the key of rows[i]. The rows' texts
    // must stay in place while the count is used. `tick`, when given, runs
    // after every few thousand rows (the pad lets the window breathe there).
    void addAll(const std::vector<std::string>& rows, std::vector<Key>& rowKeys,
                const std::function<void()>& tick = {});
    // Counts one more text equal to `text`, which must stay in place too.
    Key add(std::string_view text);
    // The key of the texts equal to `text`; kNone when none was ever added.
    Key find(std::string_view text) const;
    std::uint32_t count(Key key) const { return counts_[key]; }
    void drop(Key key) { --counts_[key]; }

  private:
    struct Slot {
        std::uint32_t tag;
        Key key;
    };
    std::size_t probe(std::string_view text, std::uint32_t tag, bool& found) const;
    Key insertAt(std::size_t slot, std::string_view text, std::uint32_t tag);
    void reserve(std::size_t keys);

    std::vector<Slot> slots_ = std::vector<Slot>(16, Slot{0, kNone});
    std::vector<std::string_view> texts_;  // by key
    std::vector<std::uint32_t> counts_;    // by key
};

}  // namespace tv
