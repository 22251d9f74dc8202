#pragma once
// The receiver session of KZV without any window: the state flags that the
// pages share, the clock texts, and the entry points the main window calls.
// The telnet and FTP connections plug in here; the main window owns one
// session and shows its state, tests drive it without a window.
#include <QObject>
#include <QString>

#include "kzv/session/connect_rules.h"
#include "kzv/session/remote_command_runner.h"

#include <QStringList>

class ReceiverFileAccess;

namespace platform {
class FtpClient;
class TelnetLogin;
class TelnetSession;
enum class LoginResult;
}

// Time, long date and short date kept by the main window's one-second timer;
// the short date dates the settings backups.
struct ClockTextsData
{
    QString Time;      // "hh:mm", 24 hours
    QString LongDate;  // e.g. "Sonntag, 13. Dezember 2026"
    QString ShortDate; // "dd.MM.yyyy"
};

class KzvSession : public QObject
{
    Q_OBJECT
public:
    explicit KzvSession(QObject *parent = nullptr);
    ~KzvSession() override;

    // The connections to the receiver, created with the session and owned by
    // it: the shell, the command runner on it, and the main FTP connection.
    platform::TelnetSession *const Telnet1;
    RemoteCommandRunner *const CommandRunner;
    platform::FtpClient *const Ftp1;
    // The remote file list of Ftp1, the transfer engine and every read and
    // write of receiver files (receiver_files.h).
    ReceiverFileAccess *const Files;

    // Runs a shell line on the receiver (see RemoteCommandRunner); the
    // session's command flags follow the runner's.
    bool RunRemoteCommand(const QString &line, bool wait);
    bool RunRemoteCommand(const QString &line, bool wait, int timeoutMs);
    void AbortRemoteCommand();

    // Ports of the receiver's servers (fixed on the receiver).
    quint16 TelnetPort = 23;
    quint16 FtpPort = 21;

    // Logs in to the receiver's shell with answers to its prompts
    // (LoginStage follows them; LoginCountdown runs while it waits). Any
    // result but LoggedIn leaves the telnet connection closed.
    platform::TelnetLogin *const TelnetLogin1;
    platform::LoginResult LoginTelnet(const QString &host, const QString &login, const QString &password);
    // The login's prompt events: LoginStage follows the answered prompts.
    void Telnet1StringMatch(int id);
    // Opens the main FTP connection and logs in; the lamp's reconnect uses
    // the same host and login again (the password stays in memory only).
    bool LoginFtp(const QString &host, const QString &user, const QString &password, bool passive);
    // The receiver's address of the last connect.
    QString BoxAddress;
    // Closes the transfer dialog's own connection (before a reconnect).
    void CloseTransferConnection();

    // Reads the receiver's release files after the FTP login: model, release
    // fields, version and folder layout. Returns the protocol lines. The
    // model is decided anew at every login, so another receiver reached in
    // the same run gets its own layout.
    QStringList DetectBoxModel();
    BoxRelease Release;      // Distribution, Release, VersionString, Build, BuildDate
    int VersionNumber = 0;

    // A small receiver text file, line by line (Files->GetRemoteTextFile):
    // false and an empty list when the file is missing or could not be
    // read. `folder` empty: the folder the main connection stands in.
    virtual bool GetRemoteTextFile(const QString &folder, const QString &name, QStringList &lines);
    // The remote file list shows the main connection's folder again
    // (Files->RefreshFtpList).
    virtual void RefreshFtpList();

    // Stop the running transfer or batch (Esc, exit).
    bool CancelRequested = false;
    // A transfer runs on the main FTP connection.
    bool FtpBusy = false;
    // A keep-alive PWD is under way; its listing output is dropped.
    bool KeepAliveRunning = false;
    // Remote command runner state: the switch for the next command, and what
    // the runner tells of the last one.
    bool QuietCommand = false;
    const QString &DoneMarker() const { return CommandRunner->DoneMarker(); }
    const QString &ErrorPrefix() const { return CommandRunner->ErrorPrefix(); }
    bool RemoteCommandError() const { return CommandRunner->RemoteCommandError(); }
    bool CommandRunning = false;
    bool AbortCommand = false;
    // Set after a DELE on the main connection.
    bool DeleteDone = false;
    // Seconds of a standby wait and of the telnet login, counted down by the
    // one-second timer; 0 = idle.
    int WaitCountdown = 0;
    int LoginCountdown = 0;
    int LoginStage = 0;
    // Receiver model, folder layout and name encoding.
    bool VeltaroModel = false;
    bool NewLayout = false;
    bool BoxUsesUtf8 = false;

    ClockTextsData ClockTexts;

    // Connection state; the setters notify the window (lamps, texts).
    bool TelnetConnected() const { return telnetConnected_; }
    bool FtpSessionUp() const { return ftpSessionUp_; }
    void SetTelnetConnected(bool up);
    void SetFtpSessionUp(bool up);

    // True while an operation waits inside a nested event loop, so timed
    // actions of the main window do not start inside it.
    bool Busy() const;

    // Keeps the main FTP connection alive (the timer calls it every minute
    // when allowed). Without an FTP connection wired in it does nothing.
    virtual void KeepAlive();

    // The status-bar lamps reconnect one connection each: telnet (the
    // user logs in by typing in the console), or FTP (back to the folder
    // shown when it closed, with a fresh listing). Without connections
    // wired in they do nothing.
    virtual void ConnectTelnet();
    virtual void ConnectFtp(const QString &lastRemoteDir);

    // Closes the telnet and FTP connections (at exit, before the settings
    // are written). Without connections wired in there is nothing to close.
    virtual void CloseConnections();

    // Esc while a remote command runs: marks the abort and sends Ctrl-C to
    // the receiver's shell.
    void RequestCommandAbort();

signals:
    void telnetConnectedChanged(bool up);
    void ftpSessionChanged(bool up);
    // A key for the receiver's shell (Ctrl-C on abort).
    void consoleKey(char key);
    // The receiver model was decided (after an FTP login).
    void boxModelDetected(bool veltaro);

private:
    // A path or name as the receiver spells it in bytes.
    QByteArray BoxText(const QString &text) const;
    QString ftpUser_, ftpPassword_;
    bool ftpPassive_ = true;
    bool telnetConnected_ = false;
    bool ftpSessionUp_ = false;
};
