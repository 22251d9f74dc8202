#pragma once
// FTP client for the receiver connections of all three programs.
//
// Every call returns after the server's final reply. While it waits it pumps
// the event loop (platform/wait.h), so timers, other connections and a Cancel
// button keep working; abort() may be called from any handler that runs
// meanwhile, also from a progress handler of the running transfer.
//
// Rules that hold for every call:
// - One request at a time: a call made while another one is in flight (from
//   a nested handler) fails at once with nothing sent; it reports only
//   errorOccurred, no requestDone.
// - Every reply has a time-out (30 s unless set otherwise). A time-out drops
//   the control connection, because a late reply would be taken for the
//   answer to the next command.
// - Names are raw bytes. A name or argument holding CR, LF or NUL is refused
//   before anything is sent.
// - A transfer reports Done only when the data connection ended cleanly, the
//   server confirmed it and, where the server announced the size, every byte
//   arrived. Failed and aborted transfers are reported as such.
// - Handlers of this client's signals must not delete it directly (use
//   deleteLater); a client deleted while a call waits makes that call
//   return a failure without touching anything.
// - Transfers stream chunk by chunk between the socket and the sink or
//   source; memory stays flat whatever the file size.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;
class QTcpServer;
class QTcpSocket;

namespace platform {

class PumpingWait;

class FtpClient : public QObject
{
    Q_OBJECT
public:
    enum class Request {
        Connect, Quit, Pwd, Cwd, Cdup, List, Retrieve, Store, Append,
        Delete, RemoveDir, MakeDir, Rename, Size, Site, Noop
    };
    Q_ENUM(Request)

    enum class Outcome { Done, Failed, Aborted };
    Q_ENUM(Outcome)

    // Codes reported instead of a server reply code when the request ended
    // on this side (requestDone, lastReplyCode).
    static constexpr int BusyCode = -1;        // another request was in flight
    static constexpr int RefusedCode = -2;     // bad argument, nothing sent
    static constexpr int NotConnectedCode = -3;
    static constexpr int TimedOutCode = -4;
    static constexpr int ConnectionLostCode = -5;
    static constexpr int AbortedCode = -6;
    static constexpr int LocalErrorCode = -7;  // sink or source failed, data connection failed

    static constexpr int DefaultReplyTimeoutMs = 30000;

    explicit FtpClient(QObject *parent = nullptr);
    ~FtpClient() override;

    // Settings; they take effect with the next request.
    void setPassive(bool passive) { passive_ = passive; }
    bool passive() const { return passive_; }
    void setReplyTimeout(int ms) { replyTimeoutMs_ = ms > 0 ? ms : DefaultReplyTimeoutMs; }
    int replyTimeout() const { return replyTimeoutMs_; }
    // Quiet: commandSent and replyLine stay silent (keep-alive requests).
    void setQuiet(bool quiet) { quiet_ = quiet; }
    bool quiet() const { return quiet_; }

    // Connects, logs in and switches to binary transfers. A session that is
    // up is closed first.
    bool connectToHost(const QString &host, quint16 port, const QByteArray &user,
                       const QByteArray &password, bool passive);
    // QUIT and close; the connection is down afterwards (unless the call
    // was refused because another request is in flight).
    bool quit();
    // Drops the connection at once (no QUIT); allowed while a request runs,
    // which then fails.
    void closeConnection();

    // The current folder from a PWD reply (quoted, doubled quotes undone).
    std::optional<QByteArray> pwd();
    // Changes folder and checks with PWD that the server now stands in the
    // target; false when CWD was refused or the folder is another one.
    // currentFolder() then holds what PWD answered (empty when unknown).
    bool cwd(const QByteArray &folder);
    // One folder up, checked the same way against the parent folder.
    bool cdup();
    // LIST (with "-al" or another argument when given); the raw lines
    // without their line ends. nullopt when the listing failed.
    std::optional<QList<QByteArray>> list(const QByteArray &argument = {});

    // RETR into `sink`, written at its current position (a file opened for
    // appending collects several downloads in one file).
    Outcome retrieve(const QByteArray &name, QIODevice *sink);
    // STOR (or APPE with `append`) from `source`, read to its end.
    Outcome store(const QByteArray &name, QIODevice *source, bool append = false);

    bool remove(const QByteArray &name);        // DELE
    bool removeFolder(const QByteArray &name);  // RMD
    bool makeFolder(const QByteArray &name);    // MKD
    bool rename(const QByteArray &from, const QByteArray &to); // RNFR, RNTO
    // SIZE: the size from a 213 reply, -1 for any other answer or failure.
    qint64 size(const QByteArray &name);
    // SITE with the raw argument, such as "chmod 755 name".
    bool site(const QByteArray &command);
    bool noop();

    bool isConnected() const { return loggedIn_; }
    bool isBusy() const { return busy_; }
    bool isTransferring() const { return transfer_.active || transfer_.starting; }
    QString host() const { return host_; }
    QByteArray currentFolder() const { return folder_; }
    int lastReplyCode() const { return lastCode_; }
    QByteArray lastReply() const { return lastReplyText_; }
    QString errorString() const { return error_; }

public slots:
    // Stops the running transfer: the data connection is closed, ABOR sent
    // and its replies read; a server that does not answer loses the control
    // connection. The transfer call then returns Aborted. Without a transfer
    // nothing happens.
    void abort();

signals:
    void commandSent(const QByteArray &line);   // PASS shown as "PASS ***"
    void replyLine(const QByteArray &line);
    void sessionConnected();                    // logged in
    void sessionClosed();                       // a logged-in session ended
    void requestDone(platform::FtpClient::Request request, int code);
    void errorOccurred(const QString &message);
    // Bytes moved so far by the running transfer, after every chunk.
    void transferProgress(qint64 bytes);

private:
    struct Reply
    {
        int code = 0;
        QByteArray text; // all lines of the reply, LF-joined
    };
    enum class Step { Done, Failed, Gone }; // Gone: this object was destroyed
    enum class WaitEnd { Met, Aborted, Lost, TimedOut, Gone };

    class BusyScope;

    // Control connection.
    void onControlReadyRead();
    void onControlDisconnected();
    bool sendLine(const QByteArray &command, const QByteArray &argument = {});
    Step waitReply(Reply &reply, bool allowPreliminary = false);
    Step command(const QByteArray &verb, const QByteArray &argument, Reply &reply);
    WaitEnd waitUntil(const std::function<bool()> &condition, const std::function<bool()> &aborted = {});
    void deliverReply(const Reply &reply);
    void dropConnection(const QString &reason, int code);
    void fail(const QString &message, int code);
    bool acceptArgument(const QByteArray &argument);
    bool startRequest(Request request);
    void finishRequest(Request request, bool ok);
    bool simple(Request request, const QByteArray &verb, const QByteArray &argument, int expectedClass = 2);
    std::optional<QByteArray> readPwd();
    bool changeFolder(Request request, const QByteArray &verb, const QByteArray &folder);

    // Data connection.
    Outcome transfer(Request request, const QByteArray &verb, const QByteArray &argument,
                     QIODevice *sink, QIODevice *source);
    Step openDataChannel();
    void adoptDataSocket(QTcpSocket *socket);
    void onDataReadyRead();
    void onDataClosed();
    void onDataConnected();
    void pumpUpload();
    void closeDataChannel();
    Outcome finishAbort(Outcome outcome, const QString &reason);
    bool transferComplete() const;

    QTcpSocket *control_ = nullptr;
    QByteArray controlBuffer_;
    QList<Reply> replies_;       // complete replies not yet consumed
    QList<QByteArray> pendingLines_; // lines of a multi-line reply in progress
    int pendingCode_ = 0;
    QElapsedTimer activity_;     // since the last byte moved on either connection

    bool passive_ = true;
    int replyTimeoutMs_ = DefaultReplyTimeoutMs;
    bool quiet_ = false;
    bool busy_ = false;
    bool loggedIn_ = false;
    QString host_;
    QByteArray folder_;
    int lastCode_ = 0;
    QByteArray lastReplyText_;
    QString error_;

    struct Transfer
    {
        bool active = false;
        bool starting = false;      // data connection being set up
        bool abortRequested = false;
        bool localError = false;
        bool dataConnected = false;
        bool dataClosed = false;
        bool dataFailed = false;
        bool preliminary = false;   // 1xx seen
        bool finalSeen = false;
        bool sourceDone = false;
        bool inRead = false;
        bool aborting = false;      // ABOR sent; replies go to the queue again
        Reply finalReply;
        qint64 bytes = 0;
        qint64 announced = -1;      // size from "(N bytes)" of the 1xx reply
        QIODevice *sink = nullptr;
        QIODevice *source = nullptr;
        QString localErrorText;
    } transfer_;
    PumpingWait *currentWait_ = nullptr;
    QByteArray chunk_;           // one read or write chunk, reused
    bool inPump_ = false;
    QPointer<QTcpSocket> data_;
    QPointer<QTcpServer> listener_;
    QHostAddress peerAddress_;
};

// Text of a reply code class: 1 preliminary, 2 done, 3 more needed, 4/5 failure.
constexpr int FtpReplyClass(int code) { return code / 100; }

// The folder inside a 257 reply: text between the first quote and the
// closing quote, with doubled quotes read as one. nullopt without quotes.
std::optional<QByteArray> ParsePwdReply(const QByteArray &replyText);

// Absolute folder reached from `current` by `target` (absolute or relative),
// with "." and ".." resolved and no trailing "/" except for the root.
QByteArray ResolveFtpFolder(const QByteArray &current, const QByteArray &target);

} // namespace platform
