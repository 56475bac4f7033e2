// Vector drawings of the button pictures.
#include "widgets/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tv {

namespace {

QPixmap draw(TvIcon which, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    const QColor ink(40, 40, 40);
    const QColor green(30, 150, 60);
    const QColor folder(230, 180, 60);
    switch (which) {
        case TvIcon::Play:
        case TvIcon::PlayAuto: {
            QPainterPath tri;
            if (which == TvIcon::Play) {
                tri.moveTo(4, 2);
                tri.lineTo(13, 8);
                tri.lineTo(4, 14);
            } else {
                tri.moveTo(1.5, 3);
                tri.lineTo(8, 8);
                tri.lineTo(1.5, 13);
                tri.closeSubpath();
                tri.moveTo(8, 3);
                tri.lineTo(14.5, 8);
                tri.lineTo(8, 13);
            }
            tri.closeSubpath();
            p.fillPath(tri, green);
            break;
        }
        case TvIcon::Pause:
            p.fillRect(QRectF(4, 3, 3, 10), ink);
            p.fillRect(QRectF(9, 3, 3, 10), ink);
            break;
        case TvIcon::Stop:
            p.fillRect(QRectF(3.5, 3.5, 9, 9), QColor(190, 40, 40));
            break;
        case TvIcon::Folder:
        case TvIcon::Browse: {
            QPainterPath f;
            f.moveTo(1.5, 4);
            f.lineTo(6, 4);
            f.lineTo(7.5, 5.5);
            f.lineTo(14.5, 5.5);
            f.lineTo(14.5, 13);
            f.lineTo(1.5, 13);
            f.closeSubpath();
            p.fillPath(f, folder);
            p.setPen(QPen(QColor(150, 110, 20), 0.8));
            p.drawPath(f);
            if (which == TvIcon::Browse) {
                p.setPen(QPen(ink, 1.2));
                p.drawEllipse(QPointF(9, 9), 2.2, 2.2);
                p.drawLine(QPointF(10.6, 10.6), QPointF(13, 13));
            }
            break;
        }
        case TvIcon::Naming: {
            p.setPen(QPen(ink, 0.8));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2.5, 1.5, 9, 13));
            p.setPen(QPen(QColor(40, 90, 200), 1.1));
            for (double y : {5.0, 8.0, 11.0}) p.drawLine(QPointF(4.5, y), QPointF(9.5, y));
            p.setPen(QPen(ink, 1.2));
            p.drawLine(QPointF(11, 11), QPointF(15, 15));
            break;
        }
        case TvIcon::Filter: {
            QPainterPath f;
            f.moveTo(1.5, 2.5);
            f.lineTo(14.5, 2.5);
            f.lineTo(9.5, 8.5);
            f.lineTo(9.5, 14);
            f.lineTo(6.5, 12.5);
            f.lineTo(6.5, 8.5);
            f.closeSubpath();
            p.fillPath(f, QColor(60, 110, 200));
            break;
        }
        case TvIcon::Program: {
            p.setPen(QPen(QColor(30, 90, 170), 2.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(1.5, 5, 8, 6), 3, 3);
            p.setPen(QPen(green, 2.2));
            p.drawRoundedRect(QRectF(6.5, 5, 8, 6), 3, 3);
            break;
        }
    }
    return pm;
}

}  // namespace

QPixmap tvPixmap(TvIcon which, int size) {
    return draw(which, size);
}

QIcon tvIcon(TvIcon which) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(draw(which, size));
    return icon;
}

}  // namespace tv
