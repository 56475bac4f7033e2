// MainFilter: the main window's side of the filter pad. It owns the pad (its
// document, the reset copy, applying), which lives as long as the program so
// that its counters count on, and is the pad's FilterPadEnv: the window's
// State, its link list, holding the list's view back while filters run (it
// hears of their changes once, at the end). Whatever would load the pad goes
// through the pad's window when one is linked (loading places it and reads
// the default file), else through the pad alone. It runs commands 3000 to
// 3003, ToggleFilterDeck, SetResetList, the unload at a download's start and
// at closing, and the View menu's check mark.
#pragma once

#include <optional>

#include "filter/filterpad.h"
#include "url/linklist.h"

namespace tv {

class MainController;

class MainFilter : public FilterPadEnv {
  public:
    explicit MainFilter(MainController& controller);

    FilterPad& pad() { return pad_; }

    bool loaded() const;
    bool visible() const;  // loaded and shown
    // Loads the pad without showing it.
    void load();
    // Saves the default file and empties the pad; true when it is unloaded
    // afterwards (filters that run refuse).
    bool unload();

    // 3000 apply, 3001 reset, 3002 stop.
    void TvCommands_FC(int command);
    // 3003: unless the preferences are open, shows the pad.
    void show();
    void ToggleFilterDeck();
    // The link list becomes the reset copy (loading the pad); State 2 when
    // it holds rows.
    void SetResetList();

    // FilterPadEnv
    int State() const override;
    void setState(int state) override;
    LinkList& links() override;
    void setLinksVisible(bool visible) override;

  private:
    MainController& c_;
    FilterPad pad_;
    // While filters run, the view hears nothing: every filter rewrites the
    // list, and each time a view of a million rows would lay them all out.
    std::optional<LinkList::Batch> hold_;
};

}  // namespace tv
