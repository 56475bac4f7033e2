// frmOptionsNew: the preferences dialog. It only hosts the pages, each of
// which lives in the room of the subsystem it configures. Its pages are the collapsible
// entries of a Glist in page mode beside a scroll bar, over the bar of Ok,
// Cancel, Apply and Reset; the button bar's rules are Preferences'.
// PreferencesOpener is the main window's way in: it opens the dialog modally
// at a page and tells whether it is open.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <array>
#include <memory>

#include "core/glistmodel.h"
#include "main/mainlinks.h"
#include "main/preferences.h"
#include "widgets/prefpage.h"

namespace tv {

class Glist;

class frmOptionsNew : public QDialog, public PreferencesForm {
    Q_OBJECT
  public:
    // Loads the dialog with every page filled and entry `entry` (1 About
    // ... 8 Scanner; others: Download) open.
    frmOptionsNew(Preferences& prefs, const PrefServices& services, int entry,
                  QWidget* parent = nullptr);
    ~frmOptionsNew() override;

    void Fill() override;
    void Store() override;

    GlistModel& list() { return model_; }
    Glist* glist() const { return list_; }
    QScrollBar* scrollBar() const { return scroll_; }
    PrefPageWidget* page(PrefPage p) const { return pages_[static_cast<std::size_t>(p) - 1]; }
    QPushButton* button(PrefButton b) const { return submit_[static_cast<std::size_t>(b)]; }
    // Opens an entry as a press on its row would, and scrolls it into view.
    void openEntry(int entry);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;  // Escape and the close box: Cancel

  private:
    void press(PrefButton b);
    void updateScrollRange();
    void scrollToEntry(int entry);

    Preferences& prefs_;
    const PrefServices& services_;
    GlistModel model_;
    QWidget* container_ = nullptr;
    Glist* list_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QWidget* bar_ = nullptr;
    std::array<QPushButton*, 4> submit_{};
    std::array<PrefPageWidget*, kPrefPageCount> pages_{};
};

// The opener the main window holds.
class PreferencesOpener : public PreferencesLink {
  public:
    PreferencesOpener(SettingsStore& store, Host& host, PreferencesEnv& env, PrefServices services,
                      QWidget* parent)
        : prefs_(store, host, env), services_(std::move(services)), parent_(parent) {}

    bool isOpen() const override { return dialog_ != nullptr; }
    // Shows the dialog modally at the entry and returns when it closed.
    void openAt(int entry) override;
    // The open dialog (tests and pictures drive it); null when closed.
    frmOptionsNew* dialog() const { return dialog_; }
    // Runs once the dialog is loaded, before it is shown modally.
    std::function<void(frmOptionsNew&)> onOpen;

  private:
    Preferences prefs_;
    PrefServices services_;
    QWidget* parent_;
    frmOptionsNew* dialog_ = nullptr;
};

}  // namespace tv
