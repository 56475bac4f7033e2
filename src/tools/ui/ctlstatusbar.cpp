// Drawing of the status strip.
#include "tools/ui/ctlstatusbar.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "core/host.h"
#include "tools/speedmenu.h"
#include "widgets/qtstrings.h"

namespace tv {

ctlStatusBar::ctlStatusBar(StatusBarModel* model, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(lineHeight());
    setModel(model);
}

ctlStatusBar::~ctlStatusBar() {
    if (model_) model_->onRedraw = nullptr;
}

void ctlStatusBar::setModel(StatusBarModel* model) {
    if (model_) model_->onRedraw = nullptr;
    model_ = model;
    if (model_)
        model_->onRedraw = [this] {
            update();
            emit changed();
        };
    update();
}

void ctlStatusBar::setSpeedLimit(std::function<int()> current, std::function<void(int)> choose,
                                 Host* host) {
    speedCurrent_ = std::move(current);
    speedChoose_ = std::move(choose);
    host_ = host;
}

QMenu* ctlStatusBar::speedMenu() {
    if (!speedChoose_) return nullptr;
    if (!speedMenu_) speedMenu_ = new QMenu(this);
    speedMenu_->clear();
    const int now = speedCurrent_ ? speedCurrent_() : 0;
    bool preset = false;
    for (const SpeedMenuEntry& e : SpeedMenuEntries()) {
        QAction* a = speedMenu_->addAction(toQString(e.text));
        a->setCheckable(true);
        a->setChecked(e.bytesPerSec == now);
        preset = preset || e.bytesPerSec == now;
        const int rate = e.bytesPerSec;
        connect(a, &QAction::triggered, this, [this, rate] { speedChoose_(rate); });
    }
    speedMenu_->addSeparator();
    QAction* custom = speedMenu_->addAction(toQString(kSpeedCustomText));
    custom->setCheckable(true);
    custom->setChecked(!preset);
    connect(custom, &QAction::triggered, this, [this, now] {
        if (!host_) return;
        auto text = host_->input(kSpeedCustomPrompt, "Speed Limit", std::to_string(now));
        if (!text) return;
        if (auto rate = SpeedFromText(*text)) speedChoose_(*rate);
    });
    return speedMenu_;
}

void ctlStatusBar::contextMenuEvent(QContextMenuEvent* event) {
    if (QMenu* m = speedMenu()) m->exec(event->globalPos());
}

int ctlStatusBar::lineHeight() const {
    // One line of text, measured on a sample with ascender, descender and accent.
    return QFontMetrics(font()).boundingRect(QStringLiteral("GgÈ")).height() + 2;
}

QSize ctlStatusBar::sizeHint() const {
    return {200, lineHeight()};
}

QSize ctlStatusBar::minimumSizeHint() const {
    return {10, lineHeight()};
}

QImage ctlStatusBar::render() const {
    QImage img(size().isEmpty() ? QSize(1, 1) : size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    if (!model_) return img;
    const int w = img.width();
    const int h = img.height();
    // The boxes first, inverted or XOR-ed over the white strip as ever.
    std::vector<int> edges = {0, w};
    QPainter p(&img);
    auto box = [&](int percent, QPainter::CompositionMode mode, QColor colour) {
        int bw = static_cast<int>(static_cast<long long>(w) * percent / 100);
        if (bw <= 0) return;
        p.setCompositionMode(mode);
        p.fillRect(0, 0, bw, h, colour);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        edges.push_back(std::min(bw, w));
    };
    if (model_->Mode() == 1) {
        box(model_->darkBoxPercent(), QPainter::RasterOp_SourceXorDestination,
            QColor(102, 102, 102));
        box(model_->lightBoxPercent(), QPainter::RasterOp_SourceXorDestination,
            QColor(153, 153, 153));
    } else {
        box(model_->lightBoxPercent(), QPainter::RasterOp_NotDestination, Qt::black);
    }
    p.end();
    // Then the caption, in black over the light parts and in white over the
    // dark ones. XOR-ing the text with the boxes would leave it one grey over
    // another (102 on 153) where only one grey box lies.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const QString caption = shownCaption();
    std::vector<bool> dark;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
        dark.push_back(qGray(img.pixel(edges[i], h / 2)) < 128);
    QFontMetrics fm(font());
    p.begin(&img);
    p.setFont(font());
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        p.setClipRect(edges[i], 0, edges[i + 1] - edges[i], h);
        p.setPen(dark[i] ? Qt::white : Qt::black);
        p.drawText(2, 1 + fm.ascent(), caption);
    }
    return img;
}

QString ctlStatusBar::shownCaption() const {
    if (!model_) return {};
    const std::vector<std::string> forms = model_->captionForms();
    const QFontMetrics fm(font());
    const int room = width() - 4;  // the text starts 2 pixels in; as much room on the right
    for (const std::string& form : forms) {
        QString text = toQString(form);
        if (fm.horizontalAdvance(text) <= room) return text;
    }
    // Not even the shortest fits: the caption itself, cut where the strip ends.
    return toQString(forms.size() > 1 ? forms.back() : forms.front());
}

void ctlStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, render());
}

void ctlStatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (model_) model_->resized(static_cast<float>(width()));
}

void ctlStatusBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) setFixedHeight(lineHeight());
}

}  // namespace tv
