/*
 * Runs one FTP control session at a time on localhost and answers each command line through a
 * table of replaceable handlers. Bytes from the control socket are split into lines, logged in
 * commands, split into verb and argument, and dispatched. The default handlers read and change the
 * public files, folders and cwd. Transfer verbs go through sendFile or receiveFile, which get
 * their data socket from withData. PASV and PORT set passive_, so whichever of the two came last
 * decides where that socket comes from.
 */
#include "scripted_ftp_server.h"

#include "platform/ftp_client.h"

ScriptedFtpServer::ScriptedFtpServer()
{
    // Port 0 makes the system pick a free port, which port() reads back for the client.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &ScriptedFtpServer::onNewConnection);
    // The defaults go in first, so a test's later on() call overwrites the entry for that verb.
    installDefaults();
}

// Embedded quotes are doubled inside the surrounding quotes, so a"b becomes "a""b".
QByteArray ScriptedFtpServer::quotePath(const QByteArray &path)
{
    QByteArray quoted = path;
    quoted.replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

void ScriptedFtpServer::onNewConnection()
{
    // Loops until every waiting connection is taken. Any that arrive while a session is still
    // connected are aborted at once.
    while (server_.hasPendingConnections()) {
        QTcpSocket *socket = server_.nextPendingConnection();
        // One session at a time; a closed one makes room for the next.
        if (control_ && control_->state() != QAbstractSocket::UnconnectedState) {
            socket->abort();
            continue;
        }
        // The previous socket is already unconnected here and is released through the event loop.
        if (control_)
            control_->deleteLater();
        ++sessions;
        control_ = socket;
        // Clearing the buffer keeps a partial line from the old session from being joined to the
        // new session's first command.
        buffer_.clear();
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedFtpServer::onReadyRead);
        reply(greeting);
    }
}

void ScriptedFtpServer::reply(const QByteArray &line)
{
    // Does nothing when there is no session, since control_ is a QPointer and reads null once its
    // socket is destroyed.
    if (control_)
        control_->write(line + "\r\n");
}

void ScriptedFtpServer::dropControl()
{
    // abort resets the connection without sending pending output, unlike the disconnectFromHost in
    // the QUIT handler.
    if (control_)
        control_->abort();
}

void ScriptedFtpServer::onReadyRead()
{
    buffer_ += control_->readAll();
    int lf;
    // The control_ check ends the loop once control_ no longer points at a socket, even if more
    // buffered lines remain.
    while (control_ && (lf = buffer_.indexOf('\n')) >= 0) {
        QByteArray line = buffer_.left(lf);
        // Lines end at LF and a trailing CR is removed, so "NOOP\r\nUSER x\r\n" yields NOOP and
        // USER x, and bare LF endings also work.
        buffer_.remove(0, lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Lines are logged before dispatch, so unknown verbs appear in commands too.
        commands.append(line);
        dispatch(line);
    }
}

void ScriptedFtpServer::dispatch(const QByteArray &line)
{
    // Only the first space splits. "retr my file" gives verb RETR, since only the verb is
    // uppercased, and argument "my file". Keys given to on() must therefore be uppercase to match.
    const int blank = line.indexOf(' ');
    const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
    const QByteArray argument = blank < 0 ? QByteArray() : line.mid(blank + 1);
    const auto handler = handlers_.find(verb);
    if (handler != handlers_.end())
        (*handler)(argument);
    else
        reply("502 not here");
}

void ScriptedFtpServer::withData(std::function<void(QTcpSocket *)> use)
{
    if (passive_) {
        // The copy keeps the deferred lambda on this listener even if a later PASV replaces pasv_.
        QPointer<QTcpServer> pasv = pasv_;
        // Without a PASV listener, use is never called and the transfer stays at its preliminary
        // reply.
        if (!pasv)
            return;
        const auto take = [pasv, use] {
            QTcpSocket *socket = pasv->nextPendingConnection();
            // Closing after one accept makes each PASV serve exactly one transfer.
            pasv->close();
            use(socket);
        };
        // The client may have connected before the transfer command, so a waiting connection is
        // taken at once. Otherwise one newConnection is awaited.
        if (pasv->hasPendingConnections())
            take();
        else
            connect(pasv, &QTcpServer::newConnection, this, take, Qt::SingleShotConnection);
        return;
    }
    // A socket opened at PORT, when connectOnPort is set, is used once and then cleared.
    if (early_) {
        QTcpSocket *socket = early_;
        early_ = nullptr;
        use(socket);
        return;
    }
    // Plain active mode: connect from activeSource to the last PORT address and hand over the
    // socket once connected.
    auto *socket = new QTcpSocket(this);
    socket->bind(activeSource);
    connect(socket, &QTcpSocket::connected, this, [socket, use] { use(socket); }, Qt::SingleShotConnection);
    socket->connectToHost(portAddress_, portPort_);
}

void ScriptedFtpServer::sendFile(const QByteArray &content, const QByteArray &preliminary)
{
    // The reply order is preliminary line, then data, then 226, which is sent only after the data
    // socket reports disconnected.
    reply(preliminary);
    withData([this, content](QTcpSocket *socket) {
        socket->write(content);
        // This is hooked up before disconnectFromHost, so the 226 handler exists before the close
        // can complete.
        connect(socket, &QTcpSocket::disconnected, this, [this] { reply("226 done"); }, Qt::SingleShotConnection);
        socket->disconnectFromHost();
    });
}

void ScriptedFtpServer::receiveFile(const QByteArray &name, bool append)
{
    reply("150 send it");
    // STOR empties the entry up front. APPE keeps it, and files[name] still creates a missing
    // entry.
    if (!append)
        files[name].clear();
    withData([this, name](QTcpSocket *socket) {
        // Reads on every readyRead and once more at disconnect, to catch bytes that arrive
        // together with the close.
        const auto take = [this, socket, name] { files[name] += socket->readAll(); };
        connect(socket, &QTcpSocket::readyRead, this, take);
        connect(socket, &QTcpSocket::disconnected, this, [this, take] {
            take();
            reply("226 stored");
        }, Qt::SingleShotConnection);
    });
}

void ScriptedFtpServer::installDefaults()
{
    // The login handlers accept any user and password.
    on("USER", [this](const QByteArray &) { reply("331 password please"); });
    on("PASS", [this](const QByteArray &) { reply("230 in"); });
    on("TYPE", [this](const QByteArray &) { reply("200 ok"); });
    on("NOOP", [this](const QByteArray &) { reply("200 ok"); });
    on("QUIT", [this](const QByteArray &) {
        reply("221 bye");
        if (control_)
            control_->disconnectFromHost();
    });
    on("PWD", [this](const QByteArray &) { reply("257 " + quotePath(cwd) + " is the folder"); });
    on("CWD", [this](const QByteArray &argument) {
        // Relative and absolute targets are resolved against cwd. Only folders already in the set
        // are accepted.
        const QByteArray target = platform::ResolveFtpFolder(cwd, argument);
        if (!folders.contains(target))
            return reply("550 no such folder");
        cwd = target;
        reply("250 ok");
    });
    on("CDUP", [this](const QByteArray &) {
        // CDUP moves up without checking the folder set.
        cwd = platform::ResolveFtpFolder(cwd, "..");
        reply("250 ok");
    });
    on("PASV", [this](const QByteArray &) {
        passive_ = true;
        if (pasv_)
            pasv_->deleteLater();
        pasv_ = new QTcpServer(this);
        pasv_->listen(QHostAddress::LocalHost, 0);
        const quint16 p = pasv_->serverPort();
        // The port is split into high and low bytes, so 50000 is sent as 195,80 (195*256+80). The
        // host part comes from pasvAddress, not from the listener.
        reply("227 Entering Passive Mode (" + pasvAddress + "," + QByteArray::number(p >> 8) + ","
              + QByteArray::number(p & 0xff) + ").");
    });
    on("PORT", [this](const QByteArray &argument) {
        const QList<QByteArray> n = argument.split(',');
        // Exactly six comma-separated fields are required. The numbers themselves are not
        // range-checked.
        if (n.size() != 6)
            return reply("501 bad PORT");
        passive_ = false;
        portAddress_ = QHostAddress(QString::fromLatin1(n[0] + '.' + n[1] + '.' + n[2] + '.' + n[3]));
        portPort_ = quint16(n[4].toInt() * 256 + n[5].toInt());
        if (!connectOnPort)
            return reply("200 PORT ok");
        auto *socket = new QTcpSocket(this);
        socket->bind(activeSource);
        // The 200 reply is sent only once the connection succeeds. If it never connects, PORT gets
        // no reply at all.
        connect(socket, &QTcpSocket::connected, this, [this, socket] {
            early_ = socket;
            reply("200 data connection made");
        }, Qt::SingleShotConnection);
        socket->connectToHost(portAddress_, portPort_);
    });
    on("LIST", [this](const QByteArray &) { sendFile(listing, "150 listing"); });
    on("RETR", [this](const QByteArray &name) {
        if (!files.contains(name))
            return reply("550 no such file");
        const QByteArray content = files.value(name);
        sendFile(content, "150 Opening BINARY mode data connection for " + name + " ("
                              + QByteArray::number(content.size()) + " bytes).");
    });
    on("STOR", [this](const QByteArray &name) { receiveFile(name, false); });
    on("APPE", [this](const QByteArray &name) { receiveFile(name, true); });
    on("SIZE", [this](const QByteArray &name) {
        if (!files.contains(name))
            return reply("550 no such file");
        reply("213 " + QByteArray::number(files.value(name).size()));
    });
    // QMap::remove returns the number of removed entries, so a missing name gives 550.
    on("DELE", [this](const QByteArray &name) { reply(files.remove(name) ? "250 deleted" : "550 no such file"); });
    on("MKD", [this](const QByteArray &name) {
        // MKD always succeeds, even for an existing folder, and its reply quotes the name as given
        // rather than the resolved path.
        folders.insert(platform::ResolveFtpFolder(cwd, name));
        reply("257 " + quotePath(name) + " created");
    });
    on("RMD", [this](const QByteArray &name) {
        reply(folders.remove(platform::ResolveFtpFolder(cwd, name)) ? "250 removed" : "550 no such folder");
    });
    on("RNFR", [this](const QByteArray &name) {
        // The name is remembered even when it is missing.
        renameFrom_ = name;
        reply(files.contains(name) ? "350 go on" : "550 no such file");
    });
    on("RNTO", [this](const QByteArray &name) {
        // take on a missing renameFrom_ yields an empty value, so RNTO then creates the target
        // with empty content.
        files[name] = files.take(renameFrom_);
        reply("250 renamed");
    });
    on("SITE", [this](const QByteArray &) { reply("200 site ok"); });
    // Only replies; open data sockets are left alone.
    on("ABOR", [this](const QByteArray &) { reply("226 abort done"); });
}
