#include "svdrp/svdrp_commands.h"

#include "platform/wait.h"
#include "svdrp/svdrp_thread.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<const char *, SvdrpCommandCount> CommandWords = {
    "LSTC", "LSTE", "LSTT", "LSTR", "CHAN", "NEWT", "MODT", "DELT", "HITK", "GRAB", "STAT", "SCAN", "LSTE",
};

// Ticks a waiting start allows beyond the in-flight command's own countdown
// before it counts the engine as stuck.
constexpr int SpareTicks = 5;

} // namespace

QString SvdrpCommandWord(int code)
{
    if (code < 0 || code >= SvdrpCommandCount)
        return QString();
    return QString::fromLatin1(CommandWords[size_t(code)]);
}

SvdrpCommandEngine::SvdrpCommandEngine(int replyLineTimeoutMs, QObject *parent)
    : QObject(parent),
      GreetingLineTimeout(TVdrSvdrpThread::GreetingLineTimeoutDefault),
      ConnectTimeout(TVdrSvdrpThread::ConnectTimeoutDefault),
      replyLineTimeoutMs_(replyLineTimeoutMs)
{
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &SvdrpCommandEngine::Timer1Timer);
}

SvdrpCommandEngine::~SvdrpCommandEngine()
{
    // Every exchange ends within its own time-outs; wait at most that long.
    const int boundMs = ConnectTimeout + GreetingLineTimeout + 2 * replyLineTimeoutMs_ + 1000;
    for (const QPointer<QThread> &worker : workers_)
        if (worker)
            worker->wait(QDeadlineTimer(boundMs));
}

void SvdrpCommandEngine::setHandler(int code, std::function<void()> handler)
{
    handlers_[code] = std::move(handler);
}

void SvdrpCommandEngine::setTickInterval(int ms)
{
    Timer1.setInterval(ms);
}

void SvdrpCommandEngine::Log(const QString &line)
{
    emit protocolLine(line);
}

void SvdrpCommandEngine::StartSvdrpCommand(int code, const QString &argument, int timeoutSeconds)
{
    start(code, argument, timeoutSeconds);
}

void SvdrpCommandEngine::SendSvdrpCommand(int code, const QString &argument, int timeoutSeconds)
{
    const quint64 id = start(code, argument, timeoutSeconds);
    if (id == 0)
        return;
    // The countdown ends every command; the wait's own limit only guards
    // against a stopped tick.
    platform::WaitFor({.done = [this, id] { return pendingId_ != id; },
                       .aborted = nullptr,
                       .disconnected = nullptr,
                       .timeoutMs = (std::max(timeoutSeconds, 1) + SpareTicks) * tickInterval()});
}

bool SvdrpCommandEngine::isQueued(quint64 id) const
{
    return std::any_of(queue_.begin(), queue_.end(), [id](const Request &r) { return r.id == id; });
}

quint64 SvdrpCommandEngine::start(int code, const QString &argument, int timeoutSeconds)
{
    const QString word = SvdrpCommandWord(code);
    if (word.isEmpty())
        return 0;
    const QString trimmed = argument.trimmed();
    Request request{++nextId_, code, trimmed.isEmpty() ? word : word + QLatin1Char(' ') + trimmed,
                    !trimmed.isEmpty(), std::max(timeoutSeconds, 1)};

    if (ReplyCountdown == 0) {
        // Nothing in flight: out at once. This is also the case inside a reply
        // handler, so its follow-up commands go out before earlier waiting ones.
        send(request);
        return request.id;
    }

    // Wait for our turn. Nested waits end innermost first, so the order on the
    // wire is kept by the queue, not by which wait returns first.
    queue_.push_back(request);
    const quint64 id = request.id;
    for (;;) {
        const quint64 inFlight = pendingId_;
        platform::WaitFor({.done = [this, id] { return !isQueued(id); },
                           .aborted = nullptr,
                           .disconnected = nullptr,
                           .timeoutMs = (ReplyCountdown + SpareTicks) * tickInterval()});
        if (!isQueued(id))
            return id;
        if (ReplyCountdown == 0) {
            sendNextQueued();
        } else if (pendingId_ == inFlight) {
            // The in-flight command outlived its whole countdown: the tick has
            // stopped. Give up on this start instead of waiting forever.
            queue_.erase(std::find_if(queue_.begin(), queue_.end(), [id](const Request &r) { return r.id == id; }));
            return 0;
        }
    }
}

void SvdrpCommandEngine::send(const Request &request)
{
    CommandHasArgument = request.hasArgument;
    Log(QStringLiteral("CMD: ") + request.line);
    SvdrpReply.clear();
    CommandDone = false;
    CommandFailed = false;
    PendingCommand = request.code;
    PendingCommandLine = request.line;
    ReplyCountdown = request.timeoutTicks;
    pendingId_ = request.id;

    auto *thread = new TVdrSvdrpThread(nullptr, replyLineTimeoutMs_);
    thread->SetSvdrpHost(BoxAddress);
    thread->SetSvdrpPort(BoxSvdrpPort);
    thread->RequestText = request.line;
    thread->GreetingLineTimeout = GreetingLineTimeout;
    thread->ConnectTimeout = ConnectTimeout;
    // Each delivery carries the identity of its request: a reply that comes in
    // after its command timed out never lands in a later command's reply.
    connect(thread, &TVdrSvdrpThread::Delivered, this,
            [this, id = request.id](const QStringList &lines, const QString &errorLine) {
                if (!errorLine.isEmpty())
                    SvdrpErrors.append(errorLine);
                if (id != pendingId_ || ReplyCountdown == 0)
                    return;
                SvdrpReply = lines;
                if (!errorLine.isEmpty())
                    CommandFailed = true;
                CommandDone = true;
                // The reply is handled as soon as it is in, not at the next
                // tick: a list fills without the tick's delay. The tick still
                // counts the time-out down.
                QMetaObject::invokeMethod(
                    this,
                    [this, id] {
                        if (id == pendingId_ && CommandDone && ReplyCountdown != 0)
                            Timer1Timer();
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    std::erase_if(workers_, [](const QPointer<QThread> &w) { return !w || w->isFinished(); });
    workers_.emplace_back(thread);
    thread->Resume();

    // A failure of the exchange arrives through the delivery like a reply, so
    // the countdown below always ends: no start can wait forever behind it.
    Timer1.start();
    emit busyChanged(true);
}

void SvdrpCommandEngine::sendNextQueued()
{
    if (ReplyCountdown != 0 || queue_.empty())
        return;
    Request next = queue_.front();
    queue_.pop_front();
    send(next);
}

void SvdrpCommandEngine::finishPending()
{
    Timer1.stop();
    ReplyCountdown = 0;
    pendingId_ = 0;
}

void SvdrpCommandEngine::Timer1Timer()
{
    if (ReplyCountdown == 0 && pendingId_ == 0) {
        Timer1.stop();
        return;
    }
    if (CommandDone) {
        const int code = PendingCommand;
        finishPending();
        auto found = handlers_.find(code);
        if (found != handlers_.end() && found->second) {
            const auto handler = found->second; // may replace itself while it runs
            handler();
        }
        // A handler that started a follow-up keeps its hourglass.
        emit busyChanged(ReplyCountdown != 0);
        sendNextQueued();
        return;
    }
    if (--ReplyCountdown < 1) {
        // Silent time-out: the handler never runs; a late reply is dropped.
        CommandFailed = true;
        finishPending();
        emit busyChanged(false);
        sendNextQueued();
    }
}
