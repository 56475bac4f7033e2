// The Re-Route menu's items and what choosing them does, the start-up step
// and the hand-off step.
#include "reroute/reroutecontroller.h"

#include "core/settings.h"

namespace tv {

// Holds the Re-Route menu as data and turns a chosen item's name into an action. The constructor
// puts in the fixed items, and zmRlist_Build later replaces them with the probed list. The choose
// method looks a name up in that list and either passes the hand-over to the ReRoute object or
// flips a setting, which is then shown in the check marks and written out.
void ReRouteTableInit(SettingsStore& store) {
    store.lookupReRouteRow = [](const std::string& id) { return ReRouteFind(id); };
}

// The ReRoute object keeps a reference to settings.values, so a switch toggled here already holds
// for the next hand-over. The store and env must outlive the controller.
ReRouteController::ReRouteController(Host& host, SettingsStore& settings, ReRouteEnv& env,
                                     ReRoutePlatform platform)
    : settings_(settings),
      env_(env),
      reroute_(host, settings.values, env, std::move(platform)),
      items_(ReRouteMenuBefore("&Default", settings.values)) {}

const std::vector<ReRouteMenuItem>& ReRouteController::zmRlist_Build() {
    items_ = reroute_.zmRlist_Build();
    return items_;
}

void ReRouteController::menuOpened() {
    storeChecks();
}

void ReRouteController::storeChecks() {
    for (ReRouteMenuItem& it : items_) {
        if (it.command == ReRouteMenuItem::Command::ToggleAutoClose)
            it.checked = settings_.values.ReRouteAutoClose;
        else if (it.command == ReRouteMenuItem::Command::ToggleAuto)
            it.checked = settings_.values.ReRouteAuto;
    }
}

// The pointer leads into items_ and is invalid after the next zmRlist_Build. An empty name matches
// nothing, even where an item has none.
ReRouteMenuItem* ReRouteController::find(const std::string& name) {
    for (ReRouteMenuItem& it : items_)
        if (!it.name.empty() && it.name == name) return &it;
    return nullptr;
}

ReRouteListResult ReRouteController::choose(const std::string& name) {
    using C = ReRouteMenuItem::Command;
    const ReRouteMenuItem* it = find(name);
    // An empty result has last -1 and calls 0, which tells the caller that no adapter ran.
    if (!it || !it->enabled) return {};
    // Copied: a Re-Route yields, and the window may rebuild the menu meanwhile.
    const ReRouteMenuItem item = *it;
    switch (item.command) {
        case C::Default:
            return Task_ReRoute_Default();
        case C::Setup:
            env_.openReRouteSetup();
            return {};
        case C::ToggleAutoClose:
            toggleReRouteAutoClose();
            return {};
        case C::ToggleAuto:
            toggleReRouteAuto();
            return {};
        case C::Target:
            return reroute_.ReRouteList(item.id);
        case C::None:
            break;
    }
    return {};
}

void ReRouteController::toggleReRouteAutoClose() {
    settings_.values.ReRouteAutoClose = !settings_.values.ReRouteAutoClose;
    storeChecks();
    settings_.Settings_Write();
}

void ReRouteController::toggleReRouteAuto() {
    settings_.values.ReRouteAuto = !settings_.values.ReRouteAuto;
    storeChecks();
    settings_.Settings_Write();
}

ReRouteListResult ReRouteController::afterHandOff() {
    if (!settings_.values.ReRouteAuto) return {};
    return Task_ReRoute_Default();
}

}  // namespace tv
