// The main window's side of Re-Route, without the window: the start-up step
// that lets the settings store look up the default target's row, the
// Re-Route menu as data with what each of its items does (the default, the
// setup, the two automation switches that are written to the settings file
// at once, one item per target), the check marks the menu shows when it
// opens, and the automatic Re-Route at the end of a hand-off from the
// browser. The window builds its menu from items() and sends every choice
// to choose(); nothing here knows a widget.
#pragma once

#include <string>
#include <vector>

#include "reroute/reroute.h"

namespace tv {

class SettingsStore;

// Start-up step 2. The table itself is constant data; what the step leaves
// behind is the settings store knowing the table, so that reading
// ReRouteDefaultId also keeps its index (ReRouteFind, -1 when unknown).
// Call it before the settings are read.
void ReRouteTableInit(SettingsStore& store);

class ReRouteController {
  public:
    ReRouteController(Host& host, SettingsStore& settings, ReRouteEnv& env,
                      ReRoutePlatform platform = {});

    ReRoute& reroute() { return reroute_; }

    // Rebuilds the menu (at load and whenever the preferences were applied):
    // every target is probed under the busy pointer, and the default entry
    // takes the default target's short name.
    const std::vector<ReRouteMenuItem>& zmRlist_Build();
    // The menu of the last build; before the first one, the fixed items with
    // the default entry captioned "&Default" and no target.
    const std::vector<ReRouteMenuItem>& items() const { return items_; }
    // The menu opens: the two automation items take their check marks from
    // the settings.
    void menuOpened();

    // Runs the item of items() named `name` ("zmRdef", "zmRopt(3)",
    // "zmRlist(12)", ...); separators, disabled and unknown names do nothing.
    // The result of the Re-Route it started, if any.
    ReRouteListResult choose(const std::string& name);

    // "&Default": ReRouteList for ReRouteDefaultId unless it is "none" or
    // empty; the target is not probed first.
    ReRouteListResult Task_ReRoute_Default() { return reroute_.Task_ReRoute_Default(); }
    // The two automation items: switch the setting and write the settings file.
    void toggleReRouteAutoClose();
    void toggleReRouteAuto();

    // The last step of a hand-off from the browser: with ReRouteAuto on, the
    // list goes to the default target.
    ReRouteListResult afterHandOff();

  private:
    ReRouteMenuItem* find(const std::string& name);
    void storeChecks();

    SettingsStore& settings_;
    ReRouteEnv& env_;
    ReRoute reroute_;
    std::vector<ReRouteMenuItem> items_;
};

}  // namespace tv
