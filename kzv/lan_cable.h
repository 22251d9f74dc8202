#pragma once
// One cable of the network page's LAN diagram: a line in red, yellow or lime.
#include "kzv/session/connect_rules.h"

#include <QList>
#include <QPoint>
#include <QWidget>

class LanCable : public QWidget
{
public:
    // `points` in the coordinates of the parent; the cable covers their
    // bounding box.
    LanCable(QWidget *parent, const QList<QPoint> &points, const char *name);
    void SetColor(CableColor color);
    CableColor Color() const { return color_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    static constexpr int Width = 4;
    QList<QPoint> points_;
    CableColor color_ = CableColor::Red;
};
