// Reading and writing list files.
#include "listio/listfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/host.h"
#include "core/textfile.h"
#include "url/linklist.h"

namespace tv {

namespace {

// Room for the lines of a text, from two counts that run at memory speed
// where regrowing the rows would copy them all: never more than one too many,
// and too few only where CR LF mixes with lone ends.
std::size_t linesRoom(std::string_view text) {
    const auto lf = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const auto cr = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
    return std::max(lf, cr) + 1;
}

}  // namespace

void ListFile_LoadText(std::string_view text, LinkList& list, Host* host) {
    BusyGuard busy(host);
    std::vector<std::string> rows;
    rows.reserve(linesRoom(text));
    forEachTextLine(text, [&rows, host](std::string_view line) {
        rows.emplace_back(line);
        if (host) host->yield();
    });
    // Into an empty list the rows go whole, so that a big file does not
    // build the list's duplicate index row by row before anyone asks it.
    if (list.empty()) {
        list.assign(std::move(rows));
        return;
    }
    // Appending a million rows keeps the list's index current row by row,
    // longer than a frame: the event loop is served between slices.
    LinkList::Batch batch(list);
    list.reserve(list.size() + rows.size());
    std::size_t n = 0;
    for (std::string& row : rows) {
        list.append(std::move(row));
        if (host && (++n & 1023) == 0) host->yield();
    }
}

bool ListFile_Load(const std::string& path, LinkList& list, Host* host) {
    BusyGuard busy(host);
    std::optional<std::string> bytes = readFileBytes(path, host);
    if (!bytes) return false;
    ListFile_LoadText(*bytes, list, host);
    return true;
}

std::string ListFile_Text(const LinkList& list, Host* host) {
    std::size_t total = 0;
    for (const std::string& row : list.rows()) total += row.size() + 2;
    std::string out;
    out.reserve(total);
    // The window serves its events between rows, and a key there may change
    // the list meanwhile: each row is looked up anew, never held over a yield.
    const std::vector<std::string>& rows = list.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out.append(rows[i]).append("\r\n");
        if (host) host->yield();
    }
    return out;
}

bool ListFile_Write(const std::string& path, const LinkList& list, Host* host) {
    return writeFileAtomic(path, ListFile_Text(list, host), host);
}

std::string SaveErrorText(const std::string& path, const std::string& error) {
    return "While saving the file, the following Error occured:\r\n\r\n" + error +
           "\r\n\r\nThe Filename was:\r\n" + path;
}

bool ListFile_Save(const std::string& path, const LinkList& list, Host& host) {
    bool ok;
    int error = 0;
    {
        BusyGuard busy(&host);
        ok = ListFile_Write(path, list, &host);
        error = errno;
    }
    if (!ok) {
        host.message({SaveErrorText(path, std::strerror(error)), "Saving List", MsgButtons::Ok,
                      MsgIcon::Critical});
    }
    return ok;
}

}  // namespace tv
