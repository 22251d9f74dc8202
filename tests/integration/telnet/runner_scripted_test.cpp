// The command runner against a scripted telnet server: chunk boundaries,
// questions, floods, drops and broken telnet sequences.
#include "kzv/session/remote_command_runner.h"
#include "platform/telnet_session.h"
#include "platform/wait.h"
#include "scripted_telnet_server.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using platform::WaitFor;

// Only the done predicate and the timeout are set; the two middle fields stay null.
platform::WaitConditions Until(std::function<bool()> done, int timeoutMs)
{
    return {std::move(done), nullptr, nullptr, timeoutMs};
}

// Each test gets its own server, a session already connected to it, and a runner whose signals are
// recorded in the fields below.
class RunnerScripted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&runner, &RemoteCommandRunner::telnetProtocol, [this](const QString &e) { protocol += e; });
        QObject::connect(&runner, &RemoteCommandRunner::connectionLog, [this](const QString &l) { log << l; });
        QObject::connect(&runner, &RemoteCommandRunner::statusText, [this](const QString &s) { status = s; });
        QObject::connect(&runner, &RemoteCommandRunner::activityChanged, [this](bool on) { active = on; });
        // By default the server behaves like a quick shell.
        server.onLine([this](const QByteArray &line) { server.send(ScriptedTelnetServer::ShellReply(line, "")); });
        session.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        // Both ends must see the connection within 5 s before any test starts.
        ASSERT_EQ(WaitFor(Until([this] { return session.isConnected() && server.connected(); }, 5000)),
                  platform::WaitResult::Done);
        // The shell's first prompt, as after a login; its cursor query is answered in the last
        // test.
        server.send(ScriptedTelnetServer::Prompt());
        // 10 s is the default wait; tests that need another limit pass it per call.
        runner.setDefaultTimeoutMs(10000);
    }

    ScriptedTelnetServer server;
    platform::TelnetSession session;
    RemoteCommandRunner runner{&session};
    QString protocol;
    QStringList log;
    QString status;
    bool active = false; // as the activity signal last said
};

TEST_F(RunnerScripted, SendsTheExtendedLineWithLineFeedAndReportsConnection)
{
    EXPECT_TRUE(runner.TelnetConnected());
    // Connecting logs exactly one entry.
    EXPECT_EQ(log, QStringList{"Telnet Connected"});
    EXPECT_EQ(status, "Telnet connected");

    EXPECT_TRUE(runner.RunRemoteCommand("cd /sbin;", true));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Done);
    // The runner appends an echo of the marker to the line and ends it with a bare LF; no CRLF is
    // sent.
    EXPECT_TRUE(server.raw().contains("cd /sbin; echo \">>> DONE <<<\";\n"));
    EXPECT_FALSE(server.raw().contains("\r\n"));
    EXPECT_TRUE(protocol.startsWith(RemoteCommandRunner::ScriptSeparator));
    EXPECT_EQ(runner.DoneMarker(), ">>> DONE <<<");
    // The prefix comes from the first word, "cd", without the rest of the line.
    EXPECT_EQ(runner.ErrorPrefix(), "cd:");
    EXPECT_TRUE(runner.CommandSent());
    EXPECT_FALSE(runner.CommandRunning());
    // active is false again once the marker ended the command.
    EXPECT_FALSE(active);
}

TEST_F(RunnerScripted, MarkerSplitAcrossChunksEndsTheWaitAndTheEchoDoesNot)
{
    bool markerSent = false;
    server.onLine([&](const QByteArray &line) {
        // The echo carries the marker followed by a quote, here wrapped at
        // the terminal's edge right after the marker; it must not end the
        // wait. The real marker comes later, cut in three.
        server.send(line.chopped(2) + "\r\r\n\";\r\n");
        // The real marker arrives in three pieces, 60, 120 and 180 ms after the line.
        server.sendLater(60, "some output\r\n>>> DO");
        server.sendLater(120, "NE <<");
        QTimer::singleShot(180, [&] {
            markerSent = true;
            server.send("<\r\n" + ScriptedTelnetServer::Prompt());
        });
    });
    EXPECT_TRUE(runner.RunRemoteCommand("ls", true));
    // markerSent is only set with the last piece, so a wait that ended on the echo would fail
    // here.
    EXPECT_TRUE(markerSent);
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Done);
    EXPECT_TRUE(protocol.contains("some output"));
}

TEST_F(RunnerScripted, ErrorRuleOnOutput)
{
    // Each case gives a command line, the shell's output, and whether the runner should report
    // success.
    struct Case
    {
        const char *line;
        QByteArray output;
        bool ok;
    } cases[] = {
        {"rm /tmp/x", "rm: can't remove '/tmp/x': No such file or directory\r\n", false},
        {"ls", "ls: /nope: No such file or directory\r\n", false},  // one-word line: "ls:", not "ls;:"
        {"cat x", "Some ERROR happened\r\n", false},
        {"cat x", "We Could Not do it\r\n", false},
        {"cat x", "all fine\r\n", true},
        {"cat x", "the word rm: in the middle\r\n", true},
        // Split over two chunks inside one line: still one line of output.
        {"cat x", "err", false},
        {"grep error /log", "", false},  // the echo of the line counts too
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // An output of "err" only marks the split case; that text itself is never sent.
        const bool split = c.output == "err";
        server.onLine([&](const QByteArray &line) {
            if (split) {
                // "some err" and "or text" form "some error text" only if the runner joins both
                // chunks into one line.
                server.send(line + "\r\nsome err");
                server.sendLater(50, "or text\r\n>>> DONE <<<\r\n" + ScriptedTelnetServer::Prompt());
            } else {
                server.send(ScriptedTelnetServer::ShellReply(line, c.output));
            }
        });
        EXPECT_EQ(runner.RunRemoteCommand(c.line, true), c.ok);
        EXPECT_EQ(runner.RemoteCommandError(), !c.ok);
        EXPECT_EQ(runner.lastResult(), c.ok ? RemoteCommandResult::Done : RemoteCommandResult::Failed);
    }
}

TEST_F(RunnerScripted, YesNoQuestionIsAnsweredOnlyWhenItEndsTheOutput)
{
    bool asked = false;
    bool answeredTooEarly = false;
    server.onLine([&](const QByteArray &line) {
        if (line == "y") {
            // A "y" that arrives before the final question is complete is recorded as too early.
            answeredTooEarly = answeredTooEarly || !asked;
            server.send("y\r\nremoved\r\n>>> DONE <<<\r\n" + ScriptedTelnetServer::Prompt());
            return;
        }
        // A question that passes by inside the output is not answered; the
        // last one waits for its answer (in two chunks, upper case).
        server.send(line + "\r\nOverwrite? (y,n) was asked before\r\n");
        server.sendLater(50, "Remove all files? (Y,");
        QTimer::singleShot(100, [&] {
            asked = true;
            server.send("N) ");
        });
    });
    EXPECT_TRUE(runner.RunRemoteCommand("ipkg-cl remove x", true, 5000));
    // Exactly one "y" reached the server: the question inside the output got none.
    EXPECT_EQ(server.lines().count(QByteArray("y")), 1);
    EXPECT_FALSE(answeredTooEarly);
    // The answer led to the rest of the output and the marker.
    EXPECT_TRUE(protocol.contains("removed"));
}

TEST_F(RunnerScripted, LateOutputOfAnEarlierCommandDoesNotTouchTheNextOne)
{
    // The first line is sent without waiting; its error text and marker only
    // come once the second line was sent.
    server.onLine([&](const QByteArray &line) {
        // The first line gets no reply of its own at the time it arrives.
        if (line.startsWith("first"))
            return;
        // The first command's error line and marker only arrive once the second line was sent, and
        // the second's own reply follows 80 ms later.
        server.send("first: error of the first command\r\n>>> DONE <<<\r\n" + ScriptedTelnetServer::Prompt());
        server.sendLater(80, ScriptedTelnetServer::ShellReply(line, "fine\r\n"));
    });
    EXPECT_TRUE(runner.RunRemoteCommand("first", false));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Sent);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(runner.RunRemoteCommand("second", true));
    // The error line belongs to the first command and must not count against the second.
    EXPECT_FALSE(runner.RemoteCommandError());
    EXPECT_GE(clock.elapsed(), 70); // the first command's marker did not end it
}

TEST_F(RunnerScripted, AbortEndsTheWaitAndTheNextCommandWaitsForItsOwnMarker)
{
    int commands = 0;
    bool secondMarkerSent = false;
    server.onLine([&](const QByteArray &line) {
        // The first command is aborted after 50 ms, and its marker still comes at 100 ms.
        if (++commands == 1) {
            server.send(line + "\r\n");
            QTimer::singleShot(50, [&] { runner.AbortRemoteCommand(); });
            // The interrupted command's marker shows up after all.
            server.sendLater(100, ">>> DONE <<<\r\n" + ScriptedTelnetServer::Prompt());
            return;
        }
        server.send(line + "\r\n");
        QTimer::singleShot(100, [&] {
            secondMarkerSent = true;
            server.send("ok\r\n>>> DONE <<<\r\n" + ScriptedTelnetServer::Prompt());
        });
    });
    EXPECT_FALSE(runner.RunRemoteCommand("sleep 100", true));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Aborted);
    // AbortCommand stays true after the aborted command returns.
    EXPECT_TRUE(runner.AbortCommand());
    EXPECT_FALSE(active) << "no marker will end an interrupted command";
    // The abort sends exactly one Ctrl-C byte.
    EXPECT_EQ(WaitFor(Until([&] { return server.ctrlC() == 1; }, 5000)), platform::WaitResult::Done);
    // Pumping 200 ms lets the aborted command's late marker arrive; the next command must then
    // wait for its own marker, 100 ms after its line.
    platform::PumpingDelay(200);

    EXPECT_TRUE(runner.RunRemoteCommand("true", true));
    EXPECT_TRUE(secondMarkerSent);
}

TEST_F(RunnerScripted, TimeOutInterruptsTheCommand)
{
    // The handler only echoes, so no marker ever comes and only the 200 ms timeout can end the
    // wait.
    server.onLine([&](const QByteArray &line) { server.send(line + "\r\n"); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runner.RunRemoteCommand("sleep 100", true, 200));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::TimedOut);
    EXPECT_FALSE(active);
    EXPECT_LT(clock.elapsed(), 3000);
    // A timeout also interrupts the remote command with one Ctrl-C.
    EXPECT_EQ(WaitFor(Until([&] { return server.ctrlC() == 1; }, 5000)), platform::WaitResult::Done);
}

TEST_F(RunnerScripted, DroppedConnectionEndsTheWaitAtOnce)
{
    server.onLine([&](const QByteArray &line) {
        // Some output arrives, then the server drops the connection 50 ms later.
        server.send(line + "\r\npartial output");
        QTimer::singleShot(50, [&] { server.drop(); });
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runner.RunRemoteCommand("cat /dev/zero", true, 60000));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Disconnected);
    EXPECT_FALSE(active);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(runner.TelnetConnected());
    EXPECT_EQ(log.last(), "Telnet Disconnected");
    // status and log both report the dropped connection.
    EXPECT_EQ(status, "Telnet not connected");

    // Nothing is sent on a closed connection.
    EXPECT_FALSE(runner.RunRemoteCommand("ls", true));
    // A closed connection gives NotConnected before anything is sent.
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::NotConnected);
}

TEST_F(RunnerScripted, RefusesEmptyLinesAndASecondCommandWhileOneRuns)
{
    const qsizetype before = server.raw().size();
    EXPECT_FALSE(runner.RunRemoteCommand("", true));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::EmptyLine);
    EXPECT_FALSE(runner.RunRemoteCommand("   ", true));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::EmptyLine);
    // Empty and blank lines are refused before anything is written: the server received no more
    // bytes.
    EXPECT_EQ(server.raw().size(), before);

    bool nested = true;
    RemoteCommandResult nestedResult = RemoteCommandResult::Done;
    server.onLine([&](const QByteArray &line) {
        // The reply comes 150 ms late, so the first command is still running when the nested call
        // is made at 50 ms.
        server.sendLater(150, ScriptedTelnetServer::ShellReply(line, ""));
    });
    QTimer::singleShot(50, [&] {
        nested = runner.RunRemoteCommand("ls", true);
        nestedResult = runner.lastResult();
    });
    EXPECT_TRUE(runner.RunRemoteCommand("sleep 1", true));
    EXPECT_FALSE(nested);
    EXPECT_EQ(nestedResult, RemoteCommandResult::Busy);
    // Only one line reached the server; the refused nested command sent nothing.
    EXPECT_EQ(server.lines().size(), 1);
}

TEST_F(RunnerScripted, NotWaitingReturnsAtOnceAndTheOutputStillArrives)
{
    server.onLine([&](const QByteArray &line) { server.sendLater(50, ScriptedTelnetServer::ShellReply(line, "late text\r\n")); });
    EXPECT_TRUE(runner.RunRemoteCommand("ls", false));
    EXPECT_EQ(runner.lastResult(), RemoteCommandResult::Sent);
    // The reply comes 50 ms later, so at return its text has not arrived yet.
    EXPECT_FALSE(protocol.contains("late text"));
    // DoneSeen turns true once the marker of the unawaited command arrives.
    EXPECT_EQ(WaitFor(Until([&] { return runner.DoneSeen(); }, 5000)), platform::WaitResult::Done);
    EXPECT_TRUE(protocol.contains("late text"));
}

TEST_F(RunnerScripted, FloodOfOutputKeepsTheProgramResponsive)
{
    // 10 MB in lines, then 10 MB without any line break, then the marker.
    const QByteArray lines = QByteArray("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde\r\n").repeated(160 * 1024);
    // Each line has 65 bytes (63 characters plus CRLF), so 160 times 1024 lines make 10,649,600
    // bytes; the blob adds 10,485,760 bytes with no line break.
    const QByteArray blob(10 * 1024 * 1024, 'x');
    server.onLine([&](const QByteArray &line) {
        server.send(line + "\r\n");
        server.send(lines);
        server.send(blob);
        server.send("\r\n>>> DONE <<<\r\n" + ScriptedTelnetServer::Prompt());
    });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // The 5 ms timer only ticks if the event loop keeps running while the runner waits.
    timer.start(5);
    qint64 received = 0;
    qint64 largestChunk = 0;
    QObject::connect(&session, &platform::TelnetSession::dataReceived, [&](const QByteArray &c) {
        received += c.size();
        largestChunk = std::max<qint64>(largestChunk, c.size());
    });
    EXPECT_TRUE(runner.RunRemoteCommand("cat big", true, 60000));
    EXPECT_GE(received, lines.size() + blob.size());
    // The session hands the data on in pieces of at most 64 KiB.
    EXPECT_LE(largestChunk, 64 * 1024);
    EXPECT_GT(ticks, 0);
    // Clearing protocol makes the next check see only the second command's output.
    protocol.clear();

    // And the connection goes on working.
    server.onLine([&](const QByteArray &line) { server.send(ScriptedTelnetServer::ShellReply(line, "after\r\n")); });
    EXPECT_TRUE(runner.RunRemoteCommand("true", true, 5000));
    EXPECT_TRUE(protocol.contains("after"));
}

TEST_F(RunnerScripted, InvalidTelnetSequencesAreTolerated)
{
    server.onLine([&](const QByteArray &line) {
        QByteArray junk;
        junk += line + "\r\n";
        junk += "\xff\x10";                   // IAC with an unknown command
        junk += "\xff\xfb\x63";               // WILL an unknown option
        junk += "\xff\xfd\x4d";               // DO an unknown option
        junk += "\xff\xfa\x58junk\xff\xf0";  // subnegotiation of an unknown option
        junk += "\xff\xf0";                   // SE without SB
        junk += "a\xff\xff" "b\r\n";          // an escaped 0xff data byte
        server.send(junk);
        server.sendLater(30, ">>> DONE <<<\r\n" + ScriptedTelnetServer::Prompt());
    });
    // data collects what the session passes on once telnet commands are stripped.
    QByteArray data;
    QObject::connect(&session, &platform::TelnetSession::dataReceived, [&](const QByteArray &c) { data += c; });
    EXPECT_TRUE(runner.RunRemoteCommand("cat odd", true, 5000));
    // The escaped 0xff arrives as a single data byte, and the subnegotiation's payload is dropped.
    EXPECT_TRUE(data.contains("a\xff" "b\r\n"));
    EXPECT_FALSE(data.contains("junk"));
    // The unknown option offered by WILL is refused with DONT, and the one asked for by DO with
    // WONT.
    EXPECT_TRUE(server.raw().contains("\xff\xfe\x63")); // DONT
    EXPECT_TRUE(server.raw().contains("\xff\xfc\x4d")); // WONT
}

TEST_F(RunnerScripted, NegotiatesWindowSizeAndTerminalType)
{
    server.send("\xff\xfd\x1f");              // DO NAWS
    server.send("\xff\xfd\x18");              // DO TTYPE
    server.send("\xff\xfa\x18\x01\xff\xf0");  // TTYPE SEND
    server.send("\xff\xfb\x01\xff\xfb\x03"); // WILL ECHO, WILL SGA
    // 80 columns are 0x00 0x50 and 25 rows 0x00 0x19, each value in two bytes, high byte first.
    const QByteArray naws80x25("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9);
    // The reply to TTYPE SEND uses 0x00, the IS code, followed by the name xterm.
    const QByteArray ttype = QByteArray("\xff\xfa\x18\x00", 4) + "xterm\xff\xf0";
    EXPECT_EQ(WaitFor(Until([&] { return server.raw().contains(naws80x25) && server.raw().contains(ttype); }, 5000)),
              platform::WaitResult::Done);
    EXPECT_TRUE(server.raw().contains("\xff\xfd\x01")); // DO ECHO
    EXPECT_TRUE(server.raw().contains("\xff\xfd\x03")); // DO SGA

    session.setWindowSize(100, 30);
    // After the resize the client sends 100 columns as 0x00 0x64 and 30 rows as 0x00 0x1e.
    const QByteArray naws100x30("\xff\xfa\x1f\x00\x64\x00\x1e\xff\xf0", 9);
    EXPECT_EQ(WaitFor(Until([&] { return server.raw().contains(naws100x30); }, 5000)),
              platform::WaitResult::Done);
}

TEST_F(RunnerScripted, AnswersTheCursorQueryUnlessAConsoleDoes)
{
    // The prompt of SetUp asked once; "root@ box:/# " leaves the cursor in
    // column 14. A query cut in two is answered as well.
    EXPECT_EQ(WaitFor(Until([&] { return server.raw().contains("\x1b[25;14R"); }, 5000)), platform::WaitResult::Done);
    // After "\r\nab" the cursor stands in column 3, and the query is cut between "\x1b[" and "6n".
    server.send("\r\nab\x1b[");
    server.sendLater(30, "6n");
    EXPECT_EQ(WaitFor(Until([&] { return server.raw().contains("\x1b[25;3R"); }, 5000)), platform::WaitResult::Done);

    session.setAnswerCursorQueries(false);
    const qsizetype before = server.raw().size();
    server.send("\x1b[6n");
    platform::PumpingDelay(100);
    // With answering turned off, no byte reaches the server within 100 ms.
    EXPECT_EQ(server.raw().size(), before);
}

} // namespace
