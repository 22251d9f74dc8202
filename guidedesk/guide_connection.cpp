/*
 * Keeps one FTP client and one telnet session to the receiver and mirrors their connect and close
 * signals into the state flags and the two state signals. FTP answers file questions by changing
 * directory and asking sizes. Telnet runs shell commands whose line echoes the done marker, which
 * the data handler watches for to end RunShellCommand's wait.
 */
#include "guidedesk/guide_connection.h"

#include "platform/ftp_client.h"
#include "platform/telnet_login.h"
#include "platform/telnet_session.h"
#include "platform/text_helpers.h"
#include "platform/wait.h"

#include <QBuffer>

namespace {
const QString Marker = QStringLiteral(">>> DONE <<<");
}

GuideConnection::GuideConnection(QObject *parent)
    : QObject(parent),
      FTP2(new platform::FtpClient(this)),
      Telnet1(new platform::TelnetSession(this)),
      login_(new platform::TelnetLogin(Telnet1, this))
{
    Telnet1->setWindowSize(80, 8);
    connect(FTP2, &platform::FtpClient::sessionConnected, this, [this] {
        Ftp2Connected = true;
        emit ftpStateChanged(true);
    });
    connect(FTP2, &platform::FtpClient::sessionClosed, this, [this] {
        Ftp2Connected = false;
        emit ftpStateChanged(false);
    });
    connect(Telnet1, &platform::TelnetSession::connected, this, [this] {
        TelnetConnected = true;
        emit telnetStateChanged(true);
    });
    connect(Telnet1, &platform::TelnetSession::disconnected, this, [this] {
        TelnetConnected = false;
        emit telnetStateChanged(false);
    });
    connect(Telnet1, &platform::TelnetSession::dataReceived, this, &GuideConnection::Telnet1DataAvailable);
}

GuideConnection::~GuideConnection() = default;

bool GuideConnection::ConnectFtp(const QString &host, const QString &user, const QString &password, bool passive)
{
    const bool ok = FTP2->connectToHost(host, FtpPort, user.toUtf8(), password.toUtf8(), passive);
    // A failed attempt made with no logged-in session still reports false, so listeners get a
    // state for every such failure.
    if (!ok && !Ftp2Connected)
        emit ftpStateChanged(false);
    return ok;
}

bool GuideConnection::ConnectTelnet(const QString &host, const QString &login, const QString &password)
{
    login_->setCredentials(login, password);
    login_->setTimeoutMs(TelnetLoginTimeoutMs);
    // Any login outcome other than LoggedIn counts as failure.
    return login_->run(host, TelnetPort) == platform::LoginResult::LoggedIn;
}

void GuideConnection::DetectModel()
{
    if (!FTP2->cwd("/etc"))
        return;
    // A size of 0 or more means the file exists; without lsb-release the layout depends on whether
    // vdr in /etc answers a size.
    if (FTP2->size("lsb-release") < 0) {
        VeltaroModel = false;
        NewLayout = FTP2->size("vdr") >= 0;
    } else {
        VeltaroModel = NewLayout = true;
    }
}

bool GuideConnection::InStandby()
{
    if (!FTP2->cwd("/tmp"))
        return false;
    // The second size request is made only when vdr.shutdown is absent.
    return FTP2->size("vdr.shutdown") >= 0 || FTP2->size("vdr.standby") >= 0;
}

QString GuideConnection::ShellLine(const QString &command)
{
    const QString echo = QStringLiteral("echo \"") + Marker + QStringLiteral("\";");
    // For "ls" this gives ls; echo ">>> DONE <<<"; and for "ls;" the same, so no empty command
    // stands between two semicolons.
    return command + (command.endsWith(QLatin1Char(';')) ? QStringLiteral(" ") : QStringLiteral("; ")) + echo;
}

bool GuideConnection::RunShellCommand(const QString &command, bool wait)
{
    DoneMarker = Marker;
    emit busyCursor(true);
    // Flag and kept text are reset before the line goes out, so a marker from an earlier command
    // cannot end this wait.
    ShellCommandDone = false;
    received_.clear();
    if (!Telnet1->isConnected()) {
        emit busyCursor(false);
        return false;
    }
    Telnet1->sendLine(ShellLine(command).toUtf8());
    bool ok = true;
    if (wait) {
        // Ends when the data handler has seen the marker, when the session drops or after
        // ShellCommandTimeoutMs; any result but Done gives false.
        platform::PumpingWait waiting({.done = [this] { return ShellCommandDone; },
                                       .aborted = nullptr,
                                       .disconnected = [this] { return !Telnet1->isConnected(); },
                                       .timeoutMs = ShellCommandTimeoutMs});
        waiting.recheckOn(Telnet1, &platform::TelnetSession::dataReceived);
        waiting.recheckOn(Telnet1, &platform::TelnetSession::disconnected);
        ok = waiting.run() == platform::WaitResult::Done;
    }
    emit busyCursor(false);
    return ok;
}

void GuideConnection::Telnet1DataAvailable(const QByteArray &chunk)
{
    if (chunk.isEmpty() || DoneMarker.isEmpty())
        return;
    // The marker followed by CR is the echo's output; in the echoed command
    // line a quote follows it. Keep enough of the text for a marker split
    // across two chunks.
    received_ += QString::fromUtf8(chunk);
    if (received_.contains(DoneMarker + QLatin1Char('\r')))
        ShellCommandDone = true;
    // Example: after a chunk ending in ">>> DON" only the last 12 characters stay, enough to match
    // once the rest and CR arrive.
    if (received_.size() > DoneMarker.size())
        received_ = received_.right(DoneMarker.size());
}

std::optional<int> GuideConnection::RecordingsCount()
{
    if (!Ftp2Connected)
        return 0;
    // A second call entered while retrieve runs, or a busy client, gives nullopt rather than a
    // count.
    if (checking_ || FTP2->isBusy())
        return std::nullopt;
    checking_ = true;
    int count = 0;
    if (FTP2->cwd("/tmp") && FTP2->size("vdr.records") >= 0) {
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        // A missing file or a failed or empty download leaves the count at 0.
        if (FTP2->retrieve("vdr.records", &text) == platform::FtpClient::Outcome::Done && !text.data().isEmpty())
            count = LeadingDigits(text.data());
    }
    checking_ = false;
    return count;
}

void GuideConnection::Close()
{
    if (Ftp2Connected)
        FTP2->quit();
    Telnet1->disconnectFromHost();
}
