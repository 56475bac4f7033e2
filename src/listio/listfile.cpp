// Reading list files.
#include "listio/listfile.h"

#include <vector>

#include "core/host.h"
#include "core/textfile.h"
#include "url/linklist.h"

namespace tv {

void ListFile_LoadText(std::string_view text, LinkList& list, Host* host) {
    BusyGuard busy(host);
    std::vector<std::string> rows;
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
    LinkList::Batch batch(list);
    list.reserve(list.size() + rows.size());
    for (std::string& row : rows) list.append(std::move(row));
}

bool ListFile_Load(const std::string& path, LinkList& list, Host* host) {
    BusyGuard busy(host);
    std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) return false;
    ListFile_LoadText(*bytes, list, host);
    return true;
}

}  // namespace tv
