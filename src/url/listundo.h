// ListUndo: the undo and redo history of one LinkList. A step is whatever
// the list went through between begin() and the matching end() (one user
// command, or one long action from start to finish). It is kept as the list
// hands its changes over: texts that leave the list are moved into the step,
// never copied, and a change of all rows keeps the old row storage whole, so
// undoing it is a swap of two vectors however long the list. Only an edit of
// all rows in place (the filter pad's gathering) costs a copy.
//
// At most kMaxSteps steps are kept, fewer when together they hold more than
// the byte budget (the newest one always stays). A change made outside a
// step, or while one is being undone, ends the history: its steps would no
// longer fit the rows. Steps that leave the history are not freed at once
// (a million strings take longer than a frame): releaseSome frees them a
// slice at a time, and every step's end frees one slice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "url/linklist.h"

namespace tv {

class ListUndo : private LinkListRecorder {
  public:
    static constexpr std::size_t kMaxSteps = 20;
    static constexpr std::size_t kDefaultBudget = std::size_t{512} << 20;  // bytes

    explicit ListUndo(LinkList& list, std::size_t budgetBytes = kDefaultBudget);
    ~ListUndo() override;
    ListUndo(const ListUndo&) = delete;
    ListUndo& operator=(const ListUndo&) = delete;

    // Steps nest; the outermost pair makes one step. A step that changed
    // nothing leaves the history as it was.
    void begin();
    void end();
    bool inStep() const { return depth_ > 0; }
    // For a long action that is to edit every row in place: the open step
    // keeps a copy of all rows, made a slice at a time with `yield` between,
    // so the edit itself needs none. False when the list changed meanwhile
    // (then the edit copies as usual).
    bool keepAllRows(const std::function<void()>& yield);
    class Step {
      public:
        explicit Step(ListUndo& undo) : undo_(undo) { undo_.begin(); }
        ~Step() { undo_.end(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

      private:
        ListUndo& undo_;
    };

    // Neither works inside a step. Undo puts the rows and the selection back
    // as they were before the newest step; redo does that step again.
    bool canUndo() const;
    bool canRedo() const;
    bool undo();
    bool redo();
    void clear();

    std::size_t undoSteps() const { return undo_.size(); }
    std::size_t redoSteps() const { return redo_.size(); }
    std::size_t bytes() const;  // held by both histories, an estimate
    // Frees up to `texts` texts of steps that left the history; whether any
    // are left.
    bool releaseSome(std::size_t texts);
    bool releasing() const { return !released_.empty(); }
    // Told when texts are waiting to be freed (the window then frees them
    // while it is idle).
    std::function<void()> onRelease;
    static constexpr std::size_t kReleaseSlice = 32768;

  private:
    struct Op {
        enum class Kind { Appended, Inserted, Removed, Changed, Moved, Whole } kind = Kind::Whole;
        std::size_t at = 0, to = 0;     // first row / the one index / from and to
        std::vector<std::size_t> rows;  // Removed: ascending indexes
        std::vector<std::string> texts;
    };
    static Op opOf(Op::Kind kind, std::size_t at = 0, std::size_t to = 0);
    struct Selection {
        std::vector<std::size_t> rows;
        int current = -1;
    };
    struct Record {
        std::vector<Op> ops;
        Selection before, after;
        bool whole = false;  // holds a Whole op: later changes need no record
        std::size_t bytes = 0;
    };

    // LinkListRecorder
    void appended(std::size_t first) override;
    void inserted(std::size_t at) override;
    void removed(const std::vector<std::size_t>& at, std::vector<std::string>& texts) override;
    void changed(std::size_t at, std::string& old) override;
    void moved(std::size_t from, std::size_t to) override;
    void replacing(std::vector<std::string>& rows, bool discarded) override;

    // The open step to record into, or null when this change is not to be
    // recorded (replaying, or absorbed by a Whole op); outside a step the
    // history is dropped.
    Record* recording();
    void replay(Record& record, bool backwards);
    Selection selectionNow() const;
    void restore(const Selection& s);
    void trim();
    void drop(std::deque<Record>& from, bool front);  // into released_
    static std::size_t bytesOf(const Record& r);
    bool fresh();  // drops the history when the list changed behind its back

    LinkList& list_;
    std::size_t budget_;
    std::deque<Record> undo_;                         // oldest first
    std::deque<Record> redo_;                         // the next to redo last
    std::vector<std::vector<std::string>> released_;  // texts still to free
    Record open_;
    int depth_ = 0;
    bool replaying_ = false;
    std::uint64_t seen_ = 0;  // the list's revision the history fits
};

}  // namespace tv
