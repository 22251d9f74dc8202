#pragma once
// A small SVDRP server on loopback whose greeting and answers each test
// scripts: paced greetings, delayed or partial answers, silence, a close at
// once. Runs on the test's thread; the waits of the tests pump its events.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "platform/wait.h"

#include <functional>
#include <utility>

// Pumps events until `done` holds or `timeoutMs` has passed.
inline bool waitUntil(std::function<bool()> done, int timeoutMs)
{
    return platform::WaitFor({.done = std::move(done), .aborted = nullptr, .disconnected = nullptr,
                              .timeoutMs = timeoutMs})
        == platform::WaitResult::Done;
}

class ScriptedSvdrpServer : public QObject
{
public:
    struct Answer
    {
        QByteArray bytes;  // sent as they stand (nothing for silence)
        int delayMs = 0;   // before the bytes go out
        bool close = false; // close the connection after the bytes
    };

    // The greeting in parts, each sent after its delay (ms) from the previous.
    QList<std::pair<int, QByteArray>> greeting{
        {0, "220 scripted SVDRP VideoDiskRecorder 2.6.0; Sun Dec 13 20:00:00 2026; UTF-8\r\n"}};
    bool closeAtOnce = false;
    std::function<Answer(const QByteArray &command)> answer = [](const QByteArray &) {
        return Answer{"250 ok\r\n"};
    };

    QList<QByteArray> commands; // every line but "quit", in arrival order
    int connections = 0;
    int quits = 0;
    bool commandDuringGreeting = false;

    ScriptedSvdrpServer()
    {
        server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    quint16 port() const { return server_.serverPort(); }

private:
    void serve(QTcpSocket *socket)
    {
        ++connections;
        socket->setParent(this);
        if (closeAtOnce) {
            socket->close();
            socket->deleteLater();
            return;
        }
        QPointer<QTcpSocket> guard(socket);
        auto greetingDone = std::make_shared<bool>(false);
        sendGreeting(guard, 0, greetingDone);
        connect(socket, &QTcpSocket::readyRead, this, [this, guard, greetingDone] {
            while (guard && guard->canReadLine()) {
                QByteArray line = guard->readLine().trimmed();
                if (line == "quit") {
                    ++quits;
                    guard->write("221 closing connection\r\n");
                    guard->disconnectFromHost();
                    return;
                }
                commands.append(line);
                if (!*greetingDone)
                    commandDuringGreeting = true;
                const Answer a = answer(line);
                QTimer::singleShot(a.delayMs, this, [guard, a] {
                    if (!guard)
                        return;
                    guard->write(a.bytes);
                    if (a.close)
                        guard->disconnectFromHost();
                });
            }
        });
    }

    void sendGreeting(QPointer<QTcpSocket> socket, int part, std::shared_ptr<bool> done)
    {
        if (part >= greeting.size()) {
            *done = true;
            return;
        }
        QTimer::singleShot(greeting[part].first, this, [this, socket, part, done] {
            if (!socket)
                return;
            socket->write(greeting[part].second);
            sendGreeting(socket, part + 1, done);
        });
    }

    QTcpServer server_;
};
