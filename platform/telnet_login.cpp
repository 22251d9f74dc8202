/*
 * Logs in over a TelnetSession by registering text matches for the login, password and shell
 * prompts, answering the first two with the stored credentials. It then pumps events until the
 * shell prompt appears, the login is refused, the session drops or the time-out passes. onMatch
 * turns matched ids into state flags that run reads to pick the result. All these matches are
 * removed again before run returns.
 */
#include "platform/telnet_login.h"

#include "platform/telnet_session.h"
#include "platform/wait.h"

namespace platform {

namespace {
StringMatch Match(int id, const QString &text, bool ignoreCase, const QByteArray &answer, bool atEnd)
{
    StringMatch m;
    m.id = id;
    m.text = text;
    m.ignoreCase = ignoreCase;
    m.answer = answer;
    m.atEnd = atEnd;
    return m;
}
} // namespace

TelnetLogin::TelnetLogin(TelnetSession *session, QObject *parent) : QObject(parent), session_(session)
{
    connect(session_, &TelnetSession::stringMatched, this, &TelnetLogin::onMatch);
}

void TelnetLogin::setCredentials(const QString &login, const QString &password)
{
    login_ = login;
    password_ = password;
}

// Matches that arrive while no run is in progress are ignored.
void TelnetLogin::onMatch(int id)
{
    if (!running_)
        return;
    switch (id) {
    case LoginPrompt:
        loginStage_ = 1;
        emit loginStageChanged(loginStage_);
        break;
    // The refusal matches are added only at this point, so the first login prompt, seen before any
    // password, cannot be mistaken for a refusal.
    case PasswordPrompt:
        loginStage_ = 2;
        emit loginStageChanged(loginStage_);
        // From now on the login prompt or "incorrect" means the password
        // was refused.
        session_->addStringMatch(Match(LoginAgain, QStringLiteral("login"), true, {}, true));
        session_->addStringMatch(Match(LoginIncorrect, QStringLiteral("incorrect"), true, {}, false));
        break;
    case ShellPrompt:
        prompt_ = true;
        emit promptSeen();
        break;
    case LoginAgain:
    case LoginIncorrect:
        refused_ = true;
        break;
    default:
        break;
    }
}

void TelnetLogin::dropEvents()
{
    for (int id : {LoginPrompt, PasswordPrompt, ShellPrompt, DoneText, LoginAgain, LoginIncorrect})
        session_->removeStringMatch(id);
}

// Gives the seconds left, rounded up. For example, timeoutMs_ of 10000 with 8500 ms elapsed leaves
// 1500 ms and gives 2; it gives 0 when idle or overdue.
int TelnetLogin::LoginCountdown() const
{
    if (!running_)
        return 0;
    const qint64 left = timeoutMs_ - clock_.elapsed();
    return left > 0 ? int((left + 999) / 1000) : 0;
}

LoginResult TelnetLogin::run(const QString &host, quint16 port)
{
    // Busy is returned while a run is in progress, since the pumping wait keeps handling events
    // meanwhile.
    if (running_)
        return LoginResult::Busy;
    // Matches left from earlier use of the session are cleared, so only these ids can fire.
    session_->clearStringMatches();
    session_->addStringMatch(Match(LoginPrompt, QStringLiteral("login"), true, login_.toUtf8() + "\r\n", true));
    session_->addStringMatch(Match(PasswordPrompt, QStringLiteral("password"), true, password_.toUtf8() + "\r\n", true));
    session_->addStringMatch(Match(ShellPrompt, shellPrompt(), true, {}, false));
    session_->addStringMatch(Match(DoneText, QStringLiteral("DONE"), false, {}, false));
    loginStage_ = 0;
    prompt_ = false;
    refused_ = false;
    running_ = true;
    clock_.start();
    bool failedToConnect = false;
    // The connection is kept in failed and undone after the wait, because the lambda holds a
    // reference to the local failedToConnect.
    auto failed = connect(session_, &TelnetSession::connectFailed, this, [&] { failedToConnect = true; });
    session_->connectToHost(host, port);

    PumpingWait wait({.done = [this] { return prompt_ || refused_; },
                      .aborted = nullptr,
                      .disconnected = [this] { return session_->state() == TelnetSession::State::Unconnected; },
                      .timeoutMs = timeoutMs_});
    wait.recheckOn(session_, &TelnetSession::stringMatched);
    wait.recheckOn(session_, &TelnetSession::disconnected);
    wait.recheckOn(session_, &TelnetSession::connectFailed);
    const WaitResult waited = wait.run();

    running_ = false;
    disconnect(failed);
    dropEvents();

    LoginResult result;
    // A shell prompt wins over a refusal. A drop counts as ConnectFailed only if connectFailed was
    // emitted, and anything else ends as a time-out.
    if (prompt_)
        result = LoginResult::LoggedIn;
    else if (refused_)
        result = LoginResult::Refused;
    else if (waited == WaitResult::Disconnected)
        result = failedToConnect ? LoginResult::ConnectFailed : LoginResult::Disconnected;
    else
        result = LoginResult::TimedOut;
    // Every unsuccessful outcome closes the session, so only a logged-in session stays connected.
    if (result != LoginResult::LoggedIn)
        session_->disconnectFromHost();
    return result;
}

} // namespace platform
