// The Download page: the size check, the Mimetype filter, ignoring text/html.
#include "download/ui/prefdownload.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/qtstrings.h"

namespace tv {

namespace {

class PrefDownload : public PrefPageWidget {
  public:
    PrefDownload(Preferences& p, const PrefServices& s, QWidget* parent)
        : PrefPageWidget(PrefPage::Download, p, s, parent) {
        auto* v = new QVBoxLayout(this);
        sizeForce_ = tick("chkCfgNetSizeForce", "&Size check");
        v->addWidget(sizeForce_);
        auto* g = new QGridLayout;
        g->setContentsMargins(18, 0, 0, 0);
        sizeNull_ = tick("chkCfgNetSizeNull", "If no length given, &take file");
        g->addWidget(sizeNull_, 0, 0, 1, 3);
        min_ = box("txtCfgNetSizeMin");
        max_ = box("txtCfgNetSizeMax");
        g->addWidget(label("M&in:", min_), 1, 0);
        g->addWidget(min_, 1, 1);
        g->addWidget(label("bytes"), 1, 2);
        g->addWidget(label("Ma&x:", max_), 2, 0);
        g->addWidget(max_, 2, 1);
        g->addWidget(label("bytes (Zero for no Maximum)"), 2, 2);
        v->addLayout(g);
        mimeForce_ = tick("chkCfgNetMimeTypeForce", "Only Download this &Mimetype:");
        v->addWidget(mimeForce_);
        mime_ = box("txtCfgNetMimeType",
                    "Use ';' to seperate multiple and beginnings to get only these (e.g. 'text/' "
                    "for any text Mimetype)");
        v->addWidget(mime_);
        v->addWidget(tick("chkcfgNetDownloadIgnoreText", "&Ignore text/html",
                          "Fast Switch - Don't take anykind of Html Documents (i.e. error pages)"));
        auto* speed = new QGridLayout;
        auto* speedMax =
            box("txtCfgNetSpeedMax", "Bytes per second for the whole run, e.g. 500k or 2m");
        speed->addWidget(label("Speed &limit:", speedMax), 0, 0);
        speed->addWidget(speedMax, 0, 1);
        speed->addWidget(label("bytes per second (Zero for no Limit)"), 0, 2);
        auto* parallel = box("txtCfgNetParallel", "Files downloaded at once, 1 to 32");
        speed->addWidget(label("Downloads at &once:", parallel), 1, 0);
        speed->addWidget(parallel, 1, 1);
        speed->addWidget(label("(1: one after the other)"), 1, 2);
        auto* perServer = box("txtCfgNetPerServer", "At most this many at once from one server");
        speed->addWidget(label("&Per server:", perServer), 2, 0);
        speed->addWidget(perServer, 2, 1);
        speed->addWidget(label("at most"), 2, 2);
        v->addLayout(speed);
        finish();
    }

  protected:
    void updateEnables() override {
        const bool size = sizeForce_->isChecked();
        sizeNull_->setEnabled(size);
        min_->setEnabled(size);
        max_->setEnabled(size);
        mime_->setEnabled(mimeForce_->isChecked());
    }

  private:
    QCheckBox *sizeForce_, *sizeNull_, *mimeForce_;
    QLineEdit *min_, *max_, *mime_;
};

}  // namespace

std::unique_ptr<PrefPageWidget> makePrefDownload(Preferences& p, const PrefServices& s,
                                                 QWidget* parent) {
    return std::make_unique<PrefDownload>(p, s, parent);
}

}  // namespace tv
