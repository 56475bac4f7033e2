// PreviewDownload: DownloadOne's steps up to its first request, for every row.
#include "download/preview.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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

// Keep Both: the first of the path and its copies' names that neither an
// earlier row claims nor anything in the folder has, as the run's rename
// without replace finds it.
void keepBothName(PreviewRow& r, std::size_t i,
                  std::unordered_map<std::string, std::size_t>& claimed, bool folderMissing) {
    const std::string own = r.path;
    r.path = ClaimKeepBothName(own, [&](const std::string& name) {
        struct stat st {};
        const bool there =
            claimed.count(name) > 0 || (!folderMissing && ::lstat(name.c_str(), &st) == 0);
        return there ? EEXIST : 0;
    });
    if (r.path.empty()) {  // every copy's name taken: the run fails it so
        r.verdict = PreviewVerdict::Refused;
        r.reason = FileSystemErrorLine(own, r.address);
        r.path = own;
        return;
    }
    r.keptBoth = r.path != own;
    if (auto at = claimed.find(own); r.keptBoth && at != claimed.end()) r.sameAs = at->second + 1;
    claimed.emplace(r.path, i);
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
    std::unordered_map<std::string, bool> linked;          // folder -> a link on its way
    std::unordered_map<std::string, std::size_t> claimed;  // path -> index of its first row
    claimed.reserve(rows.size());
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
                const std::string folder = r.path.substr(0, slash);
                const FolderLook::Answer a = folders.look(folder);
                takesFile = a != FolderLook::Answer::Blocked;
                folderMissing = a == FolderLook::Answer::WouldBeMade;
                // The run never enters a link below the download folder.
                auto [at, fresh] = linked.try_emplace(folder, false);
                if (fresh) at->second = LinkOnTheWay(savedir, r.path);
                takesFile = takesFile && !at->second;
            }
        }
        bool folderThere = false;
        const std::int64_t size =
            takesFile && !folderMissing ? FileSizeOf(r.path, &folderThere) : -1;
        // A folder in the file's place takes no file: the rename at the end
        // of the download fails with the same line.
        if (!takesFile || (folderThere && !keepBoth)) {
            r.verdict = PreviewVerdict::Refused;
            r.reason = FileSystemErrorLine(r.path, r.address);
            continue;
        }
        if (keepBoth) {
            keepBothName(r, i, claimed, folderMissing);
            continue;
        }

        auto [at, first] = claimed.emplace(r.path, i);
        if (!first) {
            r.verdict = PreviewVerdict::SamePath;
            r.sameAs = at->second + 1;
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
