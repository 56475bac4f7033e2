// Working out the last Apply's removals and changes from its filters' notes.
#include "filter/explanation.h"

#include <numeric>

#include "url/linklist.h"

namespace tv {

void ApplyExplanation::begin(const LinkList& list) {
    clear();
    rows_ = list.size();
    list_ = &list;
}

void ApplyExplanation::add(Step step) {
    if (!list_ || finished_) return;
    removed_ += step.removed.size();
    changed_ += step.before.size();
    steps_.push_back(std::move(step));
}

void ApplyExplanation::finish(const LinkList& list) {
    if (list_ != &list) return;
    revision_ = list.revision();
    finished_ = true;
}

void ApplyExplanation::lose() {
    list_ = nullptr;
    finished_ = false;
}

void ApplyExplanation::clear() {
    steps_.clear();
    rows_ = removed_ = changed_ = 0;
    list_ = nullptr;
    revision_ = 0;
    finished_ = false;
}

bool ApplyExplanation::current(const LinkList& list) const {
    return finished_ && list_ == &list && list.revision() == revision_;
}

// The rows are followed through the filters: for each row of the list as a
// filter found it, where it stood before the Apply and which change still
// waits for its text after. That text is the one the next filter to remove
// or change the row was given, or at the end the row itself.
std::vector<ExplainedRow> ApplyExplanation::rows(const LinkList& list) const {
    std::vector<ExplainedRow> out;
    if (!current(list)) return out;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> origin(rows_), waiting(rows_, kNone);
    std::iota(origin.begin(), origin.end(), std::size_t{0});
    std::vector<std::size_t> nextOrigin, nextWaiting;
    out.reserve(removed_ + changed_);
    for (const Step& step : steps_) {
        if (step.fate.size() != origin.size()) return {};
        nextOrigin.clear();
        nextWaiting.clear();
        std::size_t r = 0, c = 0;
        for (std::size_t k = 0; k < step.fate.size(); ++k) {
            const std::uint8_t fate = step.fate[k];
            if (fate == kRowKept) {
                nextOrigin.push_back(origin[k]);
                nextWaiting.push_back(waiting[k]);
                continue;
            }
            const bool removed = fate == kRowRemoved;
            if (removed ? r >= step.removed.size() : c >= step.before.size()) return {};
            const std::string& text = removed ? step.removed[r++] : step.before[c++];
            if (waiting[k] != kNone) out[waiting[k]].after = text;
            out.push_back({origin[k] + 1, step.caption, removed, text, {}});
            if (!removed) {
                nextOrigin.push_back(origin[k]);
                nextWaiting.push_back(out.size() - 1);
            }
        }
        origin.swap(nextOrigin);
        waiting.swap(nextWaiting);
    }
    if (origin.size() != list.size()) return {};
    for (std::size_t j = 0; j < waiting.size(); ++j)
        if (waiting[j] != kNone) out[waiting[j]].after = list.row(j);
    return out;
}

namespace {

void appendField(std::string& line, const std::string& text) {
    line += '\t';
    for (char ch : text) {
        switch (ch) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\n':
                line += "\\n";
                break;
            default:
                line += ch;
        }
    }
}

}  // namespace

std::string ExplanationLine(const ExplainedRow& row) {
    std::string line = row.removed ? "removed" : "changed";
    line += '\t';
    line += std::to_string(row.row);
    appendField(line, row.caption);
    appendField(line, row.before);
    if (!row.removed) appendField(line, row.after);
    return line;
}

}  // namespace tv
