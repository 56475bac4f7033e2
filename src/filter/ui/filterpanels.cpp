// The five editor panels and their binding to the filter's settings.
#include "filter/ui/filterpanels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/host.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

// Boxes and lists stretch with the panel, never narrower than 600 twips.
constexpr int kMinBoxWidth = 40;
// At 15 twips a pixel 800 / 15 is 53.3, cut to 53, just as 600 twips give the 40 above.
constexpr int kMinSuffixWidth = 53;  // 800 twips

// A text box shows the stored text only when it differs from what it shows,
// so the caret stays where the user typed.
void showText(QLineEdit* box, const std::string& text) {
    const QString t = toQString(text);
    if (box->text() != t) box->setText(t);
}

QVBoxLayout* panelLayout(QWidget* panel) {
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 3, 4, 3);
    v->setSpacing(3);
    return v;
}

// A list with a check box per item, tall enough for `rows` items.
QListWidget* checkList(QWidget* parent, const QString& name, int rows) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setMinimumWidth(kMinBoxWidth);
    list->setUniformItemSizes(true);
    // The height is fixed from the font: with a font 16 pixels high and a frame of 1, a row is 20,
    // and 6 rows give 6 * 20 + 2 * 1 + 2 = 124. More items than that scroll.
    const int row = list->fontMetrics().height() + 4;
    list->setFixedHeight(rows * row + 2 * list->frameWidth() + 2);
    return list;
}

QListWidgetItem* checkItem(const QString& text, bool checked) {
    auto* item = new QListWidgetItem(text);
    // Without ItemIsEditable the user can change nothing but the check mark, so an itemChanged
    // caused by the user is a toggle.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QPushButton* flatButton(QWidget* parent, const QString& name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    // An auto-default button in a dialog would be pressed by Enter typed in one of the text boxes.
    b->setAutoDefault(false);
    // Reached by Tab but not focused by a click, so pressing the button leaves the keyboard where
    // it was.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

// Base of the panels. They show the filter's settings in refresh() and write user changes back
// inside edit(); the buttons of the File Type panel work on its editor directly instead.
FilterPanel::FilterPanel(FilterGen& filter, QWidget* parent) : QWidget(parent), f_(filter) {}

// ---------------------------------------------------------------- File Type

FileTypePanel::FileTypePanel(FilterGen& filter, Host& host, QWidget* parent)
    : FilterPanel(filter, parent), host_(host), editor_(filter) {
    setObjectName(QStringLiteral("fFT"));
    QVBoxLayout* v = panelLayout(this);
    list_ = checkList(this, QStringLiteral("fFTlist"), 6);
    v->addWidget(list_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    cmd_[0] = flatButton(this, QStringLiteral("fFTcmd(0)"), "&Add");
    cmd_[1] = flatButton(this, QStringLiteral("fFTcmd(1)"), "&Delete");
    expand_ = flatButton(this, QStringLiteral("fFTcmdExpand"), ">>");
    buttons->addWidget(cmd_[0]);
    buttons->addWidget(cmd_[1]);
    buttons->addStretch(1);
    buttons->addWidget(expand_);
    v->addLayout(buttons);

    tab_ = new QWidget(this);
    tab_->setObjectName(QStringLiteral("fFTtab"));
    auto* grid = new QGridLayout(tab_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    title_ = new QLabel(QStringLiteral("Title"), tab_);
    title_->setObjectName(QStringLiteral("fFTzLbl"));
    for (int i = 0; i < 2; ++i) {
        txt_[i] = new QLineEdit(tab_);
        txt_[i]->setObjectName(QStringLiteral("fFTtxt(%1)").arg(i));
        txt_[i]->setMinimumWidth(kMinBoxWidth);
        txt_[i]->installEventFilter(this);
    }
    grid->addWidget(title_, 0, 0);
    grid->addWidget(txt_[0], 0, 1);
    grid->addWidget(txt_[1], 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // A hidden widget takes no room in the layout, so the panel's size hint covers just the list
    // and the buttons until showEditArea() shows this part.
    tab_->hide();
    v->addWidget(tab_);

    // Covers moves by keyboard as well as by mouse. A click on the row that is already current
    // changes no row and sends no signal here, which is why itemClicked is connected too.
    connect(list_, &QListWidget::currentRowChanged, this,
            [this](int row) { edit([&] { choose(row); }); });
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { edit([&] { choose(list_->row(item)); }); });
    // Toggling a check box does not have to move the current row, so the row is also chosen here
    // and the boxes below show the category that was just changed.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        edit([&] {
            const int row = list_->row(item);
            f_.setCategoryChecked(static_cast<std::size_t>(row), item->checkState() == Qt::Checked);
            choose(row);
        });
    });
    // textEdited reports typing only, not setText(), so filling the boxes in showBoxes() does not
    // come back as an edit.
    connect(txt_[0], &QLineEdit::textEdited, this,
            [this](const QString& t) { edit([&] { editor_.nameChanged(toBytes(t)); }); });
    connect(txt_[1], &QLineEdit::textEdited, this,
            [this](const QString& t) { edit([&] { editor_.endingsChanged(toBytes(t)); }); });
    // The list is rebuilt first, then the boxes are filled and the edit area is brought to the
    // editor's state; the focus comes last, because a box inside a hidden area cannot take the
    // keyboard.
    connect(cmd_[0], &QPushButton::clicked, this, [this] {
        editor_.add();
        refresh();
        showBoxes();
        showEditArea();
        txt_[0]->setFocus(Qt::OtherFocusReason);
    });
    connect(cmd_[1], &QPushButton::clicked, this, [this] {
        // False means nothing was deleted, and the list and boxes stay as they are.
        if (!editor_.deleteSelected(host_)) return;
        refresh();
        showBoxes();
    });
    connect(expand_, &QPushButton::clicked, this, [this] {
        editor_.setEditAreaOpen(!editor_.editAreaOpen());
        showEditArea();
    });
}

// Brings the list in line with the filter's categories. The name and endings boxes are left alone,
// so a refresh during typing does not move the caret; showBoxes() fills them when a row is chosen,
// added or deleted.
void FileTypePanel::refresh() {
    // Changing texts, check marks or the current row below sends the same signals as the user
    // does; the flag is up for as long as they can come from here.
    refreshing_ = true;
    const std::vector<FileTypeCategory>& items = f_.categories();
    // Only a different count rebuilds the list. After this both have the same length, which the
    // loop below relies on when it indexes the categories by list row.
    if (list_->count() != static_cast<int>(items.size())) {
        list_->clear();
        for (const FileTypeCategory& c : items)
            list_->addItem(checkItem(toQString(c.text), c.checked));
    }
    for (int i = 0; i < list_->count(); ++i) {
        const FileTypeCategory& c = items[static_cast<std::size_t>(i)];
        QListWidgetItem* item = list_->item(i);
        // Writing only what differs avoids an itemChanged signal and a repaint for each row that
        // is already right.
        if (item->text() != toQString(c.text)) item->setText(toQString(c.text));
        const Qt::CheckState state = c.checked ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != state) item->setCheckState(state);
    }
    list_->setCurrentRow(editor_.selected());
    list_->setToolTip(toQString(editor_.toolTip()));
    refreshing_ = false;
}

// The editor must take the row first: the boxes and the tooltip are both read from its new
// selection.
void FileTypePanel::choose(int row) {
    editor_.choose(row);
    showBoxes();
    list_->setToolTip(toQString(editor_.toolTip()));
}

// Sets the text without comparing, which puts the caret at the end; meant for a change of
// category, not for each keystroke.
void FileTypePanel::showBoxes() {
    txt_[0]->setText(toQString(editor_.nameBox()));
    txt_[1]->setText(toQString(editor_.endingsBox()));
}

void FileTypePanel::showEditArea() {
    tab_->setVisible(editor_.editAreaOpen());
    expand_->setText(toQString(editor_.expandCaption()));
    // The callback comes after the visibility change because its receiver reads the panel's new
    // size hint. It is empty until an editor binds it.
    if (onHeightChanged) onHeightChanged();
}

// Swallows the keys that FileTypeEditor refuses, before the line edit sees them. Only key presses
// are looked at, so text pasted from the context menu does not pass through here.
bool FileTypePanel::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == txt_[0] || watched == txt_[1]) && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // Arrow keys carry no text and go through. The limit of 128 keeps the cast to char from
        // changing the value: a letter with code 233 could turn negative, so it is passed on
        // unchecked.
        if (t.size() == 1 && t[0].unicode() < 128 &&
            FileTypeEditor::ignoredKey(static_cast<char>(t[0].unicode())))
            return true;
    }
    return FilterPanel::eventFilter(watched, event);
}

// ---------------------------------------------------------------- Pre- and Suf-fix

PreSuffixPanel::PreSuffixPanel(FilterGen& filter, QWidget* parent) : FilterPanel(filter, parent) {
    setObjectName(QStringLiteral("fPS"));
    QVBoxLayout* v = panelLayout(this);
    suffix_ = new QComboBox(this);
    suffix_->setObjectName(QStringLiteral("fPStxtSuffix"));
    // The line edit connected below exists only while the box is editable, so this has to come
    // before the connections.
    suffix_->setEditable(true);
    // Enter would otherwise add the typed suffix to the drop-down list.
    suffix_->setInsertPolicy(QComboBox::NoInsert);
    suffix_->addItems({QStringLiteral(".mp3"), QStringLiteral(".jpg"), QStringLiteral(".zip")});
    suffix_->setMinimumWidth(kMinSuffixWidth);
    suffix_->setToolTip(
        QStringLiteral("Link Suffix Filter - only References with selected end(ings) are taken."));
    v->addWidget(suffix_);

    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    prefix_ = new QLineEdit(this);
    prefix_->setObjectName(QStringLiteral("fPStxtPrefix"));
    prefix_->setMinimumWidth(kMinBoxWidth);
    prefix_->setToolTip(QStringLiteral("Link Prefix Filter"));
    cut_ = new QCheckBox(QStringLiteral("&cut"), this);
    cut_->setObjectName(QStringLiteral("fPStxtPrefixCut"));
    cut_->setToolTip(QStringLiteral("Cuts the Prefix away from Link if it matches"));
    row->addWidget(prefix_, 1);
    row->addWidget(cut_);
    v->addLayout(row);

    invert_ = new QCheckBox(QStringLiteral("&Invert (Remove matching links)"), this);
    invert_->setObjectName(QStringLiteral("fPSchkInvert"));
    v->addWidget(invert_);

    // Typing and picking from the list arrive by separate signals, so both are connected. Neither
    // is sent by setEditText() in refresh().
    connect(suffix_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        change([&](PreSuffixSettings& s) { s.suffix = toBytes(t); });
    });
    connect(suffix_, &QComboBox::textActivated, this, [this](const QString& t) {
        change([&](PreSuffixSettings& s) { s.suffix = toBytes(t); });
    });
    connect(prefix_, &QLineEdit::textEdited, this, [this](const QString& t) {
        change([&](PreSuffixSettings& s) { s.prefix = toBytes(t); });
    });
    connect(cut_, &QCheckBox::clicked, this,
            [this](bool on) { change([&](PreSuffixSettings& s) { s.cut = on; }); });
    connect(invert_, &QCheckBox::clicked, this,
            [this](bool on) { change([&](PreSuffixSettings& s) { s.invert = on; }); });
}

// Settings are replaced as a whole: the current ones are copied, `how` alters its one field and
// the copy is stored, so the other fields keep their values.
void PreSuffixPanel::change(const std::function<void(PreSuffixSettings&)>& how) {
    edit([&] {
        PreSuffixSettings s = f_.preSuffix();
        how(s);
        f_.setPreSuffix(std::move(s));
    });
}

void PreSuffixPanel::refresh() {
    refreshing_ = true;
    const PreSuffixSettings& s = f_.preSuffix();
    // Compared first for the same reason as in showText(): setting an equal text would still move
    // the caret.
    if (suffix_->currentText() != toQString(s.suffix)) suffix_->setEditText(toQString(s.suffix));
    showText(prefix_, s.prefix);
    cut_->setChecked(s.cut);
    invert_->setChecked(s.invert);
    // The cut keeps its value but has no effect while invert is on.
    cut_->setEnabled(!s.invert);
    refreshing_ = false;
}

// ---------------------------------------------------------------- Find (and Replace)

FindReplacePanel::FindReplacePanel(FilterGen& filter, QWidget* parent)
    : FilterPanel(filter, parent) {
    setObjectName(QStringLiteral("fFR"));
    QVBoxLayout* v = panelLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    v->addLayout(grid);

    // Radio buttons with the same parent exclude each other, so without two groups choosing an
    // action would clear the chosen position.
    findGroup_ = new QButtonGroup(this);
    replaceGroup_ = new QButtonGroup(this);
    const char* positions[] = {"Anywhere", "Front", "Back"};
    const char* positionTips[] = {"Anywhere in the Link", "Link has to start this way",
                                  "Link has to end this way"};
    const char* actions[] = {"match", "cut", "replace:"};
    for (int i = 0; i < 3; ++i) {
        optFind_[i] = new QRadioButton(QString::fromUtf8(positions[i]), this);
        optFind_[i]->setObjectName(QStringLiteral("fFRoptFind(%1)").arg(i));
        optFind_[i]->setToolTip(QString::fromUtf8(positionTips[i]));
        // The id is the button's place in the row and is cast straight to the enum, so the order
        // of the captions must follow the enum's values. A click on "Back" gives id 2, stored as
        // FindPosition 2, and refresh() then checks optFind_[2].
        findGroup_->addButton(optFind_[i], i);
        optReplace_[i] = new QRadioButton(QString::fromUtf8(actions[i]), this);
        optReplace_[i]->setObjectName(QStringLiteral("fFRoptReplace(%1)").arg(i));
        replaceGroup_->addButton(optReplace_[i], i);
    }
    for (int i = 0; i < 2; ++i) {
        txtFind_[i] = new QLineEdit(this);
        txtFind_[i]->setObjectName(QStringLiteral("fFRtxtFind(%1)").arg(i));
        txtFind_[i]->setMinimumWidth(kMinBoxWidth);
        txtFind_[i]->installEventFilter(this);
    }
    txtFind_[0]->setToolTip(QStringLiteral("Text to find / match"));
    txtFind_[1]->setToolTip(QStringLiteral("Replace with this Text"));
    case_ = new QCheckBox(QStringLiteral("CaSe"), this);
    case_->setObjectName(QStringLiteral("fFRcase"));
    case_->setToolTip(QStringLiteral("Has to match case ?"));
    not_ = new QCheckBox(QStringLiteral("NOT"), this);
    not_->setObjectName(QStringLiteral("fFRmatchnot"));

    auto* where = new QHBoxLayout;
    where->setSpacing(4);
    for (QRadioButton* b : optFind_) where->addWidget(b);
    where->addStretch(1);
    grid->addLayout(where, 0, 0, 1, 2);
    grid->addWidget(txtFind_[0], 1, 0);
    grid->addWidget(case_, 1, 1);
    auto* how = new QHBoxLayout;
    how->setSpacing(4);
    how->addWidget(optReplace_[0]);
    // Placed right behind "match", the one action it applies to; refresh() disables it for the
    // other two.
    how->addWidget(not_);
    how->addWidget(optReplace_[1]);
    how->addStretch(1);
    grid->addLayout(how, 2, 0, 1, 2);
    auto* replace = new QHBoxLayout;
    replace->setSpacing(4);
    replace->addWidget(optReplace_[2]);
    replace->addWidget(txtFind_[1], 1);
    grid->addLayout(replace, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    connect(findGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        change([&](FindReplaceSettings& s) { s.position = static_cast<FindPosition>(id); });
    });
    connect(replaceGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        change([&](FindReplaceSettings& s) { s.action = static_cast<FindAction>(id); });
    });
    connect(txtFind_[0], &QLineEdit::textEdited, this, [this](const QString& t) {
        change([&](FindReplaceSettings& s) { s.find = toBytes(t); });
    });
    // Text and action go into one change, so typing a replacement also switches to "replace:"
    // without a moment when the two disagree.
    connect(txtFind_[1], &QLineEdit::textEdited, this, [this](const QString& t) {
        change([&](FindReplaceSettings& s) {
            s.replace = toBytes(t);
            s.action = FindAction::Replace;
        });
    });
    connect(case_, &QCheckBox::clicked, this,
            [this](bool on) { change([&](FindReplaceSettings& s) { s.matchCase = on; }); });
    connect(not_, &QCheckBox::clicked, this,
            [this](bool on) { change([&](FindReplaceSettings& s) { s.matchNot = on; }); });
}

void FindReplacePanel::change(const std::function<void(FindReplaceSettings&)>& how) {
    edit([&] {
        FindReplaceSettings s = f_.findReplace();
        how(s);
        f_.setFindReplace(std::move(s));
    });
}

void FindReplacePanel::refresh() {
    refreshing_ = true;
    const FindReplaceSettings& s = f_.findReplace();
    // Checking one button clears the others of its group. idClicked answers to clicks only, so
    // this does not write the settings back. The value is used as an index and must be 0 to 2.
    optFind_[static_cast<int>(s.position)]->setChecked(true);
    optReplace_[static_cast<int>(s.action)]->setChecked(true);
    showText(txtFind_[0], s.find);
    showText(txtFind_[1], s.replace);
    case_->setChecked(s.matchCase);
    not_->setChecked(s.matchNot);
    // The mark keeps its stored value while disabled and applies again when the action returns to
    // match.
    not_->setEnabled(s.action == FindAction::Match);
    refreshing_ = false;
}

// Watches both text boxes for focus and never swallows the event, so the line edit still handles
// it.
bool FindReplacePanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == txtFind_[0] || watched == txtFind_[1])) {
        auto* box = static_cast<QLineEdit*>(watched);
        // After the click that brought the focus has placed the caret.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
        // Entering the replacement box by click or by Tab is enough to choose "replace:", even if
        // nothing is typed.
        if (box == txtFind_[1])
            change([](FindReplaceSettings& s) { s.action = FindAction::Replace; });
    }
    return FilterPanel::eventFilter(watched, event);
}

// ---------------------------------------------------------------- OneWildcard*

OneWildcardPanel::OneWildcardPanel(FilterGen& filter, QWidget* parent)
    : FilterPanel(filter, parent) {
    setObjectName(QStringLiteral("fOW"));
    QVBoxLayout* v = panelLayout(this);
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("fOWmode"));
    // An item's index is the stored mode, so the names must stay in the order of the mode numbers.
    for (std::string_view name : kWildcardModeNames) mode_->addItem(toQString(name));
    mode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    mode_->setToolTip(
        QStringLiteral("Filtermode. Should the match be delete off the link (cut out) or the "
                       "text around the match (cut around)"));
    v->addWidget(mode_, 0, Qt::AlignLeft);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("fOWtext"));
    text_->setMinimumWidth(kMinBoxWidth);
    text_->setToolTip(
        QStringLiteral("Mask: You can use 1 * (star) wildcard in here: 'mask no*applied'"));
    v->addWidget(text_);

    // Sent for a user's choice, not for setCurrentIndex() in refresh(). The mask is read back from
    // the filter and passed on unchanged, as the handler below does with the mode.
    connect(mode_, &QComboBox::activated, this, [this](int i) {
        edit([&] { f_.setOneWildcard({i, f_.oneWildcard().mask}); });
    });
    connect(text_, &QLineEdit::textEdited, this, [this](const QString& t) {
        edit([&] { f_.setOneWildcard({f_.oneWildcard().mode, toBytes(t)}); });
    });
}

void OneWildcardPanel::refresh() {
    refreshing_ = true;
    const OneWildcardSettings& s = f_.oneWildcard();
    // A mode outside the list, such as -3, shows an empty box through index -1. The stored value
    // is not corrected, and editing the mask keeps it until the user picks a mode.
    mode_->setCurrentIndex(s.mode >= 0 && s.mode < mode_->count() ? s.mode : -1);
    showText(text_, s.mask);
    refreshing_ = false;
}

// ---------------------------------------------------------------- Cleanup

CleanupPanel::CleanupPanel(FilterGen& filter, QWidget* parent) : FilterPanel(filter, parent) {
    setObjectName(QStringLiteral("fCU"));
    QVBoxLayout* v = panelLayout(this);
    opts_ = checkList(this, QStringLiteral("fCUopts"), 5);
    for (std::string_view rule : kCleanupRuleNames)
        opts_->addItem(checkItem(toQString(rule), false));
    // The two names that say least about what they remove.
    opts_->item(kCleanupNoApache)
        ->setToolTip(QStringLiteral(
            "Removes the links a web server adds to the folder listings it makes (the /icons/ "
            "pictures and the ?N=D style links that sort the listing)."));
    opts_->item(kCleanupBinarize)
        ->setToolTip(QStringLiteral(
            "Removes the links that end like a page or a folder (the Scanner_TextTypes endings, "
            ".html or / for example), so that only links to other files stay."));
    v->addWidget(opts_);
    connect(opts_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        edit([&] {
            CleanupSettings s = f_.cleanup();
            s.set(opts_->row(item), item->checkState() == Qt::Checked);
            f_.setCleanup(s);
        });
    });
}

void CleanupPanel::refresh() {
    // setCheckState() sends itemChanged for a row that changes; the flag marks these signals as
    // the panel's own. The rows themselves are fixed, so only their check marks are updated.
    refreshing_ = true;
    const CleanupSettings& s = f_.cleanup();
    for (int i = 0; i < opts_->count(); ++i)
        opts_->item(i)->setCheckState(s.has(i) ? Qt::Checked : Qt::Unchecked);
    refreshing_ = false;
}

}  // namespace tv
