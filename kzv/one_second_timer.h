#pragma once
// The work of the main window's one-second tick, without widgets: clock and
// date texts, the countdowns, the FTP keep-alive and the timed TV message.
// The clock and every control it reads come in through small callables, so
// tests tick it with a fake clock.
#include <QDateTime>
#include <QLocale>
#include <functional>

class KzvSession;

class OneSecondTimer
{
public:
    explicit OneSecondTimer(KzvSession &session);

    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    QLocale Locale = QLocale::system();

    // The "keep FTP connection" check box.
    std::function<bool()> FtpHold = [] { return true; };
    // The timed message of the Tools page: armed check box, its time text,
    // disarming it, and sending the message.
    std::function<bool()> TimedMessageArmed = [] { return false; };
    std::function<QString()> TimedMessageTime = [] { return QString(); };
    std::function<void()> DisarmTimedMessage = [] {};
    std::function<void()> SendTimedMessage = [] {};
    // Status-bar panels 1 (time) and 0 (long date).
    std::function<void(const QString &)> ShowTime = [](const QString &) {};
    std::function<void(const QString &)> ShowDate = [](const QString &) {};

    void Tick();

    int KeepAliveTicks() const { return keepAliveTicks_; }
    int LastDateHour() const { return lastDateHour_; }
    bool TimedMessagePending() const { return messagePending_; }

private:
    KzvSession &session_;
    int keepAliveTicks_ = 0;
    int lastDateHour_ = -1;
    bool messagePending_ = false;
    bool inTick_ = false;
};
