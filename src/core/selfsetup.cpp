// The first-start set-up and its messages.
#include "core/selfsetup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/host.h"
#include "core/strutil.h"

namespace tv {

namespace {

// Tries to enter the folder "tmp" beside the program, and success ends the work silently. Only
// ENOENT leads on to creating it and asking about the browser integration, whatever mkdir
// returned; any other chdir error is just shown.
std::string errorText(int err) {
    return std::to_string(err) + ":" + std::strerror(err);
}

}  // namespace

bool SelfSetup(const std::string& programFolder, Host& host,
               const std::function<void(int)>& integrate) {
    std::string folder = programFolder;
    AddTrailingSlash(folder);
    folder += "tmp";

    if (::chdir(folder.c_str()) == 0) return false;
    // Saved at once, because later library calls, such as those building the message text, may
    // overwrite errno.
    int err = errno;
    if (err != ENOENT) {
        host.message({"an unexpected error occured:\r\n" + errorText(err), "", MsgButtons::Ok,
                      MsgIcon::None});
        return false;
    }

    // 0 on success, otherwise the errno of mkdir, so that one value selects between the two report
    // texts below.
    int made = ::mkdir(folder.c_str(), 0777) == 0 ? 0 : errno;
    std::string text = "Created the following directory:\r\n" + folder + "\r\n\r\n";
    text += made ? "Failed: " + errorText(made) : std::string("No Error was reported.");
    text +=
        "\r\n\r\nDo you want to integrate tarvik into your web browser ?\r\n(Right-Click "
        "menu)\r\n\r\n(You can change this setting anytime in preferences dialog (F4) settings "
        "tab.";
    MsgResult answer =
        host.message({text, "tarvik self-setup routine", MsgButtons::YesNo, MsgIcon::Question});
    if (answer == MsgResult::Yes && integrate) integrate(1);
    return true;
}

}  // namespace tv
