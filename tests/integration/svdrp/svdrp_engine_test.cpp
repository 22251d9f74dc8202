#include "scripted_svdrp_server.h"
#include "svdrp/svdrp_commands.h"

#include "platform/wait.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <gtest/gtest.h>

namespace {

constexpr int TickMs = 20;
// A time-out (in ticks) that a healthy exchange never reaches, even on a busy machine.
constexpr int Ample = 250;

// An engine on a scripted server with short ticks, recording the protocol,
// the hourglass and every handler call with the reply it saw.
struct EngineFixture : ::testing::Test
{
    struct Handled
    {
        int code;
        QStringList reply;
        bool failed;
        bool hasArgument;
    };

    ScriptedSvdrpServer server;
    SvdrpCommandEngine engine{1000};
    QStringList protocol;
    bool busy = false;
    QList<Handled> handled;

    EngineFixture()
    {
        engine.BoxAddress = QStringLiteral("127.0.0.1");
        engine.BoxSvdrpPort = server.port();
        engine.setTickInterval(TickMs);
        QObject::connect(&engine, &SvdrpCommandEngine::protocolLine, [this](const QString &l) { protocol << l; });
        QObject::connect(&engine, &SvdrpCommandEngine::busyChanged, [this](bool b) { busy = b; });
        for (int code = 0; code < SvdrpCommandCount; ++code)
            engine.setHandler(code, [this, code] { record(code); });
    }

    void record(int code)
    {
        handled.append({code, engine.SvdrpReply, engine.CommandFailed, engine.CommandHasArgument});
    }

    void waitIdle(int timeoutMs = 10000)
    {
        waitUntil([this] { return engine.ReplyCountdown == 0; }, timeoutMs);
    }
};

} // namespace

TEST_F(EngineFixture, StartSendsLogsAndDispatchesToTheHandlerOfItsCode)
{
    struct StartCase
    {
        int code;
        QString argument;
        QByteArray expectedLine; // empty: nothing goes out
        bool hasArgument;
    };
    const QList<StartCase> cases = {
        {SvdrpStat, "  disk ", "STAT disk", true},
        {SvdrpLstc, "", "LSTC", false},
        {SvdrpLste, " 5", "LSTE 5", true},
        {SvdrpLsteSearch, "   ", "LSTE", false},
        {SvdrpHitk, "Menu", "HITK Menu", true},
        {13, "x", "", false},
        {-1, "", "", false},
    };
    server.answer = [](const QByteArray &command) {
        return ScriptedSvdrpServer::Answer{"250 reply to " + command + "\r\n"};
    };
    for (const StartCase &c : cases) {
        SCOPED_TRACE(c.expectedLine.constData());
        server.commands.clear();
        protocol.clear();
        handled.clear();
        engine.StartSvdrpCommand(c.code, c.argument, Ample);
        if (c.expectedLine.isEmpty()) {
            EXPECT_EQ(engine.ReplyCountdown, 0);
            platform::PumpingDelay(3 * TickMs);
            EXPECT_TRUE(server.commands.isEmpty());
            EXPECT_TRUE(protocol.isEmpty());
            EXPECT_TRUE(handled.isEmpty());
            continue;
        }
        EXPECT_EQ(engine.PendingCommand, c.code);
        EXPECT_EQ(engine.PendingCommandLine, QString::fromLatin1(c.expectedLine));
        EXPECT_EQ(engine.ReplyCountdown, Ample);
        EXPECT_TRUE(busy);
        waitIdle();
        EXPECT_FALSE(busy);
        EXPECT_EQ(protocol, QStringList{"CMD: " + QString::fromLatin1(c.expectedLine)});
        EXPECT_EQ(server.commands, QList<QByteArray>{c.expectedLine});
        ASSERT_EQ(handled.size(), 1);
        EXPECT_EQ(handled[0].code, c.code);
        EXPECT_EQ(handled[0].reply, QStringList{"250 reply to " + QString::fromLatin1(c.expectedLine)});
        EXPECT_FALSE(handled[0].failed);
        EXPECT_EQ(handled[0].hasArgument, c.hasArgument);
        EXPECT_TRUE(engine.CommandDone);
    }
}

TEST_F(EngineFixture, SilenceTimesOutWithoutHandlerAndTheLateReplyIsNeverDispatched)
{
    // The first command's reply comes long after its two ticks, but within
    // the exchange's own line time-out, so the thread does deliver it late.
    server.answer = [](const QByteArray &command) {
        if (command == "LSTE 1")
            return ScriptedSvdrpServer::Answer{"215 late guide\r\n", 400};
        return ScriptedSvdrpServer::Answer{"250 1 tuned\r\n", 0};
    };
    engine.StartSvdrpCommand(SvdrpLste, "1", 2);
    waitIdle();
    EXPECT_TRUE(engine.CommandFailed);
    EXPECT_FALSE(busy);
    EXPECT_TRUE(handled.isEmpty());

    engine.StartSvdrpCommand(SvdrpChan, "", Ample);
    // Both exchanges end (two quits) while the CHAN countdown is still far
    // from its end; give the late delivery time to arrive.
    waitUntil([this] { return server.quits == 2; }, 10000);
    waitIdle();
    platform::PumpingDelay(3 * TickMs);

    ASSERT_EQ(handled.size(), 1);
    EXPECT_EQ(handled[0].code, SvdrpChan);
    EXPECT_EQ(handled[0].reply, QStringList{"250 1 tuned"});
    EXPECT_EQ(engine.SvdrpReply, QStringList{"250 1 tuned"});
    EXPECT_FALSE(engine.CommandFailed);
    EXPECT_TRUE(engine.SvdrpErrors.isEmpty());
}

TEST_F(EngineFixture, FailedExchangeIsHandledAndLeavesNoCountdownBehind)
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    engine.BoxSvdrpPort = probe.serverPort();
    probe.close();

    engine.StartSvdrpCommand(SvdrpLstc, "", Ample);
    waitIdle();
    EXPECT_EQ(engine.ReplyCountdown, 0);
    ASSERT_EQ(handled.size(), 1) << "the handler runs on the empty reply";
    EXPECT_TRUE(handled[0].reply.isEmpty());
    EXPECT_TRUE(handled[0].failed);
    ASSERT_EQ(engine.SvdrpErrors.size(), 1);
    EXPECT_TRUE(engine.SvdrpErrors[0].startsWith("ERROR SVDRP: ConnectionRefusedError "));

    // The next start is not held up by the failed one.
    engine.BoxSvdrpPort = server.port();
    engine.StartSvdrpCommand(SvdrpStat, "disk", Ample);
    waitIdle();
    ASSERT_EQ(handled.size(), 2);
    EXPECT_EQ(handled[1].reply, QStringList{"250 ok"});
    EXPECT_FALSE(handled[1].failed);
    EXPECT_EQ(engine.SvdrpErrors.size(), 1) << "error lines are kept, never cleared";
}

TEST_F(EngineFixture, StartsWaitingBehindAPendingCommandGoOutInTheOrderMade)
{
    server.answer = [](const QByteArray &) { return ScriptedSvdrpServer::Answer{"250 ok\r\n", 30}; };
    engine.StartSvdrpCommand(SvdrpHitk, "Menu", Ample);
    // B waits for the pending command; while it waits, C and D are started
    // from nested events and wait inside B's wait.
    QTimer::singleShot(0, [this] {
        QTimer::singleShot(0, [this] { engine.StartSvdrpCommand(SvdrpHitk, "Down", Ample); });
        engine.StartSvdrpCommand(SvdrpHitk, "Up", Ample);
    });
    engine.StartSvdrpCommand(SvdrpHitk, "Ok", Ample);
    waitIdle();
    waitUntil([this] { return handled.size() == 4 && engine.ReplyCountdown == 0; }, 10000);
    EXPECT_EQ(server.commands, (QList<QByteArray>{"HITK Menu", "HITK Ok", "HITK Up", "HITK Down"}));
    EXPECT_EQ(handled.size(), 4);
}

TEST_F(EngineFixture, HandlerFollowUpsKeepTheChannelListOrder)
{
    // The channel-list handler asks for the current channel and the timers;
    // the current channel's handler asks for that channel's guide, which goes
    // out before the waiting timer request.
    server.answer = [](const QByteArray &command) {
        if (command == "CHAN")
            return ScriptedSvdrpServer::Answer{"250 2 ZDF\r\n"};
        return ScriptedSvdrpServer::Answer{"250 ok\r\n"};
    };
    engine.setHandler(SvdrpLstc, [this] {
        record(SvdrpLstc);
        engine.StartSvdrpCommand(SvdrpChan, "", Ample);
        engine.StartSvdrpCommand(SvdrpLstt, "", Ample);
    });
    engine.setHandler(SvdrpChan, [this] {
        record(SvdrpChan);
        engine.StartSvdrpCommand(SvdrpLste, "2", Ample);
    });
    engine.StartSvdrpCommand(SvdrpLstc, "", Ample);
    waitUntil([this] { return handled.size() == 4 && engine.ReplyCountdown == 0; }, 10000);
    EXPECT_EQ(server.commands, (QList<QByteArray>{"LSTC", "CHAN", "LSTE 2", "LSTT"}));
    ASSERT_EQ(handled.size(), 4);
    EXPECT_EQ(handled[3].code, SvdrpLstt);
    EXPECT_FALSE(busy);
}

TEST_F(EngineFixture, BlockingSendReturnsAfterHandlingOrTimeOut)
{
    server.answer = [](const QByteArray &command) {
        if (command == "CHAN 9")
            return ScriptedSvdrpServer::Answer{"250 9 arte\r\n", 40};
        return ScriptedSvdrpServer::Answer{""}; // silence
    };
    engine.SendSvdrpCommand(SvdrpChan, "9", Ample);
    ASSERT_EQ(handled.size(), 1);
    EXPECT_EQ(handled[0].reply, QStringList{"250 9 arte"});
    EXPECT_EQ(engine.ReplyCountdown, 0);

    engine.SendSvdrpCommand(SvdrpLste, "9 now", 3);
    EXPECT_EQ(handled.size(), 1) << "a timed-out command is not handled";
    EXPECT_TRUE(engine.CommandFailed);
    EXPECT_EQ(engine.ReplyCountdown, 0);

    engine.SendSvdrpCommand(42, "x", 3); // not in the table: returns at once
    EXPECT_EQ(server.commands, (QList<QByteArray>{"CHAN 9", "LSTE 9 now"}));
}

// An engine that goes while its exchange still waits for the greeting does
// not leave the worker thread behind: the exchange has ended (its connection
// is closed) by the time the engine is gone.
TEST(EngineLifetime, WaitsForItsRunningExchange)
{
    QTcpServer silent; // accepts and never greets
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto engine = std::make_unique<SvdrpCommandEngine>(1000);
    engine->BoxAddress = QStringLiteral("127.0.0.1");
    engine->BoxSvdrpPort = silent.serverPort();
    engine->GreetingLineTimeout = 1500;
    engine->StartSvdrpCommand(SvdrpChan, QString(), 10);
    ASSERT_TRUE(silent.waitForNewConnection(5000));
    QTcpSocket *peer = silent.nextPendingConnection();
    ASSERT_NE(peer, nullptr);

    engine.reset();
    // the worker closed its socket before the engine's destructor returned
    EXPECT_TRUE(peer->state() == QAbstractSocket::UnconnectedState || peer->waitForDisconnected(300));
}
