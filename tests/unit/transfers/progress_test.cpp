/*
 * Tests how transfer progress is turned into texts and a bar position, how a speed is formatted,
 * the pausable high-resolution timer, and reading exact sizes of large local files. The timer
 * takes its time from a counter function and that counter's rate, so the fake clock lets the test
 * advance time in exact steps.
 */
#include "kzv/session/hres_timer.h"
#include "kzv/session/transfer_engine.h"
#include "kzv/session/transfer_progress.h"
#include "temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);
} // namespace

TEST(TransferProgress, TextsByTotal)
{
    struct Case
    {
        double done, total;
        QLocale locale;
        int position, percent;
        const char *caption, *doneText, *totalText, *unit;
    };
    // The position is done divided by 2048, rounded down: 1234567 gives 602. Percent is rounded
    // down too, so 999 of 1000 gives 99. The unit follows the total and uses decimal units: 1000
    // still shows bytes with grouping, 3000 shows KByte with one decimal, and over a million shows
    // MByte with two decimals.
    const Case cases[] = {
        // a name that was not listed: total 0, always 100 % in bytes
        {512, 0, German, 0, 100, "Download 100 %", "512", "0", " Byte"},
        {999, 1000, German, 0, 99, "Download 99 %", "999", "1.000", " Byte"},
        {1500, 3000, German, 0, 50, "Download 50 %", "1,5", "3,0", " KByte"},
        {3000, 1000001, English, 1, 0, "Download 0 %", "0.00", "1.00", " MByte"},
        {1234567, 2469134, German, 602, 50, "Download 50 %", "1,23", "2,47", " MByte"},
        {2469134, 2469134, English, 1205, 100, "Download 100 %", "2.47", "2.47", " MByte"},
        // beyond 4 GiB the count goes on; beyond 1 TB the bar still fits
        {5e9, 1e10, English, 2441406, 50, "Download 50 %", "5,000.00", "10,000.00", " MByte"},
        {3e12, 3e12, English, 1464843750, 100, "Download 100 %", "3,000,000.00", "3,000,000.00", " MByte"},
    };
    for (const Case &c : cases) {
        const TransferProgressTexts t = MakeProgressTexts("Download", c.done, c.total, c.locale);
        SCOPED_TRACE(c.done);
        EXPECT_EQ(t.Position, c.position);
        EXPECT_EQ(t.Percent, c.percent);
        EXPECT_EQ(t.Caption, c.caption);
        EXPECT_EQ(t.Done, c.doneText);
        EXPECT_EQ(t.Total, c.totalText);
        EXPECT_EQ(t.Unit, c.unit);
    }
}

TEST(TransferProgress, SpeedText)
{
    EXPECT_EQ(SpeedText(5000000, 0.05, English), "???");
    EXPECT_EQ(SpeedText(5000000, 0.1, English), "???");
    EXPECT_EQ(SpeedText(5000000, 2, English), "2.500");
    EXPECT_EQ(SpeedText(5000000, 2, German), "2,500");
    EXPECT_EQ(SpeedText(2500000000.0, 1, German), "2500,000"); // no thousands separator
    EXPECT_EQ(SpeedText(0, 1, English), "0.000");
}

namespace {
struct FakeClock
{
    quint64 now = 1000;
    // The lambda reads now through this, so raising now later moves the timer's time; the clock
    // must outlive the timer.
    THresTimer::Counter counter()
    {
        return [this] { return now; };
    }
};
} // namespace

TEST(HresTimer, PauseAndContinueLeaveThePausedTimeOut)
{
    FakeClock clock;
    THresTimer timer;
    // A rate of one million per second makes each count a microsecond, and the same resolution
    // gives ticks in microseconds.
    timer.SetCounter(clock.counter(), 1000000); // microseconds
    timer.SetResolution(1000000);
    int starts = 0, stops = 0;
    QObject::connect(&timer, &THresTimer::OnStart, [&] { ++starts; });
    QObject::connect(&timer, &THresTimer::OnStop, [&] { ++stops; });

    EXPECT_EQ(timer.GetSecs(), 0); // not running
    timer.Start();
    // A second Start while running neither restarts the timer nor emits OnStart again.
    timer.Start(); // no second start
    EXPECT_EQ(starts, 1);
    clock.now += 3000000;
    timer.Pause();
    clock.now += 2000000; // 2 s paused
    EXPECT_DOUBLE_EQ(timer.GetSecs(), 3.0);
    timer.Continue();
    clock.now += 1500000;
    EXPECT_DOUBLE_EQ(timer.GetSecs(), 4.5); // 6.5 s wall clock minus 2 s pause
    EXPECT_EQ(timer.GetTicks(), 4500000u);

    int h = -1, m = -1, s = -1;
    quint64 ticks = 0;
    clock.now += quint64(3723) * 1000000; // + 1 h 2 min 3 s
    // Get splits the elapsed 3727.5 s into 1 h, 2 min and 7 s, and returns the remaining half
    // second as 500000 ticks.
    timer.Get(h, m, s, &ticks);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 7);
    EXPECT_EQ(ticks, 500000u);

    timer.Stop();
    timer.Stop();
    EXPECT_EQ(stops, 1);
    // After Stop the ticks read 0 again, and the second Stop emits nothing.
    EXPECT_EQ(timer.GetTicks(), 0u);
}

TEST(HresTimer, TicksAreSixtyFourBitAndResolutionIsClamped)
{
    FakeClock clock;
    THresTimer timer;
    timer.SetCounter(clock.counter(), 1000000000); // nanoseconds
    // The resolution is clamped between 1 and 1000000, so 0 becomes 1 and 5000000 becomes 1000000.
    timer.SetResolution(0);
    EXPECT_EQ(timer.Resolution(), 1u);
    timer.SetResolution(5000000);
    EXPECT_EQ(timer.Resolution(), 1000000u);
    timer.Start();
    clock.now += quint64(10) * 3600 * 1000000000; // 10 hours
    // Ten hours in nanoseconds is 3.6e13 counts, more than 32 bits hold; at one million ticks per
    // second this gives 36000 s of ticks.
    EXPECT_EQ(timer.GetTicks(), quint64(36000) * 1000000);

    THresTimer unsupported;
    // Without a counter the timer reports itself unsupported, and Start does not set it running.
    unsupported.SetCounter(nullptr, 0);
    EXPECT_FALSE(unsupported.Supported());
    unsupported.Start();
    EXPECT_FALSE(unsupported.Running());
}

TEST(LocalFileSize, ExactSizeBeyondFourGigabytesAndZeroWhenUnreadable)
{
    TempFolder folder;
    // A path that is not a readable file, whether missing or a folder, gives size 0.
    EXPECT_EQ(LocalFileSize(folder.file("missing")), 0);
    QFile big(folder.file("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The size lies above 4 GiB, so it only comes back exact if it is read in 64 bits.
    ASSERT_TRUE(big.resize(5000000123LL)); // sparse: no disk space used
    big.close();
    EXPECT_EQ(LocalFileSize(folder.file("big")), 5000000123.0);
    EXPECT_EQ(LocalFileSize(folder.path()), 0); // a folder is no file
}
