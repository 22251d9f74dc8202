/*
 * Implements a blocking-style FTP client on Qt sockets. Each public request sends commands on the
 * control connection and runs a nested pumping wait until its reply or the end of a transfer
 * arrives, so the call returns its result directly while the event loop keeps running.
 * onControlReadyRead splits control bytes into lines and assembles replies. deliverReply then
 * either queues a reply for waitReply or, during a transfer, records it in transfer_, which the
 * data socket handlers and transferComplete read. Requests run between startRequest, BusyScope and
 * finishRequest, one at a time, and emitted signals may destroy the client, so most steps check a
 * QPointer before touching members again.
 */
#include "platform/ftp_client.h"

#include "platform/wait.h"

#include <QBuffer>
#include <QIODevice>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace platform {

namespace {

// One read from the data socket or the upload source.
constexpr qint64 ChunkBytes = 256 * 1024;
// Upload data queued in the socket before we wait for it to drain.
constexpr qint64 UploadHighWater = 4 * 1024 * 1024;
// Bytes the data socket takes from the kernel before we read them; keeps
// memory flat when the sink is slower than the network.
constexpr qint64 DataReadBuffer = 1024 * 1024;
// A control line without LF longer than this is not FTP.
constexpr int MaxControlLine = 64 * 1024;

// A line opens or closes a reply when it starts with three digits followed by nothing, a space
// (closing line) or a dash (opening line of a multi-line reply). For example "150-Opening" and
// "226" match, while "12 x" and "2260" do not.
bool IsReplyStart(const QByteArray &line)
{
    return line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
           && std::isdigit(uchar(line[2])) && (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

// Keeps only the first line of a possibly multi-line reply text for use in messages, or the whole
// text when it has no LF. For example "550-No such file\n550 End" yields "550-No such file".
QString ReplyForMessage(const QByteArray &text)
{
    return QString::fromLatin1(text.left(text.indexOf('\n') < 0 ? text.size() : text.indexOf('\n')));
}

} // namespace

// Takes the folder between the first double quote and its closing quote, where a doubled quote
// stands for one literal quote. For example 257 "/a""b" is current gives /a"b. Returns nullopt
// when there is no opening quote or the closing quote never comes.
std::optional<QByteArray> ParsePwdReply(const QByteArray &replyText)
{
    const int open = replyText.indexOf('"');
    if (open < 0)
        return std::nullopt;
    QByteArray folder;
    for (int i = open + 1; i < replyText.size(); ++i) {
        const char c = replyText[i];
        if (c != '"') {
            folder += c;
        } else if (i + 1 < replyText.size() && replyText[i + 1] == '"') {
            folder += '"';
            ++i;
        } else {
            return folder;
        }
    }
    return std::nullopt;
}

// Computes the absolute folder the server should end in. Empty parts and "." are dropped, and ".."
// removes the last part but never goes above the root. A target without a leading slash is applied
// on top of current. For example current "/pub/x" and target "../y/./z" give the parts pub, y, z
// and so "/pub/y/z", while "/.." gives "/".
QByteArray ResolveFtpFolder(const QByteArray &current, const QByteArray &target)
{
    QList<QByteArray> parts;
    const auto walk = [&parts](const QByteArray &path) {
        for (const QByteArray &part : path.split('/')) {
            if (part.isEmpty() || part == ".")
                continue;
            if (part == "..") {
                if (!parts.isEmpty())
                    parts.removeLast();
            } else {
                parts.append(part);
            }
        }
    };
    if (!target.startsWith('/'))
        walk(current);
    walk(target);
    QByteArray result;
    for (const QByteArray &part : parts)
        result += '/' + part;
    // No parts left means the root, which has no part to put a slash before.
    return result.isEmpty() ? QByteArray("/") : result;
}

// Marks the client busy for one request. The client may be destroyed by a
// handler while the request waits; then nothing is touched on the way out.
class FtpClient::BusyScope
{
public:
    // With busy_ set, startRequest refuses any request that a signal handler tries to start while
    // this one waits.
    explicit BusyScope(FtpClient *client) : client_(client) { client->busy_ = true; }
    ~BusyScope()
    {
        if (client_)
            client_->busy_ = false;
    }
    // Callers check this after each wait before they touch members or call finishRequest.
    bool alive() const { return !client_.isNull(); }

private:
    // The QPointer turns null when the client is destroyed, which is how both the destructor and
    // alive() avoid writing to freed memory.
    QPointer<FtpClient> client_;
};

// activity_ starts at once so waitUntil always has a reference time. chunk_ is sized once and
// reused as the buffer for every download and upload chunk.
FtpClient::FtpClient(QObject *parent) : QObject(parent)
{
    activity_.start();
    chunk_.resize(ChunkBytes);
}

// Signals are cut before each abort so the disconnected and error handlers do not run on a client
// that is being destroyed.
FtpClient::~FtpClient()
{
    if (data_) {
        data_->disconnect(this);
        data_->abort();
    }
    if (control_) {
        control_->disconnect(this);
        control_->abort();
    }
}

// ---------------------------------------------------------------------------
// Control connection

void FtpClient::onControlReadyRead()
{
    // A socket already detached from control_ may still deliver data; that data is ignored.
    if (!control_)
        return;
    // Every received byte counts as activity and pushes the reply time-out of waitUntil further
    // out.
    activity_.restart();
    controlBuffer_ += control_->readAll();
    // replyLine handlers may destroy the client, so self is checked after each emission and each
    // delivery.
    QPointer<FtpClient> self(this);
    int lf;
    while ((lf = controlBuffer_.indexOf('\n')) >= 0) {
        QByteArray line = controlBuffer_.left(lf);
        controlBuffer_.remove(0, lf + 1);
        // Lines are split on LF with an optional CR stripped, so both CRLF and bare LF endings are
        // accepted.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!quiet_) {
            emit replyLine(line);
            if (!self)
                return;
        }
        // A pendingCode_ of 0 means no multi-line reply is open; text outside a reply that lacks a
        // reply code is dropped.
        if (pendingCode_ == 0) {
            if (!IsReplyStart(line))
                continue; // text outside any reply
            const int code = line.left(3).toInt();
            // A dash after the code opens a multi-line reply, which stays open until a line with
            // the same code followed by a space or nothing. For example "211-Features", " MDTM"
            // and "211 End" are delivered as one Reply with code 211 and the three lines joined by
            // LF.
            if (line.size() > 3 && line[3] == '-') {
                pendingCode_ = code;
                pendingLines_ = {line};
            } else {
                deliverReply({code, line});
            }
        } else {
            pendingLines_.append(line);
            // Inner lines that start with other digits, or with the same code followed by a dash,
            // do not close the reply.
            if (IsReplyStart(line) && line.left(3).toInt() == pendingCode_
                && (line.size() == 3 || line[3] == ' ')) {
                const Reply reply{pendingCode_, pendingLines_.join('\n')};
                pendingCode_ = 0;
                pendingLines_.clear();
                deliverReply(reply);
            }
        }
        // Delivery can destroy the client or clear control_, so the loop stops instead of parsing
        // further.
        if (!self || !control_)
            return;
    }
    // After the loop only the unterminated remainder is left in the buffer, so its size measures
    // one line without LF.
    if (controlBuffer_.size() > MaxControlLine)
        dropConnection(tr("The server sent a line without end."), ConnectionLostCode);
}

// Every reply updates lastCode_ and lastReplyText_, which finishRequest later uses for requestDone
// and for the default error text.
void FtpClient::deliverReply(const Reply &reply)
{
    lastCode_ = reply.code;
    lastReplyText_ = reply.text;
    // While a transfer runs its replies are taken here, so that the data
    // handlers see them at once; everything else waits in the queue.
    if (transfer_.active && !transfer_.aborting && !transfer_.finalSeen) {
        // A 1xx reply during a transfer means the server is about to move data, which lets
        // pumpUpload start sending. A "(N bytes)" in its text becomes transfer_.announced; for
        // example "150 Opening (1048576 bytes)" gives 1048576, which transfer later compares with
        // the bytes received.
        if (FtpReplyClass(reply.code) == 1) {
            transfer_.preliminary = true;
            static const QRegularExpression announced(QStringLiteral("\\((\\d+) bytes\\)"));
            const auto match = announced.match(QString::fromLatin1(reply.text));
            if (match.hasMatch())
                transfer_.announced = match.captured(1).toLongLong();
            pumpUpload();
        } else {
            // The first reply outside class 1 is the final answer to the transfer command. Because
            // finalSeen closes this branch, any reply after it goes to the queue.
            transfer_.finalSeen = true;
            transfer_.finalReply = reply;
        }
    } else {
        replies_.append(reply);
    }
    // The innermost wait, if any, is told to recheck, so a condition that this reply fulfils ends
    // it.
    if (currentWait_)
        currentWait_->recheck();
}

// Clearing loggedIn_ makes later requests fail with NotConnectedCode, and the cached folder no
// longer applies. sessionClosed is emitted only if a login had succeeded, so a failed connect
// attempt reports no session end.
void FtpClient::onControlDisconnected()
{
    const bool wasUp = loggedIn_;
    loggedIn_ = false;
    folder_.clear();
    if (currentWait_)
        currentWait_->recheck();
    if (wasUp)
        emit sessionClosed();
}

// Fails with NotConnectedCode unless the control socket is connected. The line goes out in full
// with CRLF, but listeners of commandSent see PASS masked. Sending counts as activity, so the
// reply time-out starts from here.
bool FtpClient::sendLine(const QByteArray &verb, const QByteArray &argument)
{
    if (!control_ || control_->state() != QAbstractSocket::ConnectedState) {
        fail(tr("Not connected."), NotConnectedCode);
        return false;
    }
    const QByteArray line = argument.isEmpty() ? verb : verb + ' ' + argument;
    if (!quiet_) {
        QPointer<FtpClient> self(this);
        emit commandSent(verb == "PASS" ? QByteArray("PASS ***") : line);
        if (!self || !control_)
            return false;
    }
    control_->write(line + "\r\n");
    activity_.restart();
    return true;
}

// Runs nested PumpingWaits, each limited to the time left before replyTimeoutMs_ of inactivity has
// passed. For example, with a time-out of 30000 ms and the last activity 12000 ms ago, the wait
// runs at most 18000 ms. If bytes moved meanwhile, activity_ was restarted and the loop waits
// again. Gone means the client was destroyed during the wait, and then no member is touched.
FtpClient::WaitEnd FtpClient::waitUntil(const std::function<bool()> &condition,
                                        const std::function<bool()> &aborted)
{
    QPointer<FtpClient> self(this);
    for (;;) {
        // The time-out counts from the last byte that moved, so a long
        // transfer that keeps moving never times out.
        const qint64 remaining = replyTimeoutMs_ - activity_.elapsed();
        // Even when no time is left, a condition that already holds counts as met.
        if (remaining <= 0)
            return condition() ? WaitEnd::Met : WaitEnd::TimedOut;
        WaitConditions conditions;
        // Once the client is destroyed the wait ends as done; self is checked right after run().
        conditions.done = [&] { return !self || condition(); };
        if (aborted)
            conditions.aborted = [&] { return self && aborted(); };
        conditions.disconnected = [&] {
            return self && (!control_ || control_->state() == QAbstractSocket::UnconnectedState);
        };
        conditions.timeoutMs = int(remaining);
        PumpingWait wait(conditions);
        // currentWait_ points at the innermost wait so that handlers can call recheck on it. The
        // outer wait is restored after run, which lets handlers nest waits.
        PumpingWait *outer = currentWait_;
        currentWait_ = &wait;
        const WaitResult result = wait.run();
        if (!self)
            return WaitEnd::Gone;
        currentWait_ = outer;
        switch (result) {
        case WaitResult::Done:
            return WaitEnd::Met;
        case WaitResult::Aborted:
            return WaitEnd::Aborted;
        case WaitResult::Disconnected:
            return WaitEnd::Lost;
        case WaitResult::TimedOut:
            if (activity_.elapsed() >= replyTimeoutMs_)
                return WaitEnd::TimedOut;
            break; // something moved meanwhile: wait on
        }
    }
}

// Takes replies in arrival order. Without allowPreliminary, 1xx replies are skipped so the caller
// gets the final answer. A time-out drops the whole control connection, because later replies
// could no longer be matched to their commands.
FtpClient::Step FtpClient::waitReply(Reply &reply, bool allowPreliminary)
{
    for (;;) {
        while (!replies_.isEmpty()) {
            Reply next = replies_.takeFirst();
            if (FtpReplyClass(next.code) == 1 && !allowPreliminary)
                continue;
            reply = next;
            return Step::Done;
        }
        switch (waitUntil([this] { return !replies_.isEmpty(); })) {
        case WaitEnd::Gone:
            return Step::Gone;
        case WaitEnd::Met:
        case WaitEnd::Aborted:
            break;
        case WaitEnd::Lost:
            fail(tr("The connection to the server was lost."), ConnectionLostCode);
            return Step::Failed;
        case WaitEnd::TimedOut:
            dropConnection(tr("No reply from the server within %1 s.").arg(replyTimeoutMs_ / 1000.0), TimedOutCode);
            return Step::Failed;
        }
    }
}

FtpClient::Step FtpClient::command(const QByteArray &verb, const QByteArray &argument, Reply &reply)
{
    replies_.clear(); // a stray late reply must not answer this command
    if (!sendLine(verb, argument))
        return Step::Failed;
    // Returns the first reply taken from the queue after sending; Step::Failed covers both a send
    // that failed and a lost or timed-out wait.
    return waitReply(reply);
}

// Aborting the control socket leads to onControlDisconnected, which ends the session.
void FtpClient::dropConnection(const QString &reason, int code)
{
    fail(reason, code);
    if (control_)
        control_->abort();
}

// Besides keeping the text, this replaces lastCode_, so the next requestDone reports this code
// instead of a server reply code.
void FtpClient::fail(const QString &message, int code)
{
    error_ = message;
    lastCode_ = code;
    emit errorOccurred(message);
}

// A CR, LF or NUL would end the command line early or split it into a second command, so such
// arguments are refused with RefusedCode before anything is sent.
bool FtpClient::acceptArgument(const QByteArray &argument)
{
    if (argument.contains('\r') || argument.contains('\n') || argument.contains('\0')) {
        fail(tr("A name with a line break or NUL character cannot be sent."), RefusedCode);
        return false;
    }
    return true;
}

// Only one request runs at a time. Every request except Connect needs a logged-in session; a
// request refused for that reason still emits requestDone with NotConnectedCode, while a busy
// refusal emits none.
bool FtpClient::startRequest(Request request)
{
    if (busy_) {
        // The running request keeps its own reply code; only the error text
        // tells about this one.
        error_ = tr("The FTP connection is busy.");
        emit errorOccurred(error_);
        return false;
    }
    if (request != Request::Connect && !loggedIn_) {
        fail(tr("Not connected."), NotConnectedCode);
        emit requestDone(request, NotConnectedCode);
        return false;
    }
    error_.clear();
    return true;
}

// When a failed request left no error text of its own, the first line of the last server reply
// becomes the error. requestDone always carries lastCode_, which is either the last reply code or
// a code set by fail.
void FtpClient::finishRequest(Request request, bool ok)
{
    busy_ = false;
    if (!ok && error_.isEmpty())
        error_ = ReplyForMessage(lastReplyText_);
    emit requestDone(request, lastCode_);
}

// Succeeds only when the reply class matches; for example a DELE answered with 250 has class 2.
// After Step::Gone nothing more is done, because the client no longer exists.
bool FtpClient::simple(Request request, const QByteArray &verb, const QByteArray &argument, int expectedClass)
{
    if (!startRequest(request))
        return false;
    if (!acceptArgument(argument)) {
        finishRequest(request, false);
        return false;
    }
    BusyScope scope(this);
    Reply reply;
    const Step step = command(verb, argument, reply);
    if (step == Step::Gone)
        return false;
    const bool ok = step == Step::Done && FtpReplyClass(reply.code) == expectedClass;
    finishRequest(request, ok);
    return ok;
}

// ---------------------------------------------------------------------------
// Session

bool FtpClient::connectToHost(const QString &host, quint16 port, const QByteArray &user,
                              const QByteArray &password, bool passive)
{
    if (!startRequest(Request::Connect))
        return false;
    if (!acceptArgument(user) || !acceptArgument(password)) {
        finishRequest(Request::Connect, false);
        return false;
    }
    BusyScope scope(this);
    // control_ is cleared before the old socket is aborted, so the handlers that run see no
    // socket. Deletion is deferred because the socket may still be inside one of its own signals.
    if (control_) {
        QTcpSocket *old = control_;
        control_ = nullptr;
        old->abort(); // emits sessionClosed for a session that was up
        old->disconnect(this);
        old->deleteLater();
    }
    // All reply-parsing state is reset so nothing left from the old session can answer the new
    // commands.
    loggedIn_ = false;
    controlBuffer_.clear();
    replies_.clear();
    pendingLines_.clear();
    pendingCode_ = 0;
    folder_.clear();
    host_ = host;
    passive_ = passive;

    control_ = new QTcpSocket(this);
    connect(control_, &QTcpSocket::readyRead, this, &FtpClient::onControlReadyRead);
    connect(control_, &QTcpSocket::disconnected, this, &FtpClient::onControlDisconnected);
    // socket keeps the new connection for the wait condition; if control_ differs from it after
    // the wait, the connection was replaced or dropped and the attempt fails.
    QTcpSocket *socket = control_;
    control_->connectToHost(host, port);
    activity_.restart();

    // Aborts the socket and finishes Connect as failed. The code is the reply code of the step
    // that failed, or a time-out or connection-lost code.
    const auto failConnect = [&](const QString &message, int code) {
        fail(message, code);
        if (control_)
            control_->abort();
        finishRequest(Request::Connect, false);
        return false;
    };

    const WaitEnd opened = waitUntil([socket] { return socket->state() == QAbstractSocket::ConnectedState; });
    if (opened == WaitEnd::Gone)
        return false;
    if (opened != WaitEnd::Met || control_ != socket)
        return failConnect(tr("Cannot connect to %1: %2").arg(host, socket->errorString()),
                           opened == WaitEnd::TimedOut ? TimedOutCode : ConnectionLostCode);
    // The peer address is kept because data connections are only made to, or accepted from, this
    // address.
    peerAddress_ = control_->peerAddress();

    Reply reply;
    Step step = waitReply(reply);
    if (step == Step::Gone)
        return false;
    // A server must greet with 220 before it takes commands.
    if (step != Step::Done || reply.code != 220)
        return failConnect(tr("The server did not greet: %1").arg(ReplyForMessage(reply.text)), lastCode_);

    step = command("USER", user, reply);
    if (step == Step::Gone)
        return false;
    // 331 asks for a password, while a user accepted at once skips PASS. Any final reply outside
    // class 2 after USER or PASS fails the login.
    if (step == Step::Done && reply.code == 331) {
        step = command("PASS", password, reply);
        if (step == Step::Gone)
            return false;
    }
    if (step != Step::Done || FtpReplyClass(reply.code) != 2)
        return failConnect(tr("Login failed: %1").arg(ReplyForMessage(reply.text)), lastCode_);

    step = command("TYPE", "I", reply);
    if (step == Step::Gone)
        return false;
    if (step != Step::Done || FtpReplyClass(reply.code) != 2)
        return failConnect(tr("Binary mode refused: %1").arg(ReplyForMessage(reply.text)), lastCode_);

    loggedIn_ = true;
    busy_ = false; // the handlers may already make requests
    QPointer<FtpClient> self(this);
    emit sessionConnected();
    // A sessionConnected handler may destroy the client; then finishRequest is not called.
    if (!self)
        return false;
    finishRequest(Request::Connect, true);
    return true;
}

// Without a logged-in session the socket is just closed and true is returned with no requestDone.
// Otherwise QUIT is sent and the connection is closed whatever the reply is.
bool FtpClient::quit()
{
    if (!control_ || !loggedIn_) {
        closeConnection();
        return true;
    }
    if (!startRequest(Request::Quit))
        return false;
    BusyScope scope(this);
    Reply reply;
    const Step step = command("QUIT", {}, reply);
    if (step == Step::Gone)
        return false;
    const bool ok = step == Step::Done && FtpReplyClass(reply.code) == 2;
    closeConnection();
    finishRequest(Request::Quit, ok);
    return ok;
}

void FtpClient::closeConnection()
{
    if (control_)
        control_->abort(); // onControlDisconnected reports the end
    // Cleared here as well for the case where no socket exists and no disconnected signal follows.
    loggedIn_ = false;
}

// Accepts only a 257 reply with a quoted folder and caches that folder in folder_, which
// changeFolder uses as the base for relative targets. It neither starts nor finishes a request, so
// callers wrap it in one.
std::optional<QByteArray> FtpClient::readPwd()
{
    Reply reply;
    const Step step = command("PWD", {}, reply);
    if (step != Step::Done)
        return std::nullopt;
    if (reply.code != 257)
        return std::nullopt;
    auto folder = ParsePwdReply(reply.text);
    if (folder)
        folder_ = *folder;
    return folder;
}

std::optional<QByteArray> FtpClient::pwd()
{
    if (!startRequest(Request::Pwd))
        return std::nullopt;
    BusyScope scope(this);
    const auto folder = readPwd();
    // The client may have been destroyed during the PWD wait.
    if (!scope.alive())
        return std::nullopt;
    finishRequest(Request::Pwd, folder.has_value());
    return folder;
}

bool FtpClient::cwd(const QByteArray &folder)
{
    if (!startRequest(Request::Cwd))
        return false;
    // An empty folder is refused locally, because CWD needs an argument.
    if (!acceptArgument(folder) || folder.isEmpty()) {
        if (folder.isEmpty())
            fail(tr("No folder given."), RefusedCode);
        finishRequest(Request::Cwd, false);
        return false;
    }
    return changeFolder(Request::Cwd, "CWD", folder);
}

bool FtpClient::cdup()
{
    if (!startRequest(Request::Cdup))
        return false;
    return changeFolder(Request::Cdup, "CDUP", {});
}

// Works out where the server should stand, sends CWD or CDUP, then asks PWD and compares the two.
// For example, with folder_ "/pub", CWD "../incoming" expects "/incoming"; if PWD then says
// "/pub/incoming", the request fails with the CWD reply code and a message naming both folders.
bool FtpClient::changeFolder(Request request, const QByteArray &verb, const QByteArray &folder)
{
    BusyScope scope(this);
    // Where the server has to stand afterwards; a relative target needs the
    // folder we stand in now.
    const QByteArray target = verb == "CDUP" ? QByteArray("..") : folder;
    QByteArray base = folder_;
    // Without a cached folder, a relative target needs a PWD first; an absolute target does not.
    if (!target.startsWith('/') && base.isEmpty()) {
        const auto current = readPwd();
        if (!scope.alive())
            return false;
        if (!current) {
            finishRequest(request, false);
            return false;
        }
        base = *current;
    }
    const QByteArray expected = ResolveFtpFolder(base, target);
    Reply reply;
    const Step step = command(verb, folder, reply);
    if (step == Step::Gone)
        return false;
    if (step != Step::Done || FtpReplyClass(reply.code) != 2) {
        finishRequest(request, false); // the server stays where it was
        return false;
    }
    const int code = reply.code;
    // Cleared before the PWD so that, if it fails, no outdated folder stays cached.
    folder_.clear();
    const auto now = readPwd();
    if (!scope.alive())
        return false;
    // The PWD text is normalised the same way, so "/pub/" and "/pub" compare equal.
    const bool ok = now && ResolveFtpFolder("/", *now) == expected;
    if (now && !ok)
        fail(tr("The server changed into %1 instead of %2.")
                 .arg(QString::fromLatin1(*now), QString::fromLatin1(expected)),
             code);
    else if (ok)
        lastCode_ = code;
    finishRequest(request, ok);
    return ok;
}

// These wrap simple() with their verbs, so their success depends on the reply class it expects.
bool FtpClient::remove(const QByteArray &name) { return simple(Request::Delete, "DELE", name); }
bool FtpClient::removeFolder(const QByteArray &name) { return simple(Request::RemoveDir, "RMD", name); }
bool FtpClient::makeFolder(const QByteArray &name) { return simple(Request::MakeDir, "MKD", name); }
bool FtpClient::site(const QByteArray &command) { return simple(Request::Site, "SITE", command); }
bool FtpClient::noop() { return simple(Request::Noop, "NOOP", {}); }

// RNFR must be answered in class 3, meaning more is needed, before RNTO is sent. Any other RNFR
// reply ends the request as a failure with that reply.
bool FtpClient::rename(const QByteArray &from, const QByteArray &to)
{
    if (!startRequest(Request::Rename))
        return false;
    if (!acceptArgument(from) || !acceptArgument(to)) {
        finishRequest(Request::Rename, false);
        return false;
    }
    BusyScope scope(this);
    Reply reply;
    Step step = command("RNFR", from, reply);
    if (step == Step::Gone)
        return false;
    if (step == Step::Done && FtpReplyClass(reply.code) == 3) {
        step = command("RNTO", to, reply);
        if (step == Step::Gone)
            return false;
    }
    const bool ok = step == Step::Done && FtpReplyClass(reply.code) == 2;
    finishRequest(Request::Rename, ok);
    return ok;
}

// Returns -1 on any failure. The number is read from the last line of a 213 reply; for example
// "213 1048576" gives 1048576. A non-numeric or negative value fails.
qint64 FtpClient::size(const QByteArray &name)
{
    if (!startRequest(Request::Size))
        return -1;
    if (!acceptArgument(name)) {
        finishRequest(Request::Size, false);
        return -1;
    }
    BusyScope scope(this);
    Reply reply;
    const Step step = command("SIZE", name, reply);
    if (step == Step::Gone)
        return -1;
    qint64 result = -1;
    if (step == Step::Done && reply.code == 213) {
        bool number = false;
        // mid(4) skips the three digits and the separator after them.
        const QByteArray last = reply.text.mid(reply.text.lastIndexOf('\n') + 1);
        const qint64 value = last.mid(4).trimmed().toLongLong(&number);
        if (number && value >= 0)
            result = value;
    }
    finishRequest(Request::Size, result >= 0);
    return result;
}

// ---------------------------------------------------------------------------
// Transfers

std::optional<QList<QByteArray>> FtpClient::list(const QByteArray &argument)
{
    if (!startRequest(Request::List))
        return std::nullopt;
    if (!acceptArgument(argument)) {
        finishRequest(Request::List, false);
        return std::nullopt;
    }
    BusyScope scope(this);
    QByteArray text;
    {
        // The listing is collected in memory through a QBuffer used as the sink; the inner scope
        // ends the buffer before the text is split.
        QBuffer buffer(&text);
        buffer.open(QIODevice::WriteOnly);
        const Outcome outcome = transfer(Request::List, "LIST", argument, &buffer, nullptr);
        if (!scope.alive())
            return std::nullopt;
        if (outcome != Outcome::Done) {
            finishRequest(Request::List, false);
            return std::nullopt;
        }
    }
    // The empty piece after a final LF is dropped and CRs are stripped; for example "a\r\nb\r\n"
    // gives "a" and "b".
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    finishRequest(Request::List, true);
    return lines;
}

FtpClient::Outcome FtpClient::retrieve(const QByteArray &name, QIODevice *sink)
{
    if (!startRequest(Request::Retrieve))
        return Outcome::Failed;
    // The sink must already be open for writing. It is written chunk by chunk as data arrives, and
    // it is not closed here.
    if (!acceptArgument(name) || !sink || !sink->isWritable()) {
        if (!sink || !sink->isWritable())
            fail(tr("The download target is not open for writing."), LocalErrorCode);
        finishRequest(Request::Retrieve, false);
        return Outcome::Failed;
    }
    BusyScope scope(this);
    const Outcome outcome = transfer(Request::Retrieve, "RETR", name, sink, nullptr);
    if (!scope.alive())
        return Outcome::Failed;
    finishRequest(Request::Retrieve, outcome == Outcome::Done);
    return outcome;
}

FtpClient::Outcome FtpClient::store(const QByteArray &name, QIODevice *source, bool append)
{
    const Request request = append ? Request::Append : Request::Store;
    if (!startRequest(request))
        return Outcome::Failed;
    // append selects APPE instead of STOR. The source must be open for reading and is read from
    // its current position.
    if (!acceptArgument(name) || !source || !source->isReadable()) {
        if (!source || !source->isReadable())
            fail(tr("The upload source is not open for reading."), LocalErrorCode);
        finishRequest(request, false);
        return Outcome::Failed;
    }
    BusyScope scope(this);
    const Outcome outcome = transfer(request, append ? "APPE" : "STOR", name, nullptr, source);
    if (!scope.alive())
        return Outcome::Failed;
    finishRequest(request, outcome == Outcome::Done);
    return outcome;
}

// Only sets a flag and wakes the wait; transfer() sees the flag and does the ABOR exchange.
// Nothing happens when no transfer is starting or running, or when an abort is already under way.
void FtpClient::abort()
{
    if (!(transfer_.active || transfer_.starting) || transfer_.aborting)
        return;
    transfer_.abortRequested = true;
    if (currentWait_)
        currentWait_->recheck();
}

// Ends the wait early on a local or data error or on a final reply outside class 2. Success needs
// the final reply, a closed data connection, all buffered data read and no read in progress. For
// example, when 226 arrives before the data socket closes, the wait goes on until onDataClosed.
bool FtpClient::transferComplete() const
{
    if (transfer_.localError || transfer_.dataFailed)
        return true;
    if (transfer_.finalSeen && FtpReplyClass(transfer_.finalReply.code) != 2)
        return true; // refused or failed: the data connection no longer matters
    const bool drained = !data_ || data_->bytesAvailable() == 0;
    return transfer_.finalSeen && transfer_.dataClosed && drained && !transfer_.inRead;
}

// Resets transfer_, opens the data channel, sends the command and waits for transferComplete or an
// abort. PASV or PORT must come first, and the data socket must exist before a 1xx reply makes
// deliverReply start pumpUpload. lastCode_ and error_ are left set for finishRequest.
FtpClient::Outcome FtpClient::transfer(Request request, const QByteArray &verb, const QByteArray &argument,
                                       QIODevice *sink, QIODevice *source)
{
    Q_UNUSED(request);
    QPointer<FtpClient> self(this);
    closeDataChannel();
    // A fresh Transfer clears every flag of the previous transfer, which the handlers and
    // transferComplete read.
    transfer_ = Transfer{};
    transfer_.sink = sink;
    transfer_.source = source;
    transfer_.starting = true; // a Cancel from here on counts

    const Step opened = openDataChannel();
    if (opened == Step::Gone)
        return Outcome::Failed;
    transfer_.starting = false;
    // An abort during setup counts only when the data channel was ready; otherwise the setup
    // failure wins.
    if (opened != Step::Done || transfer_.abortRequested) {
        closeDataChannel();
        if (transfer_.abortRequested && opened == Step::Done) {
            fail(tr("Transfer aborted."), AbortedCode);
            return Outcome::Aborted;
        }
        return Outcome::Failed;
    }

    transfer_.active = true;
    // A sequential source such as a pipe may have no data for a while; new data or its end
    // restarts the pump. A random-access source is read until read returns 0.
    if (source && source->isSequential()) {
        connect(source, &QIODevice::readyRead, this, &FtpClient::pumpUpload);
        connect(source, &QIODevice::readChannelFinished, this, &FtpClient::pumpUpload);
    }
    const auto cleanup = [this, source] {
        transfer_.active = false;
        if (source)
            source->disconnect(this);
        closeDataChannel();
        transfer_.sink = nullptr;
        transfer_.source = nullptr;
    };

    // Replies left over from PASV or PORT must not be taken as the answer to the transfer command.
    replies_.clear();
    if (!sendLine(verb, argument)) {
        cleanup();
        return Outcome::Failed;
    }

    const WaitEnd end = waitUntil([this] { return transferComplete(); },
                                  [this] { return transfer_.abortRequested; });
    if (end == WaitEnd::Gone)
        return Outcome::Failed;

    Outcome outcome = Outcome::Failed;
    switch (end) {
    case WaitEnd::Gone:
        return Outcome::Failed;
    case WaitEnd::Aborted:
        outcome = finishAbort(Outcome::Aborted, tr("Transfer aborted."));
        break;
    case WaitEnd::Lost:
        fail(tr("The connection to the server was lost during the transfer."), ConnectionLostCode);
        break;
    case WaitEnd::TimedOut:
        closeDataChannel();
        dropConnection(tr("The transfer stalled: nothing moved for %1 s.").arg(replyTimeoutMs_ / 1000.0), TimedOutCode);
        break;
    case WaitEnd::Met:
        // A local write or read error comes first; in that case the server is still transferring,
        // so ABOR is sent.
        if (transfer_.localError) {
            outcome = finishAbort(Outcome::Failed, transfer_.localErrorText);
        } else if (transfer_.finalSeen && FtpReplyClass(transfer_.finalReply.code) != 2) {
            lastCode_ = transfer_.finalReply.code;
            error_ = ReplyForMessage(transfer_.finalReply.text);
        } else if (transfer_.dataFailed) {
            // With the final reply already in, only the error is recorded; otherwise the server is
            // still running the transfer and is sent ABOR.
            if (transfer_.finalSeen)
                fail(tr("The data connection failed: %1").arg(transfer_.localErrorText), LocalErrorCode);
            else
                outcome = finishAbort(Outcome::Failed, tr("The data connection failed: %1").arg(transfer_.localErrorText));
        } else if (sink && transfer_.announced >= 0 && transfer_.bytes < transfer_.announced) {
            // A file that grows while it is read (a running recording) may
            // give more; fewer means the data connection was cut.
            fail(tr("Only %1 of %2 bytes arrived.").arg(transfer_.bytes).arg(transfer_.announced), LocalErrorCode);
        } else if (source && !transfer_.sourceDone) {
            fail(tr("The server ended the upload before all data was sent."), LocalErrorCode);
        } else {
            lastCode_ = transfer_.finalReply.code;
            outcome = Outcome::Done;
        }
        break;
    }
    if (!self)
        return Outcome::Failed;
    cleanup();
    return outcome;
}

// In passive mode it connects to the port from the 227 reply; for example "(192,168,1,5,195,80)"
// gives port 195*256+80 = 50000. In active mode it listens on the local IPv4 address with a
// system-chosen port and sends PORT. Done means the command was accepted; the data connection
// itself completes later.
FtpClient::Step FtpClient::openDataChannel()
{
    Reply reply;
    if (passive_) {
        const Step step = command("PASV", {}, reply);
        if (step != Step::Done)
            return step;
        static const QRegularExpression numbers(QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
        const auto match = numbers.match(QString::fromLatin1(reply.text));
        if (reply.code != 227 || !match.hasMatch()) {
            error_ = tr("Passive mode refused: %1").arg(ReplyForMessage(reply.text));
            return Step::Failed;
        }
        const int port = match.captured(5).toInt() * 256 + match.captured(6).toInt();
        if (port <= 0 || port > 65535) {
            fail(tr("The server offered an invalid data port."), RefusedCode);
            return Step::Failed;
        }
        // The data connection goes to the host we are talking to; an address
        // in the reply that points elsewhere is not followed.
        auto *socket = new QTcpSocket(this);
        adoptDataSocket(socket);
        // Uploads write straight to the kernel: one copy less.
        socket->connectToHost(peerAddress_, quint16(port),
                              transfer_.source ? QIODevice::ReadWrite | QIODevice::Unbuffered : QIODevice::ReadWrite);
        return Step::Done;
    }

    bool ipv4 = false;
    // PORT can only carry an IPv4 address.
    const quint32 local = control_->localAddress().toIPv4Address(&ipv4);
    if (!ipv4) {
        fail(tr("Active mode needs an IPv4 connection."), LocalErrorCode);
        return Step::Failed;
    }
    listener_ = new QTcpServer(this);
    if (!listener_->listen(QHostAddress(local), 0)) {
        fail(tr("Cannot listen for the data connection: %1").arg(listener_->errorString()), LocalErrorCode);
        return Step::Failed;
    }
    connect(listener_, &QTcpServer::newConnection, this, [this] {
        while (listener_ && listener_->hasPendingConnections()) {
            QTcpSocket *socket = listener_->nextPendingConnection();
            // Only the server we talk to may deliver the data. Some servers
            // connect as soon as they get PORT, before the transfer command.
            if (data_ || socket->peerAddress().toIPv4Address() != peerAddress_.toIPv4Address()) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            socket->setParent(this);
            adoptDataSocket(socket);
            listener_->close();
            onDataConnected();
        }
    });
    const quint16 port = listener_->serverPort();
    const QByteArray argument = QByteArray::number((local >> 24) & 0xff) + ',' + QByteArray::number((local >> 16) & 0xff)
                                + ',' + QByteArray::number((local >> 8) & 0xff) + ',' + QByteArray::number(local & 0xff)
                                + ',' + QByteArray::number(port >> 8) + ',' + QByteArray::number(port & 0xff);
    const Step step = command("PORT", argument, reply);
    if (step != Step::Done)
        return step;
    if (FtpReplyClass(reply.code) != 2) {
        error_ = tr("Active mode refused: %1").arg(ReplyForMessage(reply.text));
        return Step::Failed;
    }
    return Step::Done;
}

// The socket becomes data_, and its signals drive onDataReadyRead, onDataClosed, onDataConnected
// and pumpUpload. The read buffer limit keeps unread data at DataReadBuffer. Errors other than the
// remote close mark the transfer as failed; errors from a socket that is no longer data_ are
// ignored.
void FtpClient::adoptDataSocket(QTcpSocket *socket)
{
    data_ = socket;
    socket->setReadBufferSize(DataReadBuffer);
    connect(socket, &QTcpSocket::readyRead, this, &FtpClient::onDataReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &FtpClient::onDataClosed);
    connect(socket, &QTcpSocket::connected, this, &FtpClient::onDataConnected);
    connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64) {
        activity_.restart();
        pumpUpload();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (socket != data_ || error == QAbstractSocket::RemoteHostClosedError)
            return; // a normal end; disconnected follows
        transfer_.dataFailed = true;
        transfer_.localErrorText = socket->errorString();
        if (currentWait_)
            currentWait_->recheck();
    });
}

// In active mode this is called directly after accepting, because the accepted socket is already
// connected.
void FtpClient::onDataConnected()
{
    transfer_.dataConnected = true;
    activity_.restart();
    pumpUpload();
}

// Copies the available data to the sink in pieces of up to ChunkBytes, counting the bytes and
// emitting progress. inRead blocks re-entry when a handler runs the event loop, and
// transferComplete waits while it is set. A short write to the sink stops the transfer with a
// local error.
void FtpClient::onDataReadyRead()
{
    if (!data_ || transfer_.inRead)
        return; // a handler further up the stack is reading already
    if (!transfer_.active || !transfer_.sink) {
        // Without a sink, data is discarded so the socket buffer does not fill.
        data_->readAll(); // nothing to receive on an upload
        return;
    }
    QPointer<FtpClient> self(this);
    transfer_.inRead = true;
    while (data_ && data_->bytesAvailable() > 0 && !transfer_.abortRequested && !transfer_.localError) {
        const qint64 n = data_->read(chunk_.data(), chunk_.size());
        if (n <= 0)
            break;
        activity_.restart();
        if (transfer_.sink->write(chunk_.constData(), n) != n) {
            transfer_.localError = true;
            transfer_.localErrorText = tr("Cannot write the download: %1").arg(transfer_.sink->errorString());
            break;
        }
        transfer_.bytes += n;
        emit transferProgress(transfer_.bytes);
        if (!self)
            return;
    }
    transfer_.inRead = false;
    if (currentWait_)
        currentWait_->recheck();
}

// Data may still be buffered after the peer closes, so it is drained before the wait rechecks.
void FtpClient::onDataClosed()
{
    transfer_.dataClosed = true;
    onDataReadyRead();
    if (currentWait_)
        currentWait_->recheck();
}

// Called on a 1xx reply, on data connect, on bytesWritten and on source signals, and it sends only
// once all of these allow it. Each call sends at most UploadHighWater bytes; with 256 KiB chunks
// that is 16 chunks. At the end of the source, disconnectFromHost sends the queued data and then
// closes, which marks the end of the file.
void FtpClient::pumpUpload()
{
    QIODevice *source = transfer_.source;
    if (!transfer_.active || !source || !data_ || !transfer_.dataConnected || !transfer_.preliminary
        || transfer_.sourceDone || transfer_.abortRequested || transfer_.localError || inPump_)
        return;
    QPointer<FtpClient> self(this);
    inPump_ = true;
    // At most this much per call, so that timers and Cancel keep running
    // when the kernel takes everything at once.
    qint64 budget = UploadHighWater;
    bool more = false;
    while (data_ && data_->bytesToWrite() < UploadHighWater && !transfer_.abortRequested) {
        if (budget <= 0) {
            more = true;
            break;
        }
        const qint64 n = source->read(chunk_.data(), chunk_.size());
        if (n < 0) {
            transfer_.localError = true;
            transfer_.localErrorText = tr("Cannot read the upload: %1").arg(source->errorString());
            break;
        }
        if (n == 0) {
            // For a sequential source, 0 bytes while not at its end only means no data yet, and
            // readyRead calls again.
            if (!source->isSequential() || source->atEnd()) {
                transfer_.sourceDone = true;
                data_->disconnectFromHost(); // sends what is queued, then the end of the file
            }
            break;
        }
        if (data_->write(chunk_.constData(), n) != n) {
            transfer_.dataFailed = true;
            transfer_.localErrorText = data_->errorString();
            break;
        }
        budget -= n;
        transfer_.bytes += n;
        emit transferProgress(transfer_.bytes);
        if (!self)
            return;
    }
    inPump_ = false;
    // With data still queued, bytesWritten calls again; otherwise we do.
    if (more && data_ && data_->bytesToWrite() == 0)
        QMetaObject::invokeMethod(this, &FtpClient::pumpUpload, Qt::QueuedConnection);
    if (currentWait_)
        currentWait_->recheck();
}

// data_ and listener_ are cleared before abort so that handlers run by the abort see no channel.
// Deletion is deferred because they may be inside their own signals.
void FtpClient::closeDataChannel()
{
    if (data_) {
        QTcpSocket *socket = data_;
        data_ = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (listener_) {
        QTcpServer *listener = listener_;
        listener_ = nullptr;
        listener->disconnect(this);
        listener->close();
        listener->deleteLater();
    }
}

// Sends ABOR and reads the replies it causes, then sets the error and code again, because those
// replies overwrite lastCode_.
FtpClient::Outcome FtpClient::finishAbort(Outcome outcome, const QString &reason)
{
    // Close our end first: the server's transfer then fails at once, and
    // it answers the transfer command and ABOR in turn.
    closeDataChannel();
    transfer_.aborting = true;
    // The count is the transfer command's final reply, unless it was already seen, plus the reply
    // to ABOR. For example, with finalSeen false two replies are read.
    const int finals = (transfer_.finalSeen ? 0 : 1) + 1;
    replies_.clear();
    fail(reason, outcome == Outcome::Aborted ? AbortedCode : LocalErrorCode);
    if (!control_ || control_->state() != QAbstractSocket::ConnectedState)
        return outcome;
    if (!sendLine("ABOR"))
        return outcome;
    for (int i = 0; i < finals; ++i) {
        Reply reply;
        const Step step = waitReply(reply);
        if (step == Step::Gone)
            return outcome;
        if (step != Step::Done) {
            // A server that does not answer the abort is out of step with us.
            if (control_)
                control_->abort();
            break;
        }
        // 225: no transfer was running any more, so the transfer command
        // gets no reply of its own.
        if (reply.code == 225)
            break;
    }
    error_ = reason;
    lastCode_ = outcome == Outcome::Aborted ? AbortedCode : LocalErrorCode;
    return outcome;
}

} // namespace platform
