#include "svdrp/svdrp_thread.h"

#include "platform/box_names.h"

#include <QElapsedTimer>
#include <QMetaEnum>
#include <QTcpSocket>

namespace {

// How long the closing "quit" may take to leave; the reply is complete by then.
constexpr int QuitWriteTimeoutMs = 1000;

struct ExchangeError
{
    QString className;
    QString message;
};

ExchangeError socketError(const QTcpSocket &socket)
{
    const char *name = QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(socket.error());
    return {QString::fromLatin1(name ? name : "SocketError"), socket.errorString()};
}

// Reads one line ending in LF (a CR before it is dropped). A line that does
// not complete within `timeoutMs` gives an empty line, as a silent receiver
// must not count as an error; a closed or broken connection throws.
QString readLine(QTcpSocket &socket, int timeoutMs, bool utf8)
{
    QElapsedTimer clock;
    clock.start();
    while (!socket.canReadLine()) {
        if (socket.state() != QAbstractSocket::ConnectedState)
            throw socketError(socket);
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return QString();
        if (!socket.waitForReadyRead(int(left))) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                throw socketError(socket);
            if (clock.elapsed() >= timeoutMs)
                return QString();
        }
    }
    QByteArray line = socket.readLine();
    line.chop(1); // LF
    if (line.endsWith('\r'))
        line.chop(1);
    return utf8 ? DecodeBoxText(line) : QString::fromLatin1(line);
}

// VDR names its character set at the end of the greeting ("...; UTF-8").
// Anything but UTF-8 is a single-byte set, read and written as Latin-1; a
// greeting that names none is taken as UTF-8.
bool greetingSaysUtf8(const QStringList &greeting)
{
    if (greeting.isEmpty())
        return true;
    const QString &last = greeting.last();
    const qsizetype at = last.lastIndexOf(QLatin1String("; "));
    if (at < 0)
        return true;
    const QString charset = last.mid(at + 2).trimmed();
    return charset.isEmpty() || charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
        || charset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

void writeLine(QTcpSocket &socket, const QByteArray &line)
{
    socket.write(line + "\r\n");
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(QuitWriteTimeoutMs))
            throw socketError(socket);
    }
}

void sendQuit(QTcpSocket &socket)
{
    if (socket.state() != QAbstractSocket::ConnectedState)
        return;
    socket.write("quit\r\n");
    socket.waitForBytesWritten(QuitWriteTimeoutMs);
    socket.disconnectFromHost();
}

} // namespace

TVdrSvdrpThread::TVdrSvdrpThread(QObject *owner, int replyLineTimeoutMs)
    : ReplyLineTimeout(replyLineTimeoutMs), owner_(owner)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TVdrSvdrpThread::~TVdrSvdrpThread()
{
    // The connection lives inside run() and is closed (with "quit") there,
    // so nothing is left to release here. Deletion follows `finished`.
    wait();
}

void TVdrSvdrpThread::SetSvdrpHost(const QString &host)
{
    host_ = host;
}

void TVdrSvdrpThread::SetSvdrpPort(int port)
{
    port_ = port;
}

void TVdrSvdrpThread::Resume()
{
    if (owner_ && (ResultTarget || ErrorTarget || DoneFlag || FailedFlag)) {
        // The pointers are copied now: the delivery must not touch this
        // object, which may already be gone when the owner's thread runs it.
        connect(this, &TVdrSvdrpThread::Delivered, owner_.data(),
                [result = ResultTarget, errors = ErrorTarget, done = DoneFlag,
                 failed = FailedFlag](const QStringList &lines, const QString &errorLine) {
                    // The error line and the failure flag become visible no
                    // later than the done flag: all four are written here.
                    if (!errorLine.isEmpty()) {
                        if (errors)
                            errors->append(errorLine);
                        if (failed)
                            *failed = true;
                    }
                    if (result)
                        *result = lines;
                    if (done)
                        *done = true;
                },
                Qt::QueuedConnection);
    }
    start();
}

void TVdrSvdrpThread::run()
{
    QStringList replyLines;
    QString errorLine;
    QTcpSocket socket;
    try {
        // A line break inside the request would send a second command whose
        // reply nobody reads; such a request never goes out.
        if (RequestText.contains(QLatin1Char('\n')) || RequestText.contains(QLatin1Char('\r'))
            || RequestText.contains(QChar(0)))
            throw ExchangeError{QStringLiteral("InvalidRequestError"),
                                QStringLiteral("line break or NUL in the command line")};

        if (port_ < 1 || port_ > 65535)
            throw ExchangeError{QStringLiteral("InvalidPortError"),
                                QStringLiteral("port %1 is outside 1..65535").arg(port_)};
        socket.connectToHost(host_, quint16(port_));
        if (!socket.waitForConnected(ConnectTimeout))
            throw socketError(socket);

        // Greeting: 220-... lines up to the one without '-'; dropped.
        for (;;) {
            QString line = readLine(socket, GreetingLineTimeout, true);
            if (line.size() < 4) {
                replyLines.append(QStringLiteral("#HEADER"));
                break;
            }
            replyLines.append(line);
            if (line.at(3) != QLatin1Char('-'))
                break;
        }
        const bool utf8 = greetingSaysUtf8(replyLines);
        replyLines.clear();

        QByteArray request;
        if (utf8) {
            request = RequestText.toUtf8();
        } else {
            // Text the receiver's character set cannot hold is refused, not altered.
            for (QChar c : RequestText) {
                if (c.unicode() > 0xFF)
                    throw ExchangeError{QStringLiteral("InvalidRequestError"),
                                        QStringLiteral("the receiver's character set cannot hold ") + c};
            }
            request = RequestText.toLatin1();
        }
        writeLine(socket, request);

        // Reply: lines up to the one whose 4th character is not '-'; a short
        // line (or the empty line of a time-out) ends it with "#END".
        for (;;) {
            QString line = readLine(socket, ReplyLineTimeout, utf8);
            if (line.size() < 5) {
                replyLines.append(QStringLiteral("#END"));
                break;
            }
            const bool more = line.at(3) == QLatin1Char('-');
            replyLines.append(std::move(line));
            if (!more)
                break;
        }
    } catch (const ExchangeError &error) {
        errorLine = QStringLiteral("ERROR SVDRP: ") + error.className + QLatin1Char(' ') + error.message;
    }
    sendQuit(socket);
    emit Delivered(replyLines, errorLine);
}
