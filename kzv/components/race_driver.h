#pragma once
// A one-line scoreboard for one participant of a race: number, name, lap
// and best times, speeds, lap count and two status lamps. The time text and
// the layout are plain functions.
#include <QColor>
#include <QFrame>
#include <QRect>
#include <QString>
#include <array>

// "mm:ss.mmm" of a time in seconds; minutes are not limited to two digits.
QString RaceTimeText(double seconds);

enum RaceChild {
    RaceNumberPanel, RaceLapsPanel, RaceTimePanel, RaceNameLabel,
    RaceTime1, RaceTime2, RaceSpeed1, RaceSpeed2, // inside the time panel
    RaceRedLamp, RaceGreenLamp,
    RaceChildCount
};

struct RaceLayout
{
    QSize size;
    bool scaled = false; // false: the children keep their places
    std::array<QRect, RaceChildCount> rects{};
    std::array<int, RaceChildCount> fontSizes{}; // 0 = no font of its own
};

// The layout for a width, based on the design size 682 x 54. The height is
// width * 54 / 682 in whole pixels (1364 gives 108). Without AutoSize the
// component snaps back to 682 x 54.
RaceLayout RaceDriverLayout(int width, bool autoSize);

class QLabel;
class RaceLamp;

class TRaceDriver : public QFrame
{
    Q_OBJECT
public:
    explicit TRaceDriver(QWidget *parent = nullptr);

    int Number() const { return number_; }
    void SetNumber(int n);
    int Laps() const { return laps_; }
    void SetLaps(int n);
    QString DriverName() const { return driverName_; }
    void SetDriverName(const QString &name);
    double TrackLen = 10.0;
    double Time() const { return time_; }
    void SetTime(double seconds);
    double TimeBest() const { return timeBest_; }
    void SetTimeBest(double seconds);
    double Speed() const { return speed_; }
    void SetSpeed(double speed);
    double SpeedBest() const { return speedBest_; }
    void SetSpeedBest(double speed);
    bool IsFirst() const { return isFirst_; }
    void SetIsFirst(bool on);
    bool IsBest() const { return isBest_; }
    void SetIsBest(bool on);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    void SetColorTrack(const QColor &c);
    void SetColorName(const QColor &c);
    void SetColorLapsBack(const QColor &c);
    void SetColorLapsText(const QColor &c);
    void SetColorTimePanel(const QColor &c);
    void SetColorTime1(const QColor &c);
    void SetColorTime2(const QColor &c);

    QLabel *child(RaceChild which) const;
    QWidget *childWidget(RaceChild which) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLayout();
    int number_ = 1, laps_ = 0;
    QString driverName_ = QStringLiteral("Driver");
    double time_ = 0, timeBest_ = 0, speed_ = 0, speedBest_ = 0;
    bool isFirst_ = true, isBest_ = true, autoSize_ = true;
    bool inLayout_ = false;
    std::array<QWidget *, RaceChildCount> children_{};
};
