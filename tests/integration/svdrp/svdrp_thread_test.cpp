/*
 * Runs TVdrSvdrpThread against a ScriptedSvdrpServer on the loopback interface and checks what the
 * thread leaves in its caller's targets. runExchange points one thread at the fields of an
 * Outcome, starts it with Resume and pumps events until the done flag is set. Each test then
 * compares the reply, the error lines and both flags with what the server recorded: the commands
 * it received, how many quits it got, and whether a command arrived while the greeting was still
 * being sent. Table-driven cases cover line framing and time-outs, failure classes, the character
 * set taken from the greeting, a very long reply, and delivery with no targets or with a deleted
 * owner.
 */
#include "scripted_svdrp_server.h"
#include "svdrp/svdrp_thread.h"

#include "platform/wait.h"

#include <QHostAddress>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// What the caller of one exchange sees on its thread.
struct Outcome : QObject
{
    // The thread writes the reply lines here through ResultTarget; runExchange seeds it with
    // "stale", so an empty reply after a failure shows the thread cleared it rather than leaving
    // it alone.
    QStringList reply;
    QStringList errors;
    bool done = false;
    // Set together with done when the exchange ends in an error, in which case errors holds
    // exactly one line.
    bool failed = false;
};

// The line time-out applies to each reply line and the greeting time-out to each greeting line;
// the defaults of 600 and 300 ms are what the time-out cases below are measured against.
std::unique_ptr<Outcome> runExchange(int port, const QString &request, int replyLineTimeoutMs = 600,
                                     int greetingLineTimeoutMs = 300)
{
    auto outcome = std::make_unique<Outcome>();
    outcome->reply = QStringList{"stale"};
    auto *thread = new TVdrSvdrpThread(outcome.get(), replyLineTimeoutMs);
    thread->SetSvdrpHost(QStringLiteral("127.0.0.1"));
    thread->SetSvdrpPort(port);
    thread->RequestText = request;
    thread->GreetingLineTimeout = greetingLineTimeoutMs;
    thread->ResultTarget = &outcome->reply;
    thread->ErrorTarget = &outcome->errors;
    thread->DoneFlag = &outcome->done;
    thread->FailedFlag = &outcome->failed;
    // Every target is set before Resume, so the thread sees all of them from the moment it starts.
    thread->Resume();
    // The result of the wait is ignored, so after ten seconds the caller gets an Outcome whose
    // done may still be false; each test checks done itself.
    waitUntil([&] { return outcome->done; }, 10000);
    return outcome;
}

// Binding to port 0 lets the system pick a free port; once the listener is closed, a connection to
// that port is refused unless something else takes it in the meantime.
quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// greeting lists the chunks the server sends before it reads a command (empty means it sends
// nothing), and answer is what it sends back after the command.
struct ExchangeCase
{
    const char *name;
    QList<std::pair<int, QByteArray>> greeting;
    ScriptedSvdrpServer::Answer answer;
    QStringList expectedReply;
    const char *expectedError; // class name in the error line; nullptr for success
};

} // namespace

// Where a reply ends without a final line (the peer goes silent for longer than the line time-out,
// or a line of exactly four characters such as "250-" arrives), the thread appends "#END" and
// stops reading. The invalid UTF-8 case shows that valid sequences are decoded while stray bytes
// such as 0xE9 and 0xFF become the code points of the same value.
TEST(SvdrpThread, ExchangesFollowTheLineRules)
{
    // The greeting ends in "UTF-8", which makes the thread use UTF-8 in both directions.
    const QByteArray hello = "220 box SVDRP VideoDiskRecorder 2.6.0; UTF-8\r\n";
    const QList<ExchangeCase> cases = {
        {"multi-line greeting, one-line reply",
         {{0, "220-first\r\n"}, {80, "220-second\r\n"}, {80, "220 last; UTF-8\r\n"}},
         {"250 12% used\r\n"},
         {"250 12% used"},
         nullptr},
        {"error reply of one line", {{0, hello}}, {"550 Unknown channel\r\n"}, {"550 Unknown channel"}, nullptr},
        {"multi-line reply in order",
         {{0, hello}},
         {"250-1 Das Erste\r\n250-2 ZDF\r\n250 3 arte\r\n"},
         {"250-1 Das Erste", "250-2 ZDF", "250 3 arte"},
         nullptr},
        {"four-character line ends the reply",
         {{0, hello}},
         {"250-a line\r\n250-\r\n250 never read\r\n"},
         {"250-a line", "#END"},
         nullptr},
        {"silence after the command", {{0, hello}}, {""}, {"#END"}, nullptr},
        {"reply trickles in within the line time-out",
         {{0, hello}},
         {"250 slow but in time\r\n", 150},
         {"250 slow but in time"},
         nullptr},
        {"reply later than the line time-out", {{0, hello}}, {"250 too late\r\n", 1500}, {"#END"}, nullptr},
        {"short greeting line", {{0, "22\r\n"}}, {"250 ok\r\n"}, {"250 ok"}, nullptr},
        {"silent greeting", {}, {"250 ok\r\n"}, {"250 ok"}, nullptr},
        {"LF without CR", {{0, "220 box\n"}}, {"250-a\n250 b\n"}, {"250-a", "250 b"}, nullptr},
        {"invalid UTF-8 kept byte for byte",
         {{0, hello}},
         {"250 caf\xE9 \xC3\xBC \xFF\r\n"},
         {QStringLiteral("250 caf\u00E9 \u00FC \u00FF")},
         nullptr},
        {"connection closed in the middle of the reply",
         {{0, hello}},
         {"250-partial\r\n", 0, true},
         {"250-partial"},
         "RemoteHostClosedError"},
    };

    // Each case gets a fresh server, so the commands and quit counts checked below belong to that
    // case alone.
    for (const ExchangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSvdrpServer server;
        server.greeting = c.greeting;
        server.answer = [&](const QByteArray &) { return c.answer; };

        auto outcome = runExchange(server.port(), QStringLiteral("STAT disk"));
        // In error cases the condition is true at once, because no quit is expected there; in the
        // others this waits for the quit, which can arrive after done is set.
        waitUntil([&] { return server.quits > 0 || c.expectedError; }, 2000);

        EXPECT_TRUE(outcome->done);
        EXPECT_EQ(outcome->reply, c.expectedReply);
        // Exactly one command, even after a three-line greeting, and none sent while the greeting
        // was still coming in.
        EXPECT_EQ(server.commands, QList<QByteArray>{"STAT disk"});
        EXPECT_FALSE(server.commandDuringGreeting);
        EXPECT_EQ(outcome->failed, c.expectedError != nullptr);
        if (c.expectedError) {
            ASSERT_EQ(outcome->errors.size(), 1);
            // An error line has the form "ERROR SVDRP: <class> " followed by more text.
            EXPECT_TRUE(outcome->errors[0].startsWith(QStringLiteral("ERROR SVDRP: ") + c.expectedError + " "))
                << outcome->errors[0].toStdString();
        } else {
            EXPECT_TRUE(outcome->errors.isEmpty());
            EXPECT_EQ(server.quits, 1) << "quit goes out after the reply";
        }
    }
}

// Every failure sets done and failed, delivers one error line, leaves the reply empty and sends no
// command at all.
TEST(SvdrpThread, FailuresAreDeliveredWithBothFlags)
{
    struct FailureCase
    {
        const char *name;
        bool closeAtOnce;
        QString request;
        const char *errorClass;
    };
    const QList<FailureCase> cases = {
        {"refused port", false, "LSTC", "ConnectionRefusedError"},
        {"server closes at once", true, "LSTC", "RemoteHostClosedError"},
        {"line break in the request", false, "NEWT 1:1:x\r\nDELT 1", "InvalidRequestError"},
        {"port beyond 65535", false, "LSTC", "InvalidPortError"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSvdrpServer server;
        server.closeAtOnce = c.closeAtOnce;
        const QString name = c.name;
        // The port is out of range yet equals the server's port modulo 65536: for example 65536 +
        // 40000 = 105536. A thread that truncated it to 16 bits would reach the server instead of
        // reporting InvalidPortError.
        const int port = name == "refused port" ? refusedPort()
            : name == "port beyond 65535"      ? 65536 + server.port() // would wrap onto the server
                                               : server.port();

        auto outcome = runExchange(port, c.request);
        EXPECT_TRUE(outcome->done);
        EXPECT_TRUE(outcome->failed);
        EXPECT_TRUE(outcome->reply.isEmpty()) << outcome->reply.join('|').toStdString();
        ASSERT_EQ(outcome->errors.size(), 1);
        EXPECT_TRUE(outcome->errors[0].startsWith(QStringLiteral("ERROR SVDRP: ") + c.errorClass + " "))
            << outcome->errors[0].toStdString();
        EXPECT_TRUE(server.commands.isEmpty());
    }
}

// The character set named at the end of the greeting decides how the command is encoded and how
// the reply is decoded. The server echoes the command's raw bytes (from offset 5, after "NEWT ")
// and then the two UTF-8 bytes of "ü". Under UTF-8 these come back as one "ü"; under the
// single-byte set each byte becomes its own character.
TEST(SvdrpThread, CharacterSetFollowsTheGreeting)
{
    const QString title = QStringLiteral("NEWT 1:1:2026-12-24:2015:2145:50:99:Gr\u00FC\u00DFe:");
    struct Case
    {
        const char *name;
        QByteArray greeting;
        QByteArray expectedCommand;
        QString expectedEcho;
    };
    const QList<Case> cases = {
        {"UTF-8", "220 box SVDRP VideoDiskRecorder 2.6.0; Sun Dec 13 20:00:00 2026; UTF-8\r\n",
         "NEWT 1:1:2026-12-24:2015:2145:50:99:Gr\xC3\xBC\xC3\x9F" "e:", "250 " + title.mid(5) + QStringLiteral(" \u00FC")},
        {"single-byte set", "220 box SVDRP VideoDiskRecorder 1.6.0; Sun Dec 13 20:00:00 2026; ISO-8859-15\r\n",
         "NEWT 1:1:2026-12-24:2015:2145:50:99:Gr\xFC\xDF" "e:", "250 " + title.mid(5) + QStringLiteral(" \u00C3\u00BC")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSvdrpServer server;
        server.greeting = {{0, c.greeting}};
        server.answer = [](const QByteArray &command) {
            // the command's bytes echoed, then a UTF-8 "ü"
            return ScriptedSvdrpServer::Answer{"250 " + command.mid(5) + " \xC3\xBC\r\n"};
        };
        auto outcome = runExchange(server.port(), title);
        EXPECT_FALSE(outcome->failed);
        EXPECT_EQ(server.commands, QList<QByteArray>{c.expectedCommand});
        EXPECT_EQ(outcome->reply, QStringList{c.expectedEcho});
    }

    // A character the single-byte set cannot hold is refused, not replaced.
    ScriptedSvdrpServer server;
    server.greeting = {{0, "220 box SVDRP VideoDiskRecorder 1.6.0; Sun Dec 13 20:00:00 2026; ISO-8859-1\r\n"}};
    // The euro sign has no code in ISO-8859-1, so the request fails before anything is written to
    // the socket.
    auto outcome = runExchange(server.port(), QStringLiteral("NEWT 1:1:2026-12-24:2015:2145:50:99:5 \u20AC:"));
    EXPECT_TRUE(outcome->failed);
    ASSERT_EQ(outcome->errors.size(), 1);
    EXPECT_TRUE(outcome->errors[0].startsWith("ERROR SVDRP: InvalidRequestError "));
    EXPECT_TRUE(server.commands.isEmpty());
}

TEST(SvdrpThread, HundredThousandLinesArriveWhole)
{
    // The reply is 99999 continuation lines plus one final "215 " line; the line time-out is
    // raised to 2000 ms for this case.
    constexpr int Lines = 100000;
    QByteArray reply;
    for (int i = 1; i < Lines; ++i)
        reply += "215-E " + QByteArray::number(i) + " 1797184800 3600 4E 7\r\n";
    reply += "215 End of EPG data\r\n";
    ScriptedSvdrpServer server;
    server.answer = [&](const QByteArray &) { return ScriptedSvdrpServer::Answer{reply}; };

    auto outcome = runExchange(server.port(), QStringLiteral("LSTE"), 2000);
    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(outcome->failed);
    // Exactly Lines entries: a reply that ends in a proper final line gets no "#END" added.
    ASSERT_EQ(outcome->reply.size(), Lines);
    EXPECT_EQ(outcome->reply[0], "215-E 1 1797184800 3600 4E 7");
    // Index Lines - 2, which is 99998, holds the line built when i was 99999.
    EXPECT_EQ(outcome->reply[Lines - 2], "215-E 99999 1797184800 3600 4E 7");
    EXPECT_EQ(outcome->reply.last(), "215 End of EPG data");
}

TEST(SvdrpThread, RunsWithoutTargetsAndDropsDeliveryToAGoneOwner)
{
    ScriptedSvdrpServer server;
    // The 100 ms delay before each answer leaves time to delete the owner before its reply
    // arrives.
    server.answer = [](const QByteArray &) { return ScriptedSvdrpServer::Answer{"250 ok\r\n", 100}; };

    // No targets at all: the exchange still runs to its "quit".
    auto *bare = new TVdrSvdrpThread(nullptr, 1000);
    bare->SetSvdrpHost("127.0.0.1");
    bare->SetSvdrpPort(server.port());
    bare->RequestText = "HITK Menu";
    bare->Resume();

    // Owner gone before the reply: the queued delivery must not touch it.
    auto *owner = new Outcome;
    auto *thread = new TVdrSvdrpThread(owner, 1000);
    thread->SetSvdrpHost("127.0.0.1");
    thread->SetSvdrpPort(server.port());
    thread->RequestText = "HITK Ok";
    thread->ResultTarget = &owner->reply;
    thread->DoneFlag = &owner->done;
    bool ownerGone = false;
    QObject::connect(owner, &QObject::destroyed, [&] { ownerGone = true; });
    thread->Resume();
    // The owner is deleted right after Resume, while its thread is still waiting for the delayed
    // reply.
    delete owner;

    waitUntil([&] { return server.quits == 2; }, 5000);
    platform::PumpingDelay(50); // let the queued deliveries run (and be dropped)
    EXPECT_TRUE(ownerGone);
    EXPECT_EQ(server.quits, 2);
    QList<QByteArray> sent = server.commands;
    // Both threads run at the same time, so the order in which their commands reach the server is
    // not fixed; sorting makes the comparison independent of it.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (QList<QByteArray>{"HITK Menu", "HITK Ok"}));
}
