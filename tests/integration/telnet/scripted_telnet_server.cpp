/*
 * Runs a loopback telnet server for the runner tests. It listens on a port the system picks and
 * serves one client at a time. Each byte that client sends goes into raw_, then through a small
 * state machine that skips telnet commands, collects data bytes into lines split at LF, hands each
 * line to the handler and counts Ctrl-C bytes. Replies go out through send, now or via sendLater;
 * drop aborts the client.
 */
#include "scripted_telnet_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTimer>

ScriptedTelnetServer::ScriptedTelnetServer()
{
    connect(&server_, &QTcpServer::newConnection, this, &ScriptedTelnetServer::accept);
    server_.listen(QHostAddress::LocalHost, 0);
}

QByteArray ScriptedTelnetServer::Prompt()
{
    // The prompt ends with ESC [6n, a cursor position query, so every shell reply also asks the
    // client where its cursor stands.
    return "root@ box:/# \x1b[6n";
}

QByteArray ScriptedTelnetServer::ShellReply(const QByteArray &line, const QByteArray &output)
{
    return line + "\r\n" + output + ">>> DONE <<<\r\n" + Prompt();
}

void ScriptedTelnetServer::accept()
{
    QTcpSocket *socket = server_.nextPendingConnection();
    // Only one client is served: a second connection is aborted at once and the first keeps
    // client_.
    if (client_) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    client_ = socket;
    connect(client_, &QTcpSocket::readyRead, this, &ScriptedTelnetServer::read);
    connect(client_, &QTcpSocket::disconnected, this, [this] {
        // client_ may already be null here when drop() cleared it before the socket reported its
        // disconnect.
        if (client_)
            client_->deleteLater();
        client_ = nullptr;
    });
    if (greeting_)
        greeting_();
}

void ScriptedTelnetServer::send(const QByteArray &bytes)
{
    if (client_)
        client_->write(bytes);
}

void ScriptedTelnetServer::sendLater(int ms, const QByteArray &bytes)
{
    // The timer is tied to this object, so a pending send is dropped if the server goes first;
    // bytes are captured by value because the caller's buffer may be gone by then.
    QTimer::singleShot(ms, this, [this, bytes] { send(bytes); });
}

void ScriptedTelnetServer::drop()
{
    // client_ is cleared before the abort, so the disconnected handler and read() both see no
    // client and nothing is deleted twice.
    if (QTcpSocket *c = std::exchange(client_, nullptr)) {
        c->abort();
        c->deleteLater();
    }
}

void ScriptedTelnetServer::read()
{
    if (!client_)
        return;
    const QByteArray bytes = client_->readAll();
    raw_ += bytes;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (parse_) {
        case Parse::Data:
            // 255 is the telnet IAC byte that starts a command; it is never stored as data here.
            if (c == 255)
                parse_ = Parse::Iac;
            else if (c == '\n') {
                const QByteArray line = std::exchange(pending_, QByteArray());
                lines_.append(line);
                if (handler_)
                    handler_(line);
            } else if (c == 3)
                ++ctrlC_;
            else
                pending_ += ch;
            break;
        case Parse::Iac:
            // IAC IAC stands for one 0xff data byte, which stays in the line.
            if (c == 255) {
                pending_ += ch;
                parse_ = Parse::Data;
            } else if (c >= 251 && c <= 254)
                parse_ = Parse::Option;
            else if (c == 250)
                parse_ = Parse::Sub;
            else
                parse_ = Parse::Data;
            break;
        case Parse::Option:
            parse_ = Parse::Data;
            break;
        case Parse::Sub:
            if (c == 255)
                parse_ = Parse::SubIac;
            break;
        case Parse::SubIac:
            // After IAC inside a subnegotiation, only SE ends it; any other byte keeps the parser
            // in Sub.
            parse_ = c == 240 ? Parse::Data : Parse::Sub;
            break;
        }
        // A handler may call drop(), which deletes the socket later; the rest of this buffer is
        // then ignored.
        if (!client_)
            return; // a handler dropped the connection
    }
}
