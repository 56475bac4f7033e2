// The filter pad bound to the main window's controller.
#include "main/mainfilter.h"

#include "main/maincontroller.h"

namespace tv {

namespace {

std::string defaultFile(const SettingsStore& store) {
    // Without a program folder (a controller built before its settings) the
    // pad keeps no file rather than one in whatever folder is current.
    return store.programFolder().empty() ? std::string() : store.programFolder() + "default.fdk";
}

}  // namespace

MainFilter::MainFilter(MainController& controller)
    : c_(controller),
      pad_(controller.host(), controller.settings(), *this, controller.statusBar(),
           defaultFile(controller.settingsStore())) {}

// A linked window's answer counts here; the pad itself is asked only when there is none. Every
// load, unload and toggle below branches on this result.
bool MainFilter::loaded() const {
    return c_.filterPad ? c_.filterPad->loaded() : pad_.FilterDeckLoaded();
}

bool MainFilter::visible() const {
    return c_.filterPad && c_.filterPad->loaded() && c_.filterPad->visible();
}

void MainFilter::load() {
    if (loaded()) return;
    if (c_.filterPad) {
        c_.filterPad->load();
    } else {
        pad_.Load();
    }
}

// An already unloaded pad counts as success. The result comes from asking loaded() again, so a
// refusal is reported the same way with a window or without one.
bool MainFilter::unload() {
    if (!loaded()) return true;
    if (c_.filterPad) {
        c_.filterPad->unload();
    } else {
        pad_.Unload();
    }
    return !loaded();
}

void MainFilter::TvCommands_FC(int command) {
    if (c_.filterPad) {
        c_.filterPad->TvCommands_FC(command);
    } else {
        pad_.TvCommands_FC(command);
    }
}

void MainFilter::show() {
    if (c_.preferences && c_.preferences->isOpen()) return;
    if (c_.filterPad) {
        c_.filterPad->showWindow();
    } else {
        load();
    }
}

void MainFilter::ToggleFilterDeck() {
    if (loaded()) {
        // Without a linked window there is nothing to show or hide, so a pad that is already
        // loaded stays as it is.
        if (!c_.filterPad) return;
        if (c_.filterPad->visible()) {
            c_.filterPad->hideWindow();
        } else {
            c_.filterPad->showWindow();
        }
        return;
    }
    BusyGuard busy(&c_.host());
    if (c_.filterPad) {
        c_.filterPad->showWindow();
    } else {
        load();
    }
}

void MainFilter::SetResetList() {
    // Returns at once when the pad is loaded. The reset copy is then made in pad_ even with a
    // window linked, because the document lives there.
    load();
    pad_.SetResetList();
}

int MainFilter::State() const {
    return c_.State();
}

void MainFilter::setState(int state) {
    c_.setState(state);
}

LinkList& MainFilter::links() {
    return c_.links();
}

void MainFilter::setLinksVisible(bool visible) {
    // A repeated call with false keeps the batch already held, since emplace would end it and
    // start another. On the way back the batch is released before the view is told to show the
    // list.
    if (!visible && !hold_) hold_.emplace(c_.links());
    if (visible) hold_.reset();
    if (c_.view_) c_.view_->listShown(visible);
}

}  // namespace tv
