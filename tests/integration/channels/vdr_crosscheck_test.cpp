// A list written by the channel-list document, read by the receiver's VDR
// (the simulated receiver's VDR 2.6 with its null output device): VDR takes
// every channel line and numbers the channels as the editor does (LSTC).
#include "kzv/channels/channel_document.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The list: a group whose number lies below the running number (raised and
// written back), a group with a number of its own, fields VDR writes in
// upper case and PIDs with stream types, cable and a hexadecimal CA value.
const QByteArray list = ":\xc3\x96""ffentlich\n"
                        "Das Erste HD;ARD:11494:HC23M5O35P0S1:S19.2E:22000:5101=27:5102=deu@3,5103=mis@3;5106=deu@106:5104;5105=deu:0:10301:1:1019:0\n"
                        "ZDF;ZDFvision:11953:hC34:S19.2E:27500:110:120=deu,121=2ch;125=deu:130:0:28006:1:1079:0\n"
                        "3sat;ZDFvision:11954:hC34:S19.2E:27500:210=2:220=deu@3:230:0:28007:1:1079:0\n"
                        ":@1 Regional\n"
                        "WDR K\xc3\xb6ln;ARD:12421:hC34:S19.2E:27500:101:102=deu:104:0:28111:1:1201:0\n"
                        "Bayern 3;ARD:11836:HC34:S19.2E:27500:0:3011=deu:0:0:28005:1:1073:0\n"
                        ":@100 Pay\n"
                        "Sky Cinema;Sky:11797:hC34:S19.2E:27500:511:512=deu:32:D05,1702:10:133:2:0\n"
                        "Kabel Eins;ProSiebenSat.1:346000:C0M256:C:6900:160+20:162=deu:165:0:17501:61441:1:0\n"
                        ":Rest\n"
                        "Data;X:11836:hC34:S19.2E:27500:33:0:0:0:28008:1:1073:0\n";

QString pluginFolder()
{
    const QString lib = "libvdr-kzvnull.so.2.6.0";
    for (const QString &dir : {qEnvironmentVariable("KZV_BINARY_DIR") + "/receiver", QString("/tmp/kzv-receiver/plugin")}) {
        if (QFileInfo::exists(dir + "/" + lib))
            return dir;
    }
    return {};
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One SVDRP reply: the lines up to the one whose code is followed by a blank.
QList<QByteArray> reply(QTcpSocket &socket)
{
    QList<QByteArray> lines;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        if (!socket.canReadLine() && !socket.waitForReadyRead(500))
            continue;
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine().trimmed();
            lines.append(line);
            if (line.size() >= 4 && line[3] == ' ')
                return lines;
        }
    }
    return lines;
}

class VdrCrossCheck : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (vdr_.state() != QProcess::NotRunning) {
            vdr_.terminate();
            if (!vdr_.waitForFinished(15000)) {
                vdr_.kill();
                vdr_.waitForFinished(5000);
            }
        }
    }

    // Starts VDR on the configuration folder; true once SVDRP greets.
    bool startVdr(const QString &config, quint16 port, QTcpSocket &socket)
    {
        const QString plugins = pluginFolder();
        if (plugins.isEmpty()) {
            ADD_FAILURE() << "the simulated receiver's VDR plug-in is not built";
            return false;
        }
        for (const char *sub : {"video", "cache", "tmp"}) {
            QDir().mkpath(dir_.filePath(sub));
            QFile::setPermissions(dir_.filePath(sub), QFileDevice::Permissions(0x7777));
        }
        vdr_.setProcessChannelMode(QProcess::MergedChannels);
        vdr_.start("vdr", {"-c", config, "-v", dir_.filePath("video"), "--cachedir=" + dir_.filePath("cache"), "-E",
                           dir_.filePath("cache/epg.data"), "-g", dir_.filePath("tmp"), "--no-kbd", "-l", "1", "-u",
                           "vdr", "-L", plugins, "-P", "kzvnull", "-p", QString::number(port)});
        if (!vdr_.waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 40000 && vdr_.state() == QProcess::Running) {
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(1000)) {
                const QList<QByteArray> greeting = reply(socket);
                if (!greeting.isEmpty() && greeting.last().startsWith("220 "))
                    return true;
            }
            socket.abort();
            vdr_.waitForFinished(300); // a pause that also notices an early exit
        }
        ADD_FAILURE() << "VDR did not answer: " << vdr_.readAll().toStdString();
        return false;
    }

    QTemporaryDir dir_;
    QProcess vdr_;
};

TEST_F(VdrCrossCheck, VdrTakesOurLinesAndNumbersThemAsTheEditorDoes)
{
    ASSERT_TRUE(dir_.isValid());
    // VDR reads its configuration as the unprivileged receiver user.
    QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7755));
    const QString config = dir_.filePath("config");
    QDir().mkpath(config);
    QFile::setPermissions(config, QFileDevice::Permissions(0x7777));
    const QString fixtures = qEnvironmentVariable("KZV_SOURCE_DIR") + "/receiver/fixtures/vdr/";
    ASSERT_TRUE(QFile::copy(fixtures + "setup.conf", config + "/setup.conf"));
    ASSERT_TRUE(QFile::copy("/etc/vdr/sources.conf", config + "/sources.conf"));
    {
        QFile hosts(config + "/svdrphosts.conf");
        ASSERT_TRUE(hosts.open(QIODevice::WriteOnly));
        hosts.write("127.0.0.1\n");
    }

    ChannelDocument document;
    document.LoadBytes(list);
    document.RenumberChannels();
    ASSERT_TRUE(document.WriteChannelFile(config + "/channels.conf"));
    for (const QString &name : QDir(config).entryList(QDir::Files))
        QFile::setPermissions(config + "/" + name, QFileDevice::Permissions(0x6666));

    // The numbers the editor shows, by service id.
    QMap<int, int> ours;
    for (int k = 0; k < document.LineCount(); ++k) {
        if (document.IsGroupAt(k))
            continue;
        CHANNEL_ENTRY e;
        document.ParseChannelLine(k, e);
        ours[NumberValue(e.sid)] = e.channelNumber;
    }
    ASSERT_EQ(ours.size(), 8);
    EXPECT_EQ(ours[28111], 11); // ":@1 Regional" after three channels
    EXPECT_EQ(ours[10], 100);

    QTcpSocket socket;
    ASSERT_TRUE(startVdr(config, freePort(), socket));
    socket.write("LSTC\r\n");
    const QList<QByteArray> lines = reply(socket);
    QMap<int, int> vdrs;
    for (const QByteArray &line : lines) {
        if (!line.startsWith("250"))
            continue;
        const QByteArray rest = line.mid(4);
        const int blank = rest.indexOf(' ');
        CHANNEL_ENTRY e;
        ParseChannelLine(rest.mid(blank + 1), e);
        vdrs[NumberValue(e.sid)] = rest.left(blank).toInt();
    }
    socket.write("QUIT\r\n");
    EXPECT_EQ(vdrs, ours);
}

} // namespace
