#pragma once
// The one way a long operation waits: a nested event loop that keeps timers,
// sockets and the Cancel button working and ends on its condition, an abort,
// a lost connection or a time-out. Never a busy loop.
#include <QObject>
#include <functional>

class QEventLoop;

namespace platform {

enum class WaitResult { Done, Aborted, Disconnected, TimedOut };

struct WaitConditions
{
    std::function<bool()> done;          // the awaited state has been reached
    std::function<bool()> aborted;       // user cancel or abort flag (optional)
    std::function<bool()> disconnected;  // the connection is gone (optional)
    int timeoutMs = 30000;               // every wait ends at the latest here
};

class PumpingWait : public QObject
{
    Q_OBJECT
public:
    explicit PumpingWait(WaitConditions conditions);

    // Re-evaluate the conditions as soon as `signal` of `sender` fires, not
    // only at the next poll tick.
    template <typename Sender, typename Signal>
    void recheckOn(const Sender *sender, Signal signal)
    {
        connect(sender, signal, this, &PumpingWait::recheck);
    }

    WaitResult run();

public slots:
    void recheck();

private:
    WaitResult evaluate() const;
    bool finished_ = false;
    WaitResult result_ = WaitResult::TimedOut;
    WaitConditions conditions_;
    QEventLoop *loop_ = nullptr;
};

// Short form for waits without signals to listen to.
WaitResult WaitFor(const WaitConditions &conditions);

// Pumps events for `ms` milliseconds (a delay that keeps the window alive).
void PumpingDelay(int ms);

} // namespace platform
