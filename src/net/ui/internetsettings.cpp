// Opening the desktop's proxy settings.
#include "net/ui/internetsettings.h"

#include <QProcess>
#include <QStandardPaths>

#include "core/host.h"
#include "widgets/qtstrings.h"

namespace tv {

const char* const kNoInternetSettings = "No internet settings panel was found on this desktop.";

bool OpenInternetSettings(Host& host, const std::string& title) {
    struct Panel {
        const char* program;
        const char* argument;
    };
    static const Panel panels[] = {
        {"gnome-control-center", "network"}, {"kcmshell6", "kcm_proxy"}, {"kcmshell5", "proxy"}};
    for (const Panel& p : panels) {
        QString exe = QStandardPaths::findExecutable(toQString(p.program));
        if (!exe.isEmpty() && QProcess::startDetached(exe, {toQString(p.argument)})) return true;
    }
    host.message({kNoInternetSettings, title});
    return false;
}

}  // namespace tv
