// The bindings every page shares.
#include "widgets/prefpage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>

#include "core/host.h"
#include "widgets/qtstrings.h"

namespace tv {

PrefPageWidget::PrefPageWidget(PrefPage page, Preferences& prefs, const PrefServices& services,
                               QWidget* parent)
    : QWidget(parent), prefs_(prefs), services_(services), page_(page) {
    setObjectName(QStringLiteral("zTab ") + QString::fromLatin1(PrefPageCaption(page)));
}

const PrefField& PrefPageWidget::fieldOf(const char* control) const {
    const PrefField* f = FindPrefField(page_, control);
    if (!f) {
        // A control named in a page but not in its table is a programming error.
        std::fprintf(stderr, "preferences: %s is not in its page's table\n", control);
        std::abort();
    }
    return *f;
}

QCheckBox* PrefPageWidget::tick(const char* control, const char* caption, const char* tip) {
    auto* c = new QCheckBox(toQString(caption), this);
    c->setObjectName(QString::fromLatin1(control));
    if (tip) c->setToolTip(toQString(tip));
    bindings_.push_back({&fieldOf(control), c});
    connect(c, &QCheckBox::clicked, this, [this] { updateEnables(); });
    return c;
}

QLineEdit* PrefPageWidget::box(const char* control, const char* tip) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(control));
    if (tip) e->setToolTip(toQString(tip));
    bindings_.push_back({&fieldOf(control), nullptr, e});
    return e;
}

QButtonGroup* PrefPageWidget::options(const char* control,
                                      std::initializer_list<const char*> captions, QLayout* into,
                                      std::initializer_list<const char*> tips) {
    auto* g = new QButtonGroup(this);
    int i = 0;
    for (const char* caption : captions) {
        auto* b = new QRadioButton(toQString(caption), this);
        b->setObjectName(QStringLiteral("%1(%2)").arg(QString::fromLatin1(control)).arg(i));
        if (i < static_cast<int>(tips.size()) && tips.begin()[i] && *tips.begin()[i])
            b->setToolTip(toQString(tips.begin()[i]));
        g->addButton(b, i);
        into->addWidget(b);
        ++i;
    }
    bindings_.push_back({&fieldOf(control), nullptr, nullptr, g});
    connect(g, &QButtonGroup::idClicked, this, [this] { updateEnables(); });
    return g;
}

QLabel* PrefPageWidget::label(const char* caption, QWidget* buddy) {
    auto* l = new QLabel(toQString(caption));
    if (buddy) l->setBuddy(buddy);
    return l;
}

void PrefPageWidget::finish() {
    if (layout()) layout()->setContentsMargins(6, 4, 6, 6);
    resize(sizeHint().expandedTo(QSize(width(), 0)));
    setFixedHeight(sizeHint().height());
}

void PrefPageWidget::fill() {
    const Settings& s = prefs_.settings();
    for (const Binding& b : bindings_) {
        PrefValue v = PrefFill(*b.field, s);
        if (b.check) b.check->setChecked(v.tick);
        if (b.edit) b.edit->setText(toQString(v.text));
        if (b.group) {
            if (QAbstractButton* button = b.group->button(v.index)) button->setChecked(true);
        }
    }
    updateEnables();
}

void PrefPageWidget::store() {
    Settings& s = prefs_.settings();
    for (const Binding& b : bindings_) {
        PrefValue v;
        if (b.check) v.tick = b.check->isChecked();
        if (b.edit) v.text = toBytes(b.edit->text());
        if (b.group) {
            if (b.group->checkedId() < 0) continue;  // a value no button stands for stays
            v.index = b.group->checkedId();
        }
        if (std::optional<std::string> message = PrefStore(*b.field, v, s))
            prefs_.host().message({*message, "tarvik"});
    }
}

}  // namespace tv
