/*
 * A race-standings row widget: number, laps and time panels, the driver name, current and best
 * time and speed labels inside the time panel, and red and green lamps. Children are placed from a
 * fixed 682×54 design table. With AutoSize, the row takes its height from its width at that
 * aspect, and every child's rectangle and font are scaled from the same table. Each setter stores
 * its value and writes the text into its child at once. applyLayout runs on each resize and guards
 * against the resize it causes.
 */
#include "kzv/components/race_driver.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace {

// The reference size in which every rectangle and font size below is given.
constexpr int designWidth = 682;
constexpr int designHeight = 54;

struct DesignRect
{
    // A fontSize of 0 means the child keeps its font.
    int x, y, w, h, fontSize;
};
// Indexed by RaceChild; the order must match the order in which the constructor fills children_.
const DesignRect design[RaceChildCount] = {
    {8, 7, 40, 40, 26},     // number panel
    {574, 5, 102, 46, 26},  // laps panel
    {368, 5, 200, 46, 0},   // time panel
    {62, 11, 202, 32, 20},  // name label
    {2, 2, 114, 22, 16},    // first time
    {2, 22, 114, 22, 16},   // second time
    {116, 2, 80, 22, 16},   // first speed
    {116, 22, 80, 22, 16},  // second speed
    {294, 16, 24, 24, 0},   // red lamp
    {334, 16, 24, 24, 0},   // green lamp
};

void setColor(QWidget *w, QPalette::ColorRole role, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

} // namespace

QString RaceTimeText(double seconds)
{
    // Non-finite input is shown as zero.
    if (!std::isfinite(seconds))
        seconds = 0;
    const long long s = (long long)std::trunc(seconds);
    // Milliseconds are truncated, not rounded: 75.4567 gives s 75 and ms 456, shown as
    // "01:15.456".
    const long long ms = (long long)std::trunc(seconds * 1000) - s * 1000;
    return QString::asprintf("%02lld:%02lld.%03lld", s / 60, s % 60, ms);
}

RaceLayout RaceDriverLayout(int width, bool autoSize)
{
    RaceLayout l;
    // Without AutoSize the row is fixed at the design size.
    if (!autoSize) {
        l.size = QSize(designWidth, designHeight);
        return l;
    }
    // The height follows the design aspect with integer division: width 341 gives 341*54/682 = 27.
    // The long long keeps the product from overflowing.
    const int height = int((long long)width * designHeight / designWidth);
    l.size = QSize(width, height);
    l.scaled = true;
    // The factors are separate because the rounded-down height makes fy differ slightly from fx:
    // width 400 gives height 31, fx 0.587 and fy 0.574.
    const double fx = double(width) / designWidth;
    const double fy = double(height) / designHeight;
    for (int i = 0; i < RaceChildCount; ++i) {
        const DesignRect &d = design[i];
        l.rects[i] = QRect(int(std::trunc(d.x * fx)), int(std::trunc(d.y * fy)), int(std::trunc(d.w * fx)),
                           int(std::trunc(d.h * fy)));
        // Fonts follow the horizontal factor and are truncated: 26 at width 341 becomes 13.
        l.fontSizes[i] = d.fontSize ? int(std::trunc(d.fontSize * fx)) : 0;
    }
    return l;
}

// A filled circle with an outline, used for both lamps.
class RaceLamp : public QWidget
{
public:
    RaceLamp(QWidget *parent, QColor brush, QColor pen) : QWidget(parent), brush_(brush), pen_(pen) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(brush_);
        p.setPen(pen_);
        // The rectangle shrinks by one, so the outline's right and bottom edges stay inside the
        // widget.
        p.drawEllipse(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor brush_, pen_;
};

TRaceDriver::TRaceDriver(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setColor(this, QPalette::Window, QColor(192, 192, 192));

    // Sunken 2-pixel panels that fill their own background, so the palette colours set below are
    // visible.
    auto makePanel = [this](QWidget *parent, Qt::Alignment align) {
        auto *label = new QLabel(parent);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setLineWidth(2);
        label->setAlignment(align);
        label->setAutoFillBackground(true);
        return label;
    };
    auto *number = makePanel(this, Qt::AlignCenter);
    auto *laps = makePanel(this, Qt::AlignRight | Qt::AlignVCenter);
    auto *timePanel = makePanel(this, Qt::AlignCenter);
    auto *name = new QLabel(this);
    // The four time and speed labels are children of the time panel, so their design coordinates
    // are relative to it.
    children_ = {number, laps, timePanel, name,
                 new QLabel(timePanel), new QLabel(timePanel), new QLabel(timePanel), new QLabel(timePanel),
                 new RaceLamp(this, Qt::red, Qt::white), new RaceLamp(this, QColor(0, 255, 0), Qt::black)};
    static_cast<QLabel *>(children_[RaceTime1])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    static_cast<QLabel *>(children_[RaceTime2])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < RaceChildCount; ++i) {
        QWidget *w = children_[i];
        const DesignRect &d = design[i];
        w->setGeometry(d.x, d.y, d.w, d.h);
        // Only entries with a font size get a bold Arial font; the time panel and the lamps have
        // 0.
        if (d.fontSize) {
            QFont f(QStringLiteral("Arial"));
            f.setBold(true);
            f.setPointSize(d.fontSize);
            w->setFont(f);
        }
    }
    SetColorTrack(QColor(0, 255, 0));
    setColor(number, QPalette::WindowText, Qt::black);
    SetColorName(Qt::black);
    SetColorLapsBack(Qt::black);
    SetColorLapsText(Qt::white);
    SetColorTimePanel(QColor(0, 64, 64));
    SetColorTime1(Qt::white);
    SetColorTime2(QColor(128, 255, 255));
    SetNumber(1);
    SetLaps(0);
    // Writes the member's initial name into the label.
    SetDriverName(driverName_);
    SetTime(0);
    SetTimeBest(0);
    SetSpeed(0);
    SetSpeedBest(0);
    resize(designWidth, designHeight);
}

QLabel *TRaceDriver::child(RaceChild which) const
{
    // qobject_cast gives null for the two lamps, which are not QLabels, so only label entries may
    // be passed here.
    return qobject_cast<QLabel *>(children_[which]);
}

QWidget *TRaceDriver::childWidget(RaceChild which) const
{
    return children_[which];
}

void TRaceDriver::SetNumber(int n)
{
    number_ = n;
    child(RaceNumberPanel)->setText(QString::number(n));
}

void TRaceDriver::SetLaps(int n)
{
    laps_ = n;
    child(RaceLapsPanel)->setText(QString::number(n));
}

void TRaceDriver::SetDriverName(const QString &name)
{
    driverName_ = name;
    child(RaceNameLabel)->setText(name);
}

void TRaceDriver::SetTime(double seconds)
{
    time_ = seconds;
    child(RaceTime1)->setText(RaceTimeText(seconds));
}

void TRaceDriver::SetTimeBest(double seconds)
{
    timeBest_ = seconds;
    child(RaceTime2)->setText(RaceTimeText(seconds));
}

void TRaceDriver::SetSpeed(double speed)
{
    speed_ = speed;
    child(RaceSpeed1)->setText(QString::asprintf("%.1f", speed));
}

void TRaceDriver::SetSpeedBest(double speed)
{
    speedBest_ = speed;
    child(RaceSpeed2)->setText(QString::asprintf("%.1f", speed));
}

void TRaceDriver::SetIsFirst(bool on)
{
    isFirst_ = on;
    // The lamp is shown or hidden, not repainted.
    children_[RaceRedLamp]->setVisible(on);
}

void TRaceDriver::SetIsBest(bool on)
{
    isBest_ = on;
    children_[RaceGreenLamp]->setVisible(on);
}

void TRaceDriver::SetAutoSize(bool on)
{
    autoSize_ = on;
    // Applied at once, so turning AutoSize on rescales to the current width.
    applyLayout();
}

// The track colour is the number panel's background.
void TRaceDriver::SetColorTrack(const QColor &c) { setColor(children_[RaceNumberPanel], QPalette::Window, c); }
void TRaceDriver::SetColorName(const QColor &c) { setColor(children_[RaceNameLabel], QPalette::WindowText, c); }
void TRaceDriver::SetColorLapsBack(const QColor &c) { setColor(children_[RaceLapsPanel], QPalette::Window, c); }
void TRaceDriver::SetColorLapsText(const QColor &c) { setColor(children_[RaceLapsPanel], QPalette::WindowText, c); }
void TRaceDriver::SetColorTimePanel(const QColor &c) { setColor(children_[RaceTimePanel], QPalette::Window, c); }

// Time and speed on the same line share one text colour.
void TRaceDriver::SetColorTime1(const QColor &c)
{
    setColor(children_[RaceTime1], QPalette::WindowText, c);
    setColor(children_[RaceSpeed1], QPalette::WindowText, c);
}

void TRaceDriver::SetColorTime2(const QColor &c)
{
    setColor(children_[RaceTime2], QPalette::WindowText, c);
    setColor(children_[RaceSpeed2], QPalette::WindowText, c);
}

void TRaceDriver::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    applyLayout();
}

void TRaceDriver::applyLayout()
{
    // When resize() re-enters through resizeEvent, the guard returns at once.
    if (inLayout_)
        return;
    inLayout_ = true;
    const RaceLayout l = RaceDriverLayout(width(), autoSize_);
    if (size() != l.size)
        resize(l.size);
    // Only a scaled layout moves the children and changes their fonts.
    if (l.scaled)
        for (int i = 0; i < RaceChildCount; ++i) {
            children_[i]->setGeometry(l.rects[i]);
            if (l.fontSizes[i] > 0) {
                // The existing font is copied, so only its point size changes and it stays bold
                // Arial.
                QFont f = children_[i]->font();
                f.setPointSize(l.fontSizes[i]);
                children_[i]->setFont(f);
            }
        }
    inLayout_ = false;
}
