// A page of the preferences: a frame whose controls are bound once each to
// their setting through the page's table (main/preferences.h). Fill and
// Store walk the bindings; a page adds what its table cannot say (the
// enabling rules, the Dir and Re-Route lists, the About buttons).
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/glistmodel.h"
#include "main/preferences.h"

class QLabel;
class QLayout;

namespace tv {

// What the pages reach beyond the settings.
struct PrefServices {
    // The Re-Route probe of a target identifier (greater than 0: installed).
    std::function<int(const std::string&)> probe;
    // The browser menu switch (1 on, 0 off); true when it worked.
    std::function<bool(int)> browserMenu;
    // The desktop's internet settings.
    std::function<void()> internetSettings;
};

class PrefPageWidget : public QWidget {
    Q_OBJECT
  public:
    PrefPageWidget(PrefPage page, Preferences& prefs, const PrefServices& services,
                   QWidget* parent);
    PrefPage page() const { return page_; }

    // Every bound control takes its setting; then the enabling rules run.
    virtual void fill();
    // Every bound control goes into its setting; an overflow's message is shown.
    virtual void store();

  protected:
    QCheckBox* tick(const char* control, const char* caption, const char* tip = nullptr);
    QLineEdit* box(const char* control, const char* tip = nullptr);
    // The option buttons of one setting, named control(0), control(1), ...
    QButtonGroup* options(const char* control, std::initializer_list<const char*> captions,
                          QLayout* into, std::initializer_list<const char*> tips = {});
    static QLabel* label(const char* caption, QWidget* buddy = nullptr);
    // Runs after Fill and after every click of a tick or option button.
    virtual void updateEnables() {}
    // The page is as tall as its content, for the list that hosts it.
    void finish();

    Preferences& prefs_;
    const PrefServices& services_;

  private:
    struct Binding {
        const PrefField* field;
        QCheckBox* check = nullptr;
        QLineEdit* edit = nullptr;
        QButtonGroup* group = nullptr;
    };
    const PrefField& fieldOf(const char* control) const;

    PrefPage page_;
    std::vector<Binding> bindings_;
};

// The list entry that hosts a page (the widget is made by the dialog).
class PrefPageControl : public GlistControl {
  public:
    explicit PrefPageControl(PrefPage which) : page(which) {}
    PrefPage page;
};

// Makes a page's widget; each page's maker sits with the page in the room of
// the subsystem it configures, and the dialog hosts what they make.
using PrefPageMaker = std::unique_ptr<PrefPageWidget> (*)(Preferences&, const PrefServices&,
                                                          QWidget*);

}  // namespace tv
