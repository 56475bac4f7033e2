// The Re-Route page: the two automation ticks, the default target with the
// notice when it is not installed, the target's website, and the aria2
// target's address, secret (shown as a password) and folder.
#include "reroute/ui/prefreroute.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include "core/host.h"
#include "reroute/reroute.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

const std::string kAutoReRouteTip =
    std::string(kReRouteAfterLnlTip) +
    " I know, this is quite an automation option, but it fits good herin.";

class PrefReRoute : public PrefPageWidget {
  public:
    PrefReRoute(Preferences& p, const PrefServices& s, QWidget* parent)
        : PrefPageWidget(PrefPage::ReRoute, p, s, parent) {
        auto* g = new QGridLayout(this);
        g->addWidget(tick("chkReRootAutoClose", "&Auto Close after Re-Route ?",
                          "Should tarvik close after Links re-rooted to another Download Manager "
                          "(i.e. DAP) ? Overrides Confirm Close in this case only."),
                     0, 0, 1, 3);
        g->addWidget(tick("chkReRootAuto", "&Auto Re-Route after LNL", kAutoReRouteTip.c_str()), 1,
                     0, 1, 3);
        list_ = new QListWidget(this);
        list_->setObjectName(QStringLiteral("cReRouteList"));
        list_->setFixedHeight(120);
        g->addWidget(label("&Re-Route Default:", list_), 2, 0, 1, 3);
        g->addWidget(list_, 3, 0, 1, 3);
        icon_ = new QLabel(this);
        icon_->setObjectName(QStringLiteral("cReRouteInfoI"));
        icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
        notice_ = new QLabel(QStringLiteral("App is not installed on your System"), this);
        notice_->setObjectName(QStringLiteral("lblReRouteInfo"));
        website_ = new QPushButton(QStringLiteral("&Website"), this);
        website_->setObjectName(QStringLiteral("cReRouteCmd(0)"));
        g->addWidget(icon_, 4, 0);
        g->addWidget(notice_, 4, 1);
        g->addWidget(website_, 4, 2);
        QLineEdit* rpc = box("txtReRouteAria2Rpc");
        QLineEdit* secret = box("txtReRouteAria2Secret");
        secret->setEchoMode(QLineEdit::Password);
        g->addWidget(label("aria2 &RPC address:", rpc), 5, 0);
        g->addWidget(rpc, 5, 1, 1, 2);
        g->addWidget(label("aria2 s&ecret:", secret), 6, 0);
        g->addWidget(secret, 6, 1, 1, 2);
        QLineEdit* aria2Dir = box("txtReRouteAria2Dir",
                                  "The folder aria2 saves into, a path on the machine aria2 runs "
                                  "on. Empty: the --dir aria2 was started with.");
        aria2Dir->setPlaceholderText(QStringLiteral("aria2's own --dir"));
        g->addWidget(label("aria2 &folder:", aria2Dir), 7, 0);
        g->addWidget(aria2Dir, 7, 1, 1, 2);
        g->setColumnStretch(1, 1);

        // The current row, however it moved (a click or the arrow keys), and
        // any pick by mouse or keys is the user's, also "(none)" again.
        connect(list_, &QListWidget::currentRowChanged, this, [this] {
            picked_ = true;
            chosen();
        });
        connect(list_, &QListWidget::itemClicked, this, [this] {
            picked_ = true;
            chosen();
        });
        connect(website_, &QPushButton::clicked, this, [this] {
            const int row = list_->currentRow();
            if (row > 0) prefs_.host().shellOpen(std::string("http://") + target(row).website);
        });
        finish();
    }

    void fill() override {
        PrefPageWidget::fill();
        list_->clear();
        list_->addItem(QStringLiteral("(none)"));
        for (int i = 0; i < ReRouteTargetCount(); ++i)
            list_->addItem(toQString(ReRouteTargetAt(i).displayName));
        const int found = ReRouteFind(prefs_.settings().ReRouteDefaultId);
        list_->setCurrentRow(found < 0 ? 0 : found + 1);
        const std::string& id = prefs_.settings().ReRouteDefaultId;
        unlisted_ = found < 0 && id != "none" ? id : std::string();
        picked_ = false;
        chosen();
    }
    void store() override {
        PrefPageWidget::store();
        const int row = list_->currentRow();
        if (row < 0) return;
        Settings& s = prefs_.settings();
        // A default the table does not list (one the dispatch still knows)
        // shows as "(none)"; unless the user picked a row, it stays.
        if (!picked_ && !unlisted_.empty())
            s.ReRouteDefaultId = unlisted_;
        else
            s.ReRouteDefaultId = row == 0 ? std::string() : std::string(target(row).id);
        if (prefs_.settingsStore().lookupReRouteRow)
            s.ReRouteDefaultRow = prefs_.settingsStore().lookupReRouteRow(s.ReRouteDefaultId);
    }

  private:
    static const ReRouteTarget& target(int row) { return ReRouteTargetAt(row - 1); }
    // A target entry enables its website and tells whether it is installed.
    void chosen() {
        const int row = list_->currentRow();
        website_->setEnabled(row > 0);
        bool missing = false;
        if (row > 0) {
            const std::string id = target(row).id;
            missing = !services_.probe || services_.probe(id) <= 0;
        }
        icon_->setVisible(missing);
        notice_->setVisible(missing);
    }

    QListWidget* list_;
    bool picked_ = false;   // a row picked since the last fill
    std::string unlisted_;  // the filled default, when no row stands for it
    QLabel *icon_, *notice_;
    QPushButton* website_;
};

}  // namespace

std::unique_ptr<PrefPageWidget> makePrefReRoute(Preferences& p, const PrefServices& s,
                                                QWidget* parent) {
    return std::make_unique<PrefReRoute>(p, s, parent);
}

}  // namespace tv
