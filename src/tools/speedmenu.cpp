// The speed-limit menu's entries (see speedmenu.h).
#include "tools/speedmenu.h"

#include <cstdlib>

#include "tools/unitsparse.h"

namespace tv {

const std::vector<SpeedMenuEntry>& SpeedMenuEntries() {
    static const std::vector<SpeedMenuEntry> entries = {
        {"&No Speed Limit", 0}, {"100 kB/s", 100 << 10}, {"500 kB/s", 500 << 10},
        {"1 MB/s", 1 << 20},    {"5 MB/s", 5 << 20},     {"10 MB/s", 10 << 20},
    };
    return entries;
}

std::optional<int> SpeedFromText(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos || text[i] < '0' || text[i] > '9') return std::nullopt;
    const std::string n = UnitsParse(text, UnitsMode::Size);
    if (n.empty()) return 0;
    if (n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::atoi(n.c_str());
}

}  // namespace tv
