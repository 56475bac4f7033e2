// Site-map import: a map file names a site's pages as DOMAIN, FOLDER and
// FILE lines and further addresses as EXTRALINK lines ("KIND##value", the
// value ending at a tab); the importer joins them as they stand and adds
// every address to the link list once, without regard to case.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tv {

class Host;
class LinkList;

inline constexpr const char* kItMapHeader = "### SITEMAP1 INTELLITAMPER";

// Told "n Line(s) read." for every line after the header.
using ItMapStatus = std::function<void(const std::string&)>;

// ItMap_Import: reads the file and adds its addresses. A file that cannot be
// opened is reported in a box and adds nothing (false); a wrong header is
// warned about and the import goes on.
bool ItMap_Import(const std::string& path, LinkList& list, Host& host,
                  const ItMapStatus& status = {});
// The same over the file's text.
void ItMap_ImportText(std::string_view text, LinkList& list, Host& host,
                      const ItMapStatus& status = {});

}  // namespace tv
