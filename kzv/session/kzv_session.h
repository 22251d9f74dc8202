#pragma once
// The receiver session of KZV without any window: the state flags that the
// pages share, the clock texts, and the entry points the main window calls.
// The telnet and FTP connections plug in here; the main window owns one
// session and shows its state, tests drive it without a window.
#include <QObject>
#include <QString>

#include "kzv/session/remote_command_runner.h"

namespace platform {
class FtpClient;
class TelnetSession;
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

    // Runs a shell line on the receiver (see RemoteCommandRunner); the
    // session's command flags follow the runner's.
    bool RunRemoteCommand(const QString &line, bool wait);
    bool RunRemoteCommand(const QString &line, bool wait, int timeoutMs);
    void AbortRemoteCommand();

    // Stop the running transfer or batch (Esc, exit).
    bool CancelRequested = false;
    // A transfer runs on the main FTP connection.
    bool FtpBusy = false;
    // A keep-alive PWD is under way; its listing output is dropped.
    bool KeepAliveRunning = false;
    // Remote command runner state.
    QString DoneMarker;
    QString ErrorPrefix;
    bool QuietCommand = false;
    bool CommandRunning = false;
    bool AbortCommand = false;
    bool RemoteCommandError = false;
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

private:
    bool telnetConnected_ = false;
    bool ftpSessionUp_ = false;
};
