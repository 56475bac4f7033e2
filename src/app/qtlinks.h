// The Qt program's implementations of the main window's service links:
// starting a program detached, and the browser-menu switch.
#pragma once

#include "component/browsermenu.h"
#include "main/mainlinks.h"

namespace tv {

class QtLauncher : public ProcessLauncher {
  public:
    bool startDetached(const std::string& program, const std::vector<std::string>& args) override;
};

// The host manifests of tvie-host (beside the program) in the user's
// browser folders: written on 1, removed otherwise.
class ManifestBrowserMenu : public BrowserMenuSwitch {
  public:
    explicit ManifestBrowserMenu(BrowserManifestPlaces where) : places(std::move(where)) {}
    bool Switch(int mode) override { return SwitchBrowserMenu(places, mode); }
    std::string afterSwitchOn() const override { return BrowserExtensionHowTo(places); }
    BrowserManifestPlaces places;
};

}  // namespace tv
