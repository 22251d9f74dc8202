#pragma once
// One SVDRP exchange on a worker thread: connect, drop the greeting, send one
// command line, collect the reply, say "quit", disconnect, and hand the reply
// to the GUI thread. Every command runs on a fresh instance, which deletes
// itself once it has finished.
//
// Text follows the character set that the greeting names: UTF-8 (VDR's
// usual "...; UTF-8") is decoded without loss, any other set is read and
// written as Latin-1. A request the set cannot hold, or one with a line
// break, fails without being sent.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

class TVdrSvdrpThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int GreetingLineTimeoutDefault = 5000;
    static constexpr int ConnectTimeoutDefault = 5000;

    // `owner` (GUI thread) owns the targets below and must outlive them; a
    // delivery that arrives after `owner` is gone is dropped. Without an owner
    // the exchange runs and nothing is written anywhere. Qt threads are always
    // created suspended: nothing runs before Resume().
    TVdrSvdrpThread(QObject *owner, int replyLineTimeoutMs);
    ~TVdrSvdrpThread() override;

    void SetSvdrpHost(const QString &host);
    void SetSvdrpPort(int port);
    // Starts the exchange. Set the fields below first; they are not touched
    // again from the GUI thread afterwards.
    void Resume();

    QString RequestText;                 // the command line, without CR LF
    QStringList *ResultTarget = nullptr; // replaced by the reply lines
    QStringList *ErrorTarget = nullptr;  // gets one "ERROR SVDRP: " line on failure
    bool *DoneFlag = nullptr;            // true once the reply has been delivered
    bool *FailedFlag = nullptr;          // true when the exchange ended with an error
    int GreetingLineTimeout = GreetingLineTimeoutDefault;
    int ConnectTimeout = ConnectTimeoutDefault;
    const int ReplyLineTimeout;

signals:
    // Emitted once from the worker thread at the end of the exchange; reaches
    // queued receivers on their own thread. `errorLine` is empty on success.
    void Delivered(const QStringList &replyLines, const QString &errorLine);

protected:
    void run() override; // the exchange ("Execute")

private:
    QPointer<QObject> owner_;
    QString host_;
    int port_ = 2001;
};
