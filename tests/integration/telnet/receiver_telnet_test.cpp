// The telnet login and the command runner against the simulated receiver:
// busybox telnetd, its login, and a confined busybox shell.
#include "kzv/session/remote_command_runner.h"
#include "platform/telnet_login.h"
#include "platform/telnet_session.h"
#include "platform/wait.h"
#include "simulated_receiver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using platform::LoginResult;

// One simulated receiver is shared by the whole suite, while each test gets a fresh session, login
// and runner.
class ReceiverTelnet : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SimulatedReceiver::Options options;
        // withVdr is turned off; these tests use only telnetd, its login and the shell.
        options.withVdr = false;
        receiver = std::make_unique<SimulatedReceiver>(options);
    }
    static void TearDownTestSuite() { receiver.reset(); }

    void SetUp() override
    {
        // If the receiver failed to start, every test fails here and shows the receiver's error
        // text.
        ASSERT_TRUE(receiver->ok()) << qPrintable(receiver->error());
        runner.setDefaultTimeoutMs(20000);
        // Each prompt the login sees is forwarded to the runner, so both follow the same
        // connection.
        QObject::connect(&login, &platform::TelnetLogin::promptSeen, &runner, &RemoteCommandRunner::TelnetPromptSeen);
        // Everything the runner reports as protocol text piles up in output, which the tests
        // search for command output.
        QObject::connect(&runner, &RemoteCommandRunner::telnetProtocol, [this](const QString &e) { output += e; });
    }

    LoginResult logIn(const QString &password)
    {
        login.setCredentials(receiver->login(), password);
        return login.run(receiver->address(), receiver->telnetPort());
    }

    // The inline static member gives the suite one receiver; TearDownTestSuite releases it after
    // the last test.
    static inline std::unique_ptr<SimulatedReceiver> receiver;
    platform::TelnetSession session;
    // login and runner both use session, which is declared first so it is built before them and
    // destroyed after them.
    platform::TelnetLogin login{&session};
    RemoteCommandRunner runner{&session};
    QString output;
};

TEST_F(ReceiverTelnet, LoginWithTheRightAndTheWrongPassword)
{
    const struct
    {
        bool right;
        LoginResult result;
    } cases[] = {{true, LoginResult::LoggedIn}, {false, LoginResult::Refused}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.right);
        // A wrong password is formed by adding "x" to the right one.
        EXPECT_EQ(logIn(c.right ? receiver->password() : receiver->password() + "x"), c.result);
        // Both a success and a refusal are expected to leave LoginStage at 2.
        EXPECT_EQ(login.LoginStage(), 2);
        EXPECT_EQ(session.isConnected(), c.right);
        EXPECT_EQ(runner.TelnetConnected(), c.right);
        // Each case logs in on a fresh connection, so the previous one is closed first.
        session.disconnectFromHost();
    }
}

TEST_F(ReceiverTelnet, CommandOutputAndFailure)
{
    ASSERT_EQ(logIn(receiver->password()), LoginResult::LoggedIn);
    // The receiver's /etc is read straight from the host side; each name found there must show up
    // in the output of ls.
    const QStringList etc = QDir(receiver->hostPath("/etc")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_FALSE(etc.isEmpty());

    EXPECT_TRUE(runner.RunRemoteCommand("ls /etc", true));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Done);
    for (const QString &name : etc)
        EXPECT_TRUE(output.contains(name)) << qPrintable(name);

    EXPECT_FALSE(runner.RunRemoteCommand("rm /nonexistent", true));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Failed);
    EXPECT_TRUE(runner.RemoteCommandError());
    // The prefix is the command's first word plus a colon, the form busybox uses for its error
    // lines.
    EXPECT_EQ(runner.ErrorPrefix(), "rm:");

    EXPECT_TRUE(runner.RunRemoteCommand("cd /tmp;", true));
    EXPECT_FALSE(runner.RemoteCommandError());
}

TEST_F(ReceiverTelnet, CtrlCAbortsALongCommandAndTheNextOneWorks)
{
    ASSERT_EQ(logIn(receiver->password()), LoginResult::LoggedIn);
    // The abort runs from the event loop 300 ms in, while RunRemoteCommand is still waiting.
    QTimer::singleShot(300, [this] { runner.AbortRemoteCommand(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runner.RunRemoteCommand("sleep 100", true));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Aborted);

    // Were the sleep still running, this line would wait behind it.
    output.clear();
    EXPECT_TRUE(runner.RunRemoteCommand("echo next-one", true, 10000));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Done);
    EXPECT_TRUE(output.contains("next-one\r\n"));
    // Under 10 s in total shows that the echo did not have to wait for the sleep of 100 s.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(ReceiverTelnet, DroppedConnectionEndsTheWaitAtOnce)
{
    ASSERT_EQ(logIn(receiver->password()), LoginResult::LoggedIn);
    QElapsedTimer clock;
    clock.start();
    // The shell ends itself mid-command: telnetd closes the connection.
    EXPECT_FALSE(runner.RunRemoteCommand("sleep 0.3; kill -9 $$; sleep 100", true, 60000));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Disconnected);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(runner.TelnetConnected());
}

} // namespace
