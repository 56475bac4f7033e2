// frmRefineNew: the filter pad's tool window "FilterDeck". It binds a
// FilterPad (the document, applying, Reset, the default file) to a Glist
// with a scroll bar at its right edge and the command area below (whose
// "Why?" opens frmWhy beside the pad after an Apply that did something),
// places itself beside the main window, and keeps the pad's lifetime: loading reads
// the default file, closing (unload) writes it and says so when that fails.
// It is the main window controller's FilterPadLink. What the pad needs of
// the main window beyond its FilterPadEnv (the owner window, command 2001,
// F8 and the main window's keys) comes through FilterDeckOwner.
#pragma once

#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QWidget>

#include "filter/filterpad.h"
#include "filter/ui/filtereditor.h"
#include "filter/ui/frmwhy.h"
#include "main/mainlinks.h"
#include "widgets/glist.h"

namespace tv {

struct Settings;

class FilterDeckOwner {
  public:
    virtual ~FilterDeckOwner() = default;
    // The main window: the pad is owned by it and placed beside it.
    virtual QWidget* mainWindow() = 0;
    // A command of the main window's dispatcher (zcAny(0) sends 2001).
    virtual void mainCommand(int command) { (void)command; }
    // F8 without Shift, Ctrl or Alt.
    virtual void ToggleFilterDeck() {}
    // Every other key, before the pad's controls see it; true when the main
    // window took it.
    virtual bool mainKey(QKeyEvent* key) {
        (void)key;
        return false;
    }
};

class frmRefineNew : public QWidget, public FilterPadLink {
    Q_OBJECT
  public:
    // The pad, the settings and the owner outlive the window.
    frmRefineNew(FilterPad& pad, Settings& settings, FilterDeckOwner& owner);
    ~frmRefineNew() override;

    FilterPad& pad() const { return pad_; }

    // --- the lifetime (FilterDeckLoaded is the pad's)
    bool loaded() const override { return pad_.FilterDeckLoaded(); }
    bool visible() const override { return isVisible(); }
    // Loads without showing: size, place, Add menu, the default file, buttons.
    void load() override;
    // Loads when needed and shows the window beside the main window.
    void showWindow() override;
    // Hides it, loaded, with its document (F8, the View menu).
    void hideWindow() override { hide(); }
    // Saves the default file (a failure is shown), empties the pad, keeps the
    // size and hides the window. False when the pad refused (filters run).
    bool unload() override;

    // --- what the main window calls
    // The apply buttons for a State: "&Stop" in state 8, Reset off then.
    void stateApplied(int state) override;
    void TvCommands_FC(int n) override;
    void DoApply() { TvCommands_FC(kPadApply); }

    // The command buttons' actions.
    void addGroup();
    void addFilter(const std::string& type);
    void deleteSelected();
    void save();
    void read();
    // "Why?": the rows the last Apply removed or changed, beside the pad.
    void showWhy();

    // Left edge at the main window's right edge, top at its top; moved back
    // onto the screen where it would leave it at the bottom or the right.
    static QPoint PlaceFilterDeck(const QRect& mainWindow, const QSize& size, const QRect& screen);

    // --- widgets by their names
    Glist* list() const { return list_; }
    QWidget* listContainer() const { return container_; }
    QScrollBar* scrollBar() const { return scroll_; }
    QToolButton* Gcmd(int i) const { return gcmd_[i]; }
    QToolButton* zcAny(int i) const { return i == 0 ? zcAny_ : nullptr; }
    QToolButton* cApply(int i) const { return apply_[i]; }
    QToolButton* cCfg(int i) const { return cfg_[i]; }
    QToolButton* cWhy() const { return why_; }
    frmWhy* whyWindow() const { return whyWindow_; }  // null until first shown
    QWidget* commandArea() const { return commands_; }
    QMenu* addMenu() const { return addMenu_; }
    // The editor of entry i (null for a group).
    FilterEditor* editor(int i) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildCommands();
    void buildAddMenu();
    void fit();
    int usableWidth() const;
    void place();
    void layoutList();
    void updateScrollRange();
    void scrollToSelected();
    void showMessage(const std::string& text);

    FilterPad& pad_;
    Settings& settings_;
    FilterDeckOwner& owner_;
    QWidget* container_ = nullptr;
    Glist* list_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QWidget* commands_ = nullptr;
    QToolButton* gcmd_[2] = {};
    QToolButton* zcAny_ = nullptr;
    QToolButton* apply_[2] = {};
    QToolButton* cfg_[2] = {};
    QToolButton* why_ = nullptr;
    frmWhy* whyWindow_ = nullptr;
    QMenu* addMenu_ = nullptr;
    QAction* groupAction_ = nullptr;
    // The key event the window saw last, and where, so that a key passed on
    // to a control's parents is seen once.
    const QEvent* keyEvent_ = nullptr;
    QWidget* keyTarget_ = nullptr;
    bool shownSinceLoad_ = false;
};

}  // namespace tv
