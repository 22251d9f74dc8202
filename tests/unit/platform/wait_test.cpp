/*
 * Tests the pumping wait, which polls a done, an abort and a disconnect condition while keeping
 * the Qt event loop running, then reports which one ended the wait or that the timeout passed. The
 * single-shot timers fire only while events are processed, so each case also proves that the loop
 * is pumped.
 */
#include "platform/wait.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using platform::WaitFor;
using platform::WaitResult;

TEST(PumpingWait, EndsOnEachReason)
{
    bool done = false, abort = false, gone = false;
    const auto conditions = [&](int timeout) {
        // The lambdas capture the flags by reference, so a flag that a timer flips later is seen
        // on the next poll.
        return platform::WaitConditions{[&] { return done; }, [&] { return abort; }, [&] { return gone; }, timeout};
    };

    QTimer::singleShot(20, [&] { done = true; });
    EXPECT_EQ(WaitFor(conditions(5000)), WaitResult::Done);

    // Each flag is reset before the next case, so exactly one condition becomes true during each
    // wait.
    done = false;
    QTimer::singleShot(20, [&] { abort = true; });
    EXPECT_EQ(WaitFor(conditions(5000)), WaitResult::Aborted);

    abort = false;
    QTimer::singleShot(20, [&] { gone = true; });
    EXPECT_EQ(WaitFor(conditions(5000)), WaitResult::Disconnected);

    gone = false;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(WaitFor(conditions(100)), WaitResult::TimedOut);
    // The lower bound shows the timeout was not cut short; the wide upper bound leaves room for a
    // slow machine.
    EXPECT_GE(clock.elapsed(), 95);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(PumpingWait, TimersKeepRunningWhileWaiting)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // The abort and disconnect checks may be null when only completion matters.
    WaitFor({[&] { return ticks >= 5; }, nullptr, nullptr, 5000});
    EXPECT_GE(ticks, 5);
}

TEST(PumpingWait, AlreadyDoneReturnsAtOnce)
{
    // A condition that is already true returns Done even with a 1 ms timeout, so it is tested
    // before the timeout.
    EXPECT_EQ(WaitFor({[] { return true; }, nullptr, nullptr, 1}), WaitResult::Done);
}
