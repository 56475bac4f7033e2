// What the last Apply of the filter pad did to the rows, for the pad's "Why?"
// and tarvik-grab --explain. Recording costs the Apply nothing it did not do
// anyway: each filter keeps its notes of the rows' fates and the texts that
// left the list (the removed rows and the changed rows' old texts), which the
// Apply would otherwise free. The rows, each with the caption of the filter
// that removed or changed it and the texts before and after, are worked out
// from those only when asked: the text after a change is what a later filter
// took out of the list, or the row as the Apply left it, so the list must not
// have changed since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tv {

class LinkList;

// What one filter did to one row.
enum RowFate : std::uint8_t { kRowKept = 0, kRowRemoved = 1, kRowChanged = 2 };

struct ExplainedRow {
    std::size_t row = 0;   // from 1, in the list as the Apply found it
    std::string caption;   // the filter entry's own caption
    bool removed = false;  // else changed
    std::string before;    // the text the filter was given
    std::string after;     // a change's new text; empty for a removal
    bool operator==(const ExplainedRow&) const = default;
};

class ApplyExplanation {
  public:
    // One filter that removed or changed rows.
    struct Step {
        std::string caption;
        std::vector<std::uint8_t> fate;    // a RowFate per row of the list as it found it
        std::vector<std::string> removed;  // the removed rows' texts, in row order
        std::deque<std::string> before;    // the changed rows' old texts, in row order
    };

    // An Apply starts over `list`; what was recorded before is dropped.
    void begin(const LinkList& list);
    void add(Step step);
    // The Apply ended, with the list as it is now.
    void finish(const LinkList& list);
    // The list changed under a filter in a way its notes do not tell of.
    void lose();
    void clear();

    // Also when the Apply has not finished, or lost track of the rows.
    bool empty() const { return !finished_ || (removed_ == 0 && changed_ == 0); }
    std::size_t removedCount() const { return removed_; }
    std::size_t changedCount() const { return changed_; }
    // Whether `list` is the one the Apply left, unchanged since, so that
    // rows() can tell of it.
    bool current(const LinkList& list) const;
    // Every removal and change, filter by filter in the order they ran, each
    // filter's in row order; empty when the list is not current.
    std::vector<ExplainedRow> rows(const LinkList& list) const;

    // The kept texts, for the pad to free a piece at a time.
    std::deque<Step>& steps() { return steps_; }

  private:
    // A deque: a vector that grows copies the steps (a deque of texts does
    // not move without throwing), a hundred thousand texts each.
    std::deque<Step> steps_;
    std::size_t rows_ = 0;  // in the list as the Apply found it
    std::size_t removed_ = 0;
    std::size_t changed_ = 0;
    const LinkList* list_ = nullptr;
    std::uint64_t revision_ = 0;
    bool finished_ = false;
};

// One line for a row, as tarvik-grab --explain prints it:
//   removed TAB ROW TAB CAPTION TAB TEXT
//   changed TAB ROW TAB CAPTION TAB BEFORE TAB AFTER
// with a backslash, tab, CR or LF inside a field written as \\, \t, \r, \n.
std::string ExplanationLine(const ExplainedRow& row);

}  // namespace tv
