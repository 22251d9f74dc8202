#pragma once
// Runs shell lines on the receiver over the telnet session: each line gets
// an echo of the done marker appended, the wait ends when the marker comes
// back, and error texts in the output make the command count as failed.
// Everything the shell sends passes through here (logged, mirrored to the
// Tools page, yes/no questions answered); the window only connects the
// signals to its memos, lamps and cursor. Whoever logs in with
// platform::TelnetLogin connects its promptSeen() to TelnetPromptSeen().
#include <QObject>
#include <QString>
#include <QStringDecoder>

namespace platform {
class TelnetSession;
}

enum class RemoteCommandResult {
    Done,          // the marker came, no error text
    Failed,        // the marker came (or, not waiting, the line was sent) after an error text
    Sent,          // not waiting: the line went out
    Aborted,       // AbortRemoteCommand ended the wait
    TimedOut,      // no marker in time; the command was interrupted
    Disconnected,  // the connection ended during the wait
    NotConnected,  // nothing sent: no connection
    Busy,          // nothing sent: another command is running
    EmptyLine,     // nothing sent: the line is empty
};

class RemoteCommandRunner : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 120000;
    static inline const QString Marker = QStringLiteral(">>> DONE <<<");
    static inline const QString ScriptSeparator =
        QStringLiteral("-------------------- < Script > ----------------------------");

    explicit RemoteCommandRunner(platform::TelnetSession *session, QObject *parent = nullptr);

    // Sends the line with the done marker appended; with `wait`, returns when
    // the marker came, the command was aborted, the connection ended or the
    // time-out passed (then the command is interrupted with Ctrl-C). True
    // only when the command ended (or, not waiting, was sent) without an
    // error text. lastResult() tells why it returned.
    bool RunRemoteCommand(const QString &line, bool wait);
    bool RunRemoteCommand(const QString &line, bool wait, int timeoutMs);
    // Ctrl-C to the shell, and the running wait ends.
    void AbortRemoteCommand();

    RemoteCommandResult lastResult() const { return lastResult_; }

    void setDefaultTimeoutMs(int ms) { defaultTimeoutMs_ = ms; }
    int defaultTimeoutMs() const { return defaultTimeoutMs_; }
    // Receiver text is UTF-8 or Latin-1 depending on the receiver.
    void setBoxUsesUtf8(bool utf8);

    // Callers set it around long listing commands: no hourglass, no connect
    // and close lines, no mirroring to the Tools page.
    bool QuietCommand() const { return quietCommand_; }
    void setQuietCommand(bool quiet) { quietCommand_ = quiet; }

    const QString &DoneMarker() const { return doneMarker_; }
    const QString &ErrorPrefix() const { return errorPrefix_; }
    bool RemoteCommandError() const { return remoteCommandError_; }
    bool CommandRunning() const { return commandRunning_; }
    bool AbortCommand() const { return abortCommand_; }
    bool DoneSeen() const { return doneSeen_; }
    bool CommandSent() const { return commandSent_; }
    bool TelnetConnected() const { return telnetConnected_; }

    // The rules on their own.
    // The line as sent: the echo of the marker appended, joined by "; "
    // unless the line already ends in ";".
    static QString ExtendedLine(const QString &line);
    // "first word:" of the line, whose error messages begin so.
    static QString ErrorPrefixOf(const QString &line);
    // Does one line of output count as an error text?
    static bool IsErrorText(const QString &line, const QString &errorPrefix);

public slots:
    // The shell prompt of a login arrived: a wait in progress ends.
    void TelnetPromptSeen();
    void Telnet1DataAvailable(const QByteArray &chunk);
    void Telnet1SessionConnected();
    void Telnet1SessionClosed();

signals:
    void telnetProtocol(const QString &entry);  // the connection log: received chunks, script separators
    void toolsOutput(const QString &text);      // received text for the Tools page (not while QuietCommand)
    void connectionLog(const QString &line);    // "Telnet Connected" / "Telnet Disconnected"
    void statusText(const QString &text);       // "Telnet connected" / "Telnet not connected"
    void activityChanged(bool running);         // a command runs / ended
    void busyCursor(bool on);
    void telnetConnectedChanged(bool connected);

    void stateChanged();  // DoneSeen or AbortCommand changed (wakes the wait)

private:
    void handleText(const QString &text);
    void markerSeen();
    void forgetMarkers();
    void checkError(const QString &line);
    void resetStream();

    platform::TelnetSession *session_;
    QString doneMarker_;
    QString errorPrefix_;
    bool remoteCommandError_ = false;
    bool commandRunning_ = false;
    bool abortCommand_ = false;
    bool quietCommand_ = false;
    bool doneSeen_ = false;
    bool commandSent_ = false;
    bool telnetConnected_ = false;

    int defaultTimeoutMs_ = DefaultTimeoutMs;
    RemoteCommandResult lastResult_ = RemoteCommandResult::Done;
    bool utf8_ = false;
    QStringDecoder decoder_;

    // Markers still to come: one per sent line, dropped when a command is
    // interrupted. Output counts for the running command only while its
    // marker is the one outstanding, so the late output of an earlier
    // command never marks the next one as failed.
    int pendingMarkers_ = 0;
    QString line_;         // the unfinished line of output
    int markerScan_ = 0;   // where the marker search in line_ goes on
    bool questionAnswered_ = false;
};
