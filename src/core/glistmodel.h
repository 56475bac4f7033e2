// The grouped list's entries without the widget (the model behind Glist): an
// ordered array of nested, collapsible entries, each one row with a caption, a
// check box and at most one hosted control, and every structural rule of the
// list: children and parent from the order and the levels, the checked state
// 0/1/2, adding, silent adding and deleting, collapsing (Alt: the siblings
// too), renaming, the drop zones of a drag and moving a block of entries.
//
// Indexes are 1-based as the pad file counts them; 0 means none, and every
// operation ignores an index out of range (reads give 0 or empty).
//
// Binding a widget: set an observer, paint the shown entries from the reads
// (level, caption, checked, collapsed, controlVisible, top, entryHeight) on
// redraw(), show the hosted editors of controlVisible entries below their
// rows, and feed presses, double-clicks and drops to Press, canRenameAt and
// Rename, dropZone and MoveBlock. controlHeight tells the model how tall a
// hosted editor is; Size() re-measures and reports heightChanged for the
// scroll bar. Operations named Silent* change the entries without telling.
// It sits in the core, below every subsystem, because the filter pad's
// document holds one and the preferences dialog another.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class GlistModel;

// A control hosted by an entry (a filter in the pad, a settings page).
class GlistControl {
  public:
    virtual ~GlistControl() = default;
    // The list that hosts the control, none when it leaves the list.
    virtual void setList(GlistModel* list) { (void)list; }
    // The list's Enabled, passed on to every hosted control.
    virtual void setEnabled(bool enabled) { (void)enabled; }
};

// Told after each change, never during one.
class GlistObserver {
  public:
    virtual ~GlistObserver() = default;
    // Just before entry `index` goes; its control is destroyed right after.
    virtual void entryRemoving(int index, GlistControl* control) {
        (void)index;
        (void)control;
    }
    // setEntryControl is about to destroy the control entry `index` held.
    virtual void controlLeaving(int index, GlistControl* control) {
        (void)index;
        (void)control;
    }
    // An entry was expanded by a click, a drop into it or EntryAddInto.
    virtual void entryOpen(int index) { (void)index; }
    // Size() found a new height in pixels.
    virtual void heightChanged(int height) { (void)height; }
    // Draw(): the rows, their flags or the selection changed; repaint.
    virtual void redraw() {}
    virtual void enabledChanged(bool enabled) { (void)enabled; }
};

// Where a dragged block lands relative to the target entry.
enum class DropZone { None, Before, Into, After };

class GlistModel {
  public:
    static constexpr int kRowHeight = 20;

    GlistModel();
    ~GlistModel();
    GlistModel(const GlistModel&) = delete;
    GlistModel& operator=(const GlistModel&) = delete;

    // Page mode (every press toggles) and check boxes per row; both off at first.
    bool AlwaysSelect = false;
    bool HasCheckBoxes = false;

    void setObserver(GlistObserver* observer) { observer_ = observer; }
    // Height in pixels of a hosted control; none set: 0.
    std::function<int(const GlistControl&)> controlHeight;

    int EntryCount() const { return static_cast<int>(entries_.size()); }
    int EntryIndex() const { return selected_; }
    // A value from 0 to the count that differs from the selection selects and redraws.
    void setEntryIndex(int index);

    // After the selected entry and its children, at its level (no selection:
    // appended at level 0); enabled, expanded, selected; re-measured and
    // redrawn. Returns the new index.
    int EntryAdd(std::string caption, std::unique_ptr<GlistControl> control = nullptr);
    // As the first child of the selected entry, which is expanded (no
    // selection: appended at level 0); selected; re-measured and redrawn.
    int EntryAddInto(std::string caption, std::unique_ptr<GlistControl> control = nullptr);
    // Inserted at `index` (outside 1 to count + 1: appended) with `level`,
    // check box off and expanded; nothing told. Returns the index.
    int SilentAdd(std::string caption, std::unique_ptr<GlistControl> control, int index, int level);
    // The entry and its children, nothing told; the selection is clamped to
    // the new count.
    void SilentDelete(int index);
    // SilentDelete (-1: the selected entry), then re-measure and redraw.
    void EntryDelete(int index);

    // EntryData reads.
    int level(int i) const;
    const std::string& caption(int i) const;
    bool collapsed(int i) const;
    bool enabled(int i) const;  // the entry's own check box
    // 0 check box off; 1 on, and the parent's state is 1 (or there is no
    // parent); 2 on under a parent whose state is 0 or 2.
    int checked(int i) const;
    int top(int i) const;          // pixels: the shown entries before i
    int entryHeight(int i) const;  // the row, plus an open control and its line
    // EntryData writes, without redraw.
    void setLevel(int i, int level);
    void setCaption(int i, std::string caption);
    void setCollapsed(int i, bool collapsed);
    void setEntryEnabled(int i, bool enabled);

    GlistControl* EntryControl(int i) const;
    // Replaces the entry's control (the old one is destroyed, after
    // controlLeaving).
    void setEntryControl(int i, std::unique_ptr<GlistControl> control);

    int EntrySubentriesCount(int i) const;  // the entries after i with a greater level
    int GetParentEntry(int i) const;        // the nearest entry before i with a smaller level
    bool isShown(int i) const;              // no entry it belongs to is collapsed
    bool controlVisible(int i) const;       // shown, not collapsed, has a control

    // Re-measure: the height of all shown entries; heightChanged when it differs.
    void Size();
    int height() const { return height_; }
    // Asks the widget to repaint.
    void Draw();

    // Enables or disables the list and every hosted control.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // --- what the mouse does

    // Expands (false) or collapses entry i; expanding tells entryOpen.
    void Expand(int i, bool collapsed);
    // A click on the expander: the entry (with Alt, every entry on its level
    // under the same parent) takes the opposite state; a selection hidden by
    // the collapse moves to the collapsed entry. Re-measures.
    void toggleCollapsed(int i, bool alt);
    // A left press at x pixels in entry i's row: in the toggle zone (or
    // anywhere in page mode) it toggles the check box (x up to 15, with check
    // boxes) or the expander (entries with children or a control), and
    // redraws; in the caption zone it selects the entry. True when the press
    // arms dragging.
    bool Press(int i, int x, bool alt);
    // Whether a double-click at x opens the rename box (from the caption on).
    bool canRenameAt(int i, int x) const;
    // Commits the rename box: the trimmed text becomes the caption unless it
    // is empty. True when it did.
    bool Rename(int i, std::string_view text);
    // The first x of entry i's caption, and the end of its toggle zone.
    int captionLeft(int i) const;
    int toggleZoneEnd(int i) const;
    // The shown entry at y pixels from the list's top (its row or its open
    // control), with y from that entry's top in `offset`; 0 below the last.
    int entryAt(int y, int* offset = nullptr) const;

    // The drop zone for the block that starts at `source` over `target`, y
    // pixels below the target's top: up to 5 before, beyond 15 (its open
    // control too) after, between them into, for an entry without a control
    // only. None over the block itself.
    DropZone dropZone(int source, int target, int y) const;
    // Moves the block (source and its children) before, into (as the first
    // children; the target is expanded) or after (below its children) the
    // target. Levels shift by one amount, so the block keeps its structure;
    // the first moved entry is selected; re-measured and redrawn. False when
    // nothing moved.
    bool MoveBlock(int source, int target, DropZone zone);

  private:
    struct Entry {
        int level = 0;
        std::string caption;
        bool collapsed = false;
        bool enabled = false;
        std::unique_ptr<GlistControl> control;
    };
    bool valid(int i) const { return i >= 1 && i <= EntryCount(); }
    Entry& at(int i) { return entries_[static_cast<std::size_t>(i - 1)]; }
    const Entry& at(int i) const { return entries_[static_cast<std::size_t>(i - 1)]; }
    int insert(int index, Entry entry);
    void removeOne(int i);

    std::vector<Entry> entries_;
    int selected_ = 0;
    int height_ = 0;
    bool enabled_ = true;
    GlistObserver* observer_ = nullptr;
};

}  // namespace tv
