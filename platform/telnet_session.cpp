#include "platform/telnet_session.h"

#include <QTcpSocket>
#include <libtelnet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>

namespace platform {

namespace {

// What we agree to: the server echoes and suppresses go-ahead, we tell our
// terminal type and window size; everything else is refused.
const telnet_telopt_t Options[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

// Reads are handed on in slices of this size, so a flooding peer yields many
// small chunks instead of one huge one.
constexpr qint64 ReadSlice = 64 * 1024;
// Received text kept for the string matches: prompts and the words we look
// for are short, so a few kilobytes of history are plenty.
constexpr int TailLimit = 4096;

bool IsPromptFiller(QChar c) { return c == u' ' || c == u'\t' || c == u':'; }

// `text` without terminal control sequences and control characters (tabs
// stay); `origin`, when given, gets the index in `text` of each character
// kept.
void StripControls(QStringView text, QString &out, QList<int> *origin)
{
    out.clear();
    if (origin)
        origin->clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\x1b') {
            // ESC [ params final | ESC ] ... BEL or ESC \ | ESC x
            if (i + 1 < text.size() && text.at(i + 1) == u'[') {
                i += 2;
                while (i < text.size() && !(text.at(i).unicode() >= 0x40 && text.at(i).unicode() <= 0x7e))
                    ++i;
            } else if (i + 1 < text.size() && text.at(i + 1) == u']') {
                i += 2;
                while (i < text.size() && text.at(i) != u'\a' && text.at(i) != u'\x1b')
                    ++i;
                if (i < text.size() && text.at(i) == u'\x1b')
                    ++i;
            } else {
                ++i;
            }
            continue;
        }
        if (c.unicode() < 0x20 && c != u'\t')
            continue; // CR, NUL padding, bell...
        out.append(c);
        if (origin)
            origin->append(int(i));
    }
}

// The last line of `text`, cleaned, with the index in `text` of each character.
void CleanLastLine(const QString &text, QString &line, QList<int> &origin)
{
    const int begin = int(text.lastIndexOf(u'\n')) + 1;
    StripControls(QStringView(text).mid(begin), line, &origin);
    for (int &i : origin)
        i += begin;
}

// Index in `text` where `pattern` starts when it ends the text as a prompt
// does, else -1.
int PromptStart(const QString &text, const QString &pattern, Qt::CaseSensitivity cs)
{
    if (pattern.isEmpty())
        return -1;
    QString line;
    QList<int> origin;
    CleanLastLine(text, line, origin);
    int end = line.size();
    while (end > 0 && IsPromptFiller(line.at(end - 1)))
        --end;
    // The pattern itself may end in blanks or ":" (the shell prompt "root@ ").
    QString trimmedPattern = pattern;
    while (!trimmedPattern.isEmpty() && IsPromptFiller(trimmedPattern.back()))
        trimmedPattern.chop(1);
    if (trimmedPattern.isEmpty() || end < trimmedPattern.size())
        return -1;
    const int start = end - trimmedPattern.size();
    if (QStringView(line).mid(start, trimmedPattern.size()).compare(trimmedPattern, cs) != 0)
        return -1;
    return origin.at(start);
}

} // namespace

bool EndsWithPrompt(const QString &text, const QString &pattern, Qt::CaseSensitivity cs)
{
    return PromptStart(text, pattern, cs) >= 0;
}

QString StripTerminalControls(const QString &text)
{
    QString out;
    StripControls(text, out, nullptr);
    return out;
}

TelnetSession::TelnetSession(QObject *parent) : QObject(parent), socket_(new QTcpSocket(this))
{
    connect(socket_, &QTcpSocket::connected, this, &TelnetSession::socketConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &TelnetSession::readSocket);
    connect(socket_, &QTcpSocket::disconnected, this, &TelnetSession::socketGone);
    connect(socket_, &QTcpSocket::errorOccurred, this, &TelnetSession::socketGone);
}

TelnetSession::~TelnetSession()
{
    socket_->disconnect(this);
    socket_->abort();
    if (telnet_)
        telnet_free(telnet_);
}

void TelnetSession::resetTelnet()
{
    if (telnet_)
        telnet_free(telnet_);
    telnet_ = telnet_init(Options, &TelnetSession::telnetEvent, 0, this);
    fatal_ = false;
    nawsEnabled_ = false;
    chunk_.clear();
    queryCarry_.clear();
    tail_.clear();
    tailStart_ = 0;
    for (ActiveMatch &m : matches_)
        m.from = 0;
}

void TelnetSession::connectToHost(const QString &host, quint16 port)
{
    if (state_ != State::Unconnected)
        disconnectFromHost();
    socket_->abort();
    resetTelnet();
    state_ = State::Connecting;
    socket_->connectToHost(host, port);
}

void TelnetSession::disconnectFromHost()
{
    if (state_ == State::Unconnected)
        return;
    // abort() rather than a graceful close: a shell that floods output would
    // otherwise keep the connection half-open until its buffers drained.
    socket_->abort();
    socketGone();
}

void TelnetSession::socketConnected()
{
    if (state_ != State::Connecting)
        return;
    state_ = State::Connected;
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    acknowledgeAtOnce();
    emit connected();
}

void TelnetSession::socketGone()
{
    const State was = state_;
    if (was == State::Unconnected)
        return;
    state_ = State::Unconnected;
    if (was == State::Connected)
        emit disconnected();
    else
        emit connectFailed(socket_->errorString());
}

void TelnetSession::writeData(const QByteArray &bytes)
{
    if (state_ == State::Connected) {
        socket_->write(bytes);
    }
}

void TelnetSession::sendText(const QByteArray &bytes)
{
    if (state_ != State::Connected || !telnet_ || bytes.isEmpty())
        return;
    telnet_send(telnet_, bytes.constData(), size_t(bytes.size()));
}

void TelnetSession::sendLine(const QByteArray &line)
{
    sendText(line + '\n');
}

void TelnetSession::sendCtrlC()
{
    sendText(QByteArray(1, '\x03'));
}

void TelnetSession::setWindowSize(int columns, int rows)
{
    if (columns <= 0 || rows <= 0 || (columns == columns_ && rows == rows_))
        return;
    columns_ = columns;
    rows_ = rows;
    sendWindowSize();
}

void TelnetSession::sendWindowSize()
{
    if (!nawsEnabled_ || state_ != State::Connected || !telnet_)
        return;
    const unsigned char size[4] = {
        static_cast<unsigned char>((columns_ >> 8) & 0xff), static_cast<unsigned char>(columns_ & 0xff),
        static_cast<unsigned char>((rows_ >> 8) & 0xff), static_cast<unsigned char>(rows_ & 0xff)};
    telnet_begin_sb(telnet_, TELNET_TELOPT_NAWS);
    telnet_send(telnet_, reinterpret_cast<const char *>(size), sizeof size);
    telnet_finish_sb(telnet_);
}

void TelnetSession::telnetEvent(telnet_t *, telnet_event_t *event, void *user)
{
    static_cast<TelnetSession *>(user)->handleEvent(event);
}

void TelnetSession::handleEvent(telnet_event_t *event)
{
    switch (event->type) {
    case TELNET_EV_DATA:
        chunk_.append(event->data.buffer, qsizetype(event->data.size));
        break;
    case TELNET_EV_SEND:
        writeData(QByteArray(event->data.buffer, qsizetype(event->data.size)));
        break;
    case TELNET_EV_DO:
        if (event->neg.telopt == TELNET_TELOPT_NAWS) {
            nawsEnabled_ = true;
            sendWindowSize();
        }
        break;
    case TELNET_EV_DONT:
        if (event->neg.telopt == TELNET_TELOPT_NAWS)
            nawsEnabled_ = false;
        break;
    case TELNET_EV_TTYPE:
        if (event->ttype.cmd == TELNET_TTYPE_SEND)
            telnet_ttype_is(telnet_, TerminalType);
        break;
    case TELNET_EV_WARNING:
        emit protocolWarning(QString::fromUtf8(event->error.msg));
        break;
    case TELNET_EV_ERROR:
        emit protocolWarning(QString::fromUtf8(event->error.msg));
        fatal_ = true;
        break;
    default:
        break;
    }
}

void TelnetSession::acknowledgeAtOnce()
{
    // The shell echoes in small pieces and the server holds each next piece
    // back until the previous one is acknowledged; the kernel's delayed
    // acknowledgement would add some 40 ms to every command. Quick-ack mode
    // does not stick, so it is renewed on every read.
    const int fd = int(socket_->socketDescriptor());
    if (fd >= 0) {
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
}

void TelnetSession::readSocket()
{
    // libtelnet is not re-entrant; a handler that pumps events while we are
    // inside telnet_recv would bring us back here. The data then waits in the
    // socket and is taken up by the outer call's loop.
    if (reading_)
        return;
    acknowledgeAtOnce();
    while (state_ == State::Connected && socket_->bytesAvailable() > 0) {
        const QByteArray raw = socket_->read(ReadSlice);
        reading_ = true;
        telnet_recv(telnet_, raw.constData(), size_t(raw.size()));
        reading_ = false;
        if (fatal_) {
            disconnectFromHost();
            return;
        }
        if (chunk_.isEmpty())
            continue;
        const QByteArray chunk = std::exchange(chunk_, QByteArray());
        checkMatches(chunk);
        answerCursorQueries(chunk);
        emit dataReceived(chunk);
    }
}

void TelnetSession::answerCursorQueries(const QByteArray &chunk)
{
    static const QByteArray query("\x1b[6n");
    const QByteArray probe = queryCarry_ + chunk;
    queryCarry_ = probe.right(query.size() - 1);
    if (!answerCursorQueries_)
        return;
    qsizetype at = 0;
    while ((at = probe.indexOf(query, at)) >= 0) {
        at += query.size();
        // The column after the text of the last line; ash only uses the
        // column, to see whether its prompt started at the left edge.
        QString line;
        QList<int> origin;
        CleanLastLine(tail_, line, origin);
        const int column = int(line.size() % columns_) + 1;
        sendText(QStringLiteral("\x1b[%1;%2R").arg(rows_).arg(column).toLatin1());
    }
}

void TelnetSession::addStringMatch(const StringMatch &match)
{
    removeStringMatch(match.id);
    // Only text received from now on counts for a new match.
    matches_.append({match, tailStart_ + tail_.size()});
}

void TelnetSession::removeStringMatch(int id)
{
    matches_.removeIf([id](const ActiveMatch &m) { return m.match.id == id; });
}

void TelnetSession::clearStringMatches()
{
    matches_.clear();
}

bool TelnetSession::hasStringMatch(int id) const
{
    return std::any_of(matches_.begin(), matches_.end(), [id](const ActiveMatch &m) { return m.match.id == id; });
}

void TelnetSession::checkMatches(const QByteArray &chunk)
{
    tail_.append(QString::fromLatin1(chunk));
    if (tail_.size() > TailLimit) {
        const int drop = int(tail_.size()) - TailLimit;
        tail_.remove(0, drop);
        tailStart_ += drop;
    }
    if (matches_.isEmpty())
        return;
    const qint64 end = tailStart_ + tail_.size();

    // Handlers may add or remove matches; walk the ids as they were.
    QList<int> ids;
    for (const ActiveMatch &m : matches_)
        ids.append(m.match.id);
    for (int id : ids) {
        auto it = std::find_if(matches_.begin(), matches_.end(), [id](const ActiveMatch &m) { return m.match.id == id; });
        if (it == matches_.end())
            continue;
        const StringMatch &match = it->match;
        const Qt::CaseSensitivity cs = match.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const qint64 from = std::max(it->from, tailStart_);
        bool found;
        if (match.atEnd || !match.answer.isEmpty())
            found = PromptStart(tail_, match.text, cs) >= from - tailStart_;
        else
            found = tail_.indexOf(match.text, from - tailStart_, cs) >= 0;
        if (!found)
            continue;
        const QByteArray answer = match.answer;
        if (match.persistent)
            it->from = end;
        else
            matches_.erase(it);
        if (!answer.isEmpty())
            sendText(answer);
        emit stringMatched(id);
    }
}

} // namespace platform
