// The "Overwrite ?" dialog's widgets and their binding to the question.
#include "download/ui/frmoverwrite.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/qtstrings.h"

namespace tv {

frmOverwrite::frmOverwrite(OverwriteDialog& question, const NamingButton& folder,
                           const NamingButton& naming, QWidget* owner)
    : QDialog(owner), q_(question), owner_(owner) {
    setObjectName(QStringLiteral("frmOverwrite"));
    // A fixed border and a title without the system menu or a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(toQString(kOverwriteWindowCaption));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    v->setSizeConstraint(QLayout::SetFixedSize);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);

    title_ = new QLabel(toQString(kOverwritePrompt), this);
    title_->setObjectName(QStringLiteral("zLblTitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    v->addWidget(title_);

    txtName_ = new QLineEdit(this);
    txtName_->setObjectName(QStringLiteral("txtName"));
    txtName_->setMinimumWidth(440);
    v->addWidget(txtName_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < kOverwriteButtons; ++i) {
        cCmd_[i] = new QPushButton(toQString(kOverwriteButtonCaptions[i]), this);
        cCmd_[i]->setObjectName(QStringLiteral("cCmd(%1)").arg(i));
        connect(cCmd_[i], &QPushButton::clicked, this, [this, i] { press(i); });
    }
    // Enter answers Rename unless another button has the focus; Esc is Skip
    // (reject).
    cCmd_[kOverwriteRename]->setDefault(true);
    grid->addWidget(cCmd_[kOverwriteOverwrite], 0, 0);
    grid->addWidget(cCmd_[kOverwriteRename], 0, 1);
    grid->addWidget(cCmd_[kOverwriteRetry], 0, 2);
    grid->addWidget(cCmd_[kOverwriteSkip], 0, 3);
    grid->addWidget(cCmd_[kOverwriteAll], 1, 0);
    grid->addWidget(cCmd_[kOverwriteSkipAll], 1, 3);
    grid->addWidget(cCmd_[kOverwriteKeepBoth], 2, 0);

    auto* namingRow = new QHBoxLayout;
    namingRow->setSpacing(2);
    const NamingButton* buttons[2] = {&folder, &naming};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("cCmdNaming(%1)").arg(i));
        b->setIcon(buttons[i]->icon);
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(28, 24);
        b->setToolTip(buttons[i]->toolTip.isEmpty() ? toQString(kOverwriteNamingTip)
                                                    : buttons[i]->toolTip);
        b->setFocusPolicy(Qt::NoFocus);
        std::function<void(QWidget*)> click = buttons[i]->click;
        connect(b, &QToolButton::clicked, this, [b, click] {
            if (click) click(b);
        });
        cCmdNaming_[i] = b;
        namingRow->addWidget(b);
    }
    namingRow->addStretch(1);
    grid->addLayout(namingRow, 1, 1, 1, 2);
    v->addLayout(grid);

    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("zLblInfo"));
    info_->setWordWrap(true);
    info_->setFrameStyle(QFrame::Box | QFrame::Plain);
    info_->setMargin(3);
    info_->setAutoFillBackground(true);
    QPalette tip = info_->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    info_->setPalette(tip);
    v->addWidget(info_);

    // The question as it stands: its caption, the path and the caret.
    setWindowTitle(toQString(q_.caption()));
    txtName_->setText(toQString(q_.txtName));
    const std::size_t caret = std::min(q_.caret(), q_.txtName.size());
    txtName_->setCursorPosition(static_cast<int>(toQString(q_.txtName.substr(0, caret)).size()));
    setInfoLbl(q_.InfoLbl());
}

void frmOverwrite::setInfoLbl(const std::string& text) {
    QString t = toQString(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    info_->setText(t);
    info_->setVisible(!text.empty());
    adjustSize();
}

int frmOverwrite::Ask() {
    pressed_ = kOverwriteSkip;
    adjustSize();
    if (owner_) {
        QRect r = frameGeometry();
        r.moveCenter(owner_->frameGeometry().center());
        move(r.topLeft());
    }
    if (q_.whileOpen) {
        // The other downloads go on meanwhile: the run's own loop handles
        // the events, not one nested here.
        setWindowModality(Qt::ApplicationModal);
        open();
        while (isVisible()) q_.whileOpen();
    } else {
        exec();
    }
    // The path as the user left it; an untouched one keeps its own bytes,
    // which need not be UTF-8 and would not survive the display round trip.
    const QString text = txtName_->text();
    if (text != toQString(q_.txtName)) q_.txtName = toBytes(text);
    q_.setCaret(toBytes(text.left(txtName_->cursorPosition())).size());
    return pressed_;
}

void frmOverwrite::setVisible(bool visible) {
    if (!visible) {
        QDialog::setVisible(false);
        return;
    }
    // The focus goes to the name box; showing a dialog hands its focus widget
    // a Tab focus, which would select the whole path and lose the caret.
    const int caret = txtName_->cursorPosition();
    txtName_->setFocus(Qt::OtherFocusReason);
    QDialog::setVisible(true);
    txtName_->deselect();
    txtName_->setCursorPosition(caret);
}

void frmOverwrite::press(int index) {
    pressed_ = index;
    done(QDialog::Accepted);
}

void frmOverwrite::reject() {
    pressed_ = kOverwriteSkip;
    QDialog::reject();
}

}  // namespace tv
