// Writing and removing the host manifests.
#include "component/browsermenu.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/paths.h"

namespace tv {

namespace fs = std::filesystem;

BrowserManifestPlaces currentManifestPlaces(const std::string& executablePath) {
    BrowserManifestPlaces p;
    p.hostPath = shippedPath(executablePath, Shipped::Host);
    p.extensionFolder = shippedPath(executablePath, Shipped::Extension);
    if (const char* home = std::getenv("HOME")) p.home = home;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        p.xdgConfigHome = xdg;
    }
    return p;
}

std::string BrowserExtensionHowTo(const BrowserManifestPlaces& places) {
    const std::string folder =
        !places.extensionFolder.empty()
            ? places.extensionFolder
            : (fs::path(places.hostPath).parent_path() / "browser-extension").string();
    return "Now load the extension in " + folder +
           " into your web browser: in Chromium open chrome://extensions, turn on Developer "
           "mode, press Load unpacked and choose that folder; in Firefox open "
           "about:debugging#/runtime/this-firefox, press Load Temporary Add-on... and choose "
           "manifest.json in it.";
}

// The order is a contract: SwitchBrowserMenu takes index 2 for Firefox and gives that file the
// Firefox form, so a path added in front of it would break this. The Firefox folder hangs on home
// and ignores xdgConfigHome.
std::vector<std::string> manifestPaths(const BrowserManifestPlaces& places) {
    const fs::path config = places.xdgConfigHome.empty() ? fs::path(places.home) / ".config"
                                                         : fs::path(places.xdgConfigHome);
    const std::string file = std::string(kTvieHostName) + ".json";
    return {(config / "chromium" / "NativeMessagingHosts" / file).string(),
            (config / "google-chrome" / "NativeMessagingHosts" / file).string(),
            (fs::path(places.home) / ".mozilla" / "native-messaging-hosts" / file).string()};
}

namespace {

std::string manifestText(const BrowserManifestPlaces& places, bool firefox) {
    nlohmann::json m = {{"name", kTvieHostName},
                        {"description", "tarvik browser integration"},
                        {"path", places.hostPath},
                        {"type", "stdio"}};
    if (firefox) {
        m["allowed_extensions"] = {kTvieFirefoxId};
    } else {
        m["allowed_origins"] = {std::string("chrome-extension://") + kTvieChromiumId + "/"};
    }
    return m.dump(2) + "\n";
}

// The text goes to a sibling file with .tmp added, which then replaces the target by rename. A
// browser reading meanwhile sees the old manifest or the whole new one, and a failed write leaves
// the old one in place.
bool writeWhole(const fs::path& path, const std::string& text, std::string& why) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        why = path.parent_path().string() + ": " + ec.message();
        return false;
    }
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so an error such as a full disk may show in the stream's
        // state only after this.
        out.close();
        if (!out) {
            why = temp.string() + ": cannot be written";
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        why = path.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

bool SwitchBrowserMenu(const BrowserManifestPlaces& places, int mode, std::string* error) {
    const std::vector<std::string> paths = manifestPaths(places);
    // A manifest naming a host that is not there would only fail later, in
    // the browser, where nobody sees why.
    if (mode == 1 && access(places.hostPath.c_str(), X_OK) != 0) {
        if (error) *error = places.hostPath + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    std::string first;
    // A failure does not stop the loop: the other browsers are still served, while ok and first
    // remember what went wrong.
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string why;
        bool done;
        if (mode == 1) {
            done = writeWhole(paths[i], manifestText(places, i == 2), why);
        } else {
            std::error_code ec;
            // remove returns false without an error code for a file that does not exist, so
            // switching off twice fails with "not there".
            done = fs::remove(paths[i], ec);
            if (!done) why = paths[i] + ": " + (ec ? ec.message() : "not there");
        }
        if (!done && ok) first = why;
        ok = ok && done;
    }
    if (error) *error = first;
    return ok;
}

}  // namespace tv
