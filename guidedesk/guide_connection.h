#pragma once
// Guidedesk's own connections to the receiver besides SVDRP: FTP for the
// small files under /etc and /tmp, telnet for shell commands. No widgets;
// the main window shows the states these report.
#include <QObject>
#include <QString>

#include <optional>

namespace platform {
class FtpClient;
class TelnetSession;
class TelnetLogin;
} // namespace platform

class GuideConnection : public QObject
{
    Q_OBJECT
public:
    explicit GuideConnection(QObject *parent = nullptr);
    ~GuideConnection() override;

    platform::FtpClient *const FTP2;
    platform::TelnetSession *const Telnet1;

    bool Ftp2Connected = false;   // the FTP session is logged in
    bool TelnetConnected = false; // the telnet connection is open
    bool VeltaroModel = false;    // /etc/lsb-release exists on the receiver
    bool NewLayout = false;       // VDR's files lie under /etc/vdr
    bool ShellCommandDone = false;
    QString DoneMarker;

    quint16 FtpPort = 21;
    quint16 TelnetPort = 23;
    // The login ends at the shell prompt, which follows the password prompt
    // by the time the receiver needs to check it.
    int TelnetLoginTimeoutMs = 5000;
    // A shell command's wait ends at the latest here, or when the connection ends.
    int ShellCommandTimeoutMs = 30000;

    // Connects and logs in; false (and "FTP not connected") on any error.
    bool ConnectFtp(const QString &host, const QString &user, const QString &password, bool passive);
    // Opens the shell with the scripted login; false when the shell prompt
    // did not come (the connection is then closed).
    bool ConnectTelnet(const QString &host, const QString &login, const QString &password);

    // Model and layout from the files in /etc; an FTP error ends the test
    // and leaves what was found so far.
    void DetectModel();
    // Either standby marker in /tmp.
    bool InStandby();

    // Sends one shell line with the echo of the done marker appended; with
    // `wait`, returns when the marker came back, the connection ended or the
    // time-out passed. True when the marker came (or, not waiting, the line
    // was sent).
    bool RunShellCommand(const QString &command, bool wait);
    // The line as sent: the marker echo joined by "; ", or by a blank when
    // the command already ends in ';'.
    static QString ShellLine(const QString &command);

    // Running recordings from /tmp/vdr.records: 0 without a connection, a
    // file, a number or on any FTP error; nullopt when the FTP connection is
    // busy with another request (a check that overlaps one in progress).
    std::optional<int> RecordingsCount();

    // Leaves both connections (FTP with QUIT).
    void Close();

signals:
    void ftpStateChanged(bool connected);
    void telnetStateChanged(bool connected);
    void busyCursor(bool on);

private:
    void Telnet1DataAvailable(const QByteArray &chunk);

    platform::TelnetLogin *login_;
    QString received_; // the end of the received text, for a marker cut in two
    bool checking_ = false;
};
