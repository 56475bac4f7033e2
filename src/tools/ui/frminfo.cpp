// The URL info window's widgets and their binding to UrlInfo.
#include "tools/ui/frminfo.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "tools/ui/ctlstatusbar.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

// A box the user edits; what the user types goes into `field`, what the
// program puts there is left as its own bytes.
QLineEdit* boundBox(QWidget* parent, const char* name, const char* tip, std::string& field) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setToolTip(QString::fromUtf8(tip));
    QObject::connect(box, &QLineEdit::textEdited, box,
                     [&field](const QString& text) { field = toBytes(text); });
    return box;
}

}  // namespace

frmInfo::frmInfo(UrlInfo& info, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      info_(info),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QString::fromUtf8(kInfoCaption));
    setModal(false);
    setSizeGripEnabled(true);
    resize(560, 380);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 0);
    v->setSpacing(4);
    // Referer and BASE side by side, each keeping its left edge and taking
    // its share of the width; the entry below them over the whole width.
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    txtRef_ = boundBox(this, "txtRef",
                       "Referer - you can edit this to apply this entry changes or perform tests",
                       info_.txtRef);
    txtBase_ = boundBox(this, "txtBase", "BASE - Copy of main windows' base", info_.txtBase);
    top->addWidget(txtRef_, 1);
    top->addWidget(txtBase_, 1);
    v->addLayout(top);
    txtUrl_ = boundBox(this, "txtUrl",
                       "URL - you can edit this to apply this entry changes or perform tests",
                       info_.txtUrl);
    v->addWidget(txtUrl_);

    struct Button {
        int index;
        const char* caption;
        const char* tip;
    };
    // In the row's order: Get Info, Apply, Close, Test.
    const Button buttons[] = {
        {0, "Get &Info", "Get Info for the URL"},
        {2, "&Apply", "Apply URL-Changes to List (and close)"},
        {3, "&Close", "Just close (ESC)"},
        {1, "&Test", "Open in Browser (old naming)"},
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QStringLiteral("cmd(%1)").arg(b.index));
        button->setToolTip(QString::fromUtf8(b.tip));
        button->setAutoDefault(false);
        cmd_[b.index] = button;
        row->addWidget(button);
    }
    row->addStretch(1);
    cmd_[0]->setDefault(true);  // Enter
    v->addLayout(row);

    txt_ = new QPlainTextEdit(this);
    txt_->setObjectName(QStringLiteral("txt"));
    txt_->setReadOnly(true);
    txt_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txt_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(txt_, 1);

    status_ = new ctlStatusBar(&info_.status(), this);
    status_->setObjectName(QStringLiteral("StatusLbl"));
    v->addWidget(status_);

    connect(cmd_[0], &QPushButton::clicked, this, [this] { getInfo(); });
    connect(cmd_[1], &QPushButton::clicked, this, [this] { info_.testClick(); });
    connect(cmd_[2], &QPushButton::clicked, this, [this] { info_.applyClick(); });
    connect(cmd_[3], &QPushButton::clicked, this, [this] { info_.closeClick(); });

    info_.setView(this);
    boxesChanged();
    resultChanged();
}

frmInfo::~frmInfo() {
    info_.setView(nullptr);
    status_->setModel(nullptr);
}

void frmInfo::GetInfo(const std::string& address, QWidget* owner, const std::string& referrer,
                      const std::string& base) {
    QWidget* wanted = owner ? owner : mainWindow_.data();
    if (parentWidget() != wanted) setParent(wanted, windowFlags());
    info_.GetInfo(address, referrer, base);
    show();
    raise();
    activateWindow();
}

void frmInfo::getInfo() {
    const bool hadFocus = focusWidget() == cmd_[0];
    info_.getInfoClick();
    if (hadFocus) cmd_[0]->setFocus(Qt::OtherFocusReason);
}

void frmInfo::boxesChanged() {
    txtRef_->setText(toQString(info_.txtRef));
    txtBase_->setText(toQString(info_.txtBase));
    txtUrl_->setText(toQString(info_.txtUrl));
}

void frmInfo::resultChanged() {
    QString text = toQString(info_.result());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txt_->setPlainText(text);
}

void frmInfo::busyChanged() {
    const bool idle = !info_.busy();
    for (int i : {0, 2, 3}) cmd_[i]->setEnabled(idle);
}

void frmInfo::closeWindow() {
    boxesChanged();
    resultChanged();
    hide();
}

void frmInfo::reject() {
    info_.closeClick();
}

void frmInfo::closeEvent(QCloseEvent* event) {
    // The close box is Close; while the headers are being fetched it waits.
    event->ignore();
    info_.closeClick();
}

}  // namespace tv
