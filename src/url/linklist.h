// The link list: ordered rows kept as bytes, the selection (one row or
// several), and a case-insensitive index so that List_Contains and
// List_AddUnique stay O(1).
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
    // The selected row or the set of selected rows changed; `row` is selected().
    virtual void selectionChanged(int row) = 0;
};

// Hears every change of the rows before or as it happens, with what the
// change takes away, so that it can be put back (the undo history). A hook
// handed a vector of texts that are leaving the list may swap them out and
// keep them; texts left in place are the caller's.
class LinkListRecorder {
  public:
    virtual ~LinkListRecorder() = default;
    virtual void appended(std::size_t first) = 0;  // rows from `first` on are new
    virtual void inserted(std::size_t at) = 0;
    // Rows at these ascending indexes (of the list before) left, with their texts.
    virtual void removed(const std::vector<std::size_t>& at, std::vector<std::string>& texts) = 0;
    virtual void changed(std::size_t at, std::string& old) = 0;  // after setRow
    virtual void moved(std::size_t from, std::size_t to) = 0;
    // All rows are about to be replaced. `discarded`: the list drops `rows`
    // right after the call (clear, assign), so they may be swapped out;
    // otherwise they are edited in place and must be copied.
    virtual void replacing(std::vector<std::string>& rows, bool discarded) = 0;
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

    // Many rows at once, each a single pass over the list. Indexes ascending
    // and in range (others are skipped). removeRows returns the texts that
    // left unless the recorder kept them; insertRows puts texts at the
    // indexes they have in the list afterwards. Both select none.
    std::vector<std::string> removeRows(const std::vector<std::size_t>& at);
    void insertRows(const std::vector<std::size_t>& at, std::vector<std::string>&& texts);
    // The rows trade places with `other` in O(1); selects none.
    void swapRows(std::vector<std::string>& other);
    // Rows from `first` on leave the list, handed back; and appended again.
    std::vector<std::string> takeTail(std::size_t first);
    void appendRows(std::vector<std::string>&& rows);

    // The selected row and the set of selected rows. A single selection is
    // both; with several, selected() is the current one among them (the row
    // that one-row commands act on). Selection follows its rows through
    // inserts and removes; removing the selected row, clear and assign
    // select none; setRow and move keep the selected indexes.
    int selected() const { return selected_; }  // -1 for none
    void select(int row);                       // one row; out of range selects none
    // Ascending; empty for none, {selected()} for a single selection.
    const std::vector<std::size_t>& selection() const { return selection_; }
    // Several rows: any order, duplicates and rows out of range dropped;
    // `current` becomes selected() when it is among them, else the first.
    void setSelection(std::vector<std::size_t> rows, int current);
    std::size_t selectedCount() const { return selection_.size(); }

    bool contains(std::string_view text) const;  // whole row, ASCII case-insensitive

    // Counts the changes to the rows (not to the selection), so that whoever
    // keeps row numbers can tell whether they still fit.
    std::uint64_t revision() const { return revision_; }

    void setObserver(LinkListObserver* observer) { observer_ = observer; }
    void setRecorder(LinkListRecorder* recorder) { recorder_ = recorder; }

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
    void selectNone();
    void selectionMoved(int old);  // after selection_ followed a change
    void shiftSelection(std::size_t at, bool inserted);

    std::vector<std::string> rows_;
    int selected_ = -1;
    std::vector<std::size_t> selection_;
    mutable std::unique_ptr<Index> index_;
    LinkListObserver* observer_ = nullptr;
    LinkListRecorder* recorder_ = nullptr;
    int batchDepth_ = 0;
    bool batchSelection_ = false;  // the set of selected rows changed in the batch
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
// The same for every selected row: the row now at the first removed index
// (or the new last) is selected. One selected row is List_RemoveEntry.
void List_RemoveSelected(LinkList& list);
// The selected rows' texts in order, LF between them (the clipboard's form);
// `each` turns a row into what is copied.
std::string List_SelectedText(const LinkList& list,
                              const std::function<std::string(const std::string&)>& each = {});

// Row arithmetic for dragging. The row under the vertical position y (pixels,
// rounded halves to even) given the row height and the topmost visible row;
// at most the last row, so -1 for an empty list; 0 when rowHeight <= 0.
int ListRowCalc(int rowHeight, double y, int topIndex, int rowCount);
void ListRowMove(LinkList& list, int from, int to);  // nothing when equal or out of range

}  // namespace tv
