// The link list: ordered rows kept as bytes, a single selection, and a
// case-insensitive index so that List_Contains and List_AddUnique stay O(1).
// Views listen through LinkListObserver; a Batch groups many changes into one
// notification. Also the list operations that work on any list: adding without
// duplicates, text round trips, sorting, and the row arithmetic of dragging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// Told after each change, never during one. Inside a Batch nothing is told
// until the outermost Batch ends.
class LinkListObserver {
  public:
    virtual ~LinkListObserver() = default;
    virtual void rowsAppended(std::size_t first, std::size_t count) = 0;
    virtual void rowsRemoved(std::size_t first, std::size_t count) = 0;
    virtual void rowsChanged(std::size_t first, std::size_t count) = 0;
    virtual void listReset() = 0;  // anything may have changed
    virtual void selectionChanged(int row) = 0;
};

// Owns the rows, the selected row and the case-insensitive index over the rows.
// The index holds row numbers only (no second copy of the texts); appends keep
// it current, every other change marks it stale and the next lookup rebuilds it.
class LinkList {
  public:
    LinkList();
    ~LinkList();
    LinkList(const LinkList&) = delete;
    LinkList& operator=(const LinkList&) = delete;

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const std::string& row(std::size_t i) const { return rows_[i]; }
    const std::vector<std::string>& rows() const { return rows_; }

    // Changes with an index out of range do nothing.
    void append(std::string text);  // as it is, no trimming, duplicates allowed
    // Appends unless some row equals the text without regard to case; returns
    // whether it appended. One index probe, where contains + append take two.
    bool appendUnique(std::string_view text);
    bool takeUnique(std::string&& text);  // appendUnique, taking the text over
    // takeUnique for many texts at once, in order; the index lookups of texts
    // further on are fetched ahead, which pays on big lists.
    void takeUniqueAll(std::vector<std::string>& texts);
    void insert(std::size_t index, std::string text);  // index == size() appends
    void setRow(std::size_t i, std::string text);
    void remove(std::size_t i);
    // Row `to` takes the text of row `from`; the rows between shift by one.
    void move(std::size_t from, std::size_t to);
    void clear();
    void assign(std::vector<std::string> rows);
    // Hands the rows to `edit` for a change of many rows in one go (the filter
    // pad gathers its kept rows this way, instead of removing them one by one,
    // each removal shifting the rest). Selects none; observers hear one
    // listReset.
    void rewrite(const std::function<void(std::vector<std::string>&)>& edit);
    // Room for n rows, in the list and in its index, so a big paste does not
    // regrow either.
    void reserve(std::size_t n);

    // Selection follows its row through inserts and removes; removing the
    // selected row, clear and assign select none; setRow and move keep the
    // selected index.
    int selected() const { return selected_; }  // -1 for none
    void select(int row);                       // out of range selects none

    bool contains(std::string_view text) const;  // whole row, ASCII case-insensitive

    // Counts the changes to the rows (not to the selection), so that whoever
    // keeps row numbers can tell whether they still fit.
    std::uint64_t revision() const { return revision_; }

    void setObserver(LinkListObserver* observer) { observer_ = observer; }

    // While a Batch is alive, observers hear nothing; at its end they get one
    // rowsAppended (only appends happened) or one listReset, followed by one
    // selectionChanged when the selected row differs from the one at the start.
    class Batch {
      public:
        explicit Batch(LinkList& list);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        LinkList& list_;
    };

  private:
    template <typename Text>
    bool appendUniqueImpl(Text&& text);
    struct Index;
    enum class Change { Removed, Changed, Reset };
    void indexDirty();
    void notifyAppended(std::size_t first, std::size_t count);
    void notifyOther(Change kind, std::size_t first, std::size_t count);
    void setSelected(int row);

    std::vector<std::string> rows_;
    int selected_ = -1;
    mutable std::unique_ptr<Index> index_;
    LinkListObserver* observer_ = nullptr;
    int batchDepth_ = 0;
    std::size_t batchAppendFrom_ = 0;
    int batchSelected_ = -1;
    bool batchOther_ = false;
    bool batchAppended_ = false;
    std::uint64_t revision_ = 0;
};

// The module operations, usable on any list.
bool List_Contains(const LinkList& list, std::string_view text);
// Trimmed of spaces; empty texts and texts already in the list (without regard
// to case) are dropped; otherwise appended as the last row.
void List_AddUnique(std::string_view text, LinkList& list);
// List_AddUnique, taking the text over (no copy when it needs no trimming).
void List_TakeUnique(std::string&& text, LinkList& list);
// List_TakeUnique for every text, in order; `texts` is left empty.
void List_AddUniqueAll(std::vector<std::string>&& texts, LinkList& list);
std::string List_ToText(const LinkList& list);  // CR LF between rows, none after the last
// Pieces between CR LF, in order; a trailing CR LF yields one empty last piece,
// an empty text one empty piece. Unique: each through List_AddUnique; plain:
// appended as they are.
void List_FromText(LinkList& list, std::string_view text, bool unique);
// The clipboard's forms of the two: every other program on the desktop writes
// and reads LF, so there CR LF, LF and a lone CR each end a piece (with the
// consequences above), and the rows go out with LF between them.
void List_FromClipboardText(LinkList& list, std::string_view text, bool unique);
std::string List_ToClipboardText(const LinkList& list);
// Whether a clipboard text holds a line end of any of those kinds.
bool HasLineEnd(std::string_view text);
// Ordinal byte order, case-sensitive ("B" before "a"); descending is the reverse.
void List_Sort(LinkList& list, bool descending);
// Removes row i and keeps a selection: row i, or the new last row when i was
// the last; none when the list is now empty. Out of range: nothing.
void List_RemoveEntry(LinkList& list, int i);

// Row arithmetic for dragging. The row under the vertical position y (pixels,
// rounded halves to even) given the row height and the topmost visible row;
// at most the last row, so -1 for an empty list; 0 when rowHeight <= 0.
int ListRowCalc(int rowHeight, double y, int topIndex, int rowCount);
void ListRowMove(LinkList& list, int from, int to);  // nothing when equal or out of range

}  // namespace tv
