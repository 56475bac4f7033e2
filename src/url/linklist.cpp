// The link list model: rows, selection, batched observer notifications and the
// open-addressing index of row numbers behind List_Contains; and the list
// operations built on it.
#include "url/linklist.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/foldedtext.h"
#include "core/strutil.h"
#include "core/textfile.h"

namespace tv {

namespace {

std::uint32_t tagOf(std::string_view s) {
    return static_cast<std::uint32_t>(FoldedHash(s));
}

}  // namespace

// Linear probing over slots that hold a row number and the low 32 bits of the
// row's folded hash. The tag spares most text comparisons, and since the slot
// position is taken from the same low bits, growing never rehashes a text.
// One slot per distinct folded text: a plain append of a duplicate adds none.
struct LinkList::Index {
    struct Slot {
        std::uint32_t tag;
        std::uint32_t row;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Row numbers must fit a slot; a list this long falls back to scanning.
    static constexpr std::size_t kMaxRows = kNone - 1;

    std::vector<Slot> slots = std::vector<Slot>(16, Slot{0, kNone});
    std::size_t used = 0;
    bool stale = false;

    std::size_t mask() const { return slots.size() - 1; }

    // The slot of a row equal to `text`, or else the empty slot where it goes.
    std::size_t probe(const std::vector<std::string>& rows, std::string_view text,
                      std::uint32_t tag, bool& found) const {
        std::size_t i = tag & mask();
        for (;;) {
            const Slot& s = slots[i];
            if (s.row == kNone) {
                found = false;
                return i;
            }
            if (s.tag == tag && EqualFolded(rows[s.row], text)) {
                found = true;
                return i;
            }
            i = (i + 1) & mask();
        }
    }

    void placeNew(std::uint32_t tag, std::uint32_t row) {
        std::size_t i = tag & mask();
        while (slots[i].row != kNone) i = (i + 1) & mask();
        slots[i] = Slot{tag, row};
    }

    static std::size_t capacityFor(std::size_t rows) {
        std::size_t cap = 16;
        while (cap < rows * 2) cap *= 2;  // load at most one half
        return cap;
    }

    void grow() {
        std::vector<Slot> old(slots.size() * 2, Slot{0, kNone});
        old.swap(slots);
        for (const Slot& s : old)
            if (s.row != kNone) placeNew(s.tag, s.row);
    }

    // Adds a row known not to be present, at the slot `probe` returned.
    void add(std::size_t at, std::uint32_t tag, std::uint32_t row) {
        if ((used + 1) * 2 > slots.size()) {
            grow();
            placeNew(tag, row);
        } else {
            slots[at] = Slot{tag, row};
        }
        ++used;
    }

    void reserve(std::size_t rows) {
        std::size_t cap = capacityFor(rows);
        if (cap <= slots.size()) return;
        std::vector<Slot> old(cap, Slot{0, kNone});
        old.swap(slots);
        for (const Slot& sl : old)
            if (sl.row != kNone) placeNew(sl.tag, sl.row);
    }

    void reset() {
        slots.assign(16, Slot{0, kNone});
        slots.shrink_to_fit();
        used = 0;
        stale = false;
    }

    void rebuild(const std::vector<std::string>& rows) {
        slots.assign(capacityFor(rows.size()), Slot{0, kNone});
        used = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            auto tag = tagOf(rows[r]);
            bool found = false;
            std::size_t at = probe(rows, rows[r], tag, found);
            if (!found) add(at, tag, static_cast<std::uint32_t>(r));
        }
        stale = false;
    }
};

namespace {
bool scanContains(const std::vector<std::string>& rows, std::string_view text) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& r) { return iequals(r, text); });
}
}  // namespace

LinkList::LinkList() : index_(std::make_unique<Index>()) {}
LinkList::~LinkList() = default;

void LinkList::indexDirty() {
    index_->stale = true;
}

bool LinkList::contains(std::string_view text) const {
    if (rows_.size() > Index::kMaxRows) return scanContains(rows_, text);
    if (index_->stale) index_->rebuild(rows_);
    bool found = false;
    index_->probe(rows_, text, tagOf(text), found);
    return found;
}

void LinkList::append(std::string text) {
    if (!index_->stale && rows_.size() < Index::kMaxRows) {
        auto tag = tagOf(text);
        bool found = false;
        std::size_t at = index_->probe(rows_, text, tag, found);
        if (!found) index_->add(at, tag, static_cast<std::uint32_t>(rows_.size()));
    }
    rows_.push_back(std::move(text));
    notifyAppended(rows_.size() - 1, 1);
}

void LinkList::appendRows(std::vector<std::string>&& rows) {
    if (rows.empty()) return;
    Batch batch(*this);
    reserve(rows_.size() + rows.size());
    for (std::string& r : rows) append(std::move(r));
    rows.clear();
}

template <typename Text>
bool LinkList::appendUniqueImpl(Text&& text) {
    const std::string_view view = text;
    if (rows_.size() >= Index::kMaxRows) {
        if (scanContains(rows_, view)) return false;
        rows_.emplace_back(std::forward<Text>(text));
        notifyAppended(rows_.size() - 1, 1);
        return true;
    }
    if (index_->stale) index_->rebuild(rows_);
    auto tag = tagOf(view);
    bool found = false;
    std::size_t at = index_->probe(rows_, view, tag, found);
    if (found) return false;
    index_->add(at, tag, static_cast<std::uint32_t>(rows_.size()));
    rows_.emplace_back(std::forward<Text>(text));
    notifyAppended(rows_.size() - 1, 1);
    return true;
}

bool LinkList::appendUnique(std::string_view text) {
    return appendUniqueImpl(text);
}
bool LinkList::takeUnique(std::string&& text) {
    return appendUniqueImpl(std::move(text));
}

void LinkList::takeUniqueAll(std::vector<std::string>& texts) {
    Batch batch(*this);
    // Rebuild first: reserving a stale index does nothing, and a rebuild sizes
    // the table for the rows already there only.
    if (index_->stale) index_->rebuild(rows_);
    reserve(rows_.size() + texts.size());
    if (rows_.size() + texts.size() >= Index::kMaxRows) {
        for (std::string& t : texts) takeUnique(std::move(t));
        return;
    }
    // The table does not grow below (reserved above), so a slot fetched
    // ahead is the slot the lookup will read.
    std::vector<std::uint32_t> tags(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) tags[i] = tagOf(texts[i]);
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i + kAhead < texts.size())
            __builtin_prefetch(&index_->slots[tags[i + kAhead] & index_->mask()]);
        bool found = false;
        std::size_t at = index_->probe(rows_, texts[i], tags[i], found);
        if (found) continue;
        index_->add(at, tags[i], static_cast<std::uint32_t>(rows_.size()));
        rows_.push_back(std::move(texts[i]));
        notifyAppended(rows_.size() - 1, 1);
    }
}

void LinkList::reserve(std::size_t n) {
    rows_.reserve(n);
    if (!index_->stale) index_->reserve(n);
}

void LinkList::insert(std::size_t index, std::string text) {
    if (index > rows_.size()) return;
    if (index == rows_.size()) {
        append(std::move(text));
        return;
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(text));
    indexDirty();
    if (recorder_) recorder_->inserted(index);
    int old = selected_;
    if (selected_ >= static_cast<int>(index)) ++selected_;
    shiftSelection(index, true);
    notifyOther(Change::Reset, 0, 0);
    selectionMoved(old);
}

void LinkList::setRow(std::size_t i, std::string text) {
    if (i >= rows_.size()) return;
    rows_[i].swap(text);
    indexDirty();
    if (recorder_) recorder_->changed(i, text);
    notifyOther(Change::Changed, i, 1);
}

void LinkList::remove(std::size_t i) {
    if (i >= rows_.size()) return;
    std::vector<std::string> gone;
    gone.push_back(std::move(rows_[i]));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    indexDirty();
    if (recorder_) recorder_->removed({i}, gone);
    int old = selected_;
    shiftSelection(i, false);
    if (selected_ == static_cast<int>(i))
        selected_ = selection_.empty() ? -1 : static_cast<int>(selection_.front());
    else if (selected_ > static_cast<int>(i))
        --selected_;
    notifyOther(Change::Removed, i, 1);
    selectionMoved(old);
}

// Keeps selection_ on its rows when row `at` came or went; the change of
// selected_ is the caller's.
void LinkList::shiftSelection(std::size_t at, bool inserted) {
    if (selection_.empty()) return;
    auto first = std::lower_bound(selection_.begin(), selection_.end(), at);
    if (!inserted && first != selection_.end() && *first == at) first = selection_.erase(first);
    for (auto it = first; it != selection_.end(); ++it) inserted ? ++*it : --*it;
    batchSelection_ = true;  // told by selectionMoved
}

// Tells the observer about a selection that followed its rows.
void LinkList::selectionMoved(int old) {
    if (selected_ != old || batchSelection_) {
        if (batchDepth_ == 0) batchSelection_ = false;
        setSelected(selected_);
    }
}

std::vector<std::string> LinkList::removeRows(const std::vector<std::size_t>& at) {
    std::vector<std::size_t> done;
    std::vector<std::string> gone;
    done.reserve(at.size());
    gone.reserve(at.size());
    std::size_t out = 0, next = 0;
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        while (next < at.size() && at[next] < k) ++next;  // unsorted or repeated: skipped
        if (next < at.size() && at[next] == k) {
            done.push_back(k);
            gone.push_back(std::move(rows_[k]));
            ++next;
            continue;
        }
        if (out != k) rows_[out] = std::move(rows_[k]);
        ++out;
    }
    if (done.empty()) return gone;
    rows_.resize(out);
    indexDirty();
    if (recorder_) recorder_->removed(done, gone);
    notifyOther(Change::Reset, 0, 0);
    selectNone();
    return gone;
}

void LinkList::insertRows(const std::vector<std::size_t>& at, std::vector<std::string>&& texts) {
    const std::size_t n = std::min(at.size(), texts.size());
    if (n == 0) return;
    std::vector<std::string> old;
    old.swap(rows_);
    rows_.reserve(old.size() + n);
    std::size_t from = 0, k = 0;
    while (k < n || from < old.size()) {
        if (k < n && at[k] <= rows_.size()) {
            rows_.push_back(std::move(texts[k++]));
        } else if (from < old.size()) {
            rows_.push_back(std::move(old[from++]));
        } else {
            break;  // indexes past the end: the rest go last
        }
    }
    for (; k < n; ++k) rows_.push_back(std::move(texts[k]));
    texts.clear();
    indexDirty();
    notifyOther(Change::Reset, 0, 0);
    selectNone();
}

void LinkList::swapRows(std::vector<std::string>& other) {
    rows_.swap(other);
    index_->stale = true;
    notifyOther(Change::Reset, 0, 0);
    selectNone();
}

std::vector<std::string> LinkList::takeTail(std::size_t first) {
    std::vector<std::string> tail;
    if (first >= rows_.size()) return tail;
    tail.assign(std::make_move_iterator(rows_.begin() + static_cast<std::ptrdiff_t>(first)),
                std::make_move_iterator(rows_.end()));
    rows_.resize(first);
    indexDirty();
    notifyOther(Change::Removed, first, tail.size());
    int old = selected_;
    while (!selection_.empty() && selection_.back() >= first) selection_.pop_back();
    if (selected_ >= static_cast<int>(first))
        selected_ = selection_.empty() ? -1 : static_cast<int>(selection_.front());
    batchSelection_ = true;
    selectionMoved(old);
    return tail;
}

void LinkList::move(std::size_t from, std::size_t to) {
    if (from == to || from >= rows_.size() || to >= rows_.size()) return;
    auto b = rows_.begin();
    auto f = static_cast<std::ptrdiff_t>(from), t = static_cast<std::ptrdiff_t>(to);
    if (from < to)
        std::rotate(b + f, b + f + 1, b + t + 1);
    else
        std::rotate(b + t, b + f, b + f + 1);
    indexDirty();
    if (recorder_) recorder_->moved(from, to);
    std::size_t first = std::min(from, to);
    notifyOther(Change::Changed, first, std::max(from, to) - first + 1);
}

void LinkList::clear() {
    if (recorder_ && !rows_.empty()) recorder_->replacing(rows_, true);
    std::vector<std::string>().swap(rows_);
    index_->reset();
    notifyOther(Change::Reset, 0, 0);
    selectNone();
}

void LinkList::assign(std::vector<std::string> rows) {
    if (recorder_) recorder_->replacing(rows_, true);
    rows_ = std::move(rows);
    indexDirty();
    notifyOther(Change::Reset, 0, 0);
    selectNone();
}

void LinkList::rewrite(const std::function<void(std::vector<std::string>&)>& edit) {
    if (recorder_) recorder_->replacing(rows_, false);
    edit(rows_);
    indexDirty();
    notifyOther(Change::Reset, 0, 0);
    selectNone();
}

void LinkList::select(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) row = -1;
    const bool same = row == -1 ? selection_.empty()
                                : selection_.size() == 1 && selection_.front() == std::size_t(row);
    if (row == selected_ && same) return;
    selection_.clear();
    if (row >= 0) selection_.push_back(static_cast<std::size_t>(row));
    batchSelection_ = true;
    setSelected(row);
}

void LinkList::setSelection(std::vector<std::size_t> rows, int current) {
    std::erase_if(rows, [&](std::size_t r) { return r >= rows_.size(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int want = -1;
    if (!rows.empty())
        want = current >= 0 && std::binary_search(rows.begin(), rows.end(), std::size_t(current))
                   ? current
                   : static_cast<int>(rows.front());
    if (want == selected_ && rows == selection_) return;
    selection_ = std::move(rows);
    batchSelection_ = true;
    setSelected(want);
}

void LinkList::selectNone() {
    if (selected_ == -1 && selection_.empty()) return;
    selection_.clear();
    batchSelection_ = true;
    setSelected(-1);
}

// Stores the selected row and tells the observer; callers compare with the
// old selection first, so a call means it changed.
void LinkList::setSelected(int row) {
    selected_ = row;
    if (batchDepth_ > 0) return;
    batchSelection_ = false;
    if (observer_) observer_->selectionChanged(row);
}

void LinkList::notifyAppended(std::size_t first, std::size_t count) {
    ++revision_;
    if (recorder_) recorder_->appended(first);
    if (batchDepth_ > 0) {
        batchAppended_ = true;
        return;
    }
    if (observer_) observer_->rowsAppended(first, count);
}

void LinkList::notifyOther(Change kind, std::size_t first, std::size_t count) {
    ++revision_;
    if (batchDepth_ > 0) {
        batchOther_ = true;
        return;
    }
    if (!observer_) return;
    switch (kind) {
        case Change::Removed:
            observer_->rowsRemoved(first, count);
            break;
        case Change::Changed:
            observer_->rowsChanged(first, count);
            break;
        case Change::Reset:
            observer_->listReset();
            break;
    }
}

LinkList::Batch::Batch(LinkList& list) : list_(list) {
    if (list_.batchDepth_++ > 0) return;
    list_.batchAppendFrom_ = list_.rows_.size();
    list_.batchSelected_ = list_.selected_;
    list_.batchOther_ = false;
    list_.batchAppended_ = false;
    list_.batchSelection_ = false;
}

LinkList::Batch::~Batch() {
    if (--list_.batchDepth_ > 0) return;
    LinkListObserver* o = list_.observer_;
    const bool selection = list_.batchSelection_ || list_.selected_ != list_.batchSelected_;
    list_.batchSelection_ = false;
    if (!o) return;
    if (list_.batchOther_)
        o->listReset();
    else if (list_.batchAppended_)
        o->rowsAppended(list_.batchAppendFrom_, list_.rows_.size() - list_.batchAppendFrom_);
    if (selection) o->selectionChanged(list_.selected_);
}

bool List_Contains(const LinkList& list, std::string_view text) {
    return list.contains(text);
}

void List_AddUnique(std::string_view text, LinkList& list) {
    std::string_view t = trimSpaces(text);
    if (t.empty()) return;
    list.appendUnique(t);
}

void List_AddUniqueAll(std::vector<std::string>&& texts, LinkList& list) {
    // Trimming first keeps the bulk path to plain lookups.
    for (std::string& t : texts) {
        std::string_view v = trimSpaces(t);
        if (v.size() != t.size()) t = std::string(v);
    }
    std::erase_if(texts, [](const std::string& t) { return t.empty(); });
    list.takeUniqueAll(texts);
    texts.clear();
}

void List_TakeUnique(std::string&& text, LinkList& list) {
    std::string_view t = trimSpaces(text);
    if (t.empty()) return;
    if (t.size() != text.size()) {
        list.appendUnique(t);  // trimmed: a copy of the inner part
        return;
    }
    list.takeUnique(std::move(text));
}

namespace {

std::string joinRows(const LinkList& list, std::string_view between) {
    std::size_t total = 0;
    for (const std::string& r : list.rows()) total += r.size() + between.size();
    std::string out;
    out.reserve(total);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += between;
        out += list.row(i);
    }
    return out;
}

// Adds the pieces between line ends, the last one too (empty after a
// trailing line end): k line ends give k + 1 pieces. `lineEnd` gives the
// position and length of the next line end at or after a position, or npos.
template <class LineEnd>
void addPieces(LinkList& list, std::string_view text, bool unique, LineEnd lineEnd) {
    LinkList::Batch batch(list);
    std::size_t start = 0;
    for (;;) {
        auto [end, length] = lineEnd(text, start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        if (unique)
            List_AddUnique(piece, list);
        else
            list.append(std::string(piece));
        if (last) break;
        start = end + length;
    }
}

}  // namespace

std::string List_ToText(const LinkList& list) {
    return joinRows(list, "\r\n");
}

std::string List_ToClipboardText(const LinkList& list) {
    return joinRows(list, "\n");
}

void List_FromText(LinkList& list, std::string_view text, bool unique) {
    // Only CR LF ends a piece; a lone CR or LF stays inside its piece.
    addPieces(list, text, unique, [](std::string_view t, std::size_t from) {
        return std::pair{t.find("\r\n", from), std::size_t{2}};
    });
}

void List_FromClipboardText(LinkList& list, std::string_view text, bool unique) {
    addPieces(list, text, unique, [](std::string_view t, std::size_t from) {
        const LineEnd end = NextLineEnd(t, from);
        return std::pair{end.at, end.length};
    });
}

bool HasLineEnd(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

void List_Sort(LinkList& list, bool descending) {
    // std::string compares bytes as unsigned char: ordinal order.
    std::vector<std::string> rows = list.rows();
    std::sort(rows.begin(), rows.end());
    if (descending) std::reverse(rows.begin(), rows.end());
    list.assign(std::move(rows));
}

void List_RemoveEntry(LinkList& list, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return;
    list.remove(static_cast<std::size_t>(i));
    if (static_cast<std::size_t>(i) >= list.size()) --i;
    if (i >= 0) list.select(i);
}

void List_RemoveSelected(LinkList& list) {
    if (list.selectedCount() <= 1) {
        List_RemoveEntry(list, list.selected());
        return;
    }
    const std::size_t first = list.selection().front();
    list.removeRows(list.selection());
    if (!list.empty()) list.select(static_cast<int>(std::min(first, list.size() - 1)));
}

std::string List_SelectedText(const LinkList& list,
                              const std::function<std::string(const std::string&)>& each) {
    std::string out;
    for (std::size_t r : list.selection()) {
        if (!out.empty() || r != list.selection().front()) out += '\n';
        out += each ? each(list.row(r)) : list.row(r);
    }
    return out;
}

int ListRowCalc(int rowHeight, double y, int topIndex, int rowCount) {
    if (rowHeight <= 0) return 0;
    double px = roundHalfEven(y);
    // Far-off or undefined positions must not make the conversion undefined.
    if (std::isnan(px)) px = 0;
    px = std::clamp(px, -1e9, 1e9);
    long long row = static_cast<long long>(px) / rowHeight + topIndex;
    row = std::min(row, static_cast<long long>(rowCount) - 1);
    return static_cast<int>(std::max(row, static_cast<long long>(INT_MIN)));
}

void ListRowMove(LinkList& list, int from, int to) {
    if (from == to || from < 0 || to < 0) return;
    list.move(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
}

}  // namespace tv
