#pragma once
// Logging in to the receiver's shell with scripted answers to its prompts,
// shared by KZV and Guidedesk. An answer is sent only while its prompt ends
// the received text, and every answer is dropped when the login wait ends,
// so a "password" that later shows up in shell output never gets the
// password. A refused login closes the connection: it is a failed login,
// never a connected one.
#include <QElapsedTimer>
#include <QObject>
#include <QString>

namespace platform {

class TelnetSession;

enum class LoginResult {
    LoggedIn,       // the shell prompt came
    Refused,        // the login prompt came back, or "incorrect"
    ConnectFailed,  // no connection at all
    Disconnected,   // the server closed the connection during the login
    TimedOut,       // no shell prompt in time
    Busy,           // a login on this session is already running
};

class TelnetLogin : public QObject
{
    Q_OBJECT
public:
    // The string-match ids on the session.
    enum Event {
        LoginPrompt = 1,
        PasswordPrompt = 2,
        ShellPrompt = 10,
        DoneText = 11,
        LoginAgain = 20,
        LoginIncorrect = 21,
    };

    explicit TelnetLogin(TelnetSession *session, QObject *parent = nullptr);

    void setCredentials(const QString &login, const QString &password);
    // The whole login (connect, both prompts, the shell prompt) must end
    // within this time.
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    int timeoutMs() const { return timeoutMs_; }

    // Connects the session and answers the prompts; returns when the shell
    // prompt came, the login was refused, the connection ended or the time
    // ran out. Every result but LoggedIn leaves the session closed.
    LoginResult run(const QString &host, quint16 port = 23);

    // 0 before the login, 1 after the login prompt was answered, 2 after the
    // password prompt was answered.
    int LoginStage() const { return loginStage_; }
    // Whole seconds left of the running login wait; 0 when none runs.
    int LoginCountdown() const;

    // The shell prompt (login name + "@ ").
    QString shellPrompt() const { return login_ + QStringLiteral("@ "); }

    static constexpr int DefaultTimeoutMs = 10000;

signals:
    void loginStageChanged(int stage);
    // The shell prompt of this login arrived (once per login).
    void promptSeen();

private:
    void onMatch(int id);
    void dropEvents();

    TelnetSession *session_;
    QString login_;
    QString password_;
    int timeoutMs_ = DefaultTimeoutMs;
    int loginStage_ = 0;
    bool running_ = false;
    QElapsedTimer clock_;
    bool prompt_ = false;
    bool refused_ = false;
};

} // namespace platform
