// The filter pad's document operations and the application of its filters.
#include "filter/filterpad.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <system_error>

#include "core/host.h"
#include "core/settings.h"
#include "core/strutil.h"
#include "core/textfile.h"
#include "filter/foldedcount.h"
#include "filter/padfile.h"
#include "url/linklist.h"

namespace tv {

namespace {

const char kLowResources[] =
    "Your system is on low Resources for tarvik. If your system has Physical Memory free a lot, "
    "your system needs to reboot. Tarvik will continue to work, but the Filterdeck won't be "
    "complete. It's a pitty with windows.";
const char kAddFailed[] =
    "Error occured. Failed to add a Filter to the FilterDeck. Please send a Screenshot to the "
    "developer. Thanks.";

// For filters that never ask the list.
class NoSearch final : public FilterListView {
  public:
    bool containsOther(std::size_t, std::string_view) const override { return false; }
};

// The list as it stands at the examined row, for "Remove Double Entries": a
// count of every row's folded text, kept current as rows go or change. The
// examined row is still in the list, so it is taken off the count of its own
// text.
class CountedRows final : public FilterListView {
  public:
    CountedRows(const std::vector<std::string>& rows, const std::function<void()>& tick) {
        count.addAll(rows, keys, tick);
    }

    bool containsOther(std::size_t, std::string_view text) const override {
        FoldedCount::Key k = iequals(text, row) ? rowKey : count.find(text);
        if (k == FoldedCount::kNone) return false;
        std::uint32_t n = count.count(k);
        if (k == rowKey) --n;
        return n > 0;
    }

    FoldedCount count;
    std::vector<FoldedCount::Key> keys;  // by row
    std::string_view row;                // the examined row's text
    FoldedCount::Key rowKey = FoldedCount::kNone;
};

// The kept rows are gathered in pieces, the window running in between
// (the rows between those gathered and the next piece are empty meanwhile).
// The texts of removed rows and the replaced texts of changed ones leave the
// list into `gone` and `changed`, and are freed from there a few thousand at
// a time: freeing a hundred thousand strings scattered over the heap takes
// longer than the window may stand still. False when the list changed
// under the gathering.
bool GatherKept(Host& host, LinkList& links, const std::vector<std::uint8_t>& fate,
                std::size_t removed, std::deque<std::string>& changed,
                std::vector<std::string>& gone) {
    const std::size_t n = fate.size();
    gone.reserve(removed);
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    std::size_t k = 0, out = 0, c = 0;
    while (k < n && links.size() == n) {
        links.rewrite([&](std::vector<std::string>& r) {
            for (const std::size_t end = std::min(n, k + kPiece); k < end; ++k) {
                if (fate[k] == kRowRemoved) {
                    gone.push_back(std::move(r[k]));
                    continue;
                }
                // A changed row's old text goes into `changed` in exchange
                // for the new one.
                if (fate[k] == kRowChanged) r[k].swap(changed[c++]);
                if (out != k) r[out] = std::move(r[k]);
                ++out;
            }
            if (k == n) r.resize(out);
        });
        host.yield();
    }
    return k == n;
}

}  // namespace

FilterPad::FilterPad(Host& host, const Settings& settings, FilterPadEnv& env,
                     FilterPadProgress& progress, std::string defaultFile)
    : host_(host),
      settings_(settings),
      env_(env),
      progress_(progress),
      defaultFile_(std::move(defaultFile)) {
    list_.HasCheckBoxes = true;
}

FilterPad::~FilterPad() = default;

FilterGen* FilterPad::filterAt(int i) const {
    return dynamic_cast<FilterGen*>(list_.EntryControl(i));
}

bool FilterPad::isActiveFilter(int i) const {
    return list_.checked(i) == 1 && filterAt(i) != nullptr;
}

// --- lifetime

void FilterPad::Load() {
    loaded_ = true;
    Read();
}

std::string FilterPad::Unload() {
    if (applying_) return {};
    std::string error = Save();
    ClearFilterDeck();
    loaded_ = false;
    return error;
}

std::string FilterPad::Save() {
    if (defaultFile_.empty()) return {};
    std::string text = WriteFilterDeck(list_) + "\r\n";
    if (writeFileAtomic(defaultFile_, text)) return {};
    return "The FilterDeck could not be saved to " + defaultFile_ + ": " + std::strerror(errno);
}

void FilterPad::Read() {
    if (!defaultFile_.empty()) ReadFile(defaultFile_);
}

void FilterPad::ReadFile(const std::string& path) {
    if (applying_) return;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size == 0) return;
    std::optional<std::string> text = File_ReadText(path, &host_);
    if (text && !text->empty()) ReadFilterDeck(*text, *this);
}

// --- the document

int FilterPad::AddGroup() {
    if (applying_) return 0;
    ++groupCounter_;
    return list_.EntryAdd("Group " + std::to_string(groupCounter_));
}

std::unique_ptr<FilterGen> FilterPad::createFilter(std::string_view type) {
    const std::string name = "Filter" + std::to_string(filterCounter_ + 1);
    std::unique_ptr<FilterGen> filter;
    std::string failure;
    try {
        filter = makeFilter ? makeFilter(name) : std::make_unique<FilterGen>(settings_, name);
        if (!filter) failure = std::string(kAddFailed) + "\r\n#0 ";
    } catch (const std::bad_alloc&) {
        host_.message({kLowResources, env_.messageTitle(), MsgButtons::Ok, MsgIcon::Critical, 0});
        return nullptr;
    } catch (const std::system_error& e) {
        failure =
            std::string(kAddFailed) + "\r\n#" + std::to_string(e.code().value()) + " " + e.what();
    } catch (const std::exception& e) {
        failure = std::string(kAddFailed) + "\r\n#0 " + e.what();
    }
    if (!failure.empty()) {
        host_.message({failure, env_.messageTitle(), MsgButtons::Ok, MsgIcon::Critical, 0});
        return nullptr;
    }
    ++filterCounter_;
    filter->setFilter(type);
    return filter;
}

int FilterPad::AddFilter(std::string_view type) {
    if (applying_) return 0;
    std::unique_ptr<FilterGen> filter = createFilter(type);
    if (!filter) return 0;
    int i = list_.EntryAdd(std::string(type), std::move(filter));
    bool expanded = false;
    for (int p = list_.GetParentEntry(i); p != 0; p = list_.GetParentEntry(p)) {
        if (!list_.collapsed(p)) continue;
        list_.Expand(p, false);
        expanded = true;
    }
    if (expanded) {
        list_.Size();
        list_.Draw();
    }
    return i;
}

bool FilterPad::DeleteSelected() {
    if (applying_) return false;
    const int i = list_.EntryIndex();
    bool removed = false;
    if (list_.EntryCount() > 0 && i > 0) {
        const int n = list_.EntrySubentriesCount(i);
        std::string text = "Delete '" + list_.caption(i) + "'";
        if (n > 0) text += " with its " + std::to_string(n) + " Subitem(s)";
        text += " ? This can not be undone.";
        if (host_.message({text, kCaption, MsgButtons::OkCancel, MsgIcon::Question, 0}) !=
            MsgResult::Ok)
            return false;
        for (int k = i + n; k >= i; --k) RemoveEntry(k);
        removed = true;
    }
    list_.Size();
    list_.Draw();
    return removed;
}

void FilterPad::RemoveEntry(int i) {
    // The list tells its observer before the entry and its control go.
    list_.SilentDelete(i);
}

void FilterPad::ClearFilterDeck() {
    for (int i = list_.EntryCount(); i >= 1; --i) RemoveEntry(i);
    list_.Size();
    list_.Draw();
}

// --- applying

void FilterPad::DoApply() {
    if (!loaded_) Load();
    if (applying_) return;
    applying_ = true;
    BusyGuard busy(&host_);
    env_.setState(kStateFilterApplies);
    env_.setLinksVisible(false);
    stop_ = false;
    list_.setEnabled(false);
    dropExplanation();
    recording_ = explaining_;
    if (recording_) explanation_.begin(env_.links());

    int active = 0;
    for (int i = 1; i <= list_.EntryCount(); ++i)
        if (isActiveFilter(i)) ++active;
    if (active > 0) {
        progress_.setSteps(active);
        progress_.setMode(1);
        int ran = 0;
        for (int i = 1; i <= list_.EntryCount() && !stop_; ++i) {
            if (!isActiveFilter(i)) continue;
            progress_.setStep(ran);
            ApplyFilter(i);
            ++ran;
            host_.yield();
        }
    }

    if (recording_) explanation_.finish(env_.links());
    recording_ = false;
    list_.setEnabled(true);
    // Redrawing every editor and laying out a long list again would hold the
    // window still for both in one event pass; the editors get one of their
    // own.
    host_.idle(0);
    env_.setLinksVisible(true);
    env_.setState(kStateIdle);
    applying_ = false;
}

// Every row is tested once against the list as it stands at that row. The
// rows stay in place while the filter runs; their fates are noted and the
// kept rows are gathered in one pass at the end, so a removal never shifts
// the rest of the list and the count of texts can point into the rows.
void FilterPad::ApplyFilter(int i) {
    FilterGen* filter = filterAt(i);
    if (!filter) return;
    LinkList& links = env_.links();
    const std::size_t n = links.size();
    if (n == 0) return;

    const std::string type(filter->Filter());
    std::string status = list_.caption(i);
    if (type != status) status += " (" + type + ")";
    progress_.SetBoth(status + "...", 0);

    const std::vector<std::string>& rows = links.rows();
    NoSearch noSearch;
    std::unique_ptr<CountedRows> counted;
    if (filter->searchesList())
        counted = std::make_unique<CountedRows>(rows, [this] { host_.yield(); });
    const FilterListView& view = counted ? static_cast<const FilterListView&>(*counted) : noSearch;

    std::vector<std::uint8_t> fate(n, kRowKept);
    std::deque<std::string> changed;  // in row order; a deque keeps their places
    std::size_t kept = 0;             // the examined row's index in the list as it stands
    std::size_t removed = 0;
    int percent = 0;
    // The percent changes a hundred times in all: it is worked out again only
    // from a row or two before the one where it can next change.
    std::size_t recheck = 0;
    std::string text;
    for (std::size_t k = 0; k < n; ++k) {
        if (k >= recheck) {
            const double count = static_cast<double>(n);
            int p = static_cast<int>(roundHalfEven(100.0 / count * static_cast<double>(k + 1)));
            if (p != percent) progress_.setPercent(percent = p);
            const double next = (p + 0.5) * count / 100.0;  // 100 / N * (k + 1) reaches p + 0.5
            recheck =
                next > static_cast<double>(k + 2) ? static_cast<std::size_t>(next) - 2 : k + 1;
        }
        host_.yield();
        if (stop_) break;
        // Nothing may change the list while the filter runs; if something did,
        // the notes no longer fit the rows and the filter leaves them alone.
        if (links.size() != n) {
            explanation_.lose();
            return;
        }
        text.assign(rows[k]);
        if (counted) {
            counted->row = rows[k];
            counted->rowKey = counted->keys[k];
        }
        int verdict = filter->FilteringLink(kept, text, view);
        if (verdict == kVerdictRemove) {
            fate[k] = kRowRemoved;
            ++removed;
            if (counted) counted->count.drop(counted->rowKey);
        } else if (verdict == kVerdictChanged) {
            fate[k] = kRowChanged;
            changed.push_back(std::move(text));
            if (counted) {
                counted->count.drop(counted->rowKey);
                counted->count.add(changed.back());
            }
            ++kept;
        } else {
            ++kept;
        }
    }

    std::vector<std::string> gone;
    const bool gathered =
        (removed == 0 && changed.empty()) || GatherKept(host_, links, fate, removed, changed, gone);
    progress_.SetBoth(type + " done.", 100);
    if (recording_ && (removed > 0 || !changed.empty())) {
        // The texts that left the list are the explanation's, instead of
        // being freed here.
        if (!gathered)
            explanation_.lose();
        else
            explanation_.add(
                {list_.caption(i), std::move(fate), std::move(gone), std::move(changed)});
    }
    freeYielding(gone);
    freeYielding(changed);
}

template <class Texts>
void FilterPad::freeYielding(Texts& texts) {
    constexpr std::size_t kYieldEvery = 4096;
    for (std::size_t k = 1; !texts.empty(); ++k) {
        texts.pop_back();
        if (k % kYieldEvery == 0) host_.yield();
    }
}

// The kept texts may be a million strings: they are freed as the Apply's
// own are, a few thousand at a time.
void FilterPad::dropExplanation() {
    for (ApplyExplanation::Step& step : explanation_.steps()) {
        freeYielding(step.removed);
        freeYielding(step.before);
    }
    explanation_.clear();
}

void FilterPad::Reset() {
    if (!loaded_) Load();
    if (applying_) return;
    BusyGuard busy(&host_);
    const int state = env_.State();
    env_.setState(kStateBusy);
    dropExplanation();
    env_.setLinksVisible(false);
    env_.links().assign(resetCopy());
    env_.setLinksVisible(true);
    env_.setState(state);
}

void FilterPad::TvCommands_FC(int n) {
    if (!loaded_) Load();
    switch (n) {
        case kPadApply:
            DoApply();
            break;
        case kPadReset:
            Reset();
            break;
        case kPadStop:
            if (host_.message({"Do you want to stop applying the filter(s) ?", kCaption,
                               MsgButtons::YesNo, MsgIcon::Question, 0}) == MsgResult::Yes) {
                stop_ = true;
                host_.yield();
            }
            break;
        default:
            host_.message({"Internal: FC: Command not defined (frmRefineNew)", env_.messageTitle(),
                           MsgButtons::Ok, MsgIcon::Critical, 0});
    }
}

void FilterPad::SetResetList() {
    // A million rows take longer to copy than a frame: the copy is made a
    // slice at a time between yields. The list may change in a yield, so
    // each row is looked up anew.
    const LinkList& links = env_.links();
    std::size_t bytes = 0;
    for (const std::string& row : links.rows()) bytes += row.size();
    std::string text;
    std::vector<std::size_t> ends;
    text.reserve(bytes);
    ends.reserve(links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        text += links.row(i);
        ends.push_back(text.size());
        if ((i & 1023) == 1023) host_.yield();
    }
    resetText_.swap(text);
    resetEnds_.swap(ends);
    // An empty list leaves the State as it was: nothing was produced.
    if (!resetEnds_.empty()) env_.setState(kStateReady);
}

std::vector<std::string> FilterPad::resetCopy() const {
    std::vector<std::string> rows;
    rows.reserve(resetEnds_.size());
    std::size_t start = 0;
    for (const std::size_t end : resetEnds_) {
        rows.emplace_back(resetText_, start, end - start);
        start = end;
    }
    return rows;
}

}  // namespace tv
