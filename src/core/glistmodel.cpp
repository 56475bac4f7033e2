// The grouped list's entries and their structural rules.
#include "core/glistmodel.h"

#include "core/strutil.h"

namespace tv {

namespace {
const std::string kNoCaption;
}

GlistModel::GlistModel() = default;

GlistModel::~GlistModel() {
    for (Entry& e : entries_)
        if (e.control) e.control->setList(nullptr);
}

void GlistModel::setEntryIndex(int index) {
    if (index < 0 || index > EntryCount() || index == selected_) return;
    selected_ = index;
    Draw();
}

int GlistModel::insert(int index, Entry entry) {
    if (!valid(index)) index = EntryCount() + 1;
    if (entry.control) entry.control->setList(this);
    entries_.insert(entries_.begin() + (index - 1), std::move(entry));
    return index;
}

void GlistModel::removeOne(int i) {
    if (observer_) observer_->entryRemoving(i, at(i).control.get());
    std::unique_ptr<GlistControl> control = std::move(at(i).control);
    entries_.erase(entries_.begin() + (i - 1));
    if (control) control->setList(nullptr);
}

int GlistModel::SilentAdd(std::string caption, std::unique_ptr<GlistControl> control, int index,
                          int level) {
    Entry e;
    e.level = level;
    e.caption = std::move(caption);
    e.control = std::move(control);
    return insert(index, std::move(e));
}

int GlistModel::EntryAdd(std::string caption, std::unique_ptr<GlistControl> control) {
    int index = EntryCount() + 1, lvl = 0;
    if (valid(selected_)) {
        index = selected_ + EntrySubentriesCount(selected_) + 1;
        lvl = level(selected_);
    }
    index = SilentAdd(std::move(caption), std::move(control), index, lvl);
    at(index).enabled = true;
    selected_ = index;
    Size();
    Draw();
    return index;
}

int GlistModel::EntryAddInto(std::string caption, std::unique_ptr<GlistControl> control) {
    int index = EntryCount() + 1, lvl = 0;
    if (valid(selected_)) {
        index = selected_ + 1;
        lvl = level(selected_) + 1;
        Expand(selected_, false);
    }
    index = SilentAdd(std::move(caption), std::move(control), index, lvl);
    at(index).enabled = true;
    selected_ = index;
    Size();
    Draw();
    return index;
}

void GlistModel::SilentDelete(int index) {
    if (!valid(index)) return;
    for (int n = EntrySubentriesCount(index) + 1; n > 0; --n) removeOne(index);
    if (selected_ > EntryCount()) selected_ = EntryCount();
}

void GlistModel::EntryDelete(int index) {
    SilentDelete(index == -1 ? selected_ : index);
    Size();
    Draw();
}

int GlistModel::level(int i) const {
    return valid(i) ? at(i).level : 0;
}
const std::string& GlistModel::caption(int i) const {
    return valid(i) ? at(i).caption : kNoCaption;
}
bool GlistModel::collapsed(int i) const {
    return valid(i) && at(i).collapsed;
}
bool GlistModel::enabled(int i) const {
    return valid(i) && at(i).enabled;
}

int GlistModel::checked(int i) const {
    if (!enabled(i)) return 0;
    int parent = GetParentEntry(i);
    return parent == 0 || checked(parent) == 1 ? 1 : 2;
}

int GlistModel::entryHeight(int i) const {
    if (!valid(i)) return 0;
    const Entry& e = at(i);
    int h = kRowHeight;
    if (e.control && !e.collapsed) h += (controlHeight ? controlHeight(*e.control) : 0) + 1;
    return h;
}

int GlistModel::top(int i) const {
    if (!valid(i)) return 0;
    int y = 0;
    for (int j = 1; j < i;) {
        y += entryHeight(j);
        j += collapsed(j) ? EntrySubentriesCount(j) + 1 : 1;
    }
    return y;
}

void GlistModel::setLevel(int i, int lvl) {
    if (valid(i)) at(i).level = lvl;
}
void GlistModel::setCaption(int i, std::string text) {
    if (valid(i)) at(i).caption = std::move(text);
}
void GlistModel::setCollapsed(int i, bool c) {
    if (valid(i)) at(i).collapsed = c;
}
void GlistModel::setEntryEnabled(int i, bool e) {
    if (valid(i)) at(i).enabled = e;
}

GlistControl* GlistModel::EntryControl(int i) const {
    return valid(i) ? at(i).control.get() : nullptr;
}

void GlistModel::setEntryControl(int i, std::unique_ptr<GlistControl> control) {
    if (!valid(i)) return;
    if (at(i).control) {
        if (observer_) observer_->controlLeaving(i, at(i).control.get());
        at(i).control->setList(nullptr);
    }
    at(i).control = std::move(control);
    if (at(i).control) at(i).control->setList(this);
}

int GlistModel::EntrySubentriesCount(int i) const {
    if (!valid(i)) return 0;
    int n = 0;
    while (i + n + 1 <= EntryCount() && at(i + n + 1).level > at(i).level) ++n;
    return n;
}

int GlistModel::GetParentEntry(int i) const {
    if (!valid(i)) return 0;
    for (int j = i - 1; j >= 1; --j)
        if (at(j).level < at(i).level) return j;
    return 0;
}

bool GlistModel::isShown(int i) const {
    if (!valid(i)) return false;
    for (int p = GetParentEntry(i); p != 0; p = GetParentEntry(p))
        if (at(p).collapsed) return false;
    return true;
}

bool GlistModel::controlVisible(int i) const {
    return isShown(i) && at(i).control && !at(i).collapsed;
}

void GlistModel::Size() {
    int h = 0;
    for (int j = 1; j <= EntryCount();) {
        h += entryHeight(j);
        j += collapsed(j) ? EntrySubentriesCount(j) + 1 : 1;
    }
    if (h == height_) return;
    height_ = h;
    if (observer_) observer_->heightChanged(h);
}

void GlistModel::Draw() {
    if (observer_) observer_->redraw();
}

void GlistModel::setEnabled(bool on) {
    enabled_ = on;
    for (Entry& e : entries_)
        if (e.control) e.control->setEnabled(on);
    if (observer_) observer_->enabledChanged(on);
}

void GlistModel::Expand(int i, bool c) {
    if (!valid(i)) return;
    at(i).collapsed = c;
    if (!c && observer_) observer_->entryOpen(i);
}

void GlistModel::toggleCollapsed(int i, bool alt) {
    if (!valid(i)) return;
    const bool c = !at(i).collapsed;
    const int parent = GetParentEntry(i), lvl = at(i).level;
    for (int j = 1; j <= EntryCount(); ++j) {
        if (j != i && (!alt || at(j).level != lvl || GetParentEntry(j) != parent)) continue;
        Expand(j, c);
        // A selection among the children would be hidden: it moves up.
        if (c && selected_ > j && selected_ <= j + EntrySubentriesCount(j)) selected_ = j;
    }
    Size();
}

int GlistModel::toggleZoneEnd(int i) const {
    return 15 * level(i) + (HasCheckBoxes ? 34 : 19);
}

int GlistModel::captionLeft(int i) const {
    return 15 * level(i) + (HasCheckBoxes ? 53 : 38);
}

bool GlistModel::Press(int i, int x, bool alt) {
    if (!valid(i)) return false;
    if (AlwaysSelect || x < toggleZoneEnd(i)) {
        if (HasCheckBoxes && x <= 15)
            at(i).enabled = !at(i).enabled;
        else if (at(i).control || EntrySubentriesCount(i) > 0)
            toggleCollapsed(i, alt);
        Draw();
        return false;
    }
    if (selected_ != i) {
        selected_ = i;
        Draw();
    }
    return true;
}

bool GlistModel::canRenameAt(int i, int x) const {
    return valid(i) && !AlwaysSelect && x >= captionLeft(i);
}

bool GlistModel::Rename(int i, std::string_view text) {
    std::string_view t = trimSpaces(text);
    if (!valid(i) || t.empty()) return false;
    at(i).caption = std::string(t);
    Draw();
    return true;
}

int GlistModel::entryAt(int y, int* offset) const {
    if (y < 0) return 0;
    int top = 0;
    for (int j = 1; j <= EntryCount();) {
        int h = entryHeight(j);
        if (y < top + h) {
            if (offset) *offset = y - top;
            return j;
        }
        top += h;
        j += collapsed(j) ? EntrySubentriesCount(j) + 1 : 1;
    }
    return 0;
}

DropZone GlistModel::dropZone(int source, int target, int y) const {
    if (!valid(source) || !valid(target)) return DropZone::None;
    if (target >= source && target <= source + EntrySubentriesCount(source)) return DropZone::None;
    if (y <= 5) return DropZone::Before;
    if (y > 15) return DropZone::After;
    return at(target).control ? DropZone::None : DropZone::Into;
}

bool GlistModel::MoveBlock(int source, int target, DropZone zone) {
    if (zone == DropZone::None || !valid(source) || !valid(target)) return false;
    const int n = EntrySubentriesCount(source) + 1;
    if (target >= source && target < source + n) return false;
    if (zone == DropZone::Into && at(target).control) return false;

    int dest = target, newLevel = at(target).level;
    if (zone == DropZone::Into) {
        dest = target + 1;
        ++newLevel;
    } else if (zone == DropZone::After) {
        dest = target + EntrySubentriesCount(target) + 1;
    }
    const int delta = newLevel - at(source).level;

    std::vector<Entry> block;
    block.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) block.push_back(std::move(at(source + k)));
    entries_.erase(entries_.begin() + (source - 1), entries_.begin() + (source - 1 + n));
    // A place below the block counts after its removal.
    if (dest > source) dest -= n;
    if (target > source) target -= n;
    for (int k = 0; k < n; ++k) {
        block[static_cast<std::size_t>(k)].level += delta;
        entries_.insert(entries_.begin() + (dest - 1 + k),
                        std::move(block[static_cast<std::size_t>(k)]));
    }
    if (zone == DropZone::Into) Expand(target, false);
    selected_ = dest;
    Size();
    Draw();
    return true;
}

}  // namespace tv
