// The Net Engine page: the agent, the time-out, the proxy choice, the
// shortcut to the desktop's internet settings, resuming broken downloads, the
// longest wait a busy server is given, the longest page read into memory and
// where logins come from (a cookies file, ~/.netrc).
#include "net/ui/prefnetengine.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/host.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

class PrefNetEngine : public PrefPageWidget {
  public:
    PrefNetEngine(Preferences& p, const PrefServices& s, QWidget* parent)
        : PrefPageWidget(PrefPage::NetEngine, p, s, parent) {
        auto* g = new QGridLayout(this);
        agent_ = box("txtCfgBrowser");
        g->addWidget(label("&User Agent:", agent_), 0, 0);
        g->addWidget(agent_, 0, 1, 1, 2);
        QLineEdit* timeout = box("txtCfgNetTimeout");
        g->addWidget(label("&Timeout:", timeout), 1, 0);
        g->addWidget(timeout, 1, 1);
        g->addWidget(label("Milliseconds (1000 = 1 sec)"), 1, 2);

        auto* frame = new QGroupBox(QStringLiteral("&Proxy Settings"), this);
        auto* f = new QGridLayout(frame);
        auto* opts = new QVBoxLayout;
        proxyUse_ = options("optCfgNetProxyUse",
                            {"Use the System Proxy Settings", "Personal Settings:"}, opts);
        f->addLayout(opts, 0, 0, 1, 3);
        proxy_ = box("txtCfgNetProxy", "Proxy adress");
        f->addWidget(label("&Proxy:", proxy_), 1, 0);
        f->addWidget(proxy_, 1, 1);
        auto* ms = new QToolButton(frame);
        ms->setObjectName(QStringLiteral("cmdCfgNetMs"));
        ms->setText(QStringLiteral("..."));
        ms->setToolTip(QStringLiteral("Shortcut to the desktop's Internet Settings."));
        f->addWidget(ms, 1, 2);
        g->addWidget(frame, 2, 0, 1, 3);

        g->addWidget(tick("chkCfgNetResume", "&Resume broken downloads",
                          "A stopped or failed download keeps its bytes and continues "
                          "where it broke off, if the file on the server is still the same."),
                     3, 0, 1, 3);
        QLineEdit* retry = box("txtCfgNetRetryMax",
                               "A server that answers busy (429, 503) and asks to come back "
                               "within this many seconds is asked once more after that time. "
                               "0: never.");
        g->addWidget(label("Retry &busy servers within:", retry), 4, 0);
        g->addWidget(retry, 4, 1);
        g->addWidget(label("Seconds (0 = never)"), 4, 2);
        QLineEdit* pageMax = box("txtCfgNetPageMax",
                                 "A page read into memory (Get, the version check) that is "
                                 "longer than this ends with an error naming the limit and "
                                 "the address, so an endless answer cannot fill the memory. "
                                 "Units: kb, mb. 0: the default, 256 MB.");
        g->addWidget(label("Longest pa&ge:", pageMax), 5, 0);
        g->addWidget(pageMax, 5, 1);
        g->addWidget(label("Bytes (256mb = 268435456)"), 5, 2);
        cookieFile_ = box("txtCfgNetCookieFile",
                          "A cookies file in the Netscape format (as curl, wget and the "
                          "browsers' cookie exporters write it), read at the start of each "
                          "session and never written; its cookies go with every request to "
                          "the sites they name. Empty: none.");
        g->addWidget(label("&Cookies file:", cookieFile_), 6, 0);
        g->addWidget(cookieFile_, 6, 1);
        auto* chooseCookies = new QToolButton(this);
        chooseCookies->setObjectName(QStringLiteral("cmdCfgNetCookieFile"));
        chooseCookies->setText(QStringLiteral("..."));
        chooseCookies->setToolTip(QStringLiteral("Choose the cookies file."));
        g->addWidget(chooseCookies, 6, 2, Qt::AlignLeft);
        g->addWidget(tick("chkCfgNetNetrc", "Logins from ~/.&netrc",
                          "User and password for the hosts that ~/.netrc names, never sent "
                          "on to another host. Used only when no one else may read the file "
                          "(chmod 600)."),
                     7, 0, 1, 3);

        connect(chooseCookies, &QToolButton::clicked, this, [this] {
            FileDialogRequest req;
            req.title = "Cookies file";
            req.filter = "cookies files|*.txt|all files|*.*";
            req.initialPath = toBytes(cookieFile_->text());
            if (std::optional<std::string> path = prefs_.host().openFileDialog(req))
                cookieFile_->setText(toQString(*path));
        });

        connect(ms, &QToolButton::clicked, this, [this] {
            if (services_.internetSettings) services_.internetSettings();
        });
        connect(agent_, &QLineEdit::textEdited, this,
                [this](const QString& t) { prefs_.agentEdited(toBytes(t)); });
        connect(proxy_, &QLineEdit::textEdited, this,
                [this](const QString& t) { prefs_.proxyEdited(toBytes(t)); });
        connect(proxyUse_, &QButtonGroup::idClicked, this,
                [this](int id) { prefs_.proxyOptionChosen(id); });
        finish();
    }

  protected:
    void updateEnables() override { proxy_->setEnabled(proxyUse_->checkedId() == 1); }

  private:
    QLineEdit *agent_, *proxy_, *cookieFile_;
    QButtonGroup* proxyUse_;
};

}  // namespace

std::unique_ptr<PrefPageWidget> makePrefNetEngine(Preferences& p, const PrefServices& s,
                                                  QWidget* parent) {
    return std::make_unique<PrefNetEngine>(p, s, parent);
}

}  // namespace tv
