// tvie-host: the browser starts it for each message of the extension (its
// manifest is written by the browser-menu switch). It lies beside tarvik or,
// installed, in <prefix>/lib/tarvik; tarvik's address stands for the script
// page's, from which the component takes the program folder.
//
// `tvie-host --browser-menu on|off` switches the integration from a shell,
// as the program's switch does. A browser never starts the host so: it
// passes the extension's origin or the manifest's path.
#include <unistd.h>

#include <cstring>
#include <iostream>

#include "component/browsermenu.h"
#include "component/nativehost.h"
#include "core/paths.h"

int main(int argc, char** argv) {
    const std::string exe = tv::executablePath();
    if (argc == 3 && std::strcmp(argv[1], "--browser-menu") == 0) {
        std::string why;
        const tv::BrowserManifestPlaces places = tv::currentManifestPlaces(exe);
        const bool on = std::strcmp(argv[2], "on") == 0;
        bool ok = tv::SwitchBrowserMenu(places, on ? 1 : 0, &why);
        std::cout << (ok ? "Integration succesfull" : "Integration failed") << '\n';
        if (ok && on) std::cout << tv::BrowserExtensionHowTo(places) << '\n';
        if (!ok) std::cerr << why << '\n';
        return ok ? 0 : 1;
    }
    tv::PosixDesktop desktop;
    // The component starts the program found beside the address it is given.
    return tv::RunNativeHost(STDIN_FILENO, STDOUT_FILENO, desktop,
                             tv::TvieFileAddress(tv::shippedPath(exe, tv::Shipped::Program)));
}
