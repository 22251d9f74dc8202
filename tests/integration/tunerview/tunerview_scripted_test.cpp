#include "scripted_ftp_server.h"
#include "scripted_svdrp_server.h"
#include "viewer_harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

// With the time zone forced to UTC, this start shows as 20:15 in the labels, and adding 900
// seconds gives the 20:30 end.
constexpr qint64 At2015 = 1797192900; // 2026-12-13 20:15 UTC

QByteArray eventReply(int channel, qint64 start, int duration, const QByteArray &title, const QByteArray &shortText)
{
    return "215-C S19.2E-1-1019-1030" + QByteArray::number(channel) + " Kanal " + QByteArray::number(channel) +
           "\r\n215-E 77 " + QByteArray::number(start) + " " + QByteArray::number(duration) + " 0 0\r\n215-T " +
           title + "\r\n215-S " + shortText + "\r\n215-D Mehr dazu.\r\n215-e\r\n215-c\r\n215 End of EPG data\r\n";
}

ScriptedSvdrpServer::Answer silence()
{
    // An answer with no bytes, which the tests use to leave a command unanswered.
    return {QByteArray(), 0, false};
}

// A viewer window on scripted servers, with short SVDRP and notice ticks,
// answered dialogs and recorded notices.
struct ViewerFixture : ::testing::Test, ViewerHarness
{
    static void SetUpTestSuite()
    {
        // Overwrites TZ, and tzset applies it at once, so local-time formatting in the window uses
        // UTC throughout the suite.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    ScriptedSvdrpServer svdrp;
    ScriptedFtpServer ftp;

    // Both servers are members, so they are listening before the body runs and their ports can go
    // into the ini.
    ViewerFixture()
    {
        // The FTP server offers the folder that holds the standby markers.
        ftp.folders.insert("/tmp");
        // "CHAN n" echoes n with the name "Kanal n". Any command not handled here gets "550 No
        // schedule found".
        svdrp.answer = [](const QByteArray &command) -> ScriptedSvdrpServer::Answer {
            if (command == "CHAN")
                return {"250 7 Das Erste HD\r\n"};
            if (command.startsWith("CHAN "))
                return {"250 " + command.mid(5) + " Kanal " + command.mid(5) + "\r\n"};
            if (command == "LSTE 7 now")
                return {eventReply(7, At2015, 900, "Tagesschau", "Nachrichten")};
            if (command == "LSTE 7 next")
                return {eventReply(7, At2015 + 900, 5400, "Tatort", "Krimi")};
            return {"550 No schedule found\r\n"};
        };
        writeKzvIni(svdrp.port());
    }

    // Hides the harness's overload and always uses the loopback address, where the scripted server
    // listens.
    void writeKzvIni(quint16 svdrpPort) { ViewerHarness::writeKzvIni("127.0.0.1", svdrpPort); }

    // Binds the window to the scripted FTP port. The default 100 ms tick keeps SVDRP waits short.
    std::unique_ptr<TForm1> makeWindow(int tickMs = 100) { return ViewerHarness::makeWindow(ftp.port(), tickMs); }

    // Lists the DELE commands in the order the FTP server received them, as text for comparison.
    QStringList deletes() const
    {
        QStringList d;
        for (const QByteArray &c : ftp.commands)
            if (c.startsWith("DELE"))
                d << QString::fromLatin1(c);
        return d;
    }

    void expectOneNoticeAndNoHang(bool listening);

    // Splits the protocol memo into lines, so tests can check the order of commands and replies.
    static QStringList protocolOf(const TForm1 &w) { return w.ProtocolMemo->toPlainText().split('\n'); }
};

} // namespace

TEST_F(ViewerFixture, StartUpWakesTheReceiverAsksItsChannelAndShowsNowAndNext)
{
    ftp.files["vdr.standby"] = "";   // an empty marker counts
    ftp.files["vdr.shutdown"] = "1";
    auto w = makeWindow();
    w->FormShow();

    // Both markers are deleted in one FTP session, standby before shutdown.
    EXPECT_EQ(wakeNotices, QList<int>({10, 15}));
    EXPECT_EQ(deletes(), QStringList({"DELE vdr.standby", "DELE vdr.shutdown"}));
    EXPECT_TRUE(ftp.files.isEmpty());
    EXPECT_EQ(ftp.sessions, 1);

    // Start-up sends exactly CHAN, then asks now and next for the channel CHAN named.
    EXPECT_EQ(svdrp.commands, QList<QByteArray>({"CHAN", "LSTE 7 now", "LSTE 7 next"}));
    EXPECT_EQ(w->CurrentChannel, 7);
    EXPECT_EQ(w->LastChannel, 7);
    EXPECT_EQ(w->Channel->value(), 7);
    EXPECT_EQ(w->ChannelName->text(), " 7 Das Erste HD");
    EXPECT_EQ(w->EPG1->text(), "20:15 - 20:30 Tagesschau");
    EXPECT_EQ(w->EPG2->text(), "20:30 - 22:00 Tatort");
    EXPECT_EQ(w->NowEndTime, "20:30");
    EXPECT_EQ(w->NowEvent.title, "Tatort"); // the next event, as the labels were built
    EXPECT_EQ(w->EPGInfoDlg->EpgMemo->toPlainText(), "Nachrichten\nMehr dazu.");
    // The player is reset and then given the stream of channel 7 before it plays.
    EXPECT_EQ(player->calls, QStringList({"autoPlay 1", "stop", "clear",
                                          "add http://127.0.0.1:3000/TS/7 :vout-filter=deinterlace "
                                          ":deinterlace-mode=blend",
                                          "play 0"}));
    const QStringList protocol = protocolOf(*w);
    EXPECT_EQ(protocol.mid(0, 2), QStringList({"CMD: CHAN", "RET: 250 7 Das Erste HD"}));
    EXPECT_TRUE(protocol.contains("CMD: LSTE 7 now"));
    EXPECT_TRUE(prompts.notices().isEmpty()) << prompts.notices().join('|').toStdString();
    EXPECT_FALSE(ftpProtocol.join('\n').contains("secret")); // PASS is masked
}

TEST_F(ViewerFixture, StartUpWithoutMarkersWakesNothingAndAppliesPadAndLayout)
{
    // Setting TV=0 and RC=0 hides the button pad and sets TvFormat to 0. Destroying the window
    // writes both values back as LastTV and LastRC.
    folder.write("tunerview.ini", "[Defaults]\nTV=0\nRC=0\n");
    auto w = makeWindow();
    w->FormShow();
    EXPECT_TRUE(wakeNotices.isEmpty());
    EXPECT_TRUE(deletes().isEmpty());
    EXPECT_EQ(svdrp.commands.first(), "CHAN");
    EXPECT_TRUE(w->PanelFB->isHidden());
    EXPECT_EQ(w->TvFormat, 0);
    // Destroying the window is what saves the ini, so the file is read afterwards.
    w.reset();
    EXPECT_TRUE(folder.read("tunerview.ini").contains("LastTV=0"));
    EXPECT_TRUE(folder.read("tunerview.ini").contains("LastRC=0"));
}

TEST_F(ViewerFixture, UnansweredStartUpChanDoesNotSwitchTheReceiverToChannelOne)
{
    const auto normal = svdrp.answer;
    // Wraps the default answers so that only the bare start-up CHAN goes unanswered.
    svdrp.answer = [normal](const QByteArray &command) {
        return command == "CHAN" ? silence() : normal(command);
    };
    auto w = makeWindow();
    w->FormShow();
    EXPECT_EQ(w->CurrentChannel, 0);
    // The spin box shows 1 and now/next is asked for channel 1, but no CHAN switches the receiver,
    // and CurrentChannel stays 0.
    EXPECT_EQ(w->Channel->value(), 1);
    EXPECT_EQ(svdrp.commands, QList<QByteArray>({"CHAN", "LSTE 1 now", "LSTE 1 next"}));
    EXPECT_TRUE(player->calls.contains("play 0"));
    // The unanswered CHAN gives exactly one notice.
    EXPECT_EQ(prompts.notices().size(), 1);
    // Later tuning switches the receiver as usual.
    w->Channel->setValue(3);
    // An explicit load sends "CHAN 3" as usual and adopts channel 3.
    w->LoadBtnClick();
    EXPECT_TRUE(svdrp.commands.contains("CHAN 3"));
    EXPECT_EQ(w->CurrentChannel, 3);
}

// A receiver whose SVDRP port refuses connections, or accepts them and never greets.
void ViewerFixture::expectOneNoticeAndNoHang(bool listening)
{
    // Port 0 picks a free port. When `listening` is false, the server is closed so connections are
    // refused; otherwise it accepts connections but never writes.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    if (!listening)
        server.close();
    writeKzvIni(port);
    auto w = makeWindow(20);
    // The 300 ms timeouts and the 20 ms tick keep the failure path short, so the 20 s bound below
    // can only fail on a real hang.
    w->Svdrp.GreetingLineTimeout = 300;
    w->Svdrp.ConnectTimeout = 300;
    QElapsedTimer clock;
    clock.start();
    w->FormShow();
    EXPECT_LT(clock.elapsed(), 20000);
    ASSERT_EQ(prompts.notices().size(), 1) << prompts.notices().join('|').toStdString();
    EXPECT_TRUE(prompts.notices().value(0).startsWith("ERROR SVDRP: ")) << prompts.notices().value(0).toStdString();
    EXPECT_EQ(w->CurrentChannel, 0);
    // With no answer, both parts of the label stay empty around the dash.
    EXPECT_EQ(w->EPG1->text(), " -  ");
    // Further failures of the same burst stay silent.
    w->PanelEPGDblClick();
    EXPECT_EQ(prompts.notices().size(), 1);
}

TEST_F(ViewerFixture, RefusedSvdrpGivesOneNoticeAndNoHang)
{
    expectOneNoticeAndNoHang(false);
}

TEST_F(ViewerFixture, SilentSvdrpGivesOneNoticeAndNoHang)
{
    expectOneNoticeAndNoHang(true);
}

TEST_F(ViewerFixture, ChanErrorWithArgumentShowsDotsUntilNowNextNamesTheChannel)
{
    svdrp.answer = [](const QByteArray &command) -> ScriptedSvdrpServer::Answer {
        if (command == "CHAN")
            return {"250 7 Das Erste HD\r\n"};
        if (command == "CHAN 9999")
            return {"550 Undefined channel \"9999\"\r\n"};
        if (command == "LSTE 9999 now")
            return {eventReply(9, At2015, 60, "Irgendwas", "Kurz")};
        return {"550 No schedule found\r\n"};
    };
    auto w = makeWindow();
    w->FormShow();
    w->Channel->setValue(9999);
    // The 550 reply for "CHAN 9999" shows " ..." as the channel name and keeps channel 7 as
    // current.
    w->SendSvdrpCommand(SvdrpChan, "9999", 10);
    EXPECT_EQ(w->ChannelName->text(), " ...");
    EXPECT_EQ(w->CurrentChannel, 7);
    w->PanelEPGDblClick(); // the now/next reply's C line names the channel again
    // The label joins the spin box number with the name from the reply's C line, which says "Kanal
    // 9", giving "9999 Kanal 9". LSTE 9999 next gets a 550 reply, so EPG2 stays empty.
    EXPECT_EQ(w->ChannelName->text(), "9999 Kanal 9");
    EXPECT_EQ(w->EPG2->text(), " -  ");
}

TEST_F(ViewerFixture, SecondRequestWaitsForTheFirstAndRepliesStayApart)
{
    const auto normal = svdrp.answer;
    svdrp.answer = [normal](const QByteArray &command) {
        auto a = normal(command);
        if (command == "LSTE 7 now")
            a.delayMs = 300;
        return a;
    };
    // No FormShow here, so these two requests are the only commands the server sees.
    auto w = makeWindow();
    w->Channel->setValue(7);
    w->CurrentChannel = 7;
    // A user action during the wait starts a second request.
    QTimer::singleShot(50, w.get(), [&] { w->SendSvdrpCommand(SvdrpChan, "8", 10); });
    w->SendSvdrpCommand(SvdrpLste, "7 now", 10);
    // Waits until no reply is pending and both commands have reached the server.
    waitUntil([&] { return w->Svdrp.ReplyCountdown == 0 && svdrp.commands.size() == 2; }, 5000);
    // The server received CHAN 8 only after the now request, and each reply went to its own field:
    // NowEvent for the LSTE reply and CurrentChannel for the CHAN reply.
    EXPECT_EQ(svdrp.commands, QList<QByteArray>({"LSTE 7 now", "CHAN 8"}));
    EXPECT_EQ(w->NowEvent.title, "Tagesschau");
    EXPECT_EQ(w->CurrentChannel, 8);
}

TEST_F(ViewerFixture, ScheduleDialogListsTheChannelsEventsAndATimeOutShowsNone)
{
    const auto normal = svdrp.answer;
    // Captured by reference, so switching it later changes how the running answer function
    // replies.
    bool answerSchedule = true;
    svdrp.answer = [&](const QByteArray &command) -> ScriptedSvdrpServer::Answer {
        if (command == "LSTE 7") {
            if (!answerSchedule)
                return silence();
            return {"215-C S19.2E-1-1019-10307 Kanal 7\r\n"
                    "215-E 1 " + QByteArray::number(At2015) + " 900 0 0\r\n215-T Tagesschau\r\n215-e\r\n"
                    "215-E 2 " + QByteArray::number(At2015 + 900) + " 5400 0 0\r\n215-T Tatort\r\n215-D Krimi\r\n"
                    "215-e\r\n215-c\r\n215 End of EPG data\r\n"};
        }
        return normal(command);
    };
    auto w = makeWindow();
    w->FormShow();
    w->FB_GreenClick();
    EXPECT_EQ(scheduleShown, QStringList({"Tagesschau", "Tatort"}));
    // A reply that arrives clears the pending flag once the dialog is filled.
    EXPECT_FALSE(w->EpgDialogPending);

    scheduleShown.clear();
    // From here on the schedule request goes unanswered, so the click times out and shows no
    // dialog.
    answerSchedule = false;
    w->FB_GreenClick();
    EXPECT_TRUE(scheduleShown.isEmpty());
    EXPECT_FALSE(w->EpgDialogPending); // a later reply is read as now/next
    // The following now/next request fills the labels as usual and opens no schedule dialog.
    w->PanelEPGDblClick();
    EXPECT_TRUE(scheduleShown.isEmpty());
    EXPECT_EQ(w->EPG1->text(), "20:15 - 20:30 Tagesschau");
}

// The schedule key pressed while a now/next request is still out: the now
// reply stays now/next, and only the schedule's own reply fills the dialog.
TEST_F(ViewerFixture, ScheduleAskedWhileNowIsPendingReadsOnlyItsOwnReply)
{
    const auto normal = svdrp.answer;
    // Left empty until after FormShow, so the start-up "LSTE 7 now" is answered without delay.
    std::function<void()> whileNowIsOut;
    svdrp.answer = [&](const QByteArray &command) -> ScriptedSvdrpServer::Answer {
        if (command == "LSTE 7")
            return {"215-C S19.2E-1-1019-10307 Kanal 7\r\n"
                    "215-E 1 " + QByteArray::number(At2015 - 3600) + " 900 0 0\r\n215-T Frühstück\r\n215-e\r\n"
                    "215-E 2 " + QByteArray::number(At2015 - 2700) + " 900 0 0\r\n215-T Mittag\r\n"
                    "215-e\r\n215-c\r\n215 End of EPG data\r\n"};
        if (command == "LSTE 7 now" && whileNowIsOut) {
            // The zero-delay timer presses the schedule key on a later event-loop turn, while the
            // now reply is held back for 300 ms. std::exchange empties the hook, so this happens
            // only once.
            QTimer::singleShot(0, std::exchange(whileNowIsOut, nullptr));
            return {normal(command).bytes, 300};
        }
        return normal(command);
    };
    auto w = makeWindow();
    w->FormShow();
    whileNowIsOut = [&] { w->FB_GreenClick(); };
    // The load sends "LSTE 7 now", which triggers the hook.
    w->LoadBtnClick();
    EXPECT_EQ(scheduleShown, QStringList({"Frühstück", "Mittag"}));
    EXPECT_EQ(w->EPG1->text(), "20:15 - 20:30 Tagesschau");
    EXPECT_EQ(w->EPG2->text(), "20:30 - 22:00 Tatort");
    EXPECT_FALSE(w->EpgDialogPending);
    // Keeps only the commands from the last "LSTE 7 now" onward, which skips the start-up
    // requests. The expected order shows the schedule request was sent between now and next.
    const QList<QByteArray> asked = svdrp.commands.mid(svdrp.commands.lastIndexOf("LSTE 7 now"));
    EXPECT_EQ(asked, QList<QByteArray>({"LSTE 7 now", "LSTE 7", "LSTE 7 next"}));
}

TEST_F(ViewerFixture, HelpAndProtocolKeysShowTheirDialogs)
{
    auto w = makeWindow();
    w->FormShow();
    w->FB_HelpClick();
    // The help dialog shows the current channel name and the now label.
    EXPECT_EQ(w->EPGInfoDlg->Label1->text(), " 7 Das Erste HD");
    EXPECT_EQ(w->EPGInfoDlg->Label2->text(), "20:15 - 20:30 Tagesschau");
    w->FB_ProtocolClick();
    // `dialogs` records each dialog opened, in order.
    EXPECT_EQ(dialogs, QStringList({"EPGInfoDlg", "ProtokollDlg"}));
}

TEST_F(ViewerFixture, FailedFtpLoginEndsStartUpWithOneNoticeAndKeeps16To9)
{
    // Every PASS is answered 530, so the FTP login fails during start-up.
    ftp.on("PASS", [this](const QByteArray &) { ftp.reply("530 Login incorrect"); });
    folder.write("tunerview.ini", "[Defaults]\nRC=0\n");
    auto w = makeWindow();
    w->FormShow();
    EXPECT_EQ(prompts.notices().size(), 1);
    EXPECT_TRUE(prompts.notices().value(0).contains("530")) << prompts.notices().value(0).toStdString();
    // After the failed login, the SVDRP server is never contacted and nothing is added to the
    // player.
    EXPECT_TRUE(svdrp.commands.isEmpty());
    EXPECT_TRUE(player->calls.filter("add").isEmpty());
    // The pad stays visible even though the ini sets RC=0, and LastTV=1 is saved when the window
    // is destroyed.
    EXPECT_FALSE(w->PanelFB->isHidden());
    w.reset();
    EXPECT_TRUE(folder.read("tunerview.ini").contains("LastTV=1"));
}

TEST_F(ViewerFixture, FtpAccessSizesDeletesAndDownloads)
{
    ftp.folders.insert("/etc/vdr");
    ftp.files["channels.conf"] = "Das Erste HD;ARD:11494:HC23:S19.2E:22000:5101:5102:5104:0:10301:1:1019:0\n";
    ftp.files["empty"] = "";
    auto w = makeWindow();
    TFTPFrm &f = *w->FTPFrm;

    struct SizeCase
    {
        QString folder, name;
        qint64 size;
    };
    // The expected sizes cover present, empty, absent and wrong-folder cases, with -1 for each
    // absent case.
    for (const SizeCase &c : {SizeCase{"/etc/vdr", "channels.conf", ftp.files["channels.conf"].size()},
                              SizeCase{"/etc/vdr", "empty", 0}, SizeCase{"/etc/vdr", "missing", -1},
                              SizeCase{"/no/such/folder", "channels.conf", -1}})
        EXPECT_EQ(f.FtpSizeOf(c.folder, c.name), c.size) << c.name.toStdString();
    // All four size queries share one FTP login.
    EXPECT_EQ(ftp.sessions, 1); // one login for all

    // A download replaces the local file only when it arrived whole.
    const QString local = f.DownloadFolder();
    QFile old(local + "channels.conf");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Neither failed download, including one whose name reaches outside the folder, touches the
    // existing local file.
    EXPECT_FALSE(f.FtpGetFile("/etc/vdr", "missing", local));
    EXPECT_FALSE(f.FtpGetFile("/etc/vdr", "../channels.conf", local));
    QFile kept(local + "channels.conf");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    kept.close();
    // Only a successful download replaces the old local content.
    EXPECT_TRUE(f.FtpGetFile("/etc/vdr", "channels.conf", local));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), ftp.files["channels.conf"]);

    EXPECT_TRUE(f.FtpDeleteFile("/etc/vdr", "empty"));
    // Deleting a second time fails, because the file is already gone.
    EXPECT_FALSE(f.FtpDeleteFile("/etc/vdr", "empty"));
    EXPECT_FALSE(ftp.files.contains("empty"));

    // Keep-alive: NOOP while connected.
    f.Timer1.setInterval(10);
    waitUntil([&] { return ftp.commands.contains("NOOP"); }, 3000);
    EXPECT_TRUE(ftp.commands.contains("NOOP"));
}

TEST_F(ViewerFixture, FtpConnectsAgainAfterADropAndReportsRefusedConnections)
{
    auto w = makeWindow();
    TFTPFrm &f = *w->FTPFrm;
    ftp.files["vdr.standby"] = "";
    EXPECT_EQ(f.FtpSizeOf("/tmp", "vdr.standby"), 0);
    EXPECT_TRUE(f.FtpConnected);

    // Dropping the control connection must clear FtpConnected without any call from the test.
    ftp.dropControl();
    waitUntil([&] { return !f.FtpConnected; }, 3000);
    EXPECT_FALSE(f.FtpConnected);
    ScriptedFtpServer second;
    second.folders.insert("/tmp");
    f.FtpPort = second.port();
    // The next query logs in again, on the new port. It returns -1 because the second server has
    // no such file, and its single session shows the reconnect.
    EXPECT_EQ(f.FtpSizeOf("/tmp", "vdr.standby"), -1);
    EXPECT_EQ(second.sessions, 1);

    f.FTP1.closeConnection();
    waitUntil([&] { return !f.FtpConnected; }, 3000);
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    // The port is taken from a server that is closed right away, so connecting to it is refused.
    f.FtpPort = closed.serverPort();
    closed.close();
    // A refused connection is thrown as FtpConnectError rather than returned as -1 or false.
    EXPECT_THROW(f.FtpSizeOf("/tmp", "vdr.standby"), FtpConnectError);
    EXPECT_THROW(f.FtpDeleteFile("/tmp", "vdr.standby"), FtpConnectError);
}
