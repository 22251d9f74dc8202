// The FTP client against a scripted server: the faults and orders that a
// real server does not produce on demand.
#include "platform/ftp_client.h"
#include "scripted_ftp_server.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/socket.h>

using platform::FtpClient;
using Outcome = platform::FtpClient::Outcome;

namespace {

// Like the pattern in the receiver test, but without a seed; the i / 251 term shifts the pattern
// every 251 bytes, so blocks do not repeat every 256 bytes.
QByteArray Pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// RETR appended to `into`.
Outcome DownloadInto(FtpClient &ftp, const QByteArray &name, QByteArray &into)
{
    // QBuffer writes into the caller's array through the pointer, so the downloaded bytes land in
    // into itself.
    QBuffer buffer(&into);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    return ftp.retrieve(name, &buffer);
}

class ScriptedFtp : public ::testing::Test
{
protected:
    // The three connections record each command line the client reports, each reply line and each
    // session close, for the tests to inspect afterwards.
    void SetUp() override
    {
        client.setReplyTimeout(2000);
        QObject::connect(&client, &FtpClient::commandSent, [this](const QByteArray &l) { sent.append(l); });
        QObject::connect(&client, &FtpClient::replyLine, [this](const QByteArray &l) { received.append(l); });
        QObject::connect(&client, &FtpClient::sessionClosed, [this] { ++closedEvents; });
    }

    bool login(bool passive = true)
    {
        // Logs in to the scripted server on the local address; passive chooses PASV, and false
        // chooses active data connections.
        return client.connectToHost("127.0.0.1", server.port(), "root", "secret", passive);
    }

    Outcome download(const QByteArray &name, QByteArray &into) { return DownloadInto(client, name, into); }

    // server is declared before client, so members are destroyed in reverse order and the client
    // goes first while the server still exists.
    ScriptedFtpServer server;
    FtpClient client;
    QList<QByteArray> sent, received;
    int closedEvents = 0;
};

// Passive uses PASV; Active and ActiveEarly both run in active mode, and ActiveEarly also sets
// connectOnPort on the server.
enum class Mode { Passive, Active, ActiveEarly };

class ScriptedFtpModes : public ScriptedFtp, public ::testing::WithParamInterface<Mode>
{
};

} // namespace

TEST_P(ScriptedFtpModes, TransfersAndListsInBothModes)
{
    const bool passive = GetParam() == Mode::Passive;
    server.connectOnPort = GetParam() == Mode::ActiveEarly;
    ASSERT_TRUE(login(passive));
    const QByteArray content = Pattern(3 * 1024 * 1024 + 17);
    server.files["big.bin"] = content;
    // The listing lines end in CRLF; list must return them without line ends and without a
    // trailing empty entry.
    server.listing = "total 1\r\n-rw-r--r--    1 0        0         3145745 Mar  5 07:30 big.bin\r\n";

    QByteArray got;
    EXPECT_EQ(download("big.bin", got), Outcome::Done);
    EXPECT_EQ(got, content);

    const auto lines = client.list("-al");
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (QList<QByteArray>{"total 1", "-rw-r--r--    1 0        0         3145745 Mar  5 07:30 big.bin"}));

    QByteArray up = Pattern(1000);
    QBuffer source(&up);
    source.open(QIODevice::ReadOnly);
    EXPECT_EQ(client.store("up.bin", &source), Outcome::Done);
    QByteArray more("tail");
    QBuffer tail(&more);
    tail.open(QIODevice::ReadOnly);
    EXPECT_EQ(client.store("up.bin", &tail, true), Outcome::Done);
    EXPECT_EQ(server.files.value("up.bin"), up + "tail");
    EXPECT_EQ(client.size("up.bin"), 1004);
    EXPECT_EQ(client.size("missing"), -1);
    // In passive mode PASV must appear in the log; in active mode PASV must not appear, so the
    // check falls on APPE instead, which shows that the append used APPE.
    EXPECT_TRUE(server.commands.contains(passive ? QByteArray("PASV") : QByteArray("APPE up.bin")));
    EXPECT_EQ(server.commands.contains("PASV"), passive);
    // After a successful quit the client reports itself disconnected.
    EXPECT_TRUE(client.quit());
    EXPECT_FALSE(client.isConnected());
}

INSTANTIATE_TEST_SUITE_P(PassiveAndActive, ScriptedFtpModes,
                         ::testing::Values(Mode::Passive, Mode::Active, Mode::ActiveEarly));

TEST_F(ScriptedFtp, PasswordIsMaskedAndLoginFailuresReported)
{
    // sent holds the lines as the client reports them, with the password masked as PASS ***;
    // server.commands holds what really went over the connection.
    ASSERT_TRUE(login());
    EXPECT_TRUE(sent.contains("PASS ***"));
    for (const QByteArray &line : sent + received)
        EXPECT_FALSE(line.contains("secret")) << line.constData();
    EXPECT_TRUE(server.commands.contains("PASS secret"));

    ScriptedFtpServer refusing;
    // This server answers every PASS with 530, so the login must fail with that code and no
    // sessionConnected signal.
    refusing.on("PASS", [&](const QByteArray &) { refusing.reply("530 wrong"); });
    FtpClient other;
    int up = 0;
    QObject::connect(&other, &FtpClient::sessionConnected, [&] { ++up; });
    EXPECT_FALSE(other.connectToHost("127.0.0.1", refusing.port(), "root", "bad", true));
    EXPECT_EQ(other.lastReplyCode(), 530);
    EXPECT_FALSE(other.isConnected());
    EXPECT_EQ(up, 0);

    // Listening on port 0 picks a free port; closing it at once leaves a local port that refuses
    // connections.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    // The same client is used after its refused login, so a failed attempt must leave it fit to
    // try again.
    EXPECT_FALSE(other.connectToHost("127.0.0.1", port, "root", "x", true));
    EXPECT_FALSE(other.isConnected());
}

TEST_F(ScriptedFtp, ConnectedHandlerMayMakeRequests)
{
    std::optional<QByteArray> folder;
    // pwd is called from inside the sessionConnected handler, so by then the client must already
    // accept new requests; the server's root is /.
    QObject::connect(&client, &FtpClient::sessionConnected, [&] { folder = client.pwd(); });
    ASSERT_TRUE(login());
    EXPECT_EQ(folder, QByteArray("/"));
    EXPECT_FALSE(client.isBusy());
}

TEST_F(ScriptedFtp, MultiLineAndPreliminaryReplies)
{
    // Only "220 ready" ends the greeting, because it has the code followed by a space; "220-123
    // not the end" and " 220 still not" are inner lines.
    server.greeting = "220-Welcome\r\n220-123 not the end\r\n 220 still not\r\n220 ready";
    server.on("PWD", [&](const QByteArray &) { server.reply("257-\"/first\" is here\r\n257 \"/first\" done"); });
    // The indented " 999 inner" is text inside the reply, so the size comes from the final line,
    // 42.
    server.on("SIZE", [&](const QByteArray &) { server.reply("213-Status\r\n 999 inner\r\n213 42"); });
    // 120 is a preliminary reply, so the client keeps waiting and takes the 200 as the answer to
    // NOOP.
    server.on("NOOP", [&](const QByteArray &) { server.reply("120 soon\r\n200-fine\r\n200 ok"); });
    server.files["f"] = "hello";
    // The 150 and 226 replies of the transfer are multi-line too; the final NOOP checks that their
    // inner lines were not taken as answers to later commands.
    server.on("RETR", [&](const QByteArray &) {
        server.reply("150-Opening\r\n150 (5 bytes)");
        server.withData([&](QTcpSocket *s) {
            s->write("hello");
            s->disconnectFromHost();
            server.reply("226-Done\r\n226 bye");
        });
    });
    ASSERT_TRUE(login());
    EXPECT_TRUE(received.contains("220-123 not the end"));
    EXPECT_EQ(client.pwd(), QByteArray("/first"));
    EXPECT_EQ(client.size("f"), 42);
    EXPECT_TRUE(client.noop());
    EXPECT_EQ(client.lastReplyCode(), 200);
    QByteArray got;
    EXPECT_EQ(download("f", got), Outcome::Done);
    EXPECT_EQ(got, "hello");
    EXPECT_TRUE(client.noop()) << "replies stay in step after multi-line transfer replies";
}

TEST_F(ScriptedFtp, PwdRepliesWithDoubledQuotes)
{
    server.folders.insert("/say \"hi\"");
    ASSERT_TRUE(login());
    EXPECT_TRUE(client.cwd("/say \"hi\""));
    EXPECT_EQ(client.pwd(), QByteArray("/say \"hi\""));
    // In a PWD reply, a doubled quote inside the quotes stands for one quote, so /a""b"" gives
    // /a"b"; a reply without quotes, or with an unclosed quote, gives nullopt.
    EXPECT_EQ(platform::ParsePwdReply("257 \"/a\"\"b\"\"\" x"), QByteArray("/a\"b\""));
    EXPECT_EQ(platform::ParsePwdReply("257 no quotes"), std::nullopt);
    EXPECT_EQ(platform::ParsePwdReply("257 \"/open"), std::nullopt);
}

TEST_F(ScriptedFtp, CheckedFolderChangesInAWalk)
{
    ASSERT_TRUE(login());
    // Relative names are joined to the tracked folder, so a, then b, gives /a/b, and cdup drops
    // the last part.
    EXPECT_TRUE(client.cwd("a"));
    EXPECT_EQ(client.currentFolder(), "/a");
    EXPECT_FALSE(client.cwd("missing"));
    EXPECT_EQ(client.lastReplyCode(), 550);
    EXPECT_EQ(client.currentFolder(), "/a") << "a refused CWD leaves the server where it was";
    EXPECT_TRUE(client.cwd("b"));
    EXPECT_EQ(client.currentFolder(), "/a/b");
    EXPECT_TRUE(client.cdup());
    EXPECT_EQ(client.currentFolder(), "/a");
    EXPECT_TRUE(client.cwd("/"));
    EXPECT_TRUE(client.cdup()) << "the root's parent is the root";

    // A server that answers 250 but stays put is caught by the PWD check.
    server.on("CWD", [&](const QByteArray &) { server.reply("250 sure"); });
    // The reply claims success, but PWD still reports /, so cwd fails and currentFolder keeps /.
    EXPECT_FALSE(client.cwd("a"));
    EXPECT_EQ(client.currentFolder(), "/");
    EXPECT_FALSE(client.errorString().isEmpty());
}

TEST_F(ScriptedFtp, BrokenDownloadsAreFailures)
{
    using Serve = std::function<void(ScriptedFtpServer &, QTcpSocket *, const QByteArray &)>;
    // what names the case in the trace; serve acts on the data socket with the first 50000 bytes;
    // connectionStays says whether the control session must survive.
    struct Case
    {
        const char *what;
        Serve serve;
        bool connectionStays;
    };
    const QList<Case> cases = {
        {"data cut, then 426",
         [](ScriptedFtpServer &srv, QTcpSocket *s, const QByteArray &part) {
             s->write(part);
             s->disconnectFromHost();
             srv.reply("426 connection closed; transfer aborted");
         },
         true},
        {"data cut, then the control connection drops",
         [](ScriptedFtpServer &srv, QTcpSocket *s, const QByteArray &part) {
             s->write(part);
             s->disconnectFromHost();
             srv.dropControl();
         },
         false},
        {"data cut, the server claims success",
         [](ScriptedFtpServer &srv, QTcpSocket *s, const QByteArray &part) {
             s->write(part);
             s->disconnectFromHost();
             srv.reply("226 all fine");
         },
         true},
        {"data connection reset",
         [](ScriptedFtpServer &srv, QTcpSocket *s, const QByteArray &part) {
             s->write(part);
             s->flush();
             const linger reset{1, 0}; // close with RST instead of FIN
             ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
             s->abort();
             srv.reply("426 broken");
         },
         true},
    };
    const QByteArray content = Pattern(200000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own server and client, so a dropped session in one case does not
        // carry over to the next.
        ScriptedFtpServer local;
        FtpClient ftp;
        ftp.setReplyTimeout(2000);
        int closed = 0;
        QObject::connect(&ftp, &FtpClient::sessionClosed, [&] { ++closed; });
        local.on("RETR", [&](const QByteArray &) {
            // The 150 line announces 200000 bytes, more than any case sends.
            local.reply("150 Opening BINARY mode data connection for f (200000 bytes).");
            local.withData([&](QTcpSocket *s) { c.serve(local, s, content.left(50000)); });
        });
        ASSERT_TRUE(ftp.connectToHost("127.0.0.1", local.port(), "u", "p", true));
        QByteArray got;
        EXPECT_EQ(DownloadInto(ftp, "f", got), Outcome::Failed);
        // Whatever arrived must be a prefix of the content and no longer than the 50000 bytes
        // sent.
        EXPECT_LE(got.size(), 50000);
        EXPECT_EQ(got, content.left(got.size()));
        EXPECT_EQ(ftp.isConnected(), c.connectionStays);
        // sessionClosed fires exactly once when the control connection is lost, and never when it
        // stays.
        EXPECT_EQ(closed, c.connectionStays ? 0 : 1);
        if (c.connectionStays) {
            EXPECT_TRUE(ftp.noop()) << "replies stay in step";
        }
    }
}

TEST_F(ScriptedFtp, FinalReplyAndDataCloseInEitherOrder)
{
    const QByteArray content = Pattern(300000);
    for (bool replyFirst : {true, false}) {
        SCOPED_TRACE(replyFirst ? "226 before the data ends" : "data ends before 226");
        ScriptedFtpServer local;
        local.on("RETR", [&](const QByteArray &) {
            local.reply("150 go");
            local.withData([&](QTcpSocket *s) {
                s->write(content);
                s->flush();
                if (replyFirst)
                    local.reply("226 done");
                // The data connection closes 100 ms after the write. When replyFirst is false, the
                // 226 comes another 100 ms later, so Done needs both the end of the data and the
                // final reply, in either order.
                QTimer::singleShot(100, s, [&, s] {
                    s->disconnectFromHost();
                    if (!replyFirst)
                        QTimer::singleShot(100, &local, [&] { local.reply("226 done"); });
                });
            });
        });
        FtpClient ftp;
        ASSERT_TRUE(ftp.connectToHost("127.0.0.1", local.port(), "u", "p", true));
        QByteArray got;
        EXPECT_EQ(DownloadInto(ftp, "f", got), Outcome::Done);
        EXPECT_EQ(got, content);
        EXPECT_TRUE(ftp.noop());
    }
}

TEST_F(ScriptedFtp, RefusedTransfersFail)
{
    ASSERT_TRUE(login());
    QByteArray got;
    // A missing file fails with the server's 550, and a refused STOR fails with its 553; the NOOP
    // afterwards shows the session is still in step.
    EXPECT_EQ(download("absent", got), Outcome::Failed);
    EXPECT_EQ(client.lastReplyCode(), 550);
    server.on("STOR", [&](const QByteArray &) { server.reply("553 not allowed"); });
    QByteArray up("data");
    QBuffer source(&up);
    source.open(QIODevice::ReadOnly);
    EXPECT_EQ(client.store("x", &source), Outcome::Failed);
    EXPECT_EQ(client.lastReplyCode(), 553);
    EXPECT_TRUE(client.noop());
}

TEST_F(ScriptedFtp, SilentServerTimesOut)
{
    client.setReplyTimeout(300);
    ASSERT_TRUE(login());
    // An empty handler never replies; after 300 ms the client gives up with TimedOutCode, closes
    // the session and emits sessionClosed once.
    server.on("NOOP", [](const QByteArray &) {});
    EXPECT_FALSE(client.noop());
    EXPECT_EQ(client.lastReplyCode(), FtpClient::TimedOutCode);
    EXPECT_FALSE(client.isConnected()) << "a late reply must not answer a later command";
    EXPECT_EQ(closedEvents, 1);

    // A transfer whose data stops flowing ends the same way.
    ScriptedFtpServer stalling;
    stalling.on("RETR", [&](const QByteArray &) {
        stalling.reply("150 go");
        // The data socket stays open after eight bytes, so only the reply timeout ends the
        // download; the bytes that did arrive stay in got.
        stalling.withData([](QTcpSocket *s) { s->write("a little"); });
    });
    // The client that was closed by the timeout connects again, to another server.
    ASSERT_TRUE(client.connectToHost("127.0.0.1", stalling.port(), "u", "p", true));
    QByteArray got;
    EXPECT_EQ(download("f", got), Outcome::Failed);
    EXPECT_EQ(got, "a little");
    EXPECT_EQ(client.lastReplyCode(), FtpClient::TimedOutCode);
}

TEST_F(ScriptedFtp, SecondRequestWhileBusyFailsAtOnce)
{
    ASSERT_TRUE(login());
    server.files["big"] = Pattern(4 * 1024 * 1024);
    bool tried = false;
    bool nestedResult = true;
    std::optional<QByteArray> nestedPwd = "x";
    // Inside the first progress signal the client is busy; the nested noop and pwd must fail at
    // once, and the server's command log shows they were never sent.
    QObject::connect(&client, &FtpClient::transferProgress, [&](qint64) {
        if (tried)
            return;
        tried = true;
        EXPECT_TRUE(client.isBusy());
        nestedResult = client.noop();
        nestedPwd = client.pwd();
    });
    QByteArray got;
    EXPECT_EQ(download("big", got), Outcome::Done);
    EXPECT_TRUE(tried);
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(nestedPwd, std::nullopt);
    EXPECT_FALSE(server.commands.contains("NOOP"));
    EXPECT_FALSE(server.commands.contains("PWD"));
    EXPECT_EQ(got, server.files["big"]);
    // Once the download is done the client is free again and takes a normal NOOP.
    EXPECT_FALSE(client.isBusy());
    EXPECT_TRUE(client.noop());
}

TEST_F(ScriptedFtp, LineBreaksAndNulInNamesAreRefused)
{
    ASSERT_TRUE(login());
    server.files["a"] = "x";
    const qsizetype before = server.commands.size();
    QByteArray sinkBytes, sourceBytes("data");
    QBuffer sink(&sinkBytes), source(&sourceBytes);
    sink.open(QIODevice::WriteOnly);
    source.open(QIODevice::ReadOnly);
    // A carriage return, a line feed or a NUL in an argument would end or split the command line,
    // so every call must refuse before sending and report RefusedCode.
    const QList<QByteArray> bad = {"a\r\nDELE b", "a\nb", "a\rb", QByteArray("a\0b", 3)};
    for (const QByteArray &name : bad) {
        SCOPED_TRACE(name.toPercentEncoding().constData());
        const QList<std::pair<const char *, std::function<bool()>>> calls = {
            {"cwd", [&] { return client.cwd(name); }},
            {"list", [&] { return client.list(name).has_value(); }},
            {"retrieve", [&] { return client.retrieve(name, &sink) == Outcome::Done; }},
            {"store", [&] { return client.store(name, &source) == Outcome::Done; }},
            {"append", [&] { return client.store(name, &source, true) == Outcome::Done; }},
            {"remove", [&] { return client.remove(name); }},
            {"removeFolder", [&] { return client.removeFolder(name); }},
            {"makeFolder", [&] { return client.makeFolder(name); }},
            {"rename from", [&] { return client.rename(name, "b"); }},
            {"rename to", [&] { return client.rename("a", name); }},
            {"size", [&] { return client.size(name) >= 0; }},
            {"site", [&] { return client.site("chmod 644 " + name); }},
        };
        for (const auto &[what, call] : calls) {
            EXPECT_FALSE(call()) << what;
            EXPECT_EQ(client.lastReplyCode(), FtpClient::RefusedCode) << what;
        }
    }
    EXPECT_EQ(server.commands.size(), before) << "nothing was sent";
    // a is still there, so no command that names it was acted on.
    EXPECT_TRUE(server.files.contains("a"));
    EXPECT_TRUE(client.noop());
}

TEST_F(ScriptedFtp, AbortFromProgressHandler)
{
    ASSERT_TRUE(login());
    const QByteArray content = Pattern(16 * 1024 * 1024);
    server.files["big"] = content;
    // abort is connected to every progress signal, so both the download and the upload stop at
    // their first progress report.
    QObject::connect(&client, &FtpClient::transferProgress, &client, &FtpClient::abort);
    QByteArray got;
    EXPECT_EQ(download("big", got), Outcome::Aborted);
    EXPECT_LT(got.size(), content.size());
    EXPECT_EQ(got, content.left(got.size()));
    // The client sent ABOR and reports AbortedCode, while the control session stays up.
    EXPECT_TRUE(server.commands.contains("ABOR"));
    EXPECT_EQ(client.lastReplyCode(), FtpClient::AbortedCode);
    EXPECT_TRUE(client.isConnected());

    QByteArray up = Pattern(16 * 1024 * 1024);
    QBuffer source(&up);
    source.open(QIODevice::ReadOnly);
    EXPECT_EQ(client.store("up", &source), Outcome::Aborted) << "never success, whatever the server says";
    // Only part of the upload reached the server before the abort.
    EXPECT_LT(server.files.value("up").size(), up.size());

    QObject::disconnect(&client, &FtpClient::transferProgress, nullptr, nullptr);
    EXPECT_TRUE(client.noop());
    EXPECT_EQ(client.lastReplyCode(), 200) << "the replies of the aborts were all read";
    got.clear();
    // After both aborts a full download of the same file still succeeds and is byte-exact.
    EXPECT_EQ(download("big", got), Outcome::Done);
    EXPECT_EQ(got, content);
}

TEST_F(ScriptedFtp, AbortFromTimerWhileWaiting)
{
    ASSERT_TRUE(login());
    // The server sends a little, then nothing: only the abort ends the wait.
    server.on("RETR", [&](const QByteArray &) {
        server.reply("150 go");
        server.withData([&](QTcpSocket *s) {
            s->write("start");
            // The 426 is sent only once the client has closed its end of the data connection.
            QObject::connect(s, &QTcpSocket::disconnected, &server, [&] { server.reply("426 aborted"); });
        });
    });
    // The abort comes from a timer 100 ms in, while the client waits and no data arrives.
    QTimer::singleShot(100, &client, &FtpClient::abort);
    QByteArray got;
    EXPECT_EQ(download("f", got), Outcome::Aborted);
    EXPECT_TRUE(client.noop());
}

TEST_F(ScriptedFtp, AbortWhileTheDataConnectionIsSetUp)
{
    ASSERT_TRUE(login());
    server.files["f"] = "content";
    // PASV is answered only after 100 ms, while the abort fires at 20 ms, so it lands during
    // data-connection setup and no RETR may follow.
    server.on("PASV", [&](const QByteArray &) {
        QTimer::singleShot(100, &server, [&] { server.reply("227 Entering Passive Mode (127,0,0,1,0,1)."); });
    });
    QTimer::singleShot(20, &client, &FtpClient::abort);
    QByteArray got;
    EXPECT_EQ(download("f", got), Outcome::Aborted);
    EXPECT_FALSE(server.commands.contains("RETR f")) << "nothing was started";
    EXPECT_TRUE(client.noop());
}

TEST_F(ScriptedFtp, AbortBeforeAnyDataIsAnsweredOnce)
{
    client.setReplyTimeout(1000);
    ASSERT_TRUE(login());
    // No data moved yet: the server answers ABOR alone with 225 and the
    // transfer command with nothing.
    server.on("RETR", [&](const QByteArray &) {
        server.reply("150 go");
        server.withData([](QTcpSocket *) {});
    });
    // ABOR gets 225 alone, and RETR never gets a final reply; the download must still end as
    // Aborted with the session kept and no close event within the 1000 ms timeout.
    server.on("ABOR", [&](const QByteArray &) { server.reply("225 ABOR command successful; data channel closed."); });
    QTimer::singleShot(50, &client, &FtpClient::abort);
    QByteArray got;
    EXPECT_EQ(download("f", got), Outcome::Aborted);
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(closedEvents, 0);
    EXPECT_TRUE(client.noop());
}

TEST_F(ScriptedFtp, ServerIgnoringAbortLosesTheConnection)
{
    client.setReplyTimeout(300);
    ASSERT_TRUE(login());
    server.on("RETR", [&](const QByteArray &) {
        server.reply("150 go");
        server.withData([](QTcpSocket *s) { s->write(Pattern(100000)); });
    });
    // ABOR gets no reply at all, so after the 300 ms timeout the client drops the session: the
    // outcome is still Aborted, but the connection is gone and sessionClosed fired once.
    server.on("ABOR", [](const QByteArray &) {});
    QObject::connect(&client, &FtpClient::transferProgress, &client, &FtpClient::abort);
    QByteArray got;
    EXPECT_EQ(download("f", got), Outcome::Aborted);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(closedEvents, 1);
}

TEST_F(ScriptedFtp, DataConnectionsOnlyWithTheServer)
{
    // Passive: an address in the reply that points elsewhere is not followed.
    server.pasvAddress = "10,9,8,7";
    server.files["f"] = "content";
    ASSERT_TRUE(login(true));
    QByteArray got;
    // The download succeeds even though the PASV reply named 10,9,8,7, so the data connection went
    // to the address of the control connection.
    EXPECT_EQ(download("f", got), Outcome::Done);
    EXPECT_EQ(got, "content");

    // Active: a data connection from another address is turned away.
    ScriptedFtpServer other;
    other.activeSource = QHostAddress("127.0.0.3");
    other.on("RETR", [&](const QByteArray &) {
        other.reply("150 go");
        other.withData([&](QTcpSocket *s) {
            s->write("intruder");
            QObject::connect(s, &QTcpSocket::disconnected, &other, [&] { other.reply("425 no data connection"); });
        });
    });
    FtpClient ftp;
    ASSERT_TRUE(ftp.connectToHost("127.0.0.1", other.port(), "u", "p", false));
    QByteArray none;
    EXPECT_EQ(DownloadInto(ftp, "f", none), Outcome::Failed);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(ftp.lastReplyCode(), 425);
}

TEST_F(ScriptedFtp, QuietRequestsLeaveNoProtocolLines)
{
    ASSERT_TRUE(login());
    sent.clear();
    received.clear();
    // While quiet is on, pwd emits neither commandSent nor replyLine; once quiet is off, NOOP and
    // its "200 ok" are reported again.
    client.setQuiet(true);
    EXPECT_TRUE(client.pwd().has_value());
    client.setQuiet(false);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(client.noop());
    EXPECT_EQ(sent, QList<QByteArray>{"NOOP"});
    EXPECT_EQ(received, QList<QByteArray>{"200 ok"});
}

TEST_F(ScriptedFtp, RequestDoneCarriesTheReplyCode)
{
    QList<std::pair<FtpClient::Request, int>> done;
    QObject::connect(&client, &FtpClient::requestDone,
                     [&](FtpClient::Request r, int code) { done.append({r, code}); });
    // Even before login, noop emits requestDone with NotConnectedCode; the expected list pins the
    // order and reply code of each request.
    EXPECT_FALSE(client.noop());
    ASSERT_TRUE(login());
    EXPECT_FALSE(client.remove("absent"));
    EXPECT_TRUE(client.makeFolder("new"));
    const QList<std::pair<FtpClient::Request, int>> expected = {
        {FtpClient::Request::Noop, FtpClient::NotConnectedCode},
        {FtpClient::Request::Connect, 200},
        {FtpClient::Request::Delete, 550},
        {FtpClient::Request::MakeDir, 257},
    };
    EXPECT_EQ(done, expected);
}

TEST_F(ScriptedFtp, ClientDeletedDuringTransfer)
{
    auto *ftp = new FtpClient;
    QPointer<FtpClient> watch(ftp);
    ASSERT_TRUE(ftp->connectToHost("127.0.0.1", server.port(), "u", "p", true));
    server.files["big"] = Pattern(8 * 1024 * 1024);
    // The client schedules its own deletion from inside the download; the transfer must end as
    // Failed, and sending the posted DeferredDelete events afterwards must delete it, which the
    // QPointer shows by turning null.
    QObject::connect(ftp, &FtpClient::transferProgress, ftp, &QObject::deleteLater);
    QByteArray got;
    EXPECT_EQ(DownloadInto(*ftp, "big", got), Outcome::Failed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

namespace {
// A source of `size` pattern bytes that holds none of them in memory.
class PatternDevice : public QIODevice
{
public:
    // The device opens itself read-only; size() reports the full length although no bytes are
    // stored.
    explicit PatternDevice(qint64 size) : size_(size) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return size_; }

protected:
    // The byte at stream offset k is k & 0xff, so a read at position 300 starts with 44; reads
    // stop at size_ and return 0 at the end.
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = qMin(max, size_ - pos());
        for (qint64 i = 0; i < n; ++i)
            data[i] = char((pos() + i) & 0xff);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 size_;
};
} // namespace

TEST_F(ScriptedFtp, TimersKeepRunningDuringLongTransfers)
{
    // 4 GiB is beyond the range of 32-bit counts.
    constexpr qint64 huge = qint64(4) * 1024 * 1024 * 1024;
    qint64 received = 0;
    server.on("STOR", [&](const QByteArray &) {
        server.reply("150 send it");
        server.withData([&](QTcpSocket *s) {
            // The server only counts the uploaded bytes and keeps none of them.
            QObject::connect(s, &QTcpSocket::readyRead, s, [&, s] { received += s->readAll().size(); });
            QObject::connect(s, &QTcpSocket::disconnected, &server, [&] { server.reply("226 stored"); });
        });
    });
    server.on("RETR", [&](const QByteArray &) {
        server.reply("150 go");
        server.withData([&](QTcpSocket *s) {
            // Refill whenever the socket drained; never more than 1 MiB queued.
            auto sent = std::make_shared<qint64>(0);
            const auto refill = [s, sent] {
                // Each refill tops up in 256 KiB blocks until at least 1 MiB is queued or 4 GiB
                // have been queued in total; from an empty queue it writes four blocks.
                while (s->bytesToWrite() < 1024 * 1024 && *sent < huge) {
                    s->write(QByteArray(256 * 1024, 'x'));
                    *sent += 256 * 1024;
                }
            };
            QObject::connect(s, &QTcpSocket::bytesWritten, s, refill);
            // Once the client closes the data connection, the server answers the RETR with 426.
            QObject::connect(s, &QTcpSocket::disconnected, &server, [&] { server.reply("426 stopped"); });
            refill();
        });
    });
    ASSERT_TRUE(login());

    // A timer aborts each transfer on its third tick; had the transfer kept
    // the event loop to itself, it would have run through 4 GiB instead.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 3)
            client.abort();
    });
    qint64 last = 0;
    QObject::connect(&client, &FtpClient::transferProgress, [&](qint64 n) { last = n; });

    PatternDevice source(huge);
    timer.start(10);
    // The upload must end as Aborted by the third timer tick, long before 4 GiB of the device are
    // read.
    EXPECT_EQ(client.store("big", &source), Outcome::Aborted);
    timer.stop();
    EXPECT_GE(ticks, 3);
    EXPECT_LT(last, huge);
    // Some progress was reported, but less than the whole size.
    EXPECT_GT(last, 0);

    ticks = 0;
    // The sink counts the bytes written to it without keeping them, so the download needs no
    // memory of its own size.
    class CountingSink : public QIODevice
    {
    public:
        CountingSink() { open(QIODevice::WriteOnly); }
        qint64 bytes = 0;

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        // The comma expression adds n to bytes and then returns n, reporting the whole write as
        // accepted.
        qint64 writeData(const char *, qint64 n) override { return bytes += n, n; }
    } sink;
    timer.start(10);
    EXPECT_EQ(client.retrieve("big", &sink), Outcome::Aborted);
    timer.stop();
    EXPECT_GE(ticks, 3);
    EXPECT_GT(sink.bytes, 0);
    EXPECT_LT(sink.bytes, huge);
    // The last progress value equals the bytes the sink received, so progress covers the download
    // to its final byte.
    EXPECT_EQ(last, sink.bytes) << "progress counts every byte";
    // After both aborted transfers the session still answers a NOOP.
    EXPECT_TRUE(client.noop());
}
