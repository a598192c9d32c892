#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kvistra {

namespace {
QPixmap Draw(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x6f, 0x5c));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    QPen twig(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(twig);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(32, 56);
    path.lineTo(32, 34);
    path.moveTo(32, 34);
    path.lineTo(18, 22);
    path.lineTo(18, 14);
    path.moveTo(32, 34);
    path.lineTo(46, 22);
    path.lineTo(46, 14);
    path.moveTo(18, 22);
    path.lineTo(10, 16);
    path.moveTo(46, 22);
    path.lineTo(54, 16);
    p.drawPath(path);

    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(0xf4, 0xc5, 0x42));
    p.drawEllipse(QPointF(18, 12), 4.5, 4.5);
    p.drawEllipse(QPointF(46, 12), 4.5, 4.5);
    p.drawEllipse(QPointF(9, 15), 4, 4);
    p.drawEllipse(QPointF(55, 15), 4, 4);

    p.setPen(QPen(QColor(0xa7, 0xd8, 0xc4), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 50), QPointF(40, 50));
    return pm;
}
}  // namespace

QIcon KvistraIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Draw(size));
    return icon;
}

}  // namespace kvistra
