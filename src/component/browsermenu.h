// The browser-menu switch: on writes the native-messaging host manifests
// that let the extension's two menu entries reach tvie-host, off removes
// them. One file per browser, in the user's folders: Chromium and Google
// Chrome name the extension by its origin, Firefox by its add-on id (it
// refuses a manifest that names Chromium origins).
#pragma once

#include <string>
#include <vector>

namespace tv {

inline constexpr const char* kTvieHostName = "org.tarvik.tvie";
// The id that the extension's fixed key gives it in Chromium.
inline constexpr const char* kTvieChromiumId = "oifmmchcpipgndnfbpeemmppkmpingjh";
inline constexpr const char* kTvieFirefoxId = "tvie@tarvik.org";

struct BrowserManifestPlaces {
    std::string hostPath;       // tvie-host, absolute
    std::string home;           // $HOME
    std::string xdgConfigHome;  // empty: ~/.config
    // The extension's folder; empty: beside tvie-host.
    std::string extensionFolder;
};

// The places of the running user: tvie-host and the extension where the
// install put them, or beside the executable (shippedPath).
BrowserManifestPlaces currentManifestPlaces(const std::string& executablePath);

// The second line of a switch-on's success: the manifests alone add no menu
// entry, the extension (shipped beside tvie-host) still has to be loaded by
// hand, and this says where it is and how.
std::string BrowserExtensionHowTo(const BrowserManifestPlaces& places);

// The manifest files, Chromium, Google Chrome, Firefox in this order.
std::vector<std::string> manifestPaths(const BrowserManifestPlaces& places);

// mode 1: writes the three manifests, when tvie-host is there to be named (folders created, each
// file written whole through a temporary file); true when every one was written. Any other mode:
// removes them; true when every one was there and removed. error (optional) gets the first
// failure's path and reason.
bool SwitchBrowserMenu(const BrowserManifestPlaces& places, int mode, std::string* error = nullptr);

}  // namespace tv
