// The two registry look-ups of the targets detected through the registry.
#include "reroute/windows/registry.h"

namespace tv {

bool ReRouteKeyExists(Registry& registry, const std::string& path, bool machineFallback) {
    if (RegKey k = registry.openKey(RegRoot::CurrentUser, path, kKeyAllAccess)) {
        registry.closeKey(k);
        return true;
    }
    if (!machineFallback) return false;
    if (RegKey k = registry.openKey(RegRoot::LocalMachine, path, kKeyAllAccess)) {
        registry.closeKey(k);
        return true;
    }
    return false;
}

std::string ReRouteWackGetDir(Registry& registry) {
    RegKey k =
        registry.openKey(RegRoot::LocalMachine, "Software\\Millweed\\WackGet", kKeyAllAccess);
    if (!k) return {};
    std::optional<std::string> value = registry.queryDefaultValue(k, 1024);
    registry.closeKey(k);
    if (!value) return {};
    std::string text = std::move(*value);
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace tv
