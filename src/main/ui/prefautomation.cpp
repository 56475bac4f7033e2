// The Automation page: the FilterDeck after a Get, Auto Download and Auto
// Close, Auto-BuildBase and the clipboard monitor.
#include "main/ui/prefautomation.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tv {

namespace {

class PrefAutomation : public PrefPageWidget {
  public:
    PrefAutomation(Preferences& p, const PrefServices& s, QWidget* parent)
        : PrefPageWidget(PrefPage::Automation, p, s, parent) {
        auto* v = new QVBoxLayout(this);
        v->addWidget(tick("chkCfgRefiner_AutoShow", "&Auto-Show FilterDeck",
                          "Wether FilterDeck Pops-Up after Get or not"));
        v->addWidget(tick("chkCfgRefiner_AutoHide", "&Auto-Hide FilterDeck",
                          "Hides FilterDeck automatically when Download starts"));
        v->addWidget(tick("chkCfgRefiner_AutoApply", "&Auto-Apply FilterDeck's Filter(s)",
                          "Wether FilterDeck's Filters will be automatically applied after Get "
                          "or not"));
        v->addWidget(
            tick("chkCfgAuto_Leech", "Auto &Download", "Automatically start Download after Get"));
        close_ = tick("chkCfgAuto_Close(0)", "Auto &Close",
                      "Close tarvik automatically after successfull download");
        errors_ = tick("chkCfgAuto_Close(1)", "&Ignore Errors",
                       "Auto Close even if Errors occured while downloading");
        auto* h = new QHBoxLayout;
        h->addWidget(close_);
        h->addWidget(errors_);
        h->addStretch(1);
        v->addLayout(h);
        auto* base = new QGroupBox(QStringLiteral("Auto-&BuildBase"), this);
        auto* bh = new QHBoxLayout(base);
        options("optCfgAuto_BuildBase", {"Never", "If Base is Empty", "Everytime"}, bh);
        v->addWidget(base);
        monitor_ = tick("chkCfgAuto_CBmonitor", "&Monitor Clipboard");
        getChange_ = tick("chkCfgAuto_CBmonitor_GetChange", "&Auto 'Get' Url then");
        auto* m = new QHBoxLayout;
        m->addWidget(monitor_);
        m->addWidget(getChange_);
        m->addStretch(1);
        v->addLayout(m);
        finish();
    }

  protected:
    void updateEnables() override {
        errors_->setEnabled(close_->isChecked());
        getChange_->setEnabled(monitor_->isChecked());
    }

  private:
    QCheckBox *close_, *errors_, *monitor_, *getChange_;
};

}  // namespace

std::unique_ptr<PrefPageWidget> makePrefAutomation(Preferences& p, const PrefServices& s,
                                                   QWidget* parent) {
    return std::make_unique<PrefAutomation>(p, s, parent);
}

}  // namespace tv
