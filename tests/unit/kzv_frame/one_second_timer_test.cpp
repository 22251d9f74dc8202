/*
 * Tests OneSecondTimer. On each tick it writes clock and date texts into the session, counts
 * countdowns down, sends an FTP keep-alive every sixty ticks when allowed, and sends a timed
 * message once its minute comes. Every outside dependency (clock, locale, the FTP hold setting,
 * the armed message and its sending, the date and time display) is a replaceable function. A
 * fixture therefore drives the timer on a fake clock and records what it does.
 */
#include "kzv/one_second_timer.h"
#include "kzv/session/kzv_session.h"

#include <gtest/gtest.h>

namespace {

// Replaces the session's keep-alive with a counter, so the tests see each time the timer asks for
// one.
class CountingSession : public KzvSession
{
public:
    int keepAlives = 0;
    void KeepAlive() override { ++keepAlives; }
};

// A timer on a fake clock that starts at `start` and moves one second per tick.
struct TimerFixture
{
    CountingSession session;
    OneSecondTimer timer{session};
    QDateTime now;
    bool ftpHold = true;
    bool armed = false;
    QString armedTime;
    int messagesSent = 0;
    QStringList dates;
    QString shownTime;

    explicit TimerFixture(QDateTime start) : now(std::move(start))
    {
        // The German locale is fixed so the date texts have one expected form.
        timer.Locale = QLocale(QLocale::German, QLocale::Germany);
        timer.Now = [this] { return now; };
        timer.FtpHold = [this] { return ftpHold; };
        timer.TimedMessageArmed = [this] { return armed; };
        timer.TimedMessageTime = [this] { return armedTime; };
        // Disarming only clears the fixture's flag, which the tests read back to see that the
        // timer used up the armed message.
        timer.DisarmTimedMessage = [this] { armed = false; };
        timer.SendTimedMessage = [this] { ++messagesSent; };
        timer.ShowDate = [this](const QString &d) { dates << d; };
        timer.ShowTime = [this](const QString &t) { shownTime = t; };
    }
    // Tick runs before the clock advances, so the first tick sees the start time and tick(n)
    // covers the start to the start plus n − 1 seconds.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            timer.Tick();
            now = now.addSecs(1);
        }
    }
};

const QDateTime evening(QDate(2026, 12, 13), QTime(20, 14, 30));

} // namespace

TEST(OneSecondTimer, ClockAndDateTexts)
{
    TimerFixture f(QDateTime(QDate(2026, 3, 7), QTime(7, 5, 0)));
    f.tick();
    EXPECT_EQ(f.session.ClockTexts.Time, "07:05");
    EXPECT_EQ(f.shownTime, "07:05");
    EXPECT_EQ(f.session.ClockTexts.LongDate, "Samstag, 07. März 2026");
    EXPECT_EQ(f.session.ClockTexts.ShortDate, "07.03.2026");
    // The date display is filled on the very first tick.
    EXPECT_EQ(f.dates.size(), 1);
}

TEST(OneSecondTimer, DateRefreshesOnlyWhenTheHourChanges)
{
    TimerFixture f(QDateTime(QDate(2026, 12, 31), QTime(22, 59, 58)));
    f.tick(2); // 22:59:58, 22:59:59
    EXPECT_EQ(f.dates.size(), 1);
    // The date is refreshed on the tick whose hour differs from the last one, not on every tick or
    // minute.
    f.tick(); // 23:00:00
    EXPECT_EQ(f.dates.size(), 2);
    f.now = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
    f.tick(); // still 23
    EXPECT_EQ(f.dates.size(), 2);
    // Crossing midnight is also an hour change, so date and year roll over together.
    f.tick(); // midnight, new year
    ASSERT_EQ(f.dates.size(), 3);
    EXPECT_EQ(f.session.ClockTexts.ShortDate, "01.01.2027");
    EXPECT_EQ(f.session.ClockTexts.Time, "00:00");
}

TEST(OneSecondTimer, CountdownsReachZeroAndStay)
{
    TimerFixture f(evening);
    // Both countdowns drop by one per tick and stop at zero rather than going negative.
    f.session.WaitCountdown = 3;
    f.session.LoginCountdown = 2;
    f.tick();
    EXPECT_EQ(f.session.WaitCountdown, 2);
    EXPECT_EQ(f.session.LoginCountdown, 1);
    f.tick(2);
    EXPECT_EQ(f.session.WaitCountdown, 0);
    EXPECT_EQ(f.session.LoginCountdown, 0);
    f.tick();
    EXPECT_EQ(f.session.WaitCountdown, 0);
    EXPECT_EQ(f.session.LoginCountdown, 0);
}

TEST(OneSecondTimer, KeepAliveEverySixtyTicksOnlyWhenAllowed)
{
    struct Case
    {
        const char *name;
        bool ftpUp, hold, busy, running;
        int expected;
    };
    // Only the row with FTP up, hold checked, no transfer and no keep-alive already running gets
    // one.
    const Case cases[] = {
        {"allowed", true, true, false, false, 1},
        {"FTP down", false, true, false, false, 0},
        {"hold unchecked", true, false, false, false, 0},
        {"transfer running", true, true, true, false, 0},
        {"keep-alive running", true, true, false, true, 0},
    };
    for (const Case &c : cases) {
        TimerFixture f(evening);
        f.session.SetFtpSessionUp(c.ftpUp);
        f.ftpHold = c.hold;
        f.session.FtpBusy = c.busy;
        f.session.KeepAliveRunning = c.running;
        // The 60th tick from the start is the one that may send.
        f.tick(59);
        EXPECT_EQ(f.session.keepAlives, 0) << c.name;
        f.tick();
        EXPECT_EQ(f.session.keepAlives, c.expected) << c.name;
        // a skipped one is not postponed
        f.session.FtpBusy = false;
        f.session.KeepAliveRunning = false;
        f.tick(59);
        EXPECT_EQ(f.session.keepAlives, c.expected) << c.name;
    }
}

TEST(OneSecondTimer, TimedMessageGoesOutOnceInItsMinute)
{
    TimerFixture f(evening); // 20:14:30
    f.armed = true;
    f.armedTime = "20:15";
    // Ticks at 20:14:30 to 20:14:59 do not match, and the 31st tick runs at 20:15:00.
    f.tick(30);
    EXPECT_EQ(f.messagesSent, 0);
    f.tick(); // 20:15:00
    EXPECT_EQ(f.messagesSent, 1);
    EXPECT_FALSE(f.armed);
    // The message is disarmed when sent, so the rest of the minute sends nothing more.
    f.tick(59);
    EXPECT_EQ(f.messagesSent, 1);
}

TEST(OneSecondTimer, TimedMessageWithABlankNeverMatches)
{
    TimerFixture f(QDateTime(QDate(2026, 12, 13), QTime(7, 4, 50)));
    f.armed = true;
    // The armed time holds a blank, so even the ticks through 07:05 do not match and the message
    // stays armed.
    f.armedTime = "7_:05";
    f.tick(80);
    EXPECT_EQ(f.messagesSent, 0);
    EXPECT_TRUE(f.armed);
}

TEST(OneSecondTimer, TimedMessageWaitsForARunningCommand)
{
    TimerFixture f(QDateTime(QDate(2026, 12, 13), QTime(20, 14, 59)));
    f.armed = true;
    f.armedTime = "20:15";
    // With a command running when the minute comes, the timer disarms and marks the message
    // pending instead of sending. The first tick after the command ends sends it once.
    f.session.CommandRunning = true;
    f.tick(2);
    EXPECT_EQ(f.messagesSent, 0) << "never inside another command's wait";
    EXPECT_FALSE(f.armed);
    EXPECT_TRUE(f.timer.TimedMessagePending());
    f.session.CommandRunning = false;
    f.tick();
    EXPECT_EQ(f.messagesSent, 1);
    f.tick(5);
    EXPECT_EQ(f.messagesSent, 1);
}

TEST(OneSecondTimer, ATickInsideTheMessageSendDoesNotSendAgain)
{
    TimerFixture f(QDateTime(QDate(2026, 12, 13), QTime(20, 15, 0)));
    f.armed = true;
    f.armedTime = "20:15";
    int nested = 0;
    // The send hook ticks again, as a real send lets events run while it waits. That nested tick
    // must not send a second time, and nothing is left pending afterwards.
    f.timer.SendTimedMessage = [&] {
        ++f.messagesSent;
        // the send waits for its command and so lets the timer tick
        f.timer.Tick();
        ++nested;
    };
    f.tick();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(f.messagesSent, 1);
    EXPECT_FALSE(f.timer.TimedMessagePending());
    f.tick(3);
    EXPECT_EQ(f.messagesSent, 1);
}
