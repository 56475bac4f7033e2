// The Qt program's implementations of the main window's service links:
// starting a program detached, and the browser-menu switch until the browser
// integration exists.
#pragma once

#include "main/mainlinks.h"

namespace tv {

class QtLauncher : public ProcessLauncher {
  public:
    bool startDetached(const std::string& program, const std::vector<std::string>& args) override;
};

// No browser integration is installed yet: switching always fails, and the
// outcome box says why.
class NoBrowserMenu : public BrowserMenuSwitch {
  public:
    bool Switch(int) override { return false; }
    static constexpr const char* kWhy = "The browser extension is not built yet.";
};

}  // namespace tv
