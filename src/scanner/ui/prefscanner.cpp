// The Scanner page: the cache, taking the list over, the depth, how much of a
// page is read.
#include "scanner/ui/prefscanner.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tv {

namespace {

class PrefScanner : public PrefPageWidget {
  public:
    PrefScanner(Preferences& p, const PrefServices& s, QWidget* parent)
        : PrefPageWidget(PrefPage::Scanner, p, s, parent) {
        auto* v = new QVBoxLayout(this);
        auto* c = new QHBoxLayout;
        QLineEdit* cache = box("txtCfgScanner_Cache",
                               "The bigger it is, the more can this speed up scanning on large "
                               "sites.");
        c->addWidget(label("Scanner &Cache:", cache));
        c->addWidget(cache);
        c->addStretch(1);
        v->addLayout(c);
        v->addWidget(tick("chkCfgScanner_ListTake", "&Takeover Tarviks' List to Scan",
                          "An already generated List will be taken over from Tarvik into the "
                          "Scanner to be scanned. The Scanner Start URL will be used as Referer "
                          "only."));
        v->addWidget(tick("chkCfgScanner_LinkCollectAll", "&Add non-matching Links to Tarvik",
                          "If a Link found by the Scanner is not matching the Scanner Filter, it "
                          "will be added to Tarviks List if this checkbox is enabled."));
        auto* level = new QGroupBox(QStringLiteral("Scan Depth &Level"), this);
        auto* lh = new QHBoxLayout(level);
        mode_ = options("optCfgScanner_LevelMode", {"&Until End", "Level 0 Scan", "Level:"}, lh,
                        {"", "Just scan for Links in Scanners' List or in the start URL.", ""});
        depth_ = box("txtCfgScanner_LevelDepth");
        lh->addWidget(depth_);
        lh->addWidget(label("(&Depth)", depth_));
        v->addWidget(level);
        v->addWidget(tick("chkCfgScanner_ForeignRedirectScan",
                          "&Scan non-matching Pages after Redirect (e.g. for Backreferences)",
                          "Get all Links of Redirected Files, even if the Redirect URL does not "
                          "match Scanner Filter."));
        auto* r = new QHBoxLayout;
        QLineEdit* readMax = box("txtCfgScanner_ReadMax",
                                 "Bytes read of each page; links further down a longer page are "
                                 "not found. 0 reads every page whole, which costs time and "
                                 "memory on big index pages.");
        r->addWidget(label("&Read Pages up to (Bytes):", readMax));
        r->addWidget(readMax);
        r->addStretch(1);
        v->addLayout(r);
        finish();
    }

  protected:
    void updateEnables() override { depth_->setEnabled(mode_->checkedId() == 2); }

  private:
    QButtonGroup* mode_;
    QLineEdit* depth_;
};

}  // namespace

std::unique_ptr<PrefPageWidget> makePrefScanner(Preferences& p, const PrefServices& s,
                                                QWidget* parent) {
    return std::make_unique<PrefScanner>(p, s, parent);
}

}  // namespace tv
