/*
 * Draws one LAN diagram cable as a thick polyline in a child widget sized to its points. The
 * constructor converts parent coordinates into local ones. SetColor stores the colour and
 * schedules a repaint.
 */
#include "kzv/lan_cable.h"

#include <QPainter>

LanCable::LanCable(QWidget *parent, const QList<QPoint> &points, const char *name) : QWidget(parent)
{
    setObjectName(name);
    QRect box;
    // Builds the bounding box from a 1x1 rectangle per point; widening it by Width on each side
    // leaves room for the pen and its round caps.
    for (const QPoint &p : points)
        box = box.united(QRect(p, QSize(1, 1)));
    box.adjust(-Width, -Width, Width, Width);
    setGeometry(box);
    for (const QPoint &p : points)
        points_ << p - box.topLeft();
    // Lets clicks pass through to the widgets under the cable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LanCable::SetColor(CableColor color)
{
    color_ = color;
    update();
}

void LanCable::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color_ == CableColor::Lime     ? QColor(0, 255, 0)
                     : color_ == CableColor::Yellow ? QColor(255, 255, 0)
                                                    : QColor(255, 0, 0);
    p.setPen(QPen(c, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(points_.constData(), int(points_.size()));
}
