/*
 * KzvSession owns the telnet shell, the command runner on that shell, the main FTP client and the
 * file access object, and turns their signals into its own flags and notifications. The logins
 * store the host and credentials so that the lamp reconnects, ConnectTelnet and ConnectFtp, can
 * repeat them. DetectBoxModel reads the release files through Files and so needs the FTP login
 * first. Before each remote command the session's UTF-8 and quiet flags are pushed into the
 * runner, and afterwards the abort flag is copied back. Busy combines every flag that marks a
 * nested wait.
 */
#include "kzv/session/kzv_session.h"

#include "kzv/session/receiver_files.h"
#include "kzv/session/transfer_engine.h"
#include "platform/ftp_client.h"
#include "platform/telnet_login.h"
#include "platform/telnet_session.h"
#include "platform/wait.h"


// Members are initialised in declaration order, which puts Telnet1 ahead of the runner and the
// login object that receive it.
KzvSession::KzvSession(QObject *parent)
    : QObject(parent),
      Telnet1(new platform::TelnetSession(this)),
      CommandRunner(new RemoteCommandRunner(Telnet1, this)),
      Ftp1(new platform::FtpClient(this)),
      Files(new ReceiverFileAccess(*this)),
      TelnetLogin1(new platform::TelnetLogin(Telnet1, this))
{
    connect(Telnet1, &platform::TelnetSession::stringMatched, this, &KzvSession::Telnet1StringMatch);
    // Prompt events from the login go straight to the runner, not through the session.
    connect(TelnetLogin1, &platform::TelnetLogin::promptSeen, CommandRunner, &RemoteCommandRunner::TelnetPromptSeen);
    connect(CommandRunner, &RemoteCommandRunner::telnetConnectedChanged, this,
            &KzvSession::SetTelnetConnected);
    connect(CommandRunner, &RemoteCommandRunner::activityChanged, this,
            [this](bool running) { CommandRunning = running; });
    // Both FTP signals pass through SetFtpSessionUp, which emits only on a real change.
    connect(Ftp1, &platform::FtpClient::sessionConnected, this, [this] { SetFtpSessionUp(true); });
    connect(Ftp1, &platform::FtpClient::sessionClosed, this, [this] { SetFtpSessionUp(false); });
}

KzvSession::~KzvSession()
{
    // The runner and the FTP client are children; drop their signals before
    // they go, so no setter runs on a half-destroyed session.
    disconnect(CommandRunner, nullptr, this, nullptr);
    disconnect(Ftp1, nullptr, this, nullptr);
    disconnect(Ftp1, nullptr, Files, nullptr);
}

platform::LoginResult KzvSession::LoginTelnet(const QString &host, const QString &login, const QString &password)
{
    // LoginStage starts at 0 so that Telnet1StringMatch can step it to 1 and then to 2.
    LoginStage = 0;
    TelnetLogin1->setCredentials(login, password);
    // The one-second timer counts this down while the login runs; it keeps
    // timed actions out of the wait.
    LoginCountdown = (TelnetLogin1->timeoutMs() + 999) / 1000;
    const platform::LoginResult result = TelnetLogin1->run(host, TelnetPort);
    LoginCountdown = 0;
    return result;
}

void KzvSession::Telnet1StringMatch(int id)
{
    // Any other id leaves LoginStage unchanged.
    if (id == platform::TelnetLogin::LoginPrompt)
        LoginStage = 1;
    else if (id == platform::TelnetLogin::PasswordPrompt)
        LoginStage = 2;
}

bool KzvSession::LoginFtp(const QString &host, const QString &user, const QString &password, bool passive)
{
    // These are stored so that ConnectFtp can log in again without asking.
    BoxAddress = host;
    ftpUser_ = user;
    ftpPassword_ = password;
    ftpPassive_ = passive;
    // the transfer engine logs in with the same data when it first needs to
    Files->UpDown->LoginProvider = [host, port = FtpPort, user, password, passive] {
        return FtpLoginData{host, port, user.toUtf8(), password.toUtf8(), passive};
    };
    return Ftp1->connectToHost(host, FtpPort, user.toUtf8(), password.toUtf8(), passive);
}

QStringList KzvSession::DetectBoxModel()
{
    // The protocol lines always start with one empty line.
    QStringList log{QString()};
    // Both are reset first, so a failed read leaves the defaults and 0 rather than the values of
    // an earlier receiver.
    Release = BoxRelease();
    VersionNumber = 0;

    QStringList lsb;
    GetRemoteTextFile(QStringLiteral("/etc"), QStringLiteral("lsb-release"), lsb);
    // Any lines at all in lsb-release decide the model; a missing or unreadable file gives the
    // other model.
    VeltaroModel = !lsb.isEmpty();
    if (VeltaroModel)
        log << VeltaroLogLine(lsb);

    QStringList release;
    // The folder of the release file depends on the model just decided.
    GetRemoteTextFile(VeltaroModel ? QStringLiteral("/etc/corvo") : QStringLiteral("/etc"),
                      QStringLiteral("release"), release);
    Release = ParseReleaseFile(release, VeltaroModel);
    log << Release.LogLines;
    VersionNumber = BoxVersionNumber(Release.VersionString);
    NewLayout = IsNewLayout(VeltaroModel, VersionNumber);
    emit boxModelDetected(VeltaroModel);
    return log;
}

QByteArray KzvSession::BoxText(const QString &text) const
{
    return BoxUsesUtf8 ? text.toUtf8() : text.toLatin1();
}

bool KzvSession::GetRemoteTextFile(const QString &folder, const QString &name, QStringList &lines)
{
    return Files->GetRemoteTextFile(BoxText(folder), BoxText(name), lines);
}

void KzvSession::RefreshFtpList()
{
    Files->RefreshFtpList();
}

bool KzvSession::RunRemoteCommand(const QString &line, bool wait)
{
    return RunRemoteCommand(line, wait, CommandRunner->defaultTimeoutMs());
}

bool KzvSession::RunRemoteCommand(const QString &line, bool wait, int timeoutMs)
{
    // Both flags are pushed on every call, so a change to the session's flags applies to the next
    // command.
    CommandRunner->setBoxUsesUtf8(BoxUsesUtf8);
    CommandRunner->setQuietCommand(QuietCommand);
    const bool ok = CommandRunner->RunRemoteCommand(line, wait, timeoutMs);
    // The runner's abort flag is copied back, including an abort raised during the wait.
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
    // Signals fire only when the state actually changes, so repeated reports are dropped.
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
    // Any one of these makes the session busy.
    return CommandRunning || FtpBusy || KeepAliveRunning || WaitCountdown != 0 || LoginCountdown != 0;
}

void KzvSession::KeepAlive()
{
    // Outside a transfer of the engine as well: FtpBusy rules the PWD out.
    if (!FtpBusy)
        Files->TransferKeepAlive();
}

void KzvSession::CloseConnections()
{
    // A busy connection is closed with closeConnection, an idle one with quit;
    // CloseTransferConnection applies the same rule to the engine's connection.
    if (Ftp1->isConnected()) {
        if (Ftp1->isBusy())
            Ftp1->closeConnection();
        else
            Ftp1->quit();
    }
    CloseTransferConnection();
    Telnet1->disconnectFromHost();
}

void KzvSession::CloseTransferConnection()
{
    // The transfer engine's own FTP client; nothing happens when it is not connected.
    platform::FtpClient *other = Files->UpDown->Ftp1;
    if (!other->isConnected())
        return;
    if (other->isBusy())
        other->closeConnection();
    else
        other->quit();
}

void KzvSession::ConnectTelnet()
{
    // The answers of the last login that have not fired yet still apply;
    // otherwise the user logs in in the console.
    if (!BoxAddress.isEmpty() && Telnet1->state() == platform::TelnetSession::State::Unconnected)
        Telnet1->connectToHost(BoxAddress, TelnetPort);
}

void KzvSession::ConnectFtp(const QString &lastRemoteDir)
{
    // Nothing happens without an earlier connect, while a transfer runs, or when the main
    // connection is already up.
    if (BoxAddress.isEmpty() || FtpBusy || Ftp1->isConnected())
        return;
    if (!LoginFtp(BoxAddress, ftpUser_, ftpPassword_, ftpPassive_))
        return;
    // Empty and one-character folders such as "/" are not changed into; the listing is refreshed
    // either way.
    if (lastRemoteDir.size() > 1)
        Files->ChangeFolder(BoxText(lastRemoteDir));
    RefreshFtpList();
}

void KzvSession::RequestCommandAbort()
{
    // The flag is set in both branches, before either kind of Ctrl-C is sent.
    AbortCommand = true;
    // A command of the runner is interrupted by the runner (Ctrl-C and the
    // wait ends); a command typed in the console gets Ctrl-C from there.
    if (CommandRunner->CommandRunning())
        CommandRunner->AbortRemoteCommand();
    else
        emit consoleKey('\x03');
}
