// Open addressing over slots of a 32-bit hash tag and a key; the slot comes
// from the tag's low bits, so growing never hashes a text again. Hashing and
// comparing fold eight bytes at a time: a million rows of 40 to 80 bytes is
// the size this is for.
#include "filter/foldedcount.h"

#include "core/foldedtext.h"

namespace tv {

namespace {

std::uint32_t tagOf(std::string_view s) {
    return static_cast<std::uint32_t>(FoldedHash(s));
}

}  // namespace

std::size_t FoldedCount::probe(std::string_view text, std::uint32_t tag, bool& found) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.key == kNone) {
            found = false;
            return i;
        }
        if (s.tag == tag && EqualFolded(texts_[s.key], text)) {
            found = true;
            return i;
        }
    }
}

// Room for `keys` keys at a load of at most one half.
void FoldedCount::reserve(std::size_t keys) {
    std::size_t cap = slots_.size();
    while (cap < keys * 2) cap *= 2;
    if (cap == slots_.size()) return;
    std::vector<Slot> old(cap, Slot{0, kNone});
    old.swap(slots_);
    const std::size_t mask = cap - 1;
    for (const Slot& s : old) {
        if (s.key == kNone) continue;
        std::size_t i = s.tag & mask;
        while (slots_[i].key != kNone) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

FoldedCount::Key FoldedCount::insertAt(std::size_t slot, std::string_view text, std::uint32_t tag) {
    Key key = static_cast<Key>(texts_.size());
    texts_.push_back(text);
    counts_.push_back(1);
    if (texts_.size() * 2 > slots_.size()) {
        reserve(texts_.size());
        bool found = false;
        slot = probe(text, tag, found);
    }
    slots_[slot] = Slot{tag, key};
    return key;
}

void FoldedCount::addAll(const std::vector<std::string>& rows, std::vector<Key>& rowKeys,
                         const std::function<void()>& tick) {
    constexpr std::size_t kTickEvery = 4096;
    reserve(texts_.size() + rows.size());
    texts_.reserve(texts_.size() + rows.size());
    counts_.reserve(texts_.size() + rows.size());
    std::vector<std::uint32_t> tags(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        tags[i] = tagOf(rows[i]);
        if (tick && i % kTickEvery == kTickEvery - 1) tick();
    }
    rowKeys.resize(rows.size());
    // The table does not grow below (reserved above): a slot fetched ahead
    // of its lookup is the one the lookup reads.
    constexpr std::size_t kAhead = 16;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + kAhead < rows.size()) __builtin_prefetch(&slots_[tags[i + kAhead] & mask]);
        bool found = false;
        std::size_t slot = probe(rows[i], tags[i], found);
        if (found) {
            Key key = slots_[slot].key;
            ++counts_[key];
            rowKeys[i] = key;
        } else {
            rowKeys[i] = insertAt(slot, rows[i], tags[i]);
        }
        if (tick && i % kTickEvery == kTickEvery - 1) tick();
    }
}

FoldedCount::Key FoldedCount::add(std::string_view text) {
    std::uint32_t tag = tagOf(text);
    bool found = false;
    std::size_t slot = probe(text, tag, found);
    if (found) {
        Key key = slots_[slot].key;
        ++counts_[key];
        return key;
    }
    return insertAt(slot, text, tag);
}

FoldedCount::Key FoldedCount::find(std::string_view text) const {
    bool found = false;
    std::size_t slot = probe(text, tagOf(text), found);
    return found ? slots_[slot].key : kNone;
}

}  // namespace tv
