// Drawing of the status strip.
#include "ui/ctlstatusbar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace tv {

// Paints a one-line status strip from a StatusBarModel. The model calls onRedraw when it changes,
// which schedules a repaint; paintEvent() then copies the picture that render() builds from the
// caption and the box percentages. In the other direction, resizeEvent() tells the model the new
// width. The model is not owned, but it must outlive the bar or be replaced through setModel()
// first.
ctlStatusBar::ctlStatusBar(StatusBarModel* model, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(lineHeight());
    setModel(model);
}

ctlStatusBar::~ctlStatusBar() {
    // The callback holds this bar's pointer, so it must not stay behind in the model.
    if (model_) model_->onRedraw = nullptr;
}

void ctlStatusBar::setModel(StatusBarModel* model) {
    // The old model lets go before the new one is hooked up. A model has a single onRedraw, so it
    // can notify only one bar at a time.
    if (model_) model_->onRedraw = nullptr;
    model_ = model;
    if (model_) model_->onRedraw = [this] { update(); };
    update();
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
    // A QImage without area cannot be painted on, so an empty widget still gets one pixel.
    QImage img(size().isEmpty() ? QSize(1, 1) : size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    if (!model_) return img;
    QPainter p(&img);
    p.setFont(font());
    p.setPen(Qt::black);
    QFontMetrics fm(font());
    p.drawText(2, 1 + fm.ascent(), QString::fromStdString(model_->Caption()));
    const int w = img.width();
    const int h = img.height();
    auto box = [&](int percent, QPainter::CompositionMode mode, QColor colour) {
        // The product is formed in 64 bits so that it cannot overflow. Fractions are cut off: 33
        // percent of 250 pixels is 82.
        int bw = static_cast<int>(static_cast<long long>(w) * percent / 100);
        if (bw <= 0) return;
        p.setCompositionMode(mode);
        p.fillRect(0, 0, bw, h, colour);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    };
    if (model_->Mode() == 1) {
        // XOR keeps the caption readable under the boxes: white 255 becomes 153 and black 0
        // becomes 102. Where the lighter box overlaps, 102 and 153 combine to 255, which inverts
        // the strip fully.
        box(model_->darkBoxPercent(), QPainter::RasterOp_SourceXorDestination,
            QColor(102, 102, 102));
        box(model_->lightBoxPercent(), QPainter::RasterOp_SourceXorDestination,
            QColor(153, 153, 153));
    } else {
        // This mode inverts what is already there, so the colour passed has no effect.
        box(model_->lightBoxPercent(), QPainter::RasterOp_NotDestination, Qt::black);
    }
    return img;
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
    // The fixed height was measured with the old font and has to be taken again.
    if (event->type() == QEvent::FontChange) setFixedHeight(lineHeight());
}

}  // namespace tv
