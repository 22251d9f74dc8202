/*
 * A stopwatch that measures elapsed time as the difference between two readings of a counter
 * function, by default steady_clock in nanoseconds. Start records a mark, and Pause freezes the
 * reading. Continue moves the start mark forward by the paused span, and the getters convert
 * counts to seconds or to ticks at the chosen resolution. Reset, which SetCounter also calls,
 * decides from the frequency whether the timer is supported.
 */
#include "kzv/session/hres_timer.h"

#include <chrono>

namespace {
quint64 SteadyNanoseconds()
{
    return quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}
} // namespace

THresTimer::THresTimer(QObject *parent) : QObject(parent), counter_(SteadyNanoseconds), frequency_(1000000000)
{
    Reset();
}

void THresTimer::SetCounter(Counter counter, quint64 frequency)
{
    counter_ = std::move(counter);
    // An empty counter gets frequency 0, so Reset marks the timer unsupported and Start never
    // calls the empty function.
    frequency_ = counter_ ? frequency : 0;
    Reset();
}

void THresTimer::SetResolution(unsigned resolution)
{
    resolution_ = resolution == 0 ? 1 : (resolution > 1000000 ? 1000000 : resolution);
}

void THresTimer::Reset()
{
    running_ = false;
    paused_ = false;
    supported_ = frequency_ > 0;
}

void THresTimer::Start()
{
    if (!supported_ || running_)
        return;
    startMark_ = counter_();
    running_ = true;
    paused_ = false;
    pauseMark_ = 0;
    emit OnStart(this);
}

void THresTimer::Pause()
{
    if (!supported_ || !running_ || paused_)
        return;
    pauseMark_ = counter_();
    paused_ = true;
    emit OnPause(this);
}

void THresTimer::Continue()
{
    if (!paused_)
        return;
    // If the timer starts at 100, pauses at 150 and continues at 400, the start mark becomes 350;
    // a reading of 410 then gives 60 counts.
    startMark_ += counter_() - pauseMark_;
    paused_ = false;
    emit OnContinue(this);
}

void THresTimer::Stop()
{
    if (!running_)
        return;
    running_ = false;
    emit OnStop(this);
}

quint64 THresTimer::elapsedCounts() const
{
    const quint64 now = paused_ ? pauseMark_ : counter_();
    // A reading at or before the start mark gives 0 rather than wrapping around.
    return now > startMark_ ? now - startMark_ : 0;
}

double THresTimer::GetSecs() const
{
    if (!supported_ || !running_)
        return 0;
    return double(elapsedCounts()) / double(frequency_);
}

quint64 THresTimer::GetTicks() const
{
    if (!supported_ || !running_)
        return 0;
    // 128-bit product: nanosecond counts times a million overflow 64 bits
    // after five hours.
    return quint64((unsigned __int128)elapsedCounts() * resolution_ / frequency_);
}

void THresTimer::Get(int &hours, int &minutes, int &seconds, quint64 *ticks) const
{
    // When the timer is stopped or unsupported, the caller's variables are left unchanged.
    if (!supported_ || !running_)
        return;
    const quint64 t = GetTicks();
    // With resolution 1000 and t = 3723456: s = 3723, so 1 hour, 2 minutes, 3 seconds and 456
    // ticks.
    const quint64 s = t / resolution_;
    hours = int(s / 3600);
    minutes = int(s / 60 - quint64(hours) * 60);
    seconds = int(s % 60);
    if (ticks)
        *ticks = t - s * resolution_;
}
