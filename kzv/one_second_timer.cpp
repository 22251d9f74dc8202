#include "kzv/one_second_timer.h"

#include "kzv/session/kzv_session.h"
#include "platform/text_helpers.h"

OneSecondTimer::OneSecondTimer(KzvSession &session) : session_(session) {}

void OneSecondTimer::Tick()
{
    KzvSession &s = session_;
    if (s.WaitCountdown != 0)
        --s.WaitCountdown;

    const QDateTime now = Now();
    s.ClockTexts.Time = Locale.toString(now.time(), QStringLiteral("HH':'mm"));
    ShowTime(s.ClockTexts.Time);

    // The keep-alive and the message wait for their answers and so pump
    // events; a tick arriving meanwhile must not start a second one.
    const bool nested = inTick_;
    inTick_ = true;

    if (++keepAliveTicks_ >= 60) {
        keepAliveTicks_ = 0;
        // a keep-alive that falls due during a transfer is skipped, not postponed
        if (s.FtpSessionUp() && FtpHold() && !s.FtpBusy && !s.KeepAliveRunning)
            s.KeepAlive();
    }

    if (s.LoginCountdown != 0)
        --s.LoginCountdown;

    // The message is due in its minute; when another command or wait is
    // running it goes out as soon as that has ended.
    if (TimedMessageArmed() && TimedMessageTime() == s.ClockTexts.Time) {
        DisarmTimedMessage();
        messagePending_ = true;
    }
    if (messagePending_ && !nested && !s.Busy()) {
        messagePending_ = false;
        SendTimedMessage();
    }

    const int hour = LeadingDigits(s.ClockTexts.Time);
    if (hour != lastDateHour_) {
        lastDateHour_ = hour;
        s.ClockTexts.LongDate = Locale.toString(now.date(), QStringLiteral("dddd', 'dd'.' MMMM yyyy"));
        s.ClockTexts.ShortDate = Locale.toString(now.date(), QStringLiteral("dd'.'MM'.'yyyy"));
        ShowDate(s.ClockTexts.LongDate);
    }
    if (!nested)
        inTick_ = false;
}
