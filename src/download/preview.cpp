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
// million rows. The paths are the rows' own, which stay as they are once
// claimed.
class ClaimedPaths {
  public:
    explicit ClaimedPaths(const std::vector<PreviewRow>& rows) : rows_(rows) {
        std::size_t n = 16;
        while (n < rows.size() + rows.size() / 2) n <<= 1;
        slots_.assign(n, Slot{});
    }
    // The row (from 0) that claims `path`, or npos.
    std::size_t find(std::string_view path) const {
        const std::size_t h = std::hash<std::string_view>{}(path);
        return slots_[at(path, h)].row;
    }
    // Claims row i's path for it unless an earlier row did: that row, or i.
    std::size_t claim(std::size_t i) {
        const std::string_view path = rows_[i].path;
        const std::size_t h = std::hash<std::string_view>{}(path);
        Slot& s = slots_[at(path, h)];
        if (s.row == std::string::npos) s = Slot{h, i};
        return s.row;
    }

  private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t row = std::string::npos;
    };
    // The slot holding `path`, else the empty one where it would go.
    std::size_t at(std::string_view path, std::size_t h) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t k = h & mask;; k = (k + 1) & mask) {
            const Slot& s = slots_[k];
            if (s.row == std::string::npos || (s.hash == h && rows_[s.row].path == path)) return k;
        }
    }
    const std::vector<PreviewRow>& rows_;
    std::vector<Slot> slots_;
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
    claimed.claim(i);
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
    TvUrl u(address);
    return !u.Query.empty() || u.File.empty() || u.File.find('.') == std::string::npos;
}

std::vector<PreviewRow> PreviewDownload(const std::vector<std::string>& rows, std::string_view base,
                                        const std::string& savedir, int naming,
                                        const std::string& stateFolder, ListOrigin origin,
                                        int exists) {
    const bool keepBoth = exists == kExistsKeepBoth;
    std::vector<PreviewRow> out(rows.size());
    FolderLook folders;  // most rows share a few folders: each is looked at once
    FolderNames names;   // and each is read once, instead of a stat per row
    struct FolderAnswer {
        bool takesFile = false, missing = false;
    };
    // folder -> what it answers, looked up by the path's own text
    std::unordered_map<std::string, FolderAnswer, TextHash, std::equal_to<>> answers;
    std::string_view lastFolder;  // the folder of the row before, and its answer
    const FolderAnswer* last = nullptr;
    ClaimedPaths claimed(out);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        PreviewRow& r = out[i];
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

        if (const std::size_t first = claimed.claim(i); first != i) {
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
    return out;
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

PreviewCounts CountPreview(const std::vector<PreviewRow>& rows) {
    PreviewCounts c;
    c.rows = rows.size();
    for (const PreviewRow& r : rows) {
        switch (r.verdict) {
            case PreviewVerdict::New:
                ++c.fresh;
                break;
            case PreviewVerdict::Exists:
                ++c.exists;
                break;
            case PreviewVerdict::SamePath:
                ++c.samePath;
                break;
            case PreviewVerdict::Refused:
                ++c.refused;
                break;
        }
    }
    return c;
}

std::string PreviewSummaryText(const PreviewCounts& c) {
    return "preview: " + std::to_string(c.rows) + " row(s): " + std::to_string(c.fresh) + " new, " +
           std::to_string(c.exists) + " exists, " + std::to_string(c.samePath) + " same path, " +
           std::to_string(c.refused) + " refused; no request made";
}

}  // namespace tv
