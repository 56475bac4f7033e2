// The Re-Route menu's controller bound to the main window's controller.
#include "main/mainreroute.h"

#include "main/maincontroller.h"

namespace tv {

// Several selected rows go alone; one selected row, or none, hands over the
// whole list as ever.
std::size_t MainReRouteEnv::entryCount() const {
    const LinkList& list = c_.doc().links();
    return list.selectedCount() > 1 ? list.selectedCount() : list.size();
}

std::string MainReRouteEnv::entry(std::size_t i) const {
    const LinkList& list = c_.doc().links();
    if (list.selectedCount() > 1) {
        if (i >= list.selectedCount()) return {};
        i = list.selection()[i];
    }
    return i < list.size() ? list.row(i) : std::string();
}

std::string MainReRouteEnv::base() const {
    return c_.doc().base();
}

std::string MainReRouteEnv::pageAddress() const {
    return c_.addressBox().text();
}

ListOrigin MainReRouteEnv::listOrigin() const {
    return c_.listOrigin();
}

std::string MainReRouteEnv::downloadFolder() const {
    return c_.settings().savedir;
}

void MainReRouteEnv::addMessage(const std::string& text, bool show) {
    c_.log().addMessage(text, show);
}

void MainReRouteEnv::closeMainWindowWithoutAsking() {
    // True skips the quit question for this one close; the filter pad and the scanner can still
    // refuse it.
    c_.closeMainWindow(true);
}

std::string MainReRouteEnv::messageTitle() const {
    return kMainCaption;
}

// The same line on the status bar and in the log; a failure brings the log
// into view, where the target's own lines say more.
void MainReRouteEnv::reRouteEnded(const std::string& line, bool ok) {
    c_.Interface_Status(line);
    bool show = !ok;
    c_.log().addMessage(line, show);
}

void MainReRouteEnv::openReRouteSetup() {
    c_.openPreferences(static_cast<int>(PrefPage::ReRoute));
}

// env_ is declared before menu_, so it exists when menu_ receives it.
MainReRoute::MainReRoute(MainController& controller, ReRoutePlatform platform)
    : env_(controller),
      menu_(controller.host(), controller.settingsStore(), env_, std::move(platform)) {}

}  // namespace tv
