// The download preview: what a run over the list would do with each row,
// found without asking any server. Each row gets the full address the run
// requests, the path its naming mode gives, and a verdict: a new file, a file
// that exists, a path an earlier row of the list already claims, or a row the
// run refuses with the very line it would log. The joining, the validity
// test, the naming and the folder checks are the run's own functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "download/overwrite.h"
#include "url/listorigin.h"

namespace tv {

enum class PreviewVerdict { New, Exists, SamePath, Refused };

struct PreviewRow {
    std::string address;  // the full address, as the run requests it
    std::string path;     // the local path; "" when the address is refused
    PreviewVerdict verdict = PreviewVerdict::New;
    std::int64_t localSize = -1;   // Exists: the file's size
    std::int64_t remoteSize = -1;  // Exists: the server's size when known, else -1
    std::size_t sameAs = 0;        // SamePath: the number (from 1) of the row that claims it
    std::string reason;            // Refused: the run's log line
    std::string warning;           // a naming warning the run logs, "" when none
    bool nameMayChange = false;    // a server's file name or a redirect may rename it
    // Keep Both gave it a copy's name (path), as its own is taken: by the
    // row sameAs when that is not 0, else by what is there.
    bool keptBoth = false;
};

struct PreviewCounts {
    std::size_t rows = 0, fresh = 0, exists = 0, samePath = 0, refused = 0;
    void add(const PreviewRow& row);
};

// The rows as doSuck walks them: `base` is the BASE box, `savedir` the
// download folder (ending in "/"), `naming` the setting filenaming,
// `stateFolder` where the run keeps its resume records, `origin` where the
// rows came from, `exists` the file-exists policy: under Keep Both a row
// whose path is taken, by an earlier row, a file or a folder, is new under
// the copy's name the run will claim.
std::vector<PreviewRow> PreviewDownload(const std::vector<std::string>& rows, std::string_view base,
                                        const std::string& savedir, int naming,
                                        const std::string& stateFolder = {},
                                        ListOrigin origin = ListOrigin::Local,
                                        int exists = kExistsAsk);
// The same rows one at a time, for a caller that writes each out and keeps
// none (a million rows held take hundreds of megabytes): `each(i, row)` gets
// row i (from 0), and may move from it.
using PreviewSink = std::function<void(std::size_t, PreviewRow&)>;
void PreviewDownloadEach(const std::vector<std::string>& rows, std::string_view base,
                         const std::string& savedir, int naming, const std::string& stateFolder,
                         ListOrigin origin, int exists, const PreviewSink& each);

// What stops a run before its first request: with an empty BASE, a row that
// is neither empty nor a full address has nothing to be joined to, and the
// run would fail it only after asking for the others. "N rows are relative
// and there is no BASE", or "" when no row is relative or there is a BASE.
// The preview, the window's Start and tarvik-grab's download ask it first.
std::string MissingBaseText(const std::vector<std::string>& rows, std::string_view base);

// Whether a server may still name the file otherwise than the address does:
// an address with a query, or whose last part is empty or has no extension,
// is one a script answers, with a Content-Disposition or a redirect.
bool NameMayChange(std::string_view address);

// "new", "exists (local 12 bytes, remote 40 bytes)", "exists (local 12
// bytes)", "same path as row 3", "new, kept beside row 3's file", "new,
// kept beside what is there", "refused: " + the log line; a renamable
// name adds " (name may change)", a naming warning " - " + the warning.
std::string PreviewVerdictText(const PreviewRow& row);
PreviewCounts CountPreview(const std::vector<PreviewRow>& rows);
// "preview: 5 row(s): 2 new, 1 exists, 1 same path, 1 refused; no request made"
std::string PreviewSummaryText(const PreviewCounts& counts);

}  // namespace tv
