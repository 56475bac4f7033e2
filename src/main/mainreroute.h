// MainReRoute: the main window's side of Re-Route. MainReRouteEnv is what the
// Re-Route room sees of the window: the rows, the BASE, the address box as
// page address and referer, the download folder, the log with its show flag,
// the close without the quit question, the preferences at their Re-Route
// page, and the status bar and log line that says how a Re-Route ended. MainReRoute owns the
// Re-Route menu's controller over that window side: the menu as data, every choice on it, the check
// marks when it opens and the automatic Re-Route at the end of a hand-off from the browser.
#pragma once

#include <string>
#include <vector>

#include "reroute/reroutecontroller.h"

namespace tv {

class MainController;

class MainReRouteEnv : public ReRouteEnv {
  public:
    explicit MainReRouteEnv(MainController& controller) : c_(controller) {}

    std::size_t entryCount() const override;
    std::string entry(std::size_t i) const override;
    std::string base() const override;
    std::string pageAddress() const override;
    ListOrigin listOrigin() const override;
    std::string downloadFolder() const override;
    void addMessage(const std::string& text, bool show) override;
    void closeMainWindowWithoutAsking() override;
    std::string messageTitle() const override;
    void openReRouteSetup() override;
    void reRouteEnded(const std::string& line, bool ok) override;

  private:
    MainController& c_;
};

class MainReRoute {
  public:
    MainReRoute(MainController& controller, ReRoutePlatform platform);

    const std::vector<ReRouteMenuItem>& zmRlist_Build() { return menu_.zmRlist_Build(); }
    const std::vector<ReRouteMenuItem>& items() const { return menu_.items(); }
    void menuOpened() { menu_.menuOpened(); }
    ReRouteListResult choose(const std::string& name) { return menu_.choose(name); }
    ReRouteListResult Task_ReRoute_Default() { return menu_.Task_ReRoute_Default(); }
    ReRouteListResult ReRouteList(const std::string& id) { return menu_.reroute().ReRouteList(id); }
    int probe(const std::string& id) { return menu_.reroute().probe(id); }
    ReRouteListResult afterHandOff() { return menu_.afterHandOff(); }

  private:
    MainReRouteEnv env_;
    ReRouteController menu_;
};

}  // namespace tv
