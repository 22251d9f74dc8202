// Proves the simulated receiver with plain clients: raw telnet and SVDRP over
// QTcpSocket, FTP through curl. One instance serves the whole suite; the
// start/stop cases run their own.
#include "simulated_receiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// A line-oriented client that strips telnet negotiation bytes.
class RawClient
{
public:
    bool connect(const QString &address, quint16 port)
    {
        socket_.connectToHost(address, port);
        return socket_.waitForConnected(5000);
    }
    void send(const QByteArray &bytes)
    {
        socket_.write(bytes);
        socket_.waitForBytesWritten(5000);
    }
    // Reads until the received text contains `marker`; returns everything
    // received so far (and keeps nothing back).
    QByteArray readUntil(const QByteArray &marker, int timeoutMs = 10000)
    {
        return readWhileNot([&] { return buffer_.contains(marker); }, timeoutMs);
    }
    // SVDRP and FTP: reads one complete reply (lines up to the one whose
    // code is followed by a blank).
    QByteArray reply(int timeoutMs = 10000)
    {
        // The pattern matches a line that begins with three digits and a blank and ends in CR LF,
        // at the buffer start or after a newline; continuation lines such as "250-1 ..." have a
        // dash there and never match, so in "250-a\r\n250 b\r\n" only the second line ends the
        // read.
        static const QRegularExpression last("(^|\\n)\\d{3} [^\\n]*\\r\\n");
        // The whole buffer is converted and matched again after each read; Latin-1 turns every
        // byte into one character, so UTF-8 or Latin-1 text in a reply cannot disturb the match.
        return readWhileNot([&] { return last.match(QString::fromLatin1(buffer_)).hasMatch(); }, timeoutMs);
    }
    QByteArray command(const QByteArray &line)
    {
        // The line gets CR LF, as SVDRP and FTP expect, and exactly one reply is read back before
        // the next command can go out.
        send(line + "\r\n");
        return reply();
    }

private:
    template <typename Done>
    QByteArray readWhileNot(Done done, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        // A timed-out read is not reported: whatever arrived so far is returned, and callers
        // notice only because the expected text is missing.
        while (!done() && timer.elapsed() < timeoutMs) {
            // Waiting in 200 ms slices lets the deadline be checked again at least that often,
            // even when the peer sends nothing.
            if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(200))
                continue;
            // readAll may take bytes that lie beyond the marker; they join the buffer and are
            // returned by this call as well.
            append(socket_.readAll());
        }
        // The buffer is emptied on every return, so each read starts from nothing.
        QByteArray all = buffer_;
        buffer_.clear();
        return all;
    }

    void append(const QByteArray &bytes)
    {
        for (int i = 0; i < bytes.size(); ++i) {
            const uchar c = uchar(bytes[i]);
            // An 0xFF that is the last byte of a chunk is kept as data, because its verb has not
            // arrived yet.
            if (c == 0xFF && i + 1 < bytes.size()) { // IAC
                const uchar verb = uchar(bytes[i + 1]);
                // The four option verbs carry one option byte, so IAC, verb and option are skipped
                // together: with FF FB 01 at i = 0, i becomes 2 and the loop's ++i moves on to 3.
                if (verb >= 251 && verb <= 254) { i += 2; continue; }
                if (verb == 250) { // sub-negotiation up to IAC SE
                    // If no IAC SE follows in this chunk, i stops on the chunk's last byte and the
                    // rest of the chunk is dropped.
                    while (i + 1 < bytes.size() && !(uchar(bytes[i]) == 0xFF && uchar(bytes[i + 1]) == 240))
                        ++i;
                    // Together with the loop's ++i this steps past both the IAC and the SE byte.
                    ++i;
                    continue;
                }
                // Any other verb is dropped along with its IAC, two bytes in all.
                ++i;
                continue;
            }
            buffer_.append(char(c));
        }
    }

    QTcpSocket socket_;
    QByteArray buffer_;
};

// exitCode stays -1 when curl crashed or had to be killed, so checks against 0 fail.
struct CurlResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

CurlResult Curl(const QStringList &args, int timeoutMs = 20000)
{
    QProcess curl;
    // -sS hides the progress meter but keeps error text on stderr; curl's own 15 s limit ends
    // before the 20 s wait, so curl normally stops itself before it would be killed.
    curl.start("curl", QStringList{"-sS", "--max-time", "15"} + args);
    CurlResult result;
    // The second wait reaps a killed curl, so that its exit status and output can be read.
    if (!curl.waitForFinished(timeoutMs))
        curl.kill();
    curl.waitForFinished();
    result.exitCode = curl.exitStatus() == QProcess::NormalExit ? curl.exitCode() : -1;
    result.out = curl.readAllStandardOutput();
    result.err = curl.readAllStandardError();
    return result;
}

// The fixed-column reading of one LIST line: the size is the digit run
// after the blanks from position 32, the name starts 14 characters after it.
struct ListedEntry {
    bool valid = false;
    qint64 size = 0;
    QString name;
};
ListedEntry ReadListingLine(const QByteArray &line)
{
    ListedEntry entry;
    // Shorter lines, such as a "total" header, come back invalid and the caller skips them.
    if (line.size() < 52)
        return entry;
    // Example: if the text from column 32 is "   1234 Jan  1 12:00 up.txt", the blanks are
    // skipped, 1234 is read, and " Jan  1 12:00 " is the 14 characters that are jumped to reach
    // "up.txt".
    int p = 32;
    while (p < line.size() && line[p] == ' ')
        ++p;
    const int digits = p;
    while (p < line.size() && std::isdigit(uchar(line[p])))
        ++p;
    // With no digit at that spot the run is empty, the size becomes 0, and the entry still counts
    // as valid.
    entry.size = line.mid(digits, p - digits).toLongLong();
    entry.name = QString::fromUtf8(line.mid(p + 14));
    entry.valid = true;
    return entry;
}

bool InstanceProcessesAlive(const QString &address)
{
    QProcess grep;
    // -z reads the NUL-separated environ entries as lines, -x needs a whole entry, -F takes the
    // text literally, -l prints only the matching files and -s hides errors from processes that
    // end or can't be read; any output means some process still carries this instance's folder.
    grep.start("sh", {"-c", QString("grep -lzxsF 'KZV_RECEIVER_DIR=/tmp/kzv-receiver/%1' /proc/[0-9]*/environ").arg(address)});
    grep.waitForFinished();
    return !grep.readAllStandardOutput().trimmed().isEmpty();
}

class ReceiverTest : public ::testing::Test
{
protected:
    // One receiver lives from before the first test to after the last, and every fixture test
    // shares its tree, so tests remove what they create.
    static void SetUpTestSuite() { receiver_ = std::make_unique<SimulatedReceiver>(); }
    static void TearDownTestSuite() { receiver_.reset(); }
    // Without a running receiver every test stops here and shows the start error.
    void SetUp() override { ASSERT_TRUE(receiver_->ok()) << receiver_->error().toStdString(); }

    static QString FtpUrl(const QString &path)
    {
        // An empty path yields the server root; a trailing slash, as in "etc/vdr/", makes curl
        // treat the path as a folder.
        return QString("ftp://%1:%2/%3").arg(receiver_->address()).arg(receiver_->ftpPort()).arg(path);
    }
    static QStringList FtpLogin() { return {"--user", receiver_->login() + ":" + receiver_->password()}; }

    // The password line is sent but not answered here; the caller reads either the shell prompt or
    // the refusal.
    static void TelnetLogin(RawClient &client, const QByteArray &password)
    {
        EXPECT_TRUE(client.connect(receiver_->address(), receiver_->telnetPort()));
        // readUntil returns everything received, so endsWith also proves that nothing came after
        // the prompt.
        EXPECT_TRUE(client.readUntil("login: ").endsWith("login: "));
        client.send("root\r\n");
        EXPECT_TRUE(client.readUntil("Password: ").endsWith("Password: "));
        client.send(password + "\r\n");
    }

    static std::unique_ptr<SimulatedReceiver> receiver_;
};
std::unique_ptr<SimulatedReceiver> ReceiverTest::receiver_;

TEST_F(ReceiverTest, TelnetShellRunsConfinedToTheTreeAsTheReceiverRoot)
{
    RawClient shell;
    TelnetLogin(shell, "mintcap");
    const QByteArray prompt = shell.readUntil("# ");
    EXPECT_TRUE(prompt.contains("root@ ")) << prompt.toStdString();

    // The echoed input shows the marker followed by a closing quote, so only the output of echo
    // ends in ">>> DONE <<<" CR LF and stops the read.
    shell.send("echo made-by-shell > /tmp/shell.txt; id -un; ls /; echo \">>> DONE <<<\";\n");
    const QByteArray out = shell.readUntil(">>> DONE <<<\r\n");
    // Framing the name with CR LF on both sides checks that id printed a whole line holding just
    // that name.
    EXPECT_TRUE(out.contains("\r\nroot\r\n")) << out.toStdString();           // lines end in CR LF
    EXPECT_TRUE(out.contains("media")) << out.toStdString();                 // the tree's "/"
    EXPECT_FALSE(out.contains("work")) << out.toStdString();                 // not the host's
    QFile written(receiver_->hostPath("/tmp/shell.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "made-by-shell\n");

    // Receiver-only commands are stubs that record their call.
    shell.send("cd /sbin; ./reboot now; sleeptimer.sh; echo \">>> DONE <<<\";\n");
    // Reading up to the marker makes sure both stubs have run before the log is inspected.
    shell.readUntil(">>> DONE <<<\r\n");
    const QStringList log = receiver_->commandLog();
    EXPECT_TRUE(log.contains("reboot now")) << log.join('|').toStdString();
    EXPECT_TRUE(log.contains("sleeptimer.sh"));
    // These flag files appear after the two stub calls; they are removed at once because later
    // tests share the tree.
    EXPECT_TRUE(QFileInfo::exists(receiver_->hostPath("/tmp/vdr.shutdown")));
    EXPECT_TRUE(QFileInfo::exists(receiver_->hostPath("/tmp/vdr.standby")));
    QFile::remove(receiver_->hostPath("/tmp/vdr.shutdown"));
    QFile::remove(receiver_->hostPath("/tmp/vdr.standby"));
}

TEST_F(ReceiverTest, TelnetRefusesAWrongPassword)
{
    RawClient client;
    TelnetLogin(client, "wrong");
    // After a refusal the server offers the login prompt again, so reading up to it gathers the
    // whole refusal text.
    const QByteArray answer = client.readUntil("login: ");
    EXPECT_TRUE(answer.contains("Login incorrect")) << answer.toStdString();
    EXPECT_FALSE(answer.contains("root@ "));
}

TEST_F(ReceiverTest, FtpListingFitsTheFixedColumnRule)
{
    // -X replaces curl's own listing command, so the long listing that ReadListingLine parses is
    // what comes back.
    const CurlResult list = Curl(FtpLogin() + QStringList{"-X", "LIST -al", FtpUrl("etc/vdr/")});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    int files = 0;
    for (QByteArray line : list.out.split('\n')) {
        // Lines may end in CR LF; the CR would otherwise end up in the parsed name.
        line.chop(line.endsWith('\r') ? 1 : 0);
        const ListedEntry entry = ReadListingLine(line);
        // Invalid lines, folders and links are skipped; only regular files are compared with the
        // host.
        if (!entry.valid || line.startsWith('d') || line.startsWith('l'))
            continue;
        // VDR writes its files through a temporary "<name>.$$$" that may come
        // and go between the listing and the look at the tree
        if (entry.name.endsWith("$$$"))
            continue;
        ++files;
        EXPECT_EQ(entry.size, QFileInfo(receiver_->hostPath("/etc/vdr/" + entry.name)).size()) << line.toStdString();
    }
    EXPECT_GE(files, 4);
    // The leading blank and the line end make sure the listing holds exactly that name.
    EXPECT_TRUE(list.out.contains(" channels.conf\n") || list.out.contains(" channels.conf\r\n"));
}

TEST_F(ReceiverTest, FtpTransfersInBothModesAndTwoSessions)
{
    const QString local = QDir::tempPath() + QString("/receiver-test-%1.txt").arg(QCoreApplication::applicationPid());
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Ü takes two bytes in UTF-8, so the file is 8 bytes; after the append the server copy holds
    // 16, which the size check below expects.
    file.write("Üpload\n");
    file.close();

    // upload (passive), append, size, rename, chmod, download (active)
    EXPECT_EQ(Curl(FtpLogin() + QStringList{"-T", local, FtpUrl("tmp/up.txt")}).exitCode, 0);
    // --append makes the upload add to the existing file, which then holds two copies.
    EXPECT_EQ(Curl(FtpLogin() + QStringList{"--append", "-T", local, FtpUrl("tmp/up.txt")}).exitCode, 0);
    // For an FTP URL, -I reports the file size as a Content-Length header instead of downloading.
    const CurlResult head = Curl(FtpLogin() + QStringList{"-I", FtpUrl("tmp/up.txt")});
    EXPECT_TRUE(head.out.contains("Content-Length: 16")) << head.out.toStdString();
    // The -Q commands run before the transfer of the root URL, in the order given; absolute paths
    // keep them independent of the login folder.
    const CurlResult rename = Curl(FtpLogin() + QStringList{"-Q", "RNFR /tmp/up.txt", "-Q", "RNTO /tmp/moved.txt",
                                                            "-Q", "SITE CHMOD 600 /tmp/moved.txt", FtpUrl("")});
    EXPECT_EQ(rename.exitCode, 0) << rename.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(receiver_->hostPath("/tmp/moved.txt")));
    // Mode 600 must leave exactly owner read and write.
    EXPECT_EQ(std::filesystem::status(receiver_->hostPath("/tmp/moved.txt").toStdString()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // "--ftp-port -" switches curl to active mode, in which the server connects back for the data.
    const CurlResult active = Curl(FtpLogin() + QStringList{"--ftp-port", "-", FtpUrl("tmp/moved.txt")});
    EXPECT_EQ(active.exitCode, 0) << active.err.toStdString();
    EXPECT_EQ(active.out, "Üpload\nÜpload\n");

    // folders: MKD, upload into it, DELE, RMD
    EXPECT_EQ(Curl(FtpLogin() + QStringList{"--ftp-create-dirs", "-T", local, FtpUrl("tmp/new/f.txt")}).exitCode, 0);
    // The file is deleted before RMD so that the folder is empty; MKD came from --ftp-create-dirs
    // in the upload before.
    EXPECT_EQ(Curl(FtpLogin() + QStringList{"-Q", "DELE /tmp/new/f.txt", "-Q", "RMD /tmp/new", FtpUrl("")}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(receiver_->hostPath("/tmp/new")));

    // a second session while the first one stays logged in
    RawClient first;
    // A raw session stays logged in while curl opens a second one, so two sessions overlap.
    ASSERT_TRUE(first.connect(receiver_->address(), receiver_->ftpPort()));
    EXPECT_TRUE(first.reply().startsWith("220"));
    EXPECT_TRUE(first.command("USER root").startsWith("331"));
    EXPECT_TRUE(first.command("PASS mintcap").startsWith("230"));
    const CurlResult second = Curl(FtpLogin() + QStringList{FtpUrl("tmp/moved.txt")});
    EXPECT_EQ(second.out, "Üpload\nÜpload\n");
    EXPECT_TRUE(first.command("CWD /etc/vdr").startsWith("250"));
    EXPECT_TRUE(first.command("PWD").contains("\"/etc/vdr\""));
    EXPECT_TRUE(first.command("TYPE I").startsWith("200"));
    EXPECT_TRUE(first.command("SIZE channels.conf").startsWith("213"));
    // Any 2xx answer is accepted for CDUP.
    EXPECT_TRUE(first.command("CDUP").startsWith("2"));
    EXPECT_TRUE(first.command("NOOP").startsWith("200"));

    const CurlResult wrong = Curl({"--user", "root:wrong", FtpUrl("")});
    EXPECT_NE(wrong.exitCode, 0);
    QFile::remove(local);
}

TEST_F(ReceiverTest, SvdrpAnswersFromVdr)
{
    RawClient svdrp;
    ASSERT_TRUE(svdrp.connect(receiver_->address(), receiver_->svdrpPort()));
    EXPECT_TRUE(svdrp.reply().startsWith("220 "));

    const QByteArray channels = svdrp.command("LSTC");
    // Each channel is one reply line, so ten CR LF pairs mean exactly ten channels including the
    // final line.
    EXPECT_TRUE(channels.startsWith("250-1 Das Erste HD;ARD:")) << channels.toStdString();
    EXPECT_EQ(channels.count("\r\n"), 10);
    EXPECT_TRUE(svdrp.command("CHAN 2").startsWith("250 2 ZDF HD"));
    // CHAN without an argument reports the current channel, which proves that the switch made
    // before was kept.
    EXPECT_TRUE(svdrp.command("CHAN").startsWith("250 2 ZDF HD"));

    const QByteArray now = svdrp.command("LSTE 1 now");
    EXPECT_TRUE(now.startsWith("215-C S19.2E-1-1019-10301 Das Erste HD")) << now.toStdString();
    EXPECT_TRUE(now.contains("\n215-T ")) << now.toStdString(); // VDR ends EPG lines in LF only
    const QByteArray schedule = svdrp.command("LSTE 2");
    EXPECT_GT(schedule.count("215-E "), 20);

    EXPECT_TRUE(svdrp.command("LSTT").contains("Tatort"));
    const QByteArray created = svdrp.command("NEWT 1:3:2030-01-02:2000:2100:50:99:Neu im Test:");
    ASSERT_TRUE(created.startsWith("250 ")) << created.toStdString();
    // The id is the text between "250 " and the next blank: from "250 7 1:3:..." it takes "7".
    const QByteArray id = created.mid(4, created.indexOf(' ', 4) - 4);
    // After "off" the timer's first field must read 0.
    EXPECT_TRUE(svdrp.command("MODT " + id + " off").startsWith("250 " + id + " 0:"));
    EXPECT_TRUE(svdrp.command("LSTT " + id).contains("Neu im Test"));
    EXPECT_TRUE(svdrp.command("DELT " + id).startsWith("250"));
    // Once the timer is deleted, asking for its id gives 501.
    EXPECT_TRUE(svdrp.command("LSTT " + id).startsWith("501"));

    const QByteArray searches = svdrp.command("PLUG epgsearch LSTS");
    EXPECT_TRUE(searches.startsWith("900-1:Tatort:0:")) << searches.toStdString();
    // The literal is split so the hex escape ends before "ffentlich", whose first letter is a hex
    // digit.
    EXPECT_TRUE(searches.contains("2:Dokumentation:1:2000:2300:2:\xc3\x96" "ffentlich:")) << searches.toStdString();

    EXPECT_TRUE(svdrp.command("HITK Menu").startsWith("250"));
    // The disk status must be two MB figures and a percentage.
    EXPECT_TRUE(QRegularExpression("^250 \\d+MB \\d+MB \\d+%").match(QString::fromLatin1(svdrp.command("STAT disk"))).hasMatch());
    EXPECT_TRUE(svdrp.command("QUIT").startsWith("221"));
}

// Local addresses of the TCP sockets listening on `port` (IPv4 and IPv6),
// as the kernel lists them.
QStringList listenersOn(quint16 port)
{
    QStringList found;
    // A table that can't be opened, such as tcp6 on a host without IPv6, is skipped.
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // simplified() collapses the runs of blanks, so the columns can be indexed: the local
            // address is field 1 and the state is field 3.
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() < 4 || f[3] != "0A") // 0A: listening
                continue;
            const QList<QByteArray> local = f[1].split(':');
            // The port is hex after the colon: "0100007F:1F90" is port 8080.
            if (local.size() != 2 || local[1].toUInt(nullptr, 16) != port)
                continue;
            if (local[0].size() == 8) {
                // The kernel writes the IPv4 address in little-endian byte order: "0100007F" read
                // this way is 0x7F000001, which becomes 127.0.0.1.
                const quint32 a = qFromLittleEndian<quint32>(QByteArray::fromHex(local[0]).constData());
                found << QHostAddress(a).toString();
            } else {
                // IPv6 addresses stay raw hex, so they never begin with "127." and any IPv6
                // listener fails the check below.
                found << QString::fromLatin1(local[0]);
            }
        }
    }
    return found;
}

TEST_F(ReceiverTest, EveryServerListensOnLoopbackOnly)
{
    for (quint16 port : {receiver_->telnetPort(), receiver_->ftpPort(), receiver_->svdrpPort(),
                         receiver_->httpPort(), receiver_->streamPort()}) {
        SCOPED_TRACE(port);
        const QStringList addresses = listenersOn(port);
        EXPECT_TRUE(addresses.contains(receiver_->address())) << addresses.join(' ').toStdString();
        // Every listener on the port must be in 127/8, so one bound to all addresses fails.
        for (const QString &a : addresses)
            EXPECT_TRUE(a.startsWith("127.")) << a.toStdString();
    }
}

TEST_F(ReceiverTest, ShellStubsActLikeTheReceiversCommands)
{
    RawClient shell;
    TelnetLogin(shell, "mintcap");
    shell.readUntil("# ");
    // Each command gets the end marker appended, and the helper returns its output without the
    // echoed input line.
    const auto run = [&](const QByteArray &line) {
        shell.send(line + "; echo \">>> DONE <<<\";\n");
        const QByteArray out = shell.readUntil(">>> DONE <<<\r\n");
        return out.mid(out.indexOf("\r\n") + 2); // without the echoed line
    };

    run("ipkg-cl list > /tmp/ipkg-list.tmp");
    QFile list(receiver_->hostPath("/tmp/ipkg-list.tmp"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("mc - 4.6.1-3 - Midnight Commander file manager\n"));
    EXPECT_TRUE(run("ipkg-cl install mc").contains("Installing mc (4.6.1-3) to root..."));
    // The status file is read again on every call; a missing file gives an empty array, so the
    // checks then see no package.
    const auto status = [&] {
        QFile file(receiver_->hostPath("/etc/ipkg/status"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(status().contains("Package: mc\n"));
    // Lower case lets any capitalisation of "error" match.
    EXPECT_TRUE(run("ipkg-cl install no-such-package").toLower().contains("error"));
    EXPECT_TRUE(run("ipkg-cl remove mc").contains("Removing package mc"));
    EXPECT_FALSE(status().contains("Package: mc\n"));

    // The quotes are removed by the shell, so the command log shows the plain words "Hallo Welt".
    const QByteArray message = run("cd /sbin; ./svdrpsend.sh MESG \"Hallo Welt\"");
    EXPECT_TRUE(message.contains("250 Message queued")) << message.toStdString();
    run("cd /; hdfbshot -s1 /tmp/osd.png; osddump | pnmtojpeg > /tmp/osd.jpg");
    QFile png(receiver_->hostPath("/tmp/osd.png")), jpeg(receiver_->hostPath("/tmp/osd.jpg"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly) && jpeg.open(QIODevice::ReadOnly));
    // The stubs must write real image headers: the PNG signature and the JPEG start marker.
    EXPECT_TRUE(png.readAll().startsWith("\x89PNG"));
    EXPECT_TRUE(jpeg.readAll().startsWith("\xff\xd8"));
    const QByteArray log = run("logread");
    EXPECT_TRUE(log.contains("/bftpd[") && log.contains("vdr[")) << log.toStdString();

    // The recordings as the recording list finds them; the crafted name
    // stays a name.
    run("find /media/hd/recordings/ -type d -name '*.rec' > /tmp/recordings.kzv");
    QFile found(receiver_->hostPath("/tmp/recordings.kzv"));
    ASSERT_TRUE(found.open(QIODevice::ReadOnly));
    const QByteArray folders = found.readAll();
    // Eight lines means eight recording folders.
    EXPECT_EQ(folders.count('\n'), 8);
    EXPECT_TRUE(folders.contains("/media/hd/recordings/Dokumentation/W\xc3\xa4lder_und_Fl\xc3\xbcsse/2010-06-12.21.45.50.99.rec\n"));
    EXPECT_TRUE(folders.contains("/media/hd/recordings/Rock\x01n\x01Roll_Classics/"));
    // Splitting the literal keeps "DC" out of the hex escape, since D and C are hex digits.
    EXPECT_TRUE(folders.contains("/media/hd/recordings/AC\x02" "DC_Live/"));
    EXPECT_FALSE(QFileInfo::exists(receiver_->hostPath("/tmp/injected")));

    // The log grows across the whole suite; each expected entry must appear exactly as written.
    const QStringList calls = receiver_->commandLog();
    for (const char *call : {"ipkg-cl install mc", "ipkg-cl remove mc", "svdrpsend.sh MESG Hallo Welt", "hdfbshot -s1 /tmp/osd.png",
                             "osddump", "pnmtojpeg", "logread"})
        EXPECT_TRUE(calls.contains(call)) << call;
}

TEST_F(ReceiverTest, WebInterfaceAsksForTheLoginAndTheStreamAnswers)
{
    const QString web = QString("http://%1:%2/").arg(receiver_->address()).arg(receiver_->httpPort());
    const CurlResult anonymous = Curl({"-o", "/dev/null", "-w", "%{http_code}", web});
    // -w prints only the status code and -o throws the body away, so out holds just "401".
    EXPECT_EQ(anonymous.out, "401");
    EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code}", "--user", "root:wrong", web}).out, "401");
    const CurlResult page = Curl({"--user", "root:mintcap", web});
    EXPECT_TRUE(page.out.contains("<title>Corvion Web Interface</title>")) << page.err.toStdString();

    for (const char *path : {"TS/1", "PES/4"}) {
        const CurlResult stream =
            Curl({QString("http://%1:%2/%3").arg(receiver_->address()).arg(receiver_->streamPort()).arg(path)});
        // More than ten 188-byte packets are needed so that the second sync byte can be checked.
        ASSERT_GT(stream.out.size(), 188 * 10) << path;
        // Sync bytes at offsets 0 and 188 show packets that are one packet length apart.
        EXPECT_EQ(stream.out[0], '\x47'); // transport stream packets
        EXPECT_EQ(stream.out[188], '\x47');
    }
    // A channel number that does not exist must give 404 on the stream port.
    EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code}",
                    QString("http://%1:%2/TS/999").arg(receiver_->address()).arg(receiver_->streamPort())}).out, "404");
}

TEST(ReceiverOldLayout, HasTheOlderFoldersAndLatin1Text)
{
    SimulatedReceiver::Options options;
    options.layout = "old";
    // This test starts its own receiver, apart from the shared one, with the older folder layout.
    SimulatedReceiver receiver(options);
    ASSERT_TRUE(receiver.ok()) << receiver.error().toStdString();
    for (const char *path : {"/etc/video/channels.conf", "/etc/video/plugins/epgsearch.conf", "/etc/release",
                             "/etc/sysconfig", "/mnt/hd/video/Tatort/2009-01-04.20.15.50.99.rec/002.vdr", "/mnt/hd/music"})
        EXPECT_TRUE(QFileInfo::exists(receiver.hostPath(path))) << path;
    EXPECT_FALSE(QFileInfo::exists(receiver.hostPath("/etc/lsb-release")));
    // Latin-1 bytes in a name: checked as bytes, not through QString
    EXPECT_TRUE(std::filesystem::exists(receiver.hostPath("/mnt/hd/video/Dokumentation/").toStdString() +
                                        "W\xe4lder_und_Fl\xfcsse"));

    RawClient svdrp;
    ASSERT_TRUE(svdrp.connect(receiver.address(), receiver.svdrpPort()));
    svdrp.reply();
    EXPECT_TRUE(svdrp.command("LSTT 4").contains("Doku~W\xe4lder und Fl\xfcsse"));
    // The literal is split so that "d", a hex digit, is not taken into the escape.
    EXPECT_TRUE(svdrp.command("LSTC 5").contains("BR Fernsehen S\xfc" "d;"));
}

TEST(ReceiverLifecycle, SecondStartOnABusyAddressFailsAndStopLeavesNothing)
{
    SimulatedReceiver::Options options;
    // Without VDR and in standby, the receiver is expected to create both flag files at start.
    options.withVdr = false;
    options.standby = true;
    SimulatedReceiver receiver(options);
    ASSERT_TRUE(receiver.ok()) << receiver.error().toStdString();
    EXPECT_TRUE(QFileInfo::exists(receiver.hostPath("/tmp/vdr.shutdown")));
    EXPECT_TRUE(QFileInfo::exists(receiver.hostPath("/tmp/vdr.standby")));
    // The processes must be seen while the receiver runs; otherwise the check after stop would
    // prove nothing.
    EXPECT_TRUE(InstanceProcessesAlive(receiver.address()));

    QProcess again;
    // A second start on the same address must refuse with exit code 3 and mention "busy".
    again.start(SimulatedReceiver::scriptsFolder() + "/start", {"--address", receiver.address(), "--no-vdr"});
    ASSERT_TRUE(again.waitForFinished(30000));
    EXPECT_EQ(again.exitCode(), 3);
    EXPECT_TRUE(again.readAllStandardError().contains("busy"));

    // After stop no process may carry the instance folder, and the FTP port must refuse
    // connections.
    receiver.stop();
    EXPECT_FALSE(InstanceProcessesAlive(receiver.address()));
    QTcpSocket probe;
    probe.connectToHost(receiver.address(), receiver.ftpPort());
    EXPECT_FALSE(probe.waitForConnected(1000));

    QProcess stopAgain;
    // Stopping an address that has nothing running still ends with exit code 0 and says so.
    stopAgain.start(SimulatedReceiver::scriptsFolder() + "/stop", {"--address", receiver.address()});
    ASSERT_TRUE(stopAgain.waitForFinished(30000));
    EXPECT_EQ(stopAgain.exitCode(), 0);
    EXPECT_TRUE(stopAgain.readAllStandardOutput().contains("no simulated receiver is running"));
}

} // namespace
