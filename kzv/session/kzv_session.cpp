#include "kzv/session/kzv_session.h"

#include "platform/ftp_client.h"
#include "platform/telnet_session.h"

KzvSession::KzvSession(QObject *parent)
    : QObject(parent),
      Telnet1(new platform::TelnetSession(this)),
      CommandRunner(new RemoteCommandRunner(Telnet1, this)),
      Ftp1(new platform::FtpClient(this))
{
    connect(CommandRunner, &RemoteCommandRunner::telnetConnectedChanged, this,
            &KzvSession::SetTelnetConnected);
    connect(CommandRunner, &RemoteCommandRunner::activityChanged, this,
            [this](bool running) { CommandRunning = running; });
    connect(Ftp1, &platform::FtpClient::sessionConnected, this, [this] { SetFtpSessionUp(true); });
    connect(Ftp1, &platform::FtpClient::sessionClosed, this, [this] { SetFtpSessionUp(false); });
}

KzvSession::~KzvSession()
{
    // The runner and the FTP client are children; drop their signals before
    // they go, so no setter runs on a half-destroyed session.
    disconnect(CommandRunner, nullptr, this, nullptr);
    disconnect(Ftp1, nullptr, this, nullptr);
}

bool KzvSession::RunRemoteCommand(const QString &line, bool wait)
{
    return RunRemoteCommand(line, wait, CommandRunner->defaultTimeoutMs());
}

bool KzvSession::RunRemoteCommand(const QString &line, bool wait, int timeoutMs)
{
    CommandRunner->setBoxUsesUtf8(BoxUsesUtf8);
    CommandRunner->setQuietCommand(QuietCommand);
    const bool ok = CommandRunner->RunRemoteCommand(line, wait, timeoutMs);
    DoneMarker = CommandRunner->DoneMarker();
    ErrorPrefix = CommandRunner->ErrorPrefix();
    RemoteCommandError = CommandRunner->RemoteCommandError();
    AbortCommand = CommandRunner->AbortCommand();
    return ok;
}

void KzvSession::AbortRemoteCommand()
{
    AbortCommand = true;
    CommandRunner->AbortRemoteCommand();
}

void KzvSession::SetTelnetConnected(bool up)
{
    if (telnetConnected_ == up)
        return;
    telnetConnected_ = up;
    emit telnetConnectedChanged(up);
}

void KzvSession::SetFtpSessionUp(bool up)
{
    if (ftpSessionUp_ == up)
        return;
    ftpSessionUp_ = up;
    emit ftpSessionChanged(up);
}

bool KzvSession::Busy() const
{
    return CommandRunning || FtpBusy || KeepAliveRunning || WaitCountdown != 0 || LoginCountdown != 0;
}

void KzvSession::KeepAlive() {}

void KzvSession::CloseConnections()
{
    if (Ftp1->isConnected()) {
        if (Ftp1->isBusy())
            Ftp1->closeConnection();
        else
            Ftp1->quit();
    }
    Telnet1->disconnectFromHost();
}

void KzvSession::ConnectTelnet() {}

void KzvSession::ConnectFtp(const QString &) {}

void KzvSession::RequestCommandAbort()
{
    AbortCommand = true;
    // A command of the runner is interrupted by the runner (Ctrl-C and the
    // wait ends); a command typed in the console gets Ctrl-C from there.
    if (CommandRunner->CommandRunning())
        CommandRunner->AbortRemoteCommand();
    else
        emit consoleKey('\x03');
}
