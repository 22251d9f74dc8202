/*
 * Waits by running a nested event loop until a condition holds or a deadline fires; a 10 ms poll
 * and signals wired through recheckOn re-evaluate the conditions, and whichever of recheck or the
 * deadline sets finished_ first fixes the result.
 */
#include "platform/wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace platform {

namespace {
// Flags such as a cancel request are plain booleans set by other handlers;
// a short poll picks them up without spinning.
constexpr int PollIntervalMs = 10;
} // namespace

PumpingWait::PumpingWait(WaitConditions conditions) : conditions_(std::move(conditions)) {}

WaitResult PumpingWait::evaluate() const
{
    // Checked in this order, so when several hold at once Done wins over Aborted and Aborted over
    // Disconnected; a missing condition counts as false.
    if (conditions_.done && conditions_.done())
        return WaitResult::Done;
    if (conditions_.aborted && conditions_.aborted())
        return WaitResult::Aborted;
    if (conditions_.disconnected && conditions_.disconnected())
        return WaitResult::Disconnected;
    return WaitResult::TimedOut; // meaning: not finished yet
}

void PumpingWait::recheck()
{
    if (finished_)
        return;
    WaitResult r = evaluate();
    if (r != WaitResult::TimedOut) {
        finished_ = true;
        result_ = r;
        if (loop_)
            loop_->quit();
    }
}

WaitResult PumpingWait::run()
{
    recheck();
    if (finished_)
        return result_;

    QEventLoop loop;
    loop_ = &loop;
    QTimer poll;
    poll.setInterval(PollIntervalMs);
    connect(&poll, &QTimer::timeout, this, &PumpingWait::recheck);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer); // a wait never ends before its time-out
    connect(&deadline, &QTimer::timeout, &loop, [this, &loop] {
        if (!finished_) {
            finished_ = true;
            result_ = WaitResult::TimedOut;
        }
        loop.quit();
    });
    poll.start();
    // A time-out of 0 or less gives a zero-length timer, which ends the wait on the loop's first
    // pass unless a condition already holds.
    deadline.start(conditions_.timeoutMs > 0 ? conditions_.timeoutMs : 0);
    loop.exec();
    loop_ = nullptr;
    return result_;
}

WaitResult WaitFor(const WaitConditions &conditions)
{
    PumpingWait wait(conditions);
    return wait.run();
}

void PumpingDelay(int ms)
{
    // With no conditions, evaluate never reports an end, so only the deadline ends this wait,
    // after ms milliseconds.
    WaitFor({.done = nullptr, .aborted = nullptr, .disconnected = nullptr, .timeoutMs = ms});
}

} // namespace platform
