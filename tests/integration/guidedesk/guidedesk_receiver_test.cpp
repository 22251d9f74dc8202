// Guidedesk's main window against the simulated receiver: FTP, telnet and
// the real VDR. The window is not shown; the tests start the connection and
// run the handlers the user would.
#include "guidedesk/form1.h"
#include "guidedesk/guide_connection.h"
#include "guidedesk/guidedesk_texts.h"
#include "platform/prompts.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"
#include "platform/wait.h"
#include "platform/widgets/info_dlg.h"
#include "simulated_receiver.h"
#include "svdrp/svdrp_commands.h"
#include "temp_folder.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Used as the tick interval both for the window's engine and for the separate engine in
// receiverChannel.
constexpr int TickMs = 20;

// A window on the receiver's address and SVDRP port, with short ticks.
class GuideWindow
{
public:
    // A null factoryPassword means the receiver's own password. A null ftpPassword leaves the
    // secret store without an FTP password.
    explicit GuideWindow(const SimulatedReceiver &receiver, QString factoryPassword = QString(),
                         QString ftpPassword = QString())
        : defaults_{receiver.login(), factoryPassword.isNull() ? receiver.password() : factoryPassword}
    {
        if (!ftpPassword.isNull())
            secrets_.write(SecretKeys::FtpPassword, ftpPassword);
        // The texts are registered before the window is built.
        RegisterGuidedeskTexts();
        TForm1::Options o;
        // The program folder is a temporary folder with a trailing slash, and guidedesk.ini is
        // written there on close.
        o.programFolder = folder.path() + "/";
        // Address and SVDRP port are passed as the window's start arguments.
        o.arguments = {receiver.address(), QString::number(receiver.svdrpPort())};
        o.secrets = &secrets_;
        o.defaults = &defaults_;
        form = std::make_unique<TForm1>(o);
        form->Engine->setTickInterval(TickMs);
        form->Timer2.setInterval(10); // the wake-up's 20 s become 200 ms
        // The dialog is parented to the window, which owns it.
        info = new TInfoDlg(form.get());
        form->InfoDlg = info;
    }

    TForm1 *operator->() { return form.get(); }

    // Waits until no command is pending and `also` holds.
    bool waitIdle(const std::function<bool()> &also = [] { return true; })
    {
        // Succeeds only when the reply countdown is zero and also holds within 20 s. A timeout
        // gives false.
        return platform::WaitFor({.done = [&] { return form->Engine->ReplyCountdown == 0 && also(); },
                                  .aborted = nullptr,
                                  .disconnected = nullptr,
                                  .timeoutMs = 20000})
            == platform::WaitResult::Done;
    }

    // Connects as the first activation does and waits for the channel list,
    // the current channel's guide and the timer request.
    bool connectAndLoad()
    {
        form->ConnectBox();
        // Idle alone does not end the wait: LSTT, the last start-up request in the expected order,
        // must also appear in the log.
        return waitIdle([this] { return commands().contains("LSTT"); });
    }

    QStringList commands() const
    {
        // Sent commands are read back from the protocol log. "CMD: LSTE 3" yields "LSTE 3".
        QStringList sent;
        for (const QString &line : form->Protokoll->toPlainText().split('\n')) {
            if (line.startsWith("CMD: "))
                sent << line.mid(5);
        }
        return sent;
    }

    int rowOf(int number) const
    {
        // Matches on the channel number in column 0 and returns -1 if no row has it.
        for (int i = 0; i < form->CListe->topLevelItemCount(); ++i) {
            if (form->CListe->topLevelItem(i)->text(0).toInt() == number)
                return i;
        }
        return -1;
    }

    // Selects the channel's row as a click does and waits for its guide.
    bool select(int number)
    {
        form->CListe->setCurrentItem(form->CListe->topLevelItem(rowOf(number)));
        return waitIdle();
    }

    QStringList guideTitles() const
    {
        // Titles are taken from column 1 of the guide list.
        QStringList titles;
        for (int i = 0; i < form->EpgListe->topLevelItemCount(); ++i)
            titles << form->EpgListe->topLevelItem(i)->text(1);
        return titles;
    }

    // folder is declared before form, so the temporary folder outlives the window when a
    // GuideWindow is destroyed.
    TempFolder folder;
    std::unique_ptr<TForm1> form;
    TInfoDlg *info = nullptr;

private:
    MemorySecretStore secrets_;
    ReceiverDefaults defaults_;
};

// The receiver's own answer to CHAN, asked on a connection of its own.
QString receiverChannel(const SimulatedReceiver &receiver)
{
    SvdrpCommandEngine engine(1000);
    engine.BoxAddress = receiver.address();
    engine.BoxSvdrpPort = receiver.svdrpPort();
    engine.setTickInterval(TickMs);
    QString reply;
    // The first reply line is copied when the CHAN reply is handled. If no reply was handled
    // before SendSvdrpCommand returns, an empty string is returned.
    engine.setHandler(SvdrpChan, [&] { reply = engine.SvdrpReply.value(0); });
    engine.SendSvdrpCommand(SvdrpChan, QString(), 10);
    return reply;
}

class GuidedeskOnReceiver : public ::testing::Test
{
protected:
    // A single receiver serves the whole suite, so its state, such as the tuned channel and its
    // files, carries over from one test to the next.
    static void SetUpTestSuite() { receiver_ = new SimulatedReceiver(); }
    static void TearDownTestSuite()
    {
        delete receiver_;
        receiver_ = nullptr;
    }
    // Each test stops at once, with the receiver's error, if the receiver did not start.
    void SetUp() override { ASSERT_TRUE(receiver_->ok()) << receiver_->error().toStdString(); }

    static inline SimulatedReceiver *receiver_ = nullptr;
    // prompts is declared before installed, so it exists when installed is built and is destroyed
    // after it.
    platform::ScriptedPrompts prompts;
    platform::ScopedPrompts installed{&prompts};
};

} // namespace

TEST_F(GuidedeskOnReceiver, ConnectsListsChannelsMarksTheCurrentOneAndShowsItsGuide)
{
    GuideWindow w(*receiver_);
    ASSERT_TRUE(w.connectAndLoad());
    EXPECT_EQ(w->StatusPanels[2]->text(), "FTP connected");
    EXPECT_EQ(w->StatusPanels[3]->text(), "Telnet connected");
    EXPECT_EQ(w->StatusPanels[4]->text(), "ZKT detected"); // the new layout has /etc/lsb-release
    EXPECT_TRUE(w->Connection->VeltaroModel);
    EXPECT_TRUE(w->Connection->NewLayout);

    ASSERT_EQ(w->CListe->topLevelItemCount(), 10);
    EXPECT_EQ(w->CListe->topLevelItem(0)->text(1), "Das Erste HD");
    EXPECT_EQ(w->CListe->topLevelItem(4)->text(1), "BR Fernsehen Süd");
    EXPECT_EQ(w->CListe->topLevelItem(4)->text(2), "S19.2E");
    EXPECT_EQ(w->ChannelIds.value(0), "S19.2E-1-1019-10301:1 Das Erste HD");

    // On the wire: LSTC, CHAN, the tuned channel's guide, LSTT.
    const int current = w->CurrentChannel;
    ASSERT_GT(current, 0);
    // The exact start-up sequence: no other command may be sent in between.
    EXPECT_EQ(w.commands(), QStringList({"LSTC", "CHAN", "LSTE " + QString::number(current), "LSTT"}));
    EXPECT_EQ(w->CListe->topLevelItem(w.rowOf(current))->text(3), "*");
    EXPECT_EQ(w->CurrentChannelRow, w.rowOf(current));
    EXPECT_EQ(w->AktNr->text(), QString::number(current));
    EXPECT_FALSE(w->EpgListe->topLevelItemCount() == 0 && current <= 5) << "channels 1..5 have a guide";

    // Channel 1's guide, umlauts intact, the first event's text shown.
    ASSERT_TRUE(w.select(1));
    EXPECT_EQ(w->AktSender->text(), "Das Erste HD");
    const QStringList titles = w.guideTitles();
    EXPECT_TRUE(titles.contains("Verrückt nach Meer")) << titles.join(" | ").toStdString();
    EXPECT_TRUE(titles.contains("Nachtcafé"));
    EXPECT_TRUE(titles.contains("Wer weiß denn sowas?"));
    ASSERT_EQ(w->EpgEntries.size(), titles.size());
    EXPECT_EQ(w->EpgListe->currentItem(), w->EpgListe->topLevelItem(0));
    // The head's running event is one that has not ended, though VDR may
    // still list ended events first.
    const int running = RunningEntry(w->EpgEntries, w->ClockNow.isValid() ? w->ClockNow : QDateTime::currentDateTime());
    ASSERT_GE(running, 0);
    EXPECT_EQ(w->RunningName->text(), w->EpgEntries[running].title);
    // A 60 s margin allows for time passing between loading and checking.
    EXPECT_GT(w->EpgEntries[running].end, QDateTime::currentDateTime().addSecs(-60));
    EXPECT_FALSE(w->EpgMemo->toPlainText().isEmpty());
    // Events must be in ascending start order, and equal starts are allowed.
    for (int i = 1; i < w->EpgEntries.size(); ++i)
        EXPECT_LE(w->EpgEntries[i - 1].start, w->EpgEntries[i].start);
}

TEST_F(GuidedeskOnReceiver, DoubleClickSwitchesTheReceiversChannel)
{
    GuideWindow w(*receiver_);
    ASSERT_TRUE(w.connectAndLoad());
    // Switching to 3 and then back to 1 leaves the shared receiver tuned to channel 1 when the
    // test passes.
    for (int target : {3, 1}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(w.select(target));
        ASSERT_GT(w->EpgListe->topLevelItemCount(), 0);
        w->CListeDblClick();
        ASSERT_TRUE(w.waitIdle());
        EXPECT_TRUE(w.commands().contains("CHAN " + QString::number(target)));
        EXPECT_EQ(w->CurrentChannel, target);
        EXPECT_EQ(w->CListe->topLevelItem(w.rowOf(target))->text(3), "*");
        // Exactly one row may carry the current-channel mark after the switch.
        int marks = 0;
        for (int i = 0; i < w->CListe->topLevelItemCount(); ++i)
            marks += w->CListe->topLevelItem(i)->text(3) == "*";
        EXPECT_EQ(marks, 1);
        // The row was already selected: no new guide request.
        EXPECT_EQ(w->EpgListe->topLevelItemCount(), 0);
        // Confirmed on a second connection: the receiver's CHAN answer starts with "250 <number>
        // ".
        EXPECT_TRUE(receiverChannel(*receiver_).startsWith("250 " + QString::number(target) + " "));
    }
    EXPECT_TRUE(prompts.notices().isEmpty());
}

TEST_F(GuidedeskOnReceiver, QuickSelectionsNeverShowAGuideUnderAnotherHead)
{
    GuideWindow w(*receiver_);
    ASSERT_TRUE(w.connectAndLoad());
    ASSERT_TRUE(w.select(5));

    // Every time the guide is filled, note the head and the titles.
    QList<std::pair<QString, QStringList>> fills;
    // rowsInserted fires on every fill of the guide, so each fill records the head shown at that
    // moment.
    QObject::connect(w->EpgListe->model(), &QAbstractItemModel::rowsInserted, w.form.get(),
                     [&] { fills.append({w->AktNr->text(), w.guideTitles()}); });

    // Channel 2, and at once channel 3 while channel 2's guide is on its way.
    w->CListe->setCurrentItem(w->CListe->topLevelItem(w.rowOf(2)));
    // Set without waiting, so the request for channel 3 goes out while channel 2's reply is still
    // pending.
    w->CListe->setCurrentItem(w->CListe->topLevelItem(w.rowOf(3)));
    ASSERT_TRUE(w.waitIdle());

    EXPECT_EQ(w->AktNr->text(), "3");
    const QStringList titles = w.guideTitles();
    EXPECT_TRUE(titles.contains("Wilde Küsten")) << titles.join(" | ").toStdString();
    EXPECT_FALSE(titles.contains("Die Küchenschlacht"));
    // Both requests were sent in order, so channel 2's reply did arrive and had to be discarded.
    EXPECT_EQ(w.commands().mid(w.commands().size() - 2), QStringList({"LSTE 2", "LSTE 3"}));
    ASSERT_FALSE(fills.isEmpty());
    for (const auto &[head, shown] : fills) {
        EXPECT_EQ(head, "3");
        EXPECT_TRUE(shown.contains("Wilde Küsten")) << shown.join(" | ").toStdString();
        EXPECT_FALSE(shown.contains("Die Küchenschlacht")); // channel 2's
    }
}

TEST_F(GuidedeskOnReceiver, RecordingsIndicatorFollowsVdrRecords)
{
    GuideWindow w(*receiver_);
    ASSERT_TRUE(w.connectAndLoad());
    const QString records = receiver_->hostPath("/tmp/vdr.records");
    struct Case
    {
        std::optional<QByteArray> content; // nullopt: no file
        bool shown;
        QString text;
    };
    const QList<Case> cases = {
        {QByteArray("2\n"), true, "<<< 2"},
        {QByteArray("0\n"), false, ""},
        {QByteArray("12 recordings"), true, "<<< 12"},
        {QByteArray(""), false, ""},
        {std::nullopt, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.value_or("(no file)").toStdString());
        // Removed before every case, so the no-file case sees no leftover file.
        QFile::remove(records);
        if (c.content) {
            // The QFile closes at the end of this scope, so the content is on disk before
            // Timer3Timer reads it.
            QFile file(records);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        // The timer handler is called directly instead of waiting for the timer.
        w->Timer3Timer();
        EXPECT_EQ(!w->RecPanel->isHidden(), c.shown);
        EXPECT_EQ(w->RecLampOn, c.shown);
        if (c.shown) {
            // "12 recordings" shows that a leading number is read even with trailing text.
            EXPECT_EQ(w->RecInfo->text(), c.text);
        }
    }
}

TEST_F(GuidedeskOnReceiver, CloseWaitsForThePendingCommandAndWritesItsSettings)
{
    GuideWindow w(*receiver_);
    ASSERT_TRUE(w.connectAndLoad());
    // With the update flag set, the row change sends nothing, so SelectChannel leaves exactly one
    // guide request pending.
    w->ListUpdating = true; // the row change itself sends nothing
    w->CListe->setCurrentItem(w->CListe->topLevelItem(1));
    w->ListUpdating = false;
    w->SelectChannel(w->CListe->topLevelItem(1));
    ASSERT_NE(w->Engine->ReplyCountdown, 0);
    // Close must wait for the pending reply: afterwards the countdown is zero, the ini file exists
    // and the guide is filled.
    w->FormDestroy();
    EXPECT_EQ(w->Engine->ReplyCountdown, 0);
    EXPECT_TRUE(QFile::exists(w.folder.file("guidedesk.ini")));
    EXPECT_GT(w->EpgListe->topLevelItemCount(), 0); // its reply was handled
}

// ------------------------------------------------------------- standby, no SVDRP

TEST(GuidedeskStandby, WakesTheReceiverAndAReceiverWithoutSvdrpLeavesAClearState)
{
    // Old layout, no VDR, in standby, so both standby flag files start out present.
    SimulatedReceiver receiver({.layout = "old", .withVdr = false, .standby = true});
    ASSERT_TRUE(receiver.ok()) << receiver.error().toStdString();
    ASSERT_TRUE(QFile::exists(receiver.hostPath("/tmp/vdr.shutdown")));
    ASSERT_TRUE(QFile::exists(receiver.hostPath("/tmp/vdr.standby")));
    platform::ScriptedPrompts prompts;
    platform::ScopedPrompts installed(&prompts);

    GuideWindow w(receiver);
    QStringList noticeTexts;
    // Each Timer2 timeout samples the info dialog while it is visible, since it is hidden again by
    // the time ConnectBox returns.
    QObject::connect(&w->Timer2, &QTimer::timeout, w.form.get(), [&] {
        if (w.info->isVisible())
            noticeTexts << w.info->Panel->text();
    });
    // Started before ConnectBox, so the timeouts fire during the wake-up.
    w->Timer2.start();
    w->ConnectBox();

    // The wake-up removes both flag files.
    EXPECT_FALSE(QFile::exists(receiver.hostPath("/tmp/vdr.shutdown")));
    EXPECT_FALSE(QFile::exists(receiver.hostPath("/tmp/vdr.standby")));
    ASSERT_FALSE(noticeTexts.isEmpty());
    EXPECT_EQ(noticeTexts.first(), "Aufwecken aus Standby. Bitte 20 sec. warten...");
    EXPECT_FALSE(w.info->isVisible());
    EXPECT_EQ(w->StatusPanels[4]->text(), ""); // the old layout has no /etc/lsb-release
    EXPECT_FALSE(w->Connection->VeltaroModel);
    EXPECT_FALSE(w->Connection->NewLayout);

    // SVDRP refuses: the commands fail, the list stays empty, nothing hangs.
    ASSERT_TRUE(w.waitIdle([&] { return w.commands().contains("LSTT"); }));
    // No LSTE is sent, since no channel list arrives.
    EXPECT_EQ(w.commands(), QStringList({"LSTC", "CHAN", "LSTT"}));
    EXPECT_EQ(w->CListe->topLevelItemCount(), 0);
    EXPECT_TRUE(w->Protokoll->toPlainText().contains("ERROR SVDRP: "));
    EXPECT_TRUE(prompts.notices().isEmpty());
    EXPECT_EQ(w->StatusPanels[2]->text(), "FTP connected");
    // The wait cursor must be reset after the failures.
    EXPECT_TRUE(w->cursor().shape() != Qt::WaitCursor);
}

TEST(GuidedeskStandby, AFailedLoginSkipsModelTestAndWakeUpButTheListIsRequested)
{
    SimulatedReceiver receiver({.withVdr = false, .standby = true});
    ASSERT_TRUE(receiver.ok()) << receiver.error().toStdString();
    platform::ScriptedPrompts prompts;
    platform::ScopedPrompts installed(&prompts);
    struct Case
    {
        const char *what;
        QString factoryPassword, ftpPassword;
        bool ftp, telnet;
    };
    // In the first case the stored FTP password is correct, so only telnet fails. In the second
    // nothing is stored and FTP uses the wrong password too, as the expected flags show.
    const QList<Case> cases = {
        {"telnet refused", "wrong", receiver.password(), true, false},
        {"both refused", "wrong", QString(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new window per case, on the same receiver. Since no wake-up happens, each case starts
        // in standby.
        GuideWindow w(receiver, c.factoryPassword, c.ftpPassword);
        w->ConnectBox();
        EXPECT_EQ(w->Connection->Ftp2Connected, c.ftp);
        EXPECT_EQ(w->Connection->TelnetConnected, c.telnet);
        EXPECT_EQ(w->StatusPanels[2]->text(), c.ftp ? "FTP connected" : "FTP not connected");
        EXPECT_EQ(w->StatusPanels[3]->text(), "");
        EXPECT_FALSE(w->Connection->VeltaroModel); // no model test
        EXPECT_EQ(w->StatusPanels[4]->text(), "");
        EXPECT_TRUE(QFile::exists(receiver.hostPath("/tmp/vdr.shutdown"))); // no wake-up
        EXPECT_TRUE(QFile::exists(receiver.hostPath("/tmp/vdr.standby")));
        EXPECT_FALSE(w.info->isVisible());
        ASSERT_TRUE(w.waitIdle([&] { return w.commands().contains("LSTT"); }));
        // Even after failed logins, the channel list is still the first command sent.
        EXPECT_EQ(w.commands().value(0), "LSTC");
    }
}
