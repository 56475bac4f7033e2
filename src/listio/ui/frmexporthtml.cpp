// The export dialog's widgets and their binding.
#include "listio/ui/frmexporthtml.h"
#include "widgets/qtstrings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tv {

frmExportHtml::frmExportHtml(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmExportHtml"));
    setWindowTitle(QStringLiteral("HTML Export"));
    // A fixed dialog frame: a title and a close box, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    zlbl_ = new QLabel(QStringLiteral("&Title:"), this);
    zlbl_->setObjectName(QStringLiteral("zlbl(0)"));
    txtTitle_ = new QLineEdit(this);
    txtTitle_->setObjectName(QStringLiteral("txtTitle"));
    txtTitle_->setToolTip(QStringLiteral("This will be the Title of the Document"));
    // The buddy makes the label's mnemonic, Alt+T, move the focus to the title box.
    zlbl_->setBuddy(txtTitle_);

    // The order is binding: fill() and store() take box 0 as the headline, 1 as the new window and
    // 2 as the description switch.
    const char* captions[] = {"&Headline Title on page", "&Open Links in new Window",
                              "Use &Description:"};
    for (int i = 0; i < 3; ++i) {
        chk_[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
        chk_[i]->setObjectName(QStringLiteral("chk(%1)").arg(i));
    }
    txtDesc_ = new QPlainTextEdit(this);
    txtDesc_->setObjectName(QStringLiteral("txtDesc"));
    txtDesc_->setToolTip(QStringLiteral("Add a Description onto your Page"));
    txtDesc_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next widget instead of being typed into the description.
    txtDesc_->setTabChangesFocus(true);

    cmd_[0] = new QPushButton(QStringLiteral("&Ok"), this);
    cmd_[1] = new QPushButton(QStringLiteral("&Cancel"), this);
    for (int i = 0; i < 2; ++i) cmd_[i]->setObjectName(QStringLiteral("cmd(%1)").arg(i));
    cmd_[0]->setDefault(true);
    cmd_[0]->setAutoDefault(true);
    // An auto-default button becomes the default one while it has the focus. Switching that off
    // keeps Ok the default even when the focus is on Cancel.
    cmd_[1]->setAutoDefault(false);

    auto* v = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    title->addWidget(zlbl_);
    title->addWidget(txtTitle_, 1);
    v->addLayout(title);
    v->addWidget(chk_[0]);
    v->addWidget(chk_[1]);
    v->addWidget(chk_[2]);
    v->addWidget(txtDesc_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_[0]);
    buttons->addWidget(cmd_[1]);
    v->addLayout(buttons);

    connect(chk_[2], &QCheckBox::toggled, txtDesc_, &QWidget::setEnabled);
    connect(cmd_[0], &QPushButton::clicked, this, &QDialog::accept);
    // Esc and the close box reach reject() as Cancel does.
    connect(cmd_[1], &QPushButton::clicked, this, &QDialog::reject);

    // Runs after the connections and gives the boxes a consistent state, the description's
    // enabling included, before Show() is first called.
    fill(ExportHtmlOptions{});
    resize(380, 300);
    setFixedSize(size());
}

void frmExportHtml::fill(const ExportHtmlOptions& o) {
    txtTitle_->setText(toQString(o.title));
    chk_[0]->setChecked(o.headline);
    chk_[1]->setChecked(o.newWindow);
    chk_[2]->setChecked(o.useDescription);
    QString d = toQString(o.description);
    d.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtDesc_->setPlainText(d);
    // The toggled signal comes only when a tick changes. Filling an unticked box with false sends
    // none, so without this line the description could stay enabled.
    txtDesc_->setEnabled(o.useDescription);
}

// The reverse of fill(): a description of "a\r\nb" is shown as "a\nb" and comes back as "a\r\nb".
// The text is stored even when its box is unticked, so switching the description off does not lose
// it.
void frmExportHtml::store(ExportHtmlOptions& o) const {
    o.title = toBytes(txtTitle_->text());
    o.headline = chk_[0]->isChecked();
    o.newWindow = chk_[1]->isChecked();
    o.useDescription = chk_[2]->isChecked();
    // The page is written with CR LF line ends; the box has LF.
    QString d = txtDesc_->toPlainText();
    d.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    o.description = toBytes(d);
}

QString frmExportHtml::Show(ExportHtmlOptions& options) {
    fill(options);
    txtTitle_->setFocus(Qt::OtherFocusReason);
    // With the whole title selected, typing replaces the proposed one at once.
    txtTitle_->selectAll();
    const int r = exec();
    // Comes before the result is looked at, so the caller's options hold the boxes' contents after
    // a Cancel as well. The caller has to go by the returned word, not by whether the options
    // changed.
    store(options);
    return r == QDialog::Accepted ? QStringLiteral("ok") : QStringLiteral("cancel");
}

}  // namespace tv
