// PreviewDownload: DownloadOne's steps up to its first request, for every row.
#include "download/preview.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <unordered_map>

#include "core/strutil.h"
#include "download/downloadrun.h"
#include "download/modfs.h"
#include "download/naming.h"
#include "url/tarvik_url.h"
#include "url/tvurl.h"

namespace tv {

namespace {

std::string bytes(std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// Path -> the first row that claims it. A flat table of row numbers with
// their paths' hashes: a map of nodes costs a few cache misses per row at a
// million rows. The paths are copied into one block, as the rows themselves
// may be handed on and gone before a later row asks.
class ClaimedPaths {
  public:
    explicit ClaimedPaths(std::size_t rows) {
        std::size_t n = 16;
        while (n < rows + rows / 2) n <<= 1;
        slots_.assign(n, Slot{});
    }
    // The row (from 0) that claims `path`, or npos.
    std::size_t find(std::string_view path) const {
        const Slot& s = slots_[at(path, std::hash<std::string_view>{}(path))];
        return s.row == kFree ? std::string::npos : s.row;
    }
    // Claims `path` for row i unless an earlier row did: that row, or i.
    std::size_t claim(std::size_t i, std::string_view path) {
        const std::size_t h = std::hash<std::string_view>{}(path);
        Slot& s = slots_[at(path, h)];
        if (s.row == kFree) {
            s = Slot{h, block_.size(), static_cast<std::uint32_t>(path.size()),
                     static_cast<std::uint32_t>(i)};
            block_ += path;
        }
        return s.row;
    }

  private:
    static constexpr std::uint32_t kFree = 0xffffffff;
    struct Slot {
        std::size_t hash = 0;
        std::size_t offset = 0;  // the path in block_
        std::uint32_t length = 0;
        std::uint32_t row = kFree;
    };
    // The slot holding `path`, else the empty one where it would go.
    std::size_t at(std::string_view path, std::size_t h) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t k = h & mask;; k = (k + 1) & mask) {
            const Slot& s = slots_[k];
            if (s.row == kFree ||
                (s.hash == h && std::string_view(block_).substr(s.offset, s.length) == path))
                return k;
        }
    }
    std::vector<Slot> slots_;
    std::string block_;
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
    FolderLook folders;  // most rows share a few folders: each is looked at once
    FolderNames names;   // and each is read once, instead of a stat per row
    struct FolderAnswer {
        bool takesFile = false, missing = false;
    };
    // folder -> what it answers, looked up by the path's own text
    std::unordered_map<std::string, FolderAnswer, TextHash, std::equal_to<>> answers;
    std::string_view lastFolder;  // the folder of the row before, and its answer
    const FolderAnswer* last = nullptr;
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

        bool takesFile = PathNamesFile(r.path);
        bool folderMissing = false;  // the run would make it: nothing is in it yet
        if (takesFile) {
            const std::size_t slash = r.path.rfind('/');
            if (slash != std::string::npos && slash > 0) {
                // Rows in a row mostly share their folder: its answer is kept.
                if (const std::string_view folder(r.path.data(), slash);
                    !last || folder != lastFolder) {
                    auto at = answers.find(folder);
                    if (at == answers.end()) {
                        const std::string name(folder);
                        const FolderLook::Answer a = folders.look(name);
                        // The run never enters a link below the download folder.
                        const bool linked = LinkOnTheWay(savedir, r.path);
                        at = answers
                                 .emplace(name,
                                          FolderAnswer{a != FolderLook::Answer::Blocked && !linked,
                                                       a == FolderLook::Answer::WouldBeMade})
                                 .first;
                    }
                    lastFolder = at->first;
                    last = &at->second;
                }
                takesFile = last->takesFile;
                folderMissing = last->missing;
            }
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

        if (const std::size_t first = claimed.claim(i, r.path); first != i) {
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
