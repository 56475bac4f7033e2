// The filename generator's window and its binding.
#include "tools/ui/frmfiler.h"
#include "widgets/qtstrings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace tv {

frmFiler::frmFiler(FilenameGenerator& generator, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      gen_(generator) {
    setObjectName(QStringLiteral("frmFiler"));
    setWindowTitle(QString::fromUtf8(FilenameGenerator::kCaption));

    const char* tips[] = {"Filename Start", "Filename End"};
    for (int i = 0; i < 2; ++i) {
        txtDef_[i] = new QLineEdit(this);
        txtDef_[i]->setObjectName(QStringLiteral("txtDef(%1)").arg(i));
        txtDef_[i]->setToolTip(QString::fromUtf8(tips[i]));
    }
    zLbl_ = new QLabel(QStringLiteral("&Range:"), this);
    zLbl_->setObjectName(QStringLiteral("zLbl"));
    txtRange_ = new QLineEdit(this);
    txtRange_->setObjectName(QStringLiteral("txtRange"));
    zLbl_->setBuddy(txtRange_);
    txtRangeTrail_ = new QCheckBox(QStringLiteral("&Format"), this);
    txtRangeTrail_->setObjectName(QStringLiteral("txtRangeTrail"));
    txtRangeTrail_->setToolTip(QStringLiteral("Uses 000 instead of 0 in 0-999 for example"));
    chkAdd_ = new QCheckBox(QStringLiteral("&Add (Maxrange ignored)"), this);
    chkAdd_->setObjectName(QStringLiteral("chkAdd"));
    chkAdd_->setToolTip(QStringLiteral(
        "This will add stuff  to the existing list  instead of creating a new list"));
    chkAddOpt_[0] = new QRadioButton(QStringLiteral("in &front"), this);
    chkAddOpt_[1] = new QRadioButton(QStringLiteral("at &end"), this);
    const char* applyTips[] = {"Generates Filenames", "Clears the List"};
    for (int i = 0; i < 2; ++i) {
        chkAddOpt_[i]->setObjectName(QStringLiteral("chkAddOpt(%1)").arg(i));
        cApply_[i] = new QPushButton(this);
        cApply_[i]->setObjectName(QStringLiteral("cApply(%1)").arg(i));
        cApply_[i]->setToolTip(QString::fromUtf8(applyTips[i]));
    }
    cApply_[1]->setText(QStringLiteral("&Clear"));
    cApply_[0]->setDefault(true);
    cApply_[0]->setAutoDefault(true);
    cApply_[1]->setAutoDefault(false);

    auto* v = new QVBoxLayout(this);
    auto* names = new QHBoxLayout;
    names->addWidget(txtDef_[0], 1);
    names->addWidget(txtDef_[1], 1);
    v->addLayout(names);
    auto* range = new QHBoxLayout;
    range->addWidget(zLbl_);
    range->addWidget(txtRange_, 1);
    range->addWidget(txtRangeTrail_);
    v->addLayout(range);
    auto* add = new QHBoxLayout;
    add->addWidget(chkAdd_);
    add->addWidget(chkAddOpt_[0]);
    add->addWidget(chkAddOpt_[1]);
    add->addStretch(1);
    v->addLayout(add);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cApply_[0]);
    buttons->addWidget(cApply_[1]);
    v->addLayout(buttons);

    // The boxes start from the generator's values and write into it.
    txtDef_[0]->setText(toQString(gen_.prefix));
    txtDef_[1]->setText(toQString(gen_.suffix));
    txtRange_->setText(toQString(gen_.range));
    txtRangeTrail_->setChecked(gen_.format);
    chkAdd_->setChecked(gen_.add);
    chkAddOpt_[gen_.inFront ? 0 : 1]->setChecked(true);
    connect(txtDef_[0], &QLineEdit::textChanged, this,
            [this](const QString& t) { gen_.prefix = toBytes(t); });
    connect(txtDef_[1], &QLineEdit::textChanged, this,
            [this](const QString& t) { gen_.suffix = toBytes(t); });
    connect(txtRange_, &QLineEdit::textChanged, this,
            [this](const QString& t) { gen_.range = toBytes(t); });
    connect(txtRangeTrail_, &QCheckBox::toggled, this, [this](bool on) { gen_.format = on; });
    connect(chkAdd_, &QCheckBox::toggled, this, [this](bool on) {
        gen_.add = on;
        apply();
    });
    connect(chkAddOpt_[0], &QRadioButton::toggled, this, [this](bool on) { gen_.inFront = on; });
    connect(cApply_[0], &QPushButton::clicked, this, [this] { gen_.Generate(); });
    connect(cApply_[1], &QPushButton::clicked, this, [this] { gen_.Clear(); });
    for (QLineEdit* e : {txtDef_[0], txtDef_[1], txtRange_}) e->installEventFilter(this);

    // F9 hides the window before any box sees the key; Shift+F9 is not F9.
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    f9->setContext(Qt::WindowShortcut);
    connect(f9, &QShortcut::activated, this, &QWidget::hide);

    gen_.onChanged = [this] { apply(); };
    apply();
    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
    gen_.loaded();
}

frmFiler::~frmFiler() {
    gen_.onChanged = nullptr;
}

void frmFiler::stateApplied(bool buttonsEnabled) {
    ownerEnabled_ = buttonsEnabled;
    apply();
}

void frmFiler::apply() {
    cApply_[0]->setText(QString::fromUtf8(gen_.applyCaption()));
    cApply_[0]->setEnabled(ownerEnabled_);
    cApply_[1]->setEnabled(ownerEnabled_ && gen_.clearEnabled());
    const bool inputs = gen_.inputsEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{txtDef_[0], txtDef_[1], zLbl_, txtRange_,
                                                      txtRangeTrail_, chkAdd_})
        w->setEnabled(inputs);
    chkAddOpt_[0]->setEnabled(gen_.optionsEnabled());
    chkAddOpt_[1]->setEnabled(gen_.optionsEnabled());
}

bool frmFiler::eventFilter(QObject* watched, QEvent* event) {
    // A box selects all of its text when it gets the focus; after the focus
    // event, or a click would put the caret back.
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

void frmFiler::closeEvent(QCloseEvent* event) {
    // Only hidden; the window goes when the program ends.
    event->ignore();
    hide();
}

void frmFiler::reject() {
    if (cApply_[1]->isEnabled()) cApply_[1]->click();
}

}  // namespace tv
