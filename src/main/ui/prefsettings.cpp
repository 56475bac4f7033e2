// The Settings page: the parse options (at least one stays on), the file
// naming, the browser menu buttons and the close question.
#include "main/ui/prefsettings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/host.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

constexpr const char* kServerDirTip =
    "Create a directory named like the server (www.server.dom) and put files with their "
    "filenames into it";

class PrefSettings : public PrefPageWidget {
  public:
    PrefSettings(Preferences& p, const PrefServices& s, QWidget* parent)
        : PrefPageWidget(PrefPage::Settings, p, s, parent) {
        auto* v = new QVBoxLayout(this);
        auto* parse = new QGroupBox(QStringLiteral("&Parse Options:"), this);
        auto* pg = new QGridLayout(parse);
        links_ = tick("chkCfgScanLink", "&Links (Default)");
        img_ = tick("chkCfgScanImg", "&Images");
        src_ = tick("chkCfgScanWildSrc", "&Wild 'src='");
        http_ = tick("chkCfgScanTxtHttp", "Wild &http:// (Plain Text)");
        pg->addWidget(links_, 0, 0);
        pg->addWidget(img_, 0, 1);
        pg->addWidget(src_, 1, 0);
        pg->addWidget(http_, 1, 1);
        v->addWidget(parse);

        auto* naming = new QGroupBox(QStringLiteral("Download &Filenaming:"), this);
        auto* nv = new QVBoxLayout(naming);
        QButtonGroup* g =
            options("optCfgFilenaming",
                    {"Long Name (with server,path,file)", "Short (filename only)",
                     "Server-Dir + Short", "Rebuild Directory Structure", "Numbered"},
                    nv, {"", "", kServerDirTip, "Usefull to mirror static sites.", ""});
        g->button(4)->setEnabled(false);
        v->addWidget(naming);

        auto* menu = new QHBoxLayout;
        const char* captions[] = {"&Browser Menu On", "&Browser Menu Off"};
        for (int i = 0; i < 2; ++i) {
            auto* b = new QPushButton(toQString(captions[i]), this);
            b->setObjectName(QStringLiteral("cmdIntegrate(%1)").arg(i));
            connect(b, &QPushButton::clicked, this, [this, i] {
                const bool ok = services_.browserMenu && services_.browserMenu(i == 0 ? 1 : 0);
                prefs_.host().message(
                    {ok ? "Integration succesfull" : "Integration failed", "tarvik"});
            });
            menu->addWidget(b);
        }
        v->addLayout(menu);
        v->addWidget(
            tick("chkConfirmClose", "&Confirm Close (Auto Close overrides this, see Automation.)"));
        finish();
    }

  protected:
    // With no other parse option on, Links is on and cannot be unticked.
    void updateEnables() override {
        const bool forced =
            PrefLinksForced(img_->isChecked(), src_->isChecked(), http_->isChecked());
        if (forced) links_->setChecked(true);
        links_->setEnabled(!forced);
    }

  private:
    QCheckBox *links_, *img_, *src_, *http_;
};

}  // namespace

std::unique_ptr<PrefPageWidget> makePrefSettings(Preferences& p, const PrefServices& s,
                                                 QWidget* parent) {
    return std::make_unique<PrefSettings>(p, s, parent);
}

}  // namespace tv
