// The scripted login against a scripted telnet server: the answers go only
// to prompts that end the received text, a refused login is a failed one,
// and no answer outlives the login.
#include "platform/telnet_login.h"
#include "platform/telnet_session.h"
#include "platform/wait.h"
#include "scripted_telnet_server.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

using platform::LoginResult;

// What the server does after the password: Check accepts only "secret" and otherwise shows the
// login prompt again, PromptAgain always shows it again, NoShell sends nothing, and Drop closes
// the connection.
enum class AfterPassword { Check, PromptAgain, NoShell, Drop };

class LoginScripted : public ::testing::Test
{
protected:
    // A login that prompts like busybox: banner (which mentions a password
    // in passing), "box login: ", "Password: ", then the shell.
    void serve(AfterPassword after)
    {
        // The login prompt arrives in two later pieces after the banner. The banner's mention of a
        // password does not end the received text, so an answer to it would show up as a wrong
        // step-1 line.
        server.onConnect([this] {
            server.send("\xff\xfd\x1f\xff\xfb\x01Welcome. Change your password regularly.\r\n");
            server.sendLater(20, "box lo");
            server.sendLater(40, "gin: ");
        });
        // Carriage returns are removed before the line is used. Step 1 is the user name, which is
        // echoed before the password prompt, and step 2 is the password. Every later line counts
        // as typed into the shell.
        server.onLine([this, after](QByteArray line) {
            line.replace("\r", "");
            ++step;
            if (step == 1) {
                server.send(line + "\r\nPassword: ");
                return;
            }
            if (step == 2) {
                passwordGiven = line;
                switch (after) {
                case AfterPassword::Check:
                    if (line == "secret")
                        server.send("\r\n" + ScriptedTelnetServer::Prompt());
                    else
                        server.send("\r\nLogin incorrect\r\nbox login: ");
                    break;
                case AfterPassword::PromptAgain:
                    server.send("\r\nbox login: ");
                    break;
                case AfterPassword::NoShell:
                    break;
                case AfterPassword::Drop:
                    server.drop();
                    break;
                }
                return;
            }
            shellLines << line;
        });
    }

    ScriptedTelnetServer server;
    platform::TelnetSession session;
    platform::TelnetLogin login{&session};
    // Reset at the start of each case, because the same fixture serves several logins in turn.
    int step = 0;
    QByteArray passwordGiven;
    QList<QByteArray> shellLines;
};

TEST_F(LoginScripted, OutcomeOfEachServerBehaviour)
{
    struct Case
    {
        AfterPassword after;
        const char *password;
        LoginResult result;
    } cases[] = {
        {AfterPassword::Check, "secret", LoginResult::LoggedIn},
        {AfterPassword::Check, "wrong", LoginResult::Refused},
        {AfterPassword::PromptAgain, "secret", LoginResult::Refused},
        {AfterPassword::NoShell, "secret", LoginResult::TimedOut},
        {AfterPassword::Drop, "secret", LoginResult::Disconnected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.after));
        SCOPED_TRACE(c.password);
        step = 0;
        serve(c.after);
        login.setCredentials("root", c.password);
        // The 300 ms time-out is used only for the NoShell case, where the server never answers.
        login.setTimeoutMs(c.result == LoginResult::TimedOut ? 300 : 5000);
        EXPECT_EQ(login.run("127.0.0.1", server.port()), c.result);
        // Each case reaches stage 2, the password, whatever happens afterwards.
        EXPECT_EQ(login.LoginStage(), 2);
        EXPECT_EQ(passwordGiven, QByteArray(c.password));
        // Only a login that reached the shell leaves the connection open.
        EXPECT_EQ(session.isConnected(), c.result == LoginResult::LoggedIn);
        // Dropping the connection and pumping events briefly ends the previous connection before
        // the next case starts.
        server.drop();
        platform::PumpingDelay(20);
    }
}

TEST_F(LoginScripted, NoAnswerOutlivesTheLogin)
{
    serve(AfterPassword::Check);
    int prompts = 0;
    int countdown = -1;
    LoginResult nested = LoginResult::LoggedIn;
    QObject::connect(&login, &platform::TelnetLogin::promptSeen, [&] { ++prompts; });
    // The nested run starts while the outer login is in progress and must come back with Busy.
    QObject::connect(&login, &platform::TelnetLogin::loginStageChanged, [&](int stage) {
        if (stage == 1) {
            countdown = login.LoginCountdown();
            nested = login.run("127.0.0.1", server.port());
        }
    });
    login.setCredentials("root", "secret");
    login.setTimeoutMs(4000);
    ASSERT_EQ(login.run("127.0.0.1", server.port()), LoginResult::LoggedIn);
    EXPECT_EQ(prompts, 1);
    // Taken at stage 1, with a 4000 ms time-out; after the login the countdown must be 0.
    EXPECT_TRUE(countdown >= 1 && countdown <= 4) << countdown;
    EXPECT_EQ(login.LoginCountdown(), 0);
    EXPECT_EQ(nested, LoginResult::Busy);
    // None of these string-match ids may still be registered with the session once the login has
    // finished.
    for (int id : {1, 2, 10, 11, 20, 21})
        EXPECT_FALSE(session.hasStringMatch(id)) << id;

    // The shell later asks for a password and shows a login prompt: nothing
    // answers them.
    server.send("passwd\r\nNew password: ");
    server.sendLater(20, "\r\nsomething login: ");
    platform::PumpingDelay(150);
    // Nothing is answered to the later prompts, and promptSeen does not fire again.
    EXPECT_TRUE(shellLines.isEmpty());
    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(prompts, 1);
}

TEST_F(LoginScripted, NoServerMeansConnectFailed)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    login.setCredentials("root", "secret");
    EXPECT_EQ(login.run("127.0.0.1", port), LoginResult::ConnectFailed);
    // A refused connection fails before any prompt, so the stage stays at 0.
    EXPECT_EQ(login.LoginStage(), 0);
}

} // namespace
