#pragma once
// A small FTP server on 127.0.0.1 whose answers each test can replace, for
// what a real server won't do on demand: drops, silence, odd reply orders.
// It runs on the test's thread; the client's waits pump its events.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

class ScriptedFtpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QByteArray &argument)>;

    ScriptedFtpServer();

    quint16 port() const { return server_.serverPort(); }

    // Replaces the answer to one verb ("RETR", "NOOP", ...).
    void on(const QByteArray &verb, Handler handler) { handlers_[verb] = std::move(handler); }

    // Sends one reply line (CR LF added).
    void reply(const QByteArray &line);
    // Hands the data connection to `use` once it is open (passive: the
    // client connected; active: we connected to the PORT address).
    void withData(std::function<void(QTcpSocket *)> use);
    // Closes the control connection of the session.
    void dropControl();

    // What the server holds and saw.
    QMap<QByteArray, QByteArray> files;   // name -> content, for RETR/STOR/SIZE
    QSet<QByteArray> folders{"/", "/a", "/a/b"};
    QByteArray cwd = "/";
    QList<QByteArray> commands;           // every received command line
    QByteArray greeting = "220 scripted";
    // Address put into PASV replies (the client must not follow it).
    QByteArray pasvAddress = "127,0,0,1";
    // Local address that active-mode data connections come from.
    QHostAddress activeSource = QHostAddress("127.0.0.1");
    // Active mode: connect at PORT already (as some servers do), not at
    // the transfer command.
    bool connectOnPort = false;
    QByteArray listing;                   // LIST output
    int sessions = 0;

    static QByteArray quotePath(const QByteArray &path);

private:
    void onNewConnection();
    void onReadyRead();
    void dispatch(const QByteArray &line);
    void installDefaults();
    void sendFile(const QByteArray &content, const QByteArray &preliminary);
    void receiveFile(const QByteArray &name, bool append);

    QTcpServer server_;
    QPointer<QTcpSocket> control_;
    QByteArray buffer_;
    QMap<QByteArray, Handler> handlers_;
    QPointer<QTcpServer> pasv_;
    QHostAddress portAddress_;
    quint16 portPort_ = 0;
    bool passive_ = true;
    QPointer<QTcpSocket> early_; // data connection made at PORT
    QByteArray renameFrom_;
};
