// The preferences dialog: the list of pages, its scroll bar and the button bar.
#include "app/frmoptionsnew.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "download/ui/prefdownload.h"
#include "main/ui/prefautomation.h"
#include "main/ui/prefdir.h"
#include "main/ui/prefsettings.h"
#include "net/ui/prefnetengine.h"
#include "reroute/ui/prefreroute.h"
#include "scanner/ui/prefscanner.h"
#include "tools/ui/prefabout.h"
#include "widgets/glist.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

// The window's narrowest inner width; it may be widened.
constexpr int kBarWidth = 500;
constexpr int kMinHeight = 180;

// Every page's maker, in the order of the entries (PrefPage 1 to 8); each
// page lives in the room of the subsystem it configures.
constexpr std::array<PrefPageMaker, kPrefPageCount> kPageMakers = {
    makePrefAbout,      makePrefDownload, makePrefNetEngine, makePrefSettings,
    makePrefAutomation, makePrefDir,      makePrefReRoute,   makePrefScanner,
};

std::unique_ptr<PrefPageWidget> makePage(PrefPage page, Preferences& p, const PrefServices& s,
                                         QWidget* parent) {
    return kPageMakers[static_cast<std::size_t>(page) - 1](p, s, parent);
}

}  // namespace

frmOptionsNew::frmOptionsNew(Preferences& prefs, const PrefServices& services, int entry,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      prefs_(prefs),
      services_(services) {
    setObjectName(QStringLiteral("frmOptionsNew"));
    setWindowTitle(QStringLiteral("Preferences"));

    // The pages in the order of their entries, each collapsed.
    for (int i = 1; i <= kPrefPageCount; ++i) {
        const auto page = static_cast<PrefPage>(i);
        model_.SilentAdd(PrefPageCaption(page), std::make_unique<PrefPageControl>(page), i, 0);
        model_.setCollapsed(i, true);
    }
    model_.AlwaysSelect = true;

    container_ = new QWidget(this);
    container_->setObjectName(QStringLiteral("zList"));
    list_ = new Glist(
        model_,
        [this](GlistControl& control, QWidget* host) -> QWidget* {
            auto* c = dynamic_cast<PrefPageControl*>(&control);
            if (!c) return nullptr;
            PrefPageWidget* w = makePage(c->page, prefs_, services_, host).release();
            pages_[static_cast<std::size_t>(c->page) - 1] = w;
            return w;
        },
        container_);
    scroll_ = new QScrollBar(Qt::Vertical, container_);
    scroll_->setObjectName(QStringLiteral("GListScroll"));
    scroll_->setSingleStep(GlistModel::kRowHeight);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) { list_->move(0, -v); });
    connect(list_, &Glist::listHeightChanged, this, [this] { updateScrollRange(); });
    connect(list_, &Glist::entryOpened, this, [this](int i) { scrollToEntry(i); });

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("zTabCmd"));
    auto* h = new QHBoxLayout(bar_);
    h->setContentsMargins(4, 4, 4, 4);
    const char* captions[] = {"&Ok", "&Cancel", "&Apply", "&Reset"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(toQString(captions[i]), bar_);
        b->setObjectName(QStringLiteral("cmdSubmit(%1)").arg(i));
        b->setAutoDefault(false);
        h->addWidget(b);
        submit_[static_cast<std::size_t>(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { press(static_cast<PrefButton>(i)); });
    }
    submit_[0]->setDefault(true);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(container_, 1);
    v->addWidget(bar_);
    setMinimumSize(kBarWidth, kMinHeight);

    prefs_.setForm(this);
    prefs_.load();
    model_.Size();
    model_.Draw();
    resize(kBarWidth, 560);
    openEntry(entry >= 1 && entry <= kPrefPageCount ? entry : static_cast<int>(PrefPage::Download));
}

frmOptionsNew::~frmOptionsNew() {
    if (prefs_.form() == this) prefs_.setForm(nullptr);
}

void frmOptionsNew::Fill() {
    for (PrefPageWidget* p : pages_)
        if (p) p->fill();
}

void frmOptionsNew::Store() {
    for (PrefPageWidget* p : pages_)
        if (p) p->store();
}

void frmOptionsNew::openEntry(int entry) {
    model_.setEntryIndex(entry);
    model_.Expand(entry, false);
    model_.Size();
    model_.Draw();
    updateScrollRange();
    scrollToEntry(entry);
}

void frmOptionsNew::press(PrefButton b) {
    if (prefs_.press(b)) {
        if (b == PrefButton::Ok) {
            accept();
        } else {
            QDialog::reject();
        }
    }
}

void frmOptionsNew::reject() {
    press(PrefButton::Cancel);
}

void frmOptionsNew::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int sw = scroll_->sizeHint().width();
    const int w = container_->width();
    scroll_->setGeometry(w - sw, 0, sw, container_->height());
    list_->resize(w - sw, list_->height());
    updateScrollRange();
}

void frmOptionsNew::updateScrollRange() {
    const int view = container_->height();
    const int max = std::max(0, list_->height() - view);
    scroll_->setMaximum(max);
    scroll_->setPageStep(std::max(1, view));
    scroll_->setEnabled(max > 0);
    list_->move(0, -scroll_->value());
}

// An entry whose bottom lies below the view: its top goes to the top when it
// is taller than the room below its top, else just its bottom comes in.
void frmOptionsNew::scrollToEntry(int entry) {
    updateScrollRange();
    const int view = container_->height();
    const int top = model_.top(entry);
    const int bottom = top + model_.entryHeight(entry);
    if (bottom <= scroll_->value() + view) return;
    if (model_.entryHeight(entry) > view - (top - scroll_->value())) {
        scroll_->setValue(top);
    } else {
        scroll_->setValue(bottom - view);
    }
}

void PreferencesOpener::openAt(int entry) {
    if (dialog_) return;
    frmOptionsNew d(prefs_, services_, entry, parent_);
    dialog_ = &d;
    if (onOpen) onOpen(d);
    d.exec();
    dialog_ = nullptr;
}

}  // namespace tv
