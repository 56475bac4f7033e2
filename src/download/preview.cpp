// PreviewDownload: DownloadOne's steps up to its first request, for every row.
#include "download/preview.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "core/strutil.h"
#include "download/downloadrun.h"
#include "download/modfs.h"
#include "download/naming.h"
#include "url/tarvik_url.h"
#include "url/tvurl.h"

namespace tv {

namespace {

// Exactly 1 takes the singular, so an empty count reads "0 bytes".
std::string bytes(std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// Texts -> a number each: open addressing over their hashes, the texts
// copied into blocks that never move, each after its length. A map of nodes
// costs a few cache misses per look-up at a million rows, and one string
// grown by doubling copies every text at each step. The numbers are 32 bits
// wide: a list has fewer rows.
class TextTable {
  public:
    static constexpr std::uint32_t kNone = 0xffffffff;
    // Room for `expected` texts before the table grows.
    explicit TextTable(std::size_t expected = 0) { resize(expected + expected / 2); }
    std::uint32_t find(std::string_view text) const {
        const std::size_t h = std::hash<std::string_view>{}(text);
        return slots_[at(text, h)].value;
    }
    // The hash of `text`, its slot fetched meanwhile for an insert soon after:
    // at a million texts nearly every look-up misses the cache.
    std::size_t fetch(std::string_view text) const {
        const std::size_t h = std::hash<std::string_view>{}(text);
        __builtin_prefetch(&slots_[h & (slots_.size() - 1)]);
        return h;
    }
    // The number of `text` (whose hash is h), which is `value` when it had none.
    std::uint32_t insert(std::string_view text, std::uint32_t value) {
        return insert(text, value, std::hash<std::string_view>{}(text));
    }
    std::uint32_t insert(std::string_view text, std::uint32_t value, std::size_t h) {
        Slot* s = &slots_[at(text, h)];
        if (s->value != kNone) return s->value;
        if ((count_ + 1) * 3 > slots_.size() * 2) {  // kept at most two thirds full
            resize(slots_.size());
            s = &slots_[at(text, h)];
        }
        *s = Slot{check(h), value, keep(text)};
        ++count_;
        return value;
    }

  private:
    struct Slot {
        std::uint32_t check = 0;  // the hash's upper half
        std::uint32_t value = kNone;
        const char* text = nullptr;  // after its length
    };
    static std::uint32_t check(std::size_t h) { return static_cast<std::uint32_t>(h >> 32); }
    static std::string_view textOf(const Slot& s) {
        std::uint32_t length;
        std::memcpy(&length, s.text - sizeof length, sizeof length);
        return {s.text, length};
    }
    // The slot holding `text`, else the empty one where it would go.
    std::size_t at(std::string_view text, std::size_t h) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t k = h & mask;; k = (k + 1) & mask) {
            const Slot& s = slots_[k];
            if (s.value == kNone || (s.check == check(h) && textOf(s) == text)) return k;
        }
    }
    // At least `room` slots, a power of two; the texts stay where they are.
    void resize(std::size_t room) {
        std::size_t n = 16;
        while (n < room + 1) n <<= 1;
        std::vector<Slot> old(n);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.value != kNone)
                slots_[at(textOf(s), std::hash<std::string_view>{}(textOf(s)))] = s;
    }
    const char* keep(std::string_view text) {
        const std::uint32_t length = static_cast<std::uint32_t>(text.size());
        const std::size_t need = sizeof length + text.size();
        if (need > left_) {
            constexpr std::size_t kBlock = std::size_t{1} << 20;
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(std::max(kBlock, need)));
            free_ = blocks_.back().get();
            left_ = std::max(kBlock, need);
        }
        std::memcpy(free_, &length, sizeof length);
        std::memcpy(free_ + sizeof length, text.data(), text.size());
        const char* at = free_ + sizeof length;
        free_ += need;
        left_ -= need;
        return at;
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

// Path -> the first row that claims it. The paths are copied, as the rows
// themselves may be handed on and gone before a later row asks.
class ClaimedPaths {
  public:
    explicit ClaimedPaths(std::size_t rows) : table_(rows) {}
    // The row (from 0) that claims `path`, or npos.
    std::size_t find(std::string_view path) const {
        const std::uint32_t row = table_.find(path);
        return row == TextTable::kNone ? std::string::npos : row;
    }
    // Claims `path` for row i unless an earlier row did: that row, or i.
    std::size_t claim(std::size_t i, std::string_view path) {
        return table_.insert(path, static_cast<std::uint32_t>(i));
    }
    // The same, `h` being what fetch(path) gave.
    std::size_t fetch(std::string_view path) const { return table_.fetch(path); }
    std::size_t claim(std::size_t i, std::string_view path, std::size_t h) {
        return table_.insert(path, static_cast<std::uint32_t>(i), h);
    }

  private:
    TextTable table_;
};

// What the folder of a path answers, each folder looked at once: whether it
// takes a file, and whether the run would make it (then nothing is in it
// yet). Rows in a row mostly share their folder: its answer is kept.
class FolderAnswers {
  public:
    struct Answer {
        bool takesFile = false, missing = false;
    };
    explicit FolderAnswers(const std::string& savedir) : savedir_(savedir) {}
    Answer of(std::string_view folder) {
        if (lastAt_ != TextTable::kNone && folder == last_) return answers_[lastAt_];
        last_.assign(folder);
        lastAt_ = find(folder);
        return answers_[lastAt_];
    }

  private:
    std::uint32_t find(std::string_view folder) {
        if (const std::uint32_t at = index_.find(folder); at != TextTable::kNone) return at;
        const Answer a = ask(folder);
        answers_.push_back(a);
        return index_.insert(folder, static_cast<std::uint32_t>(answers_.size() - 1));
    }
    Answer ask(std::string_view folder) {
        // A folder in one below the download folder that the run would make
        // is missing too, and made alike: the same answer, without a stat.
        // A list rebuilding a site's folders has one of those per folder.
        if (const std::size_t slash = folder.rfind('/'); slash != std::string_view::npos &&
                                                         slash > savedir_.size() &&
                                                         folder.starts_with(savedir_)) {
            const Answer parent = answers_[find(folder.substr(0, slash))];
            if (parent.missing) return parent;
        }
        const std::string name(folder);
        const FolderLook::Answer a = look_.look(name);
        // The run never enters a link below the download folder.
        const bool linked = LinkOnTheWay(savedir_, name + "/");
        return {a != FolderLook::Answer::Blocked && !linked, a == FolderLook::Answer::WouldBeMade};
    }

    const std::string& savedir_;
    FolderLook look_;  // each folder, and each one above it, looked at once
    TextTable index_;  // folder -> its answer in answers_
    std::vector<Answer> answers_;
    std::string last_;  // the folder asked last, and its answer
    std::uint32_t lastAt_ = TextTable::kNone;
};

// Keep Both: the first of the path and its copies' names that neither an
// earlier row claims nor anything in the folder has, as the run's rename
// without replace finds it.
void keepBothName(PreviewRow& r, std::size_t i, ClaimedPaths& claimed, bool folderMissing,
                  FolderNames& names) {
    const std::string own = r.path;
    r.path = ClaimKeepBothName(own, [&](const std::string& name) {
        const bool there =
            claimed.find(name) != std::string::npos || (!folderMissing && names.there(name));
        return there ? EEXIST : 0;
    });
    if (r.path.empty()) {  // every copy's name taken: the run fails it so
        r.verdict = PreviewVerdict::Refused;
        r.reason = FileSystemErrorLine(own, r.address);
        r.path = own;
        return;
    }
    r.keptBoth = r.path != own;
    if (const std::size_t at = claimed.find(own); r.keptBoth && at != std::string::npos)
        r.sameAs = at + 1;
    claimed.claim(i, r.path);
}

}  // namespace

std::string MissingBaseText(const std::vector<std::string>& rows, std::string_view base) {
    if (!trimSpaces(base).empty()) return {};
    const auto relative = std::count_if(rows.begin(), rows.end(), [](const std::string& row) {
        return !IsValidUrl(row) && !trimSpaces(row).empty();
    });
    if (relative == 0) return {};
    return std::to_string(relative) + " rows are relative and there is no BASE";
}

bool NameMayChange(std::string_view address) {
    // TvUrl's Query and File, without a copy of either.
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos) return true;
    const SchemeSpecificParts u = SplitSchemeSpecificPart(address.substr(colon + 1));
    std::string_view file = u.path;
    if (const std::size_t slash = file.rfind('/'); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    return !u.query.empty() || file.empty() || file.find('.') == std::string_view::npos;
}

std::vector<PreviewRow> PreviewDownload(const std::vector<std::string>& rows, std::string_view base,
                                        const std::string& savedir, int naming,
                                        const std::string& stateFolder, ListOrigin origin,
                                        int exists) {
    std::vector<PreviewRow> out;
    out.reserve(rows.size());
    PreviewDownloadEach(rows, base, savedir, naming, stateFolder, origin, exists,
                        [&out](std::size_t, PreviewRow& row) { out.push_back(std::move(row)); });
    return out;
}

void PreviewDownloadEach(const std::vector<std::string>& rows, std::string_view base,
                         const std::string& savedir, int naming, const std::string& stateFolder,
                         ListOrigin origin, int exists, const PreviewSink& each) {
    const bool keepBoth = exists == kExistsKeepBoth;
    FolderAnswers folders(savedir);
    FolderNames names;  // each folder is read once, instead of a stat per row
    ClaimedPaths claimed(rows.size());
    PreviewRow r;  // one row, its texts' room kept from row to row
    // Every row, also one left by a `continue`, is handed on.
    for (std::size_t i = 0; i < rows.size(); each(i++, r)) {
        r.path.clear();
        r.verdict = PreviewVerdict::New;
        r.localSize = r.remoteSize = -1;
        r.sameAs = 0;
        r.warning.clear();
        r.nameMayChange = r.keptBoth = false;
        r.address = RunAddress(base, rows[i]);
        r.reason = RefusedRowLine(r.address, origin);
        if (!r.reason.empty()) {
            r.verdict = PreviewVerdict::Refused;
            continue;
        }
        r.path = DownloadTargetPath(r.address, savedir, naming,
                                    [&r](const std::string& line) { r.warning = line; });
        r.nameMayChange = NameMayChange(r.address);

        const std::size_t pathHash = claimed.fetch(r.path);  // while the folder is asked
        bool takesFile = PathNamesFile(r.path);
        bool folderMissing = false;  // the run would make it: nothing is in it yet
        if (const std::size_t slash = r.path.rfind('/');
            takesFile && slash != std::string::npos && slash > 0) {
            const FolderAnswers::Answer folder = folders.of(std::string_view(r.path.data(), slash));
            takesFile = folder.takesFile;
            folderMissing = folder.missing;
        }
        bool folderThere = false;
        const std::int64_t size =
            takesFile && !folderMissing ? names.sizeOf(r.path, &folderThere) : -1;
        // A folder in the file's place takes no file: the rename at the end
        // of the download fails with the same line.
        if (!takesFile || (folderThere && !keepBoth)) {
            r.verdict = PreviewVerdict::Refused;
            r.reason = FileSystemErrorLine(r.path, r.address);
            continue;
        }
        if (keepBoth) {
            keepBothName(r, i, claimed, folderMissing, names);
            continue;
        }

        if (const std::size_t first = claimed.claim(i, r.path, pathHash); first != i) {
            r.verdict = PreviewVerdict::SamePath;
            r.sameAs = first + 1;
        } else if (CheckDownload(AcceptRules{}, {{}, -1, size}, r.address).check ==
                   DownloadCheck::Exists) {
            // The run's own check; the others need the server's answer.
            r.verdict = PreviewVerdict::Exists;
            r.localSize = size;
            // Bytes held for a later attempt name the whole file's length.
            ResumeRecord held;
            if (!stateFolder.empty() &&
                ReadResumeRecord(ResumeRecordName(stateFolder, r.path), held) &&
                held.address == r.address && held.target == r.path && held.total >= 0)
                r.remoteSize = held.total;
        }
    }
}

std::string PreviewVerdictText(const PreviewRow& row) {
    std::string text;
    switch (row.verdict) {
        case PreviewVerdict::New:
            text = !row.keptBoth ? std::string("new")
                   : row.sameAs > 0
                       ? "new, kept beside row " + std::to_string(row.sameAs) + "'s file"
                       : std::string("new, kept beside what is there");
            break;
        case PreviewVerdict::Exists:
            text = "exists (local " + bytes(row.localSize);
            if (row.remoteSize >= 0) text += ", remote " + bytes(row.remoteSize);
            text += ")";
            break;
        case PreviewVerdict::SamePath:
            text = "same path as row " + std::to_string(row.sameAs);
            break;
        case PreviewVerdict::Refused:
            return "refused: " + row.reason;
    }
    if (row.nameMayChange) text += " (name may change)";
    if (!row.warning.empty()) text += " - " + row.warning;
    return text;
}

void PreviewCounts::add(const PreviewRow& row) {
    ++rows;
    switch (row.verdict) {
        case PreviewVerdict::New:
            ++fresh;
            break;
        case PreviewVerdict::Exists:
            ++exists;
            break;
        case PreviewVerdict::SamePath:
            ++samePath;
            break;
        case PreviewVerdict::Refused:
            ++refused;
            break;
    }
}

PreviewCounts CountPreview(const std::vector<PreviewRow>& rows) {
    PreviewCounts c;
    for (const PreviewRow& r : rows) c.add(r);
    return c;
}

std::string PreviewSummaryText(const PreviewCounts& c) {
    return "preview: " + std::to_string(c.rows) + " row(s): " + std::to_string(c.fresh) + " new, " +
           std::to_string(c.exists) + " exists, " + std::to_string(c.samePath) + " same path, " +
           std::to_string(c.refused) + " refused; no request made";
}

}  // namespace tv
