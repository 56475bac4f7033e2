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

// Room for the rows of a text, guessed from the lines of its first 64 KB:
// counting them all costs about what the regrowing of the row vector it
// spares does. Rows of one kind throughout get about the room they need; a
// guess too low regrows once, one too high only takes address space, at
// most four times the text's size.
std::size_t rowsRoom(std::string_view text) {
    constexpr std::size_t kSample = 64 << 10;
    std::size_t lines = 0;
    forEachTextLine(text.substr(0, kSample), [&lines](std::string_view) { ++lines; });
    if (text.size() <= kSample) return lines;
    const std::size_t guess = lines * (text.size() / kSample + 1);
    return std::min(guess, text.size() / 8 + 1);
}

}  // namespace

void ListFile_LoadText(std::string_view text, LinkList& list, Host* host) {
    BusyGuard busy(host);
    std::vector<std::string> rows;
    rows.reserve(rowsRoom(text));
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
