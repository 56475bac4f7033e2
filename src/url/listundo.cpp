// The undo history: what each change hands over, and playing it back.
#include "url/listundo.h"

#include <algorithm>
#include <utility>

namespace tv {

ListUndo::Op ListUndo::opOf(Op::Kind kind, std::size_t at, std::size_t to) {
    Op op;
    op.kind = kind;
    op.at = at;
    op.to = to;
    return op;
}

ListUndo::ListUndo(LinkList& list, std::size_t budgetBytes)
    : list_(list), budget_(budgetBytes), seen_(list.revision()) {
    list_.setRecorder(this);
}

ListUndo::~ListUndo() {
    list_.setRecorder(nullptr);
}

void ListUndo::begin() {
    if (depth_++ > 0) return;
    fresh();
    open_ = Record{};
    open_.before = selectionNow();
}

void ListUndo::end() {
    if (depth_ == 0 || --depth_ > 0) return;
    if (!open_.ops.empty()) {
        open_.after = selectionNow();
        open_.bytes = bytesOf(open_);
        undo_.push_back(std::move(open_));
        while (!redo_.empty()) drop(redo_, true);
        trim();
    }
    open_ = Record{};
    seen_ = list_.revision();
    releaseSome(kReleaseSlice);
}

bool ListUndo::keepAllRows(const std::function<void()>& yield) {
    if (depth_ == 0 || replaying_ || open_.whole) return false;
    const std::uint64_t revision = list_.revision();
    std::vector<std::string> copy;
    copy.reserve(list_.size());
    for (std::size_t i = 0; i < list_.size(); ++i) {
        copy.push_back(list_.row(i));
        if ((i & 4095) == 4095) {
            yield();
            if (list_.revision() != revision) {
                released_.push_back(std::move(copy));
                if (onRelease) onRelease();
                return false;
            }
        }
    }
    Op op = opOf(Op::Kind::Whole);
    op.texts = std::move(copy);
    open_.ops.push_back(std::move(op));
    open_.whole = true;
    return true;
}

void ListUndo::drop(std::deque<Record>& from, bool front) {
    Record& r = front ? from.front() : from.back();
    bool any = false;
    for (Op& op : r.ops) {
        if (op.texts.empty()) continue;
        released_.push_back(std::move(op.texts));
        any = true;
    }
    if (front)
        from.pop_front();
    else
        from.pop_back();
    if (any && onRelease) onRelease();
}

bool ListUndo::releaseSome(std::size_t texts) {
    while (texts > 0 && !released_.empty()) {
        std::vector<std::string>& v = released_.back();
        const std::size_t n = std::min(texts, v.size());
        v.resize(v.size() - n);
        texts -= n;
        if (v.empty()) released_.pop_back();
    }
    return !released_.empty();
}

bool ListUndo::fresh() {
    if (list_.revision() == seen_) return true;
    clear();
    seen_ = list_.revision();
    return false;
}

bool ListUndo::canUndo() const {
    return depth_ == 0 && !undo_.empty() && list_.revision() == seen_;
}

bool ListUndo::canRedo() const {
    return depth_ == 0 && !redo_.empty() && list_.revision() == seen_;
}

bool ListUndo::undo() {
    if (!canUndo()) {
        if (depth_ == 0) fresh();
        return false;
    }
    Record r = std::move(undo_.back());
    undo_.pop_back();
    {
        LinkList::Batch batch(list_);
        replay(r, true);
        restore(r.before);
    }
    r.bytes = bytesOf(r);
    redo_.push_back(std::move(r));
    trim();
    seen_ = list_.revision();
    return true;
}

bool ListUndo::redo() {
    if (!canRedo()) {
        if (depth_ == 0) fresh();
        return false;
    }
    Record r = std::move(redo_.back());
    redo_.pop_back();
    {
        LinkList::Batch batch(list_);
        replay(r, false);
        restore(r.after);
    }
    r.bytes = bytesOf(r);
    undo_.push_back(std::move(r));
    trim();
    seen_ = list_.revision();
    return true;
}

void ListUndo::clear() {
    while (!undo_.empty()) drop(undo_, true);
    while (!redo_.empty()) drop(redo_, true);
}

std::size_t ListUndo::bytes() const {
    std::size_t total = 0;
    for (const Record& r : undo_) total += r.bytes;
    for (const Record& r : redo_) total += r.bytes;
    return total;
}

// Each op is its own inverse given the texts it holds: what leaves the list
// goes into the op, and comes back from it.
void ListUndo::replay(Record& record, bool backwards) {
    replaying_ = true;
    const std::size_t n = record.ops.size();
    for (std::size_t k = 0; k < n; ++k) {
        Op& op = record.ops[backwards ? n - 1 - k : k];
        switch (op.kind) {
            case Op::Kind::Appended:
                if (backwards)
                    op.texts = list_.takeTail(op.at);
                else
                    list_.appendRows(std::move(op.texts));
                break;
            case Op::Kind::Inserted:
                if (backwards)
                    op.texts = list_.removeRows({op.at});
                else
                    list_.insertRows({op.at}, std::move(op.texts));
                break;
            case Op::Kind::Removed:
                if (backwards)
                    list_.insertRows(op.rows, std::move(op.texts));
                else
                    op.texts = list_.removeRows(op.rows);
                break;
            case Op::Kind::Changed:
                if (op.at < list_.size() && !op.texts.empty()) {
                    std::string now = list_.row(op.at);
                    list_.setRow(op.at, std::move(op.texts.front()));
                    op.texts.front() = std::move(now);
                }
                break;
            case Op::Kind::Moved:
                if (backwards)
                    list_.move(op.to, op.at);
                else
                    list_.move(op.at, op.to);
                break;
            case Op::Kind::Whole:
                list_.swapRows(op.texts);
                break;
        }
    }
    replaying_ = false;
}

ListUndo::Selection ListUndo::selectionNow() const {
    return {list_.selection(), list_.selected()};
}

void ListUndo::restore(const Selection& s) {
    list_.setSelection(s.rows, s.current);
}

void ListUndo::trim() {
    while (undo_.size() > kMaxSteps) drop(undo_, true);
    std::size_t total = bytes();
    while (total > budget_ && undo_.size() + redo_.size() > 1) {
        std::deque<Record>& from = undo_.empty() ? redo_ : undo_;
        total -= from.front().bytes;
        drop(from, true);
    }
}

std::size_t ListUndo::bytesOf(const Record& r) {
    constexpr std::size_t kInline = sizeof(std::string) - 1;  // short texts need no block
    std::size_t total =
        sizeof(Record) + (r.before.rows.capacity() + r.after.rows.capacity()) * sizeof(std::size_t);
    for (const Op& op : r.ops) {
        total += sizeof(Op) + op.rows.capacity() * sizeof(std::size_t) +
                 op.texts.capacity() * sizeof(std::string);
        for (const std::string& t : op.texts)
            if (t.capacity() >= kInline) total += t.capacity() + 1;
    }
    return total;
}

ListUndo::Record* ListUndo::recording() {
    if (replaying_) return nullptr;
    if (depth_ == 0) {
        clear();  // a change nobody recorded: the steps no longer fit
        return nullptr;
    }
    return open_.whole ? nullptr : &open_;
}

void ListUndo::appended(std::size_t first) {
    Record* r = recording();
    if (!r) return;
    // Appends in a row: the first one's tail covers the rest.
    if (!r->ops.empty() && r->ops.back().kind == Op::Kind::Appended) return;
    r->ops.push_back(opOf(Op::Kind::Appended, first));
}

void ListUndo::inserted(std::size_t at) {
    if (Record* r = recording()) r->ops.push_back(opOf(Op::Kind::Inserted, at));
}

void ListUndo::removed(const std::vector<std::size_t>& at, std::vector<std::string>& texts) {
    Record* r = recording();
    if (!r) return;
    Op op = opOf(Op::Kind::Removed);
    op.rows = at;
    op.texts.swap(texts);
    r->ops.push_back(std::move(op));
}

void ListUndo::changed(std::size_t at, std::string& old) {
    Record* r = recording();
    if (!r) return;
    Op op = opOf(Op::Kind::Changed, at);
    op.texts.push_back(std::move(old));
    r->ops.push_back(std::move(op));
}

void ListUndo::moved(std::size_t from, std::size_t to) {
    if (Record* r = recording()) r->ops.push_back(opOf(Op::Kind::Moved, from, to));
}

void ListUndo::replacing(std::vector<std::string>& rows, bool discarded) {
    Record* r = recording();
    if (!r) return;
    Op op = opOf(Op::Kind::Whole);
    if (discarded)
        op.texts.swap(rows);
    else
        op.texts = rows;
    r->ops.push_back(std::move(op));
    r->whole = true;
}

}  // namespace tv
