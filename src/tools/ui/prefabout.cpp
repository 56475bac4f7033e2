// The About page: the logo, the version, the homepage, e-mail and version
// check buttons, and the check's text with its close mark.
#include "tools/ui/prefabout.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/host.h"
#include "tools/versioncheck.h"
#include "widgets/icons.h"
#include "widgets/qtstrings.h"

namespace tv {

// The address behind "&Email": a placeholder for whoever ships tarvik.
const char* const kMakerEmail = "tarvik@tarvik.example";

namespace {

class PrefAbout : public PrefPageWidget {
  public:
    PrefAbout(Preferences& p, const PrefServices& s, QWidget* parent)
        : PrefPageWidget(PrefPage::About, p, s, parent) {
        auto* g = new QGridLayout(this);
        auto* pic = new QLabel(this);
        pic->setObjectName(QStringLiteral("VerPic"));
        pic->setPixmap(tvIcon(TvIcon::Program).pixmap(48, 48));
        g->addWidget(pic, 0, 0, 2, 1, Qt::AlignTop);
        auto* version = new QLabel(toQString("version " + ProgramVersion::current().text()), this);
        version->setObjectName(QStringLiteral("lblVersion"));
        QFont f = version->font();
        f.setBold(true);
        f.setPointSize(12);
        version->setFont(f);
        g->addWidget(version, 0, 1, 1, 3);
        auto* text = new QLabel(
            QStringLiteral(
                "This program is freeware. Visit my homepage for support, help and updates"),
            this);
        text->setWordWrap(true);
        g->addWidget(text, 1, 1, 1, 3);
        const char* captions[] = {"&Homepage", "&Email", "Chec&k"};
        for (int i = 0; i < 3; ++i) {
            auto* b = new QPushButton(toQString(captions[i]), this);
            b->setObjectName(QStringLiteral("cmdHomepage(%1)").arg(i));
            g->addWidget(b, 2, i + 1);
            // The loop number is captured by value and picks the action in command(): 0 homepage,
            // 1 e-mail, 2 check. The order of the captions must match it.
            connect(b, &QPushButton::clicked, this, [this, i, b] { command(i, b); });
        }
        // The lookup works because the loop has just named the button and made it a child of this
        // page. Slots 0 and 1 stay null.
        buttons_[2] = findChild<QPushButton*>(QStringLiteral("cmdHomepage(2)"));
        buttons_[2]->setToolTip(
            QStringLiteral("Press to check for a new version of tarvik (Connects to Server)."));
        verTxt_ = new QPlainTextEdit(this);
        verTxt_->setObjectName(QStringLiteral("verTxt"));
        verTxt_->setReadOnly(true);
        verTxt_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The fixed height keeps the page's height independent of how long the check's text is; a
        // longer text scrolls.
        verTxt_->setFixedHeight(90);
        verLbl_ = new QToolButton(this);
        verLbl_->setObjectName(QStringLiteral("verLbl"));
        verLbl_->setText(QStringLiteral("x"));
        verLbl_->setAutoRaise(true);
        g->addWidget(verTxt_, 3, 0, 1, 4);
        g->addWidget(verLbl_, 3, 4, Qt::AlignTop);
        g->setColumnStretch(3, 1);
        connect(verLbl_, &QToolButton::clicked, this, [this] { showCheck(false); });
        // finish() has to come before the hiding: a layout leaves hidden widgets out of its size
        // hint, so the page would otherwise be fixed too low for the check's text.
        finish();
        showCheck(false);
    }

    QString verTxt() const { return verTxt_->toPlainText(); }

  private:
    // The page keeps its height, so the list does not jump when the
    // check's text shows.
    void showCheck(bool on) {
        verTxt_->setVisible(on);
        verLbl_->setVisible(on);
    }
    void command(int i, QPushButton* b) {
        Host& host = prefs_.host();
        if (i == 0) {
            // The homepage may have come from a server's reply: a file: or
            // any other kind of address is never handed to the desktop.
            const std::string& home = prefs_.settings().webhomepage;
            if (IsWebAddress(home)) host.shellOpen(home);
        } else if (i == 1) {
            host.shellOpen(std::string("mailto:") + kMakerEmail);
        } else {
            b->setEnabled(false);
            VersionCheck check(prefs_.settingsStore(), &host);
            const std::string text = check.Check();
            verTxt_->setPlainText(
                toQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            showCheck(true);
            b->setEnabled(true);
        }
    }

    QPushButton* buttons_[3] = {};
    QPlainTextEdit* verTxt_;
    QToolButton* verLbl_;
};

}  // namespace

// The class is local to this file, so this is the way to make one. The page belongs to the
// returned pointer and, when a parent is given, to that parent as well: release the pointer or
// destroy the page before the parent goes, or it is deleted twice.
std::unique_ptr<PrefPageWidget> makePrefAbout(Preferences& p, const PrefServices& s,
                                              QWidget* parent) {
    return std::make_unique<PrefAbout>(p, s, parent);
}

}  // namespace tv
