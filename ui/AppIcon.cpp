/*
 * Paints the icon with QPainter at each listed size and puts the pixmaps into one QIcon, from
 * which Qt picks the closest size.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace kvistra {

namespace {
QPixmap Draw(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Every shape is given on a 64 by 64 grid and scaled, e.g. by 0.25 for 16 pixels, so each size
    // is drawn from the same coordinates.
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x6f, 0x5c));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    QPen twig(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(twig);
    p.setBrush(Qt::NoBrush);
    // The stem, the two branches and their side twigs, each a line of points.
    const QPolygonF twigs[] = {
        {{32, 56}, {32, 34}}, {{32, 34}, {18, 22}, {18, 14}}, {{32, 34}, {46, 22}, {46, 14}},
        {{18, 22}, {10, 16}}, {{46, 22}, {54, 16}},
    };
    QPainterPath path;
    // The lines go into one path and are stroked once, with round caps and joins.
    for (const QPolygonF& line : twigs)
        path.addPolygon(line);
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
