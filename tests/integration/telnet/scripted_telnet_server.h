#pragma once
// A tiny telnet server on loopback whose replies the test scripts: it hands
// every line it receives (telnet commands stripped) to a handler, which
// answers with chunks, now or later, or drops the connection.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

class ScriptedTelnetServer : public QObject
{
    Q_OBJECT
public:
    using LineHandler = std::function<void(const QByteArray &line)>;

    ScriptedTelnetServer();

    quint16 port() const { return server_.serverPort(); }
    void onConnect(std::function<void()> greeting) { greeting_ = std::move(greeting); }
    void onLine(LineHandler handler) { handler_ = std::move(handler); }

    void send(const QByteArray &bytes);
    void sendLater(int ms, const QByteArray &bytes);
    void drop();

    // Everything received, raw (telnet commands included).
    const QByteArray &raw() const { return raw_; }
    // The lines received, without telnet commands and without the LF.
    const QList<QByteArray> &lines() const { return lines_; }
    bool connected() const { return client_ != nullptr; }
    int ctrlC() const { return ctrlC_; }  // Ctrl-C bytes received (not part of lines)

    // A shell that echoes the line and answers with `output`, the marker and
    // a prompt (with the cursor position request busybox ash sends).
    static QByteArray ShellReply(const QByteArray &line, const QByteArray &output);
    static QByteArray Prompt();

private:
    void accept();
    void read();

    QTcpServer server_;
    QTcpSocket *client_ = nullptr;
    QByteArray raw_;
    QByteArray pending_;  // data bytes of the unfinished line
    QList<QByteArray> lines_;
    int ctrlC_ = 0;
    std::function<void()> greeting_;
    LineHandler handler_;
    enum class Parse { Data, Iac, Option, Sub, SubIac } parse_ = Parse::Data;
};
