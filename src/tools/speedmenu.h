// The status strip's speed-limit menu as data: its entries, which one the
// current limit checks, and reading the Custom... answer. GUI-free, so the
// strip only builds actions from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

struct SpeedMenuEntry {
    std::string text;
    int bytesPerSec;  // 0: no limit
};

// "No Speed Limit", then the presets; Custom... is the strip's own.
const std::vector<SpeedMenuEntry>& SpeedMenuEntries();
inline constexpr const char* kSpeedCustomText = "&Custom...";
inline constexpr const char* kSpeedCustomPrompt =
    "Speed limit in bytes per second for the whole run (e.g. 500k or 2m, 0 for none):";

// The answer of the Custom... box as the preferences' size boxes read it;
// empty when it is no rate (the limit then stays as it is).
std::optional<int> SpeedFromText(std::string_view text);

}  // namespace tv
