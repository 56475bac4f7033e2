// Reading site-map files.
#include "listio/itmap.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "core/host.h"
#include "core/textfile.h"
#include "url/linklist.h"

namespace tv {

void ItMap_ImportText(std::string_view text, LinkList& list, Host& host,
                      const ItMapStatus& status) {
    // Both outlive the line that sets them, so line order matters: a FILE joins the latest FOLDER,
    // and a new DOMAIN changes nothing until the next FOLDER line.
    std::string domain, folder;
    long n = -1;  // the header line is line 0
    forEachTextLine(text, [&](std::string_view line) {
        // The first line is never parsed as an entry, even when it fails the header check.
        if (++n == 0) {
            if (line != kItMapHeader) host.message({"Not an Intellitemper Map File maybe", ""});
            return;
        }
        if (status) status(std::to_string(n) + " Line(s) read.");
        host.yield();
        const std::size_t mark = line.find("##");
        if (mark == std::string_view::npos) return;
        const std::string_view kind = line.substr(0, mark);
        std::string_view v = line.substr(mark + 2);
        // Without a tab, find gives npos and the whole value stays; "a.htm\t120" becomes "a.htm".
        v = v.substr(0, v.find('\t'));
        if (kind == "DOMAIN") {
            domain = "http://" + std::string(v);
        } else if (kind == "FOLDER") {
            folder = domain + std::string(v);
        } else if (kind == "FILE") {
            // No slash is put in: folder "/docs/" gives "/docs/a.htm", but "/docs" gives
            // "/docsa.htm".
            List_AddUnique(folder + std::string(v), list);
        } else if (kind == "EXTRALINK") {
            List_AddUnique(v, list);
        }
    });
}

bool ItMap_Import(const std::string& path, LinkList& list, Host& host, const ItMapStatus& status) {
    std::optional<std::string> text = readFileBytes(path);
    if (!text) {
        host.message({"Failed to open " + path + ":\r\n" + std::strerror(errno), ""});
        return false;
    }
    ItMap_ImportText(*text, list, host, status);
    // True means the file was read, even if no address came from it.
    return true;
}

}  // namespace tv
