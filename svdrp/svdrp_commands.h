#pragma once
// The SVDRP command table and the command engine that Guidedesk's and
// Tunerview's main windows each own. One command is in flight at a time;
// its reply is dispatched to the handler registered for its code as soon as
// it arrives (the tick looks again in case), or the command times out
// silently after its number of ticks.
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <vector>

// Table codes. LSTE appears twice: the code decides which parser reads it.
enum SvdrpCode : int {
    SvdrpLstc = 0,
    SvdrpLste = 1,
    SvdrpLstt = 2,
    SvdrpLstr = 3,
    SvdrpChan = 4,
    SvdrpNewt = 5,
    SvdrpModt = 6,
    SvdrpDelt = 7,
    SvdrpHitk = 8,
    SvdrpGrab = 9,
    SvdrpStat = 10,
    SvdrpScan = 11,
    SvdrpLsteSearch = 12,
};

constexpr int SvdrpCommandCount = 13;

// The command word of a table code; an empty text for a code not in the table.
QString SvdrpCommandWord(int code);

class SvdrpCommandEngine : public QObject
{
    Q_OBJECT
public:
    // Guidedesk waits 1000 ms for each reply line, Tunerview 2000 ms.
    explicit SvdrpCommandEngine(int replyLineTimeoutMs, QObject *parent = nullptr);
    ~SvdrpCommandEngine() override;

    // Starts one command and returns as soon as it has gone out. While another
    // command is in flight the call waits (pumping events) and its command
    // goes out after the ones that were waiting before it. A code outside the
    // table sends and logs nothing.
    void StartSvdrpCommand(int code, const QString &argument, int timeoutSeconds);

    // The blocking form: starts the command and returns only when its reply
    // has been handled or its time-out has run out.
    void SendSvdrpCommand(int code, const QString &argument, int timeoutSeconds);

    // The handler that reads the reply of `code` (from SvdrpReply and the
    // flags below). Handlers may start further commands.
    void setHandler(int code, std::function<void()> handler);

    // Length of one countdown tick; one second in the programs, shorter in tests.
    void setTickInterval(int ms);
    int tickInterval() const { return Timer1.interval(); }

    // Adds a line to the protocol (the window's protocol memo).
    void Log(const QString &line);

    QString BoxAddress;
    int BoxSvdrpPort = 2001;
    int PendingCommand = 0;       // table code of the command in flight or last sent
    QString PendingCommandLine;   // its whole line (word and argument), as logged after "CMD: "
    int ReplyCountdown = 0;       // ticks left for the pending command; 0 = nothing pending
    bool CommandDone = false;     // the reply of the pending command is in
    bool CommandFailed = false;   // the exchange failed or the time-out ran out
    bool CommandHasArgument = false;
    QStringList SvdrpReply;       // reply lines of the pending command
    QStringList SvdrpErrors;      // error lines of failed exchanges; never cleared
    QTimer Timer1;                // the reply dispatcher, on only while a command is pending

    // Overrides for the exchange's greeting and connect time-outs (tests).
    int GreetingLineTimeout;
    int ConnectTimeout;

signals:
    void protocolLine(const QString &line);
    // The hourglass: true while a command is pending.
    void busyChanged(bool busy);

public slots:
    void Timer1Timer();

private:
    struct Request
    {
        quint64 id;
        int code;
        QString line;
        bool hasArgument;
        int timeoutTicks;
    };

    quint64 start(int code, const QString &argument, int timeoutSeconds);
    bool isQueued(quint64 id) const;
    void send(const Request &request);
    void sendNextQueued();
    void finishPending();

    const int replyLineTimeoutMs_;
    // Exchanges still running; the engine waits for them when it goes, so no
    // worker thread is left inside the network code while the program ends.
    std::vector<QPointer<QThread>> workers_;
    std::map<int, std::function<void()>> handlers_;
    std::deque<Request> queue_;
    quint64 nextId_ = 0;
    quint64 pendingId_ = 0; // identity of the command in flight (0 = none)
};
