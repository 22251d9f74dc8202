#pragma once
// A stopwatch on a high-resolution counter: the transfer speed and the
// microsecond packet delay of the transfer engine. The counter is
// injectable, so tests drive it with a fake clock.
#include <QObject>
#include <functional>

class THresTimer : public QObject
{
    Q_OBJECT
public:
    // Reads the counter; frequency is its ticks per second.
    using Counter = std::function<quint64()>;

    explicit THresTimer(QObject *parent = nullptr);

    // Replaces the counter (a fake clock in tests) and resets the timer.
    void SetCounter(Counter counter, quint64 frequency);

    bool Supported() const { return supported_; }
    bool Running() const { return running_; }
    unsigned Resolution() const { return resolution_; }
    // 0 becomes 1; values above 1000000 become 1000000.
    void SetResolution(unsigned resolution);

    void Reset();
    void Start();
    void Pause();
    void Continue();
    void Stop();

    // Seconds since Start without the paused time; 0 when not running.
    double GetSecs() const;
    // The same in Resolution ticks per second, truncated; 64 bits, so long
    // transfers measured in microseconds do not wrap.
    quint64 GetTicks() const;
    // Hours, minutes, seconds and the ticks of the started second.
    void Get(int &hours, int &minutes, int &seconds, quint64 *ticks = nullptr) const;

signals:
    void OnStart(THresTimer *timer);
    void OnPause(THresTimer *timer);
    void OnContinue(THresTimer *timer);
    void OnStop(THresTimer *timer);

private:
    quint64 elapsedCounts() const;

    Counter counter_;
    quint64 frequency_ = 0;
    quint64 startMark_ = 0;
    quint64 pauseMark_ = 0;
    bool supported_ = false;
    bool running_ = false;
    bool paused_ = false;
    unsigned resolution_ = 1000;
};
