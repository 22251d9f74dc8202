// The viewer against the simulated receiver: wake-up over its FTP server,
// CHAN and the guide of its VDR.
#include "simulated_receiver.h"
#include "viewer_harness.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// This tick length is passed to makeWindow for every window built in this suite.
constexpr int TickMs = 200; // SVDRP countdown second: VDR answers well within it

// The guide plan the receiver was seeded from: "number|HH:MM|title|short text".
QStringList planOf(int channel)
{
    // An unreadable plan file yields an empty list, which the callers'
    // ASSERT_FALSE(plan.isEmpty()) catches. The prefix includes the "|", so planOf(1) keeps lines
    // starting "1|" but not lines starting "12|".
    QFile file(SimulatedReceiver::scriptsFolder() + "/fixtures/epg-plan.txt");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.startsWith(QString::number(channel) + "|"))
            lines << line;
    return lines;
}

// The pieces of one guide label, as split by parseLabel.
struct EventLabel
{
    QString start, end, title;
};

std::optional<EventLabel> parseLabel(const QString &label)
{
    // Matches labels of the form "HH:MM - HH:MM title". For example, "20:15 - 20:30 News" gives
    // start 20:15, end 20:30 and title "News". Any other text gives nullopt, which the tests then
    // assert on.
    static const QRegularExpression form("^(\\d\\d:\\d\\d) - (\\d\\d:\\d\\d) (.+)$");
    const auto m = form.match(label);
    if (!m.hasMatch())
        return std::nullopt;
    return EventLabel{m.captured(1), m.captured(2), m.captured(3)};
}

// Fixture that starts one receiver per suite in standby, and points a fresh viewer configuration
// at it in each test.
class ViewerOnReceiver : public ::testing::Test, public ViewerHarness
{
protected:
    static void SetUpTestSuite()
    {
        SimulatedReceiver::Options options;
        options.standby = true;
        // With `standby` set, the receiver starts with the two marker files that the start-up test
        // expects the viewer to delete.
        receiver_ = std::make_unique<SimulatedReceiver>(options);
    }
    static void TearDownTestSuite() { receiver_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(receiver_->ok()) << receiver_->error().toStdString();
        // Points the viewer's ini at the receiver's address, SVDRP port and login. The password
        // goes only into the secret store.
        writeKzvIni(receiver_->address(), receiver_->svdrpPort(), receiver_->login());
        secrets.write(SecretKeys::FtpPassword, receiver_->password());
    }

    // Builds the window on the receiver's FTP port, then runs the start-up sequence through
    // FormShow.
    std::unique_ptr<TForm1> start()
    {
        auto w = makeWindow(receiver_->ftpPort(), TickMs);
        w->FormShow();
        return w;
    }

    // Created and reset only by the suite hooks, so all tests in the suite share one receiver.
    static std::unique_ptr<SimulatedReceiver> receiver_;
};

std::unique_ptr<SimulatedReceiver> ViewerOnReceiver::receiver_;

} // namespace

TEST_F(ViewerOnReceiver, StartUpWakesTheReceiverAndShowsNowAndNextOfItsChannel)
{
    const QString standby = receiver_->hostPath("/tmp/vdr.standby");
    const QString shutdown = receiver_->hostPath("/tmp/vdr.shutdown");
    ASSERT_TRUE(QFileInfo::exists(standby) && QFileInfo::exists(shutdown)) << "the receiver starts in standby";

    auto w = start();

    EXPECT_EQ(wakeNotices, QList<int>({10, 15}));
    EXPECT_FALSE(QFileInfo::exists(standby));
    EXPECT_FALSE(QFileInfo::exists(shutdown));
    // Only the DELE lines of the FTP log are compared, in the order they were sent.
    const QStringList deletes = ftpProtocol.filter(QRegularExpression("^DELE "));
    EXPECT_EQ(deletes, QStringList({"DELE vdr.standby", "DELE vdr.shutdown"}));
    EXPECT_TRUE(prompts.notices().isEmpty()) << prompts.notices().join('|').toStdString();

    // CHAN named the receiver's channel.
    ASSERT_GT(w->CurrentChannel, 0);
    EXPECT_EQ(w->Channel->value(), w->CurrentChannel);
    const QStringList protocol = w->ProtocolMemo->toPlainText().split('\n');
    ASSERT_GE(protocol.size(), 2);
    EXPECT_EQ(protocol[0], "CMD: CHAN");
    // The first reply line must carry the same channel number the window adopted.
    EXPECT_TRUE(protocol[1].startsWith(QString("RET: 250 %1 ").arg(w->CurrentChannel))) << protocol[1].toStdString();
    EXPECT_TRUE(w->ChannelName->text().startsWith(QString(" %1 ").arg(w->CurrentChannel)));
    EXPECT_TRUE(protocol.contains(QString("CMD: LSTE %1 now").arg(w->CurrentChannel)));
    EXPECT_TRUE(protocol.contains(QString("CMD: LSTE %1 next").arg(w->CurrentChannel)));

    // Now and next are seeded events of that channel, one after the other.
    const QStringList plan = planOf(w->CurrentChannel);
    ASSERT_FALSE(plan.isEmpty());
    const auto now = parseLabel(w->EPG1->text());
    const auto next = parseLabel(w->EPG2->text());
    ASSERT_TRUE(now) << w->EPG1->text().toStdString();
    ASSERT_TRUE(next) << w->EPG2->text().toStdString();
    // Field 1 of a plan line is the start time and field 2 is the title, because section() counts
    // from 0. For example, "3|20:15|News|..." matches an event starting 20:15 titled "News".
    const auto planned = [&](const EventLabel &e) {
        return std::any_of(plan.begin(), plan.end(), [&](const QString &line) {
            return line.section('|', 1, 1) == e.start && line.section('|', 2, 2) == e.title;
        });
    };
    EXPECT_TRUE(planned(*now)) << w->EPG1->text().toStdString();
    EXPECT_TRUE(planned(*next)) << w->EPG2->text().toStdString();
    // Now and next must be adjacent, with no gap between them.
    EXPECT_EQ(now->end, next->start);
    EXPECT_EQ(w->NowEndTime, now->end);
    EXPECT_TRUE(w->EPGInfoDlg->EpgMemo->toPlainText().contains(now->title + ": "));

    // Checks the first "add" call to the player; value(0) yields an empty string if no add was
    // made, so the comparison then fails.
    EXPECT_EQ(player->calls.filter("add ").value(0),
              QString("add http://%1:3000/TS/%2 :vout-filter=deinterlace :deinterlace-mode=blend")
                  .arg(receiver_->address())
                  .arg(w->CurrentChannel));
}

TEST_F(ViewerOnReceiver, ScheduleDialogListsTheChannelsEvents)
{
    auto w = start();
    ASSERT_GT(w->CurrentChannel, 0);
    const auto now = parseLabel(w->EPG1->text());
    ASSERT_TRUE(now);
    // The green key opens the schedule dialog, and `scheduleShown` collects the titles it lists.
    w->FB_GreenClick();
    ASSERT_FALSE(scheduleShown.isEmpty());
    EXPECT_TRUE(scheduleShown.contains(now->title));
    const QStringList plan = planOf(w->CurrentChannel);
    for (const QString &title : scheduleShown)
        EXPECT_FALSE(plan.filter("|" + title + "|").isEmpty()) << title.toStdString();
    // Four days of the plan, less what has ended.
    EXPECT_GT(scheduleShown.size(), plan.size());

    // Another channel: switched on the receiver, its own guide.
    const int other = w->CurrentChannel == 2 ? 1 : 2;
    w->Channel->setValue(other);
    w->LoadBtnClick();
    EXPECT_EQ(w->CurrentChannel, other);
    const auto otherNow = parseLabel(w->EPG1->text());
    ASSERT_TRUE(otherNow) << w->EPG1->text().toStdString();
    // The other channel's now event must appear in its own plan with both its start time and its
    // title.
    EXPECT_FALSE(planOf(other).filter("|" + otherNow->start + "|" + otherNow->title + "|").isEmpty());
    EXPECT_TRUE(prompts.notices().isEmpty()) << prompts.notices().join('|').toStdString();
}

TEST_F(ViewerOnReceiver, FtpSizeOfPresentAndAbsentFiles)
{
    // Unlike `start()`, this does not run FormShow, so only the FTP calls below use the
    // connection.
    auto w = makeWindow(receiver_->ftpPort(), TickMs);
    TFTPFrm &f = *w->FTPFrm;
    const QFileInfo channels(receiver_->hostPath("/etc/vdr/channels.conf"));
    ASSERT_TRUE(channels.exists());
    EXPECT_EQ(f.FtpSizeOf("/etc/vdr", "channels.conf"), channels.size());
    // Both an absent file and an absent folder give -1 rather than an error.
    EXPECT_EQ(f.FtpSizeOf("/etc/vdr", "no-such-file"), -1);
    EXPECT_EQ(f.FtpSizeOf("/no/such/folder", "channels.conf"), -1);
    // The downloaded copy is compared by size with the file on the host side.
    EXPECT_TRUE(f.FtpGetFile("/etc/vdr", "channels.conf", f.DownloadFolder()));
    EXPECT_EQ(QFileInfo(f.DownloadFolder() + "channels.conf").size(), channels.size());
}

TEST(ViewerOnReceiverWithoutVdr, SvdrpThatDoesNotAnswerGivesOneNoticeAndNoHang)
{
    SimulatedReceiver::Options options;
    options.withVdr = false;
    // This receiver is built with `withVdr` off, so nothing answers on the SVDRP port the ini
    // names.
    SimulatedReceiver receiver(options);
    ASSERT_TRUE(receiver.ok()) << receiver.error().toStdString();
    ViewerHarness h;
    h.writeKzvIni(receiver.address(), 2001, receiver.login());
    h.secrets.write(SecretKeys::FtpPassword, receiver.password());
    // A 50 ms tick keeps the SVDRP wait short.
    auto w = h.makeWindow(receiver.ftpPort(), 50);
    w->FormShow();
    EXPECT_EQ(h.prompts.notices().size(), 1) << h.prompts.notices().join('|').toStdString();
    EXPECT_TRUE(h.prompts.notices().value(0).startsWith("ERROR SVDRP: "));
    // The channel stays 0, and LSTE for channel 1 is still asked. No "CHAN 1" is sent, so the
    // receiver is not switched.
    EXPECT_EQ(w->CurrentChannel, 0);
    EXPECT_TRUE(w->ProtocolMemo->toPlainText().contains("CMD: LSTE 1 now"));
    EXPECT_FALSE(w->ProtocolMemo->toPlainText().contains("CMD: CHAN 1"));
}
