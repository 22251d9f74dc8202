// Start-up of the main window from kzv.ini, guidedesk.ini and the command
// line, the close that writes guidedesk.ini, and the reply handlers fed with
// scripted replies (no receiver: the windows are never shown, so nothing
// connects).
#include "guidedesk/form1.h"
#include "guidedesk/guide_settings.h"
#include "guidedesk/guidedesk_texts.h"
#include "platform/i18n.h"
#include "platform/ini_file.h"
#include "platform/prompts.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"
#include "svdrp/svdrp_commands.h"
#include "temp_folder.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a fresh temp program folder, an in-memory secret store, receiver defaults and
// scripted prompts. installed is declared after prompts, so it is built after them and torn down
// first.
class GuideStart : public ::testing::Test
{
protected:
    void SetUp() override { RegisterGuidedeskTexts(); }

    QString folder() const { return tmp.path() + "/"; }

    // Builds the window on this fixture's folder, secret store and receiver defaults, with the
    // given command line.
    std::unique_ptr<TForm1> start(QStringList arguments)
    {
        TForm1::Options o;
        o.programFolder = folder();
        o.arguments = std::move(arguments);
        o.secrets = &secrets;
        o.defaults = &defaults;
        return std::make_unique<TForm1>(o);
    }

    TempFolder tmp;
    MemorySecretStore secrets;
    ReceiverDefaults defaults{"root", "factory-secret"};
    platform::ScriptedPrompts prompts;
    platform::ScopedPrompts installed{&prompts};
};

// Caption of the tab holding the page, used to tell which language's texts were applied.
QString tabText(TForm1 &f, QWidget *page)
{
    return f.PageControl1->tabText(f.PageControl1->indexOf(page));
}

} // namespace

// The address and port arguments override kzv.ini for both the window and its engine. The third
// argument is not a language: Language=3 from kzv.ini becomes 1, giving English captions. The FTP
// login and type come from kzv.ini, the FTP password from the secret store, and the telnet login
// and password from the receiver defaults. The window is closed inside the block so kzv.ini can be
// compared byte for byte afterwards.
TEST_F(GuideStart, ArgumentsReplaceAddressAndPortLanguageComesFromKzvIni)
{
    tmp.write("kzv.ini", "[Network]\nCorvoIP=10.1.1.1\nSvdrpPort=6419\nFTPType=1\n[System]\nLanguage=3\n"
                         "[FTP]\nLogin=ftpuser\n");
    const QByteArray before = tmp.read("kzv.ini");
    secrets.write(SecretKeys::FtpPassword, "ftp-secret");
    {
        auto f = start({"192.168.0.20", "2001", "2"});
        EXPECT_EQ(f->BoxAddress, "192.168.0.20");
        EXPECT_EQ(f->BoxSvdrpPort, 2001);
        EXPECT_EQ(f->Engine->BoxAddress, "192.168.0.20");
        EXPECT_EQ(f->Engine->BoxSvdrpPort, 2001);
        EXPECT_EQ(f->Language, 1); // 3 in kzv.ini, not the third argument
        EXPECT_EQ(tabText(*f, f->TabChannels), "Channels");
        EXPECT_EQ(tabText(*f, f->TabSettings), "Settings");
        EXPECT_EQ(tabText(*f, f->TabTimer), "Timer");
        EXPECT_EQ(f->FtpType, 1);
        EXPECT_EQ(f->FtpLogin, "ftpuser");
        EXPECT_EQ(f->FtpPassword, "ftp-secret");
        EXPECT_EQ(f->TelnetLogin, "root");
        EXPECT_EQ(f->TelnetPassword, "factory-secret"); // the defaults file, not a literal
        f->FormDestroy();
    }
    EXPECT_EQ(tmp.read("kzv.ini"), before); // never written
}

// Without files the German captions, the default address, port 2001 and the designed widths and
// minimum size apply, and the test and search-timer tabs start hidden. Each double click on Label2
// toggles the test tab.
TEST_F(GuideStart, WithoutArgumentsAndFilesTheDefaultsHold)
{
    auto f = start({});
    EXPECT_EQ(f->BoxAddress, "192.168.0.175");
    EXPECT_EQ(f->BoxSvdrpPort, 2001);
    EXPECT_EQ(f->Language, 0);
    EXPECT_EQ(tabText(*f, f->TabChannels), "Kanäle");
    EXPECT_EQ(tabText(*f, f->TabProtocol), "Protokoll");
    EXPECT_EQ(f->windowTitle(), "Corvo SVDRP v1.90 KZV Addon by Tolmar");
    EXPECT_EQ(f->PageControl1->currentWidget(), f->TabChannels);
    EXPECT_FALSE(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->TabTest)));
    EXPECT_FALSE(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->TabSearchTimer)));
    EXPECT_EQ(f->CfgPrior->value(), 50);
    EXPECT_EQ(f->CfgLife->value(), 99);
    EXPECT_TRUE(f->CfgAutoOSD->isChecked());
    EXPECT_EQ(f->EpgListe->columnWidth(1), 320);
    EXPECT_EQ(f->TListe->columnWidth(7), 344);
    EXPECT_EQ(f->minimumSize(), QSize(800, 600));

    f->Label2DblClick();
    EXPECT_TRUE(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->TabTest)));
    f->Label2DblClick();
    EXPECT_FALSE(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->TabTest)));
    f->FormDestroy();
}

// The port argument takes its leading number, or 0 if there is none, and an address alone keeps
// 2001. Language is 1 for any non-zero value in kzv.ini, including negative ones.
TEST_F(GuideStart, PortArgumentAndLanguageEdgeCases)
{
    struct Case
    {
        QByteArray kzvIni;
        QStringList arguments;
        int port;
        int language;
    };
    const QList<Case> cases = {
        {"", {"127.0.0.9", "abc"}, 0, 0},             // not a number: port 0
        {"", {"127.0.0.9", "2002x"}, 2002, 0},        // the leading number
        {"[System]\nLanguage=1\n", {"127.0.0.9"}, 2001, 1},
        {"[System]\nLanguage=-4\n", {}, 2001, 1},
        {"[System]\nLanguage=0\n", {}, 2001, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kzvIni.toStdString() + c.arguments.join(' ').toStdString());
        tmp.write("kzv.ini", c.kzvIni);
        auto f = start(c.arguments);
        EXPECT_EQ(f->BoxSvdrpPort, c.port);
        EXPECT_EQ(f->Language, c.language);
    }
}

// No stored size (-1) gives the designed size, centred. A stored 799x599 falls back to the
// designed size but keeps the top, with the negative left raised to 0, while 800x600 is kept.
// Status 2 maximises and status 1 is ignored.
TEST_F(GuideStart, StoredGeometryRules)
{
    struct Case
    {
        GuideSettings stored;
        QRect rect;
        bool centred, maximised;
    };
    const QSize designed(1000, 700);
    auto with = [](int l, int t, int w, int h, int st) {
        GuideSettings s;
        s.left = l, s.top = t, s.width = w, s.height = h, s.status = st;
        return s;
    };
    const QList<Case> cases = {
        {with(-1, -1, -1, -1, 0), QRect(0, 0, 1000, 700), true, false},
        {with(10, 20, 1200, 900, 0), QRect(10, 20, 1200, 900), false, false},
        {with(0, 0, 800, 600, 0), QRect(0, 0, 800, 600), false, false},
        {with(-5, 30, 799, 599, 0), QRect(0, 30, 1000, 700), false, false}, // too small: designed size
        {with(10, 20, 1200, 900, 2), QRect(10, 20, 1200, 900), false, true},
        {with(10, 20, 1200, 900, 1), QRect(10, 20, 1200, 900), false, false}, // minimised is not applied
    };
    for (const Case &c : cases) {
        const StartGeometry g = StoredStartGeometry(c.stored, designed);
        EXPECT_EQ(g.rect, c.rect);
        EXPECT_EQ(g.centred, c.centred);
        EXPECT_EQ(g.maximised, c.maximised);
    }
}

// VPS is stored as 1 but always starts unchecked and is written back as 0. The lifetime is not
// written, so it returns to 99 at the next start. The [EPG] Col2 width lands on EPG column 1,
// timer column 2 is written as [Timer] Col2, and AutoOSD goes under [Controls].
TEST_F(GuideStart, SettingsRoundTripThroughTheClose)
{
    tmp.write("guidedesk.ini", "[Timer]\nVPS=1\nPriority=20\n[Desktop]\nLeft=40\nTop=50\nWidth=1100\nHeight=800\n"
                               "[EPG]\nCol2=280\n");
    {
        auto f = start({});
        EXPECT_FALSE(f->CfgVPS->isChecked()); // always off at start
        EXPECT_EQ(f->CfgPrior->value(), 20);
        EXPECT_EQ(f->size(), QSize(1100, 800));
        EXPECT_EQ(f->EpgListe->columnWidth(1), 280);
        f->CfgPrior->setValue(70);
        f->CfgPreTime->setValue(5);
        f->CfgAfterTime->setValue(10);
        f->CfgLife->setValue(30);
        f->CfgAutoOSD->setChecked(false);
        f->TListe->setColumnWidth(2, 99);
        f->FormDestroy();
    }
    IniFile ini(tmp.file("guidedesk.ini"));
    EXPECT_EQ(ini.readInteger("Timer", "Priority", 0), 70);
    EXPECT_EQ(ini.readInteger("Timer", "Col2", 0), 99);
    EXPECT_EQ(ini.readString("Timer", "VPS", "x"), "0");
    EXPECT_EQ(ini.readString("Controls", "AutoOSD", "x"), "0");
    EXPECT_EQ(ini.readInteger("Desktop", "Status", -1), 0);
    EXPECT_EQ(ini.readInteger("Desktop", "Width", 0), 1100);
    EXPECT_FALSE(ini.valueExists("Timer", "Life"));

    // A second window on the same folder reads what the close wrote.
    auto again = start({});
    EXPECT_EQ(again->CfgPrior->value(), 70);
    EXPECT_EQ(again->CfgPreTime->value(), 5);
    EXPECT_EQ(again->CfgAfterTime->value(), 10);
    EXPECT_EQ(again->CfgLife->value(), 99); // not stored
    EXPECT_FALSE(again->CfgAutoOSD->isChecked());
    EXPECT_EQ(again->TListe->columnWidth(2), 99);
}

// Closing maximised writes Status=2 but keeps the stored normal position and size, and the next
// start maximises again.
TEST_F(GuideStart, ClosedMaximisedKeepsTheNormalGeometry)
{
    tmp.write("guidedesk.ini", "[Desktop]\nLeft=40\nTop=50\nWidth=1100\nHeight=800\n");
    {
        auto f = start({});
        f->setWindowState(Qt::WindowMaximized);
        f->FormDestroy();
    }
    IniFile ini(tmp.file("guidedesk.ini"));
    EXPECT_EQ(ini.readInteger("Desktop", "Status", -1), 2);
    EXPECT_EQ(ini.readInteger("Desktop", "Left", 0), 40);
    EXPECT_EQ(ini.readInteger("Desktop", "Width", 0), 1100);
    auto again = start({});
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
}

// ------------------------------------------------------------- reply handlers

namespace {

// A window with rows numbered as given; ListUpdating stays on so that
// selecting a row sends no guide request.
std::unique_ptr<TForm1> withChannels(GuideStart &, std::unique_ptr<TForm1> f, QList<int> numbers)
{
    QStringList reply;
    for (int n : numbers)
        reply << QStringLiteral("250-%1 Kanal %1;P:11494:H:S19.2E:22000:1:2:3:0:%1:1:1019:0").arg(n);
    // The last line must read as the final 250 line, so index 3 replaces its dash with a space. An
    // empty list skips this.
    if (!reply.isEmpty())
        reply.last()[3] = ' ';
    f->Engine->SvdrpReply = reply;
    f->ParseChannelList();
    f->ListUpdating = true;
    return f;
}

// Column 3 holds the current-channel mark.
QString markOf(TForm1 &f, int row)
{
    return f.CListe->topLevelItem(row)->text(3);
}

} // namespace

// #END cuts the read short. Both rows read so far are kept, the reload notice is shown and
// ListUpdating is cleared.
TEST_F(GuideStart, ChannelListFillsRowsAndReportsAFailedRead)
{
    auto f = start({"127.0.0.1", "1"});
    f->Engine->SvdrpReply = {"250-1 Das Erste HD;ARD:11494:H:S19.2E:22000:1:2:3:0:10301:1:1019:0",
                             "250-3 arte;ARD:10744:H:S19.2E:22000:401=2:402:404:0:28724:1:1051:0", "#END"};
    f->ParseChannelList();
    ASSERT_EQ(f->CListe->topLevelItemCount(), 2);
    EXPECT_EQ(f->CListe->topLevelItem(1)->text(0), "3");
    EXPECT_EQ(f->CListe->topLevelItem(1)->text(1), "arte");
    EXPECT_EQ(f->CListe->topLevelItem(1)->text(2), "S19.2E");
    EXPECT_EQ(f->ChannelNames, QStringList({"1 Das Erste HD", "3 arte"}));
    EXPECT_EQ(prompts.notices(), QStringList({"Load channels failed!\nPlease trial agian with the reload button..."}));
    EXPECT_FALSE(f->ListUpdating); // the rows read so far can be used
}

TEST_F(GuideStart, CurrentChannelMark)
{
    QList<int> numbers;
    for (int i = 1; i <= 10; ++i)
        numbers << i;
    for (int i = 21; i <= 30; ++i)
        numbers << i;
    // Rows 1..10 and 21..30, so channel 27 is row 16. A reply of 250 with number and name sets the
    // channel, moves the * mark and the selection, and logs the reply after RET.
    auto f = withChannels(*this, start({"127.0.0.1", "1"}), numbers);

    f->Engine->SvdrpReply = {"250 27 arte"};
    f->HandleCurrentChannel();
    EXPECT_EQ(f->CurrentChannel, 27);
    EXPECT_EQ(f->CurrentChannelRow, 16);
    EXPECT_EQ(markOf(*f, 16), "*");
    EXPECT_EQ(f->CListe->currentItem(), f->CListe->topLevelItem(16));
    EXPECT_TRUE(f->Protokoll->toPlainText().endsWith("RET: 250 27 arte"));

    f->Engine->SvdrpReply = {"250 1 Das Erste"};
    f->HandleCurrentChannel();
    EXPECT_EQ(f->CurrentChannelRow, 0);
    EXPECT_EQ(markOf(*f, 0), "*");
    EXPECT_EQ(markOf(*f, 16), "");

    // A query answered by an error: the mark goes, the channel stays, no notice.
    f->Engine->CommandHasArgument = false;
    f->Engine->SvdrpReply = {"550 Unknown channel"};
    f->HandleCurrentChannel();
    EXPECT_EQ(markOf(*f, 0), "");
    EXPECT_EQ(f->CurrentChannel, 1);
    EXPECT_TRUE(prompts.notices().isEmpty());

    // A switch the receiver refuses.
    f->Engine->CommandHasArgument = true;
    // Same error reply, but CommandHasArgument marks it as a switch instead of a query, and only a
    // refused switch raises the notice.
    f->HandleCurrentChannel();
    EXPECT_EQ(prompts.notices(), QStringList({"Can't change to this channel!"}));

    // A number without a row: nothing is marked.
    f->Engine->SvdrpReply = {"250 15 Kanal 15"};
    // Channel 15 falls in the gap between the rows, so the row is -1 and the old mark is cleared
    // from every row.
    f->HandleCurrentChannel();
    EXPECT_EQ(f->CurrentChannel, 15);
    EXPECT_EQ(f->CurrentChannelRow, -1);
    for (int row = 0; row < f->CListe->topLevelItemCount(); ++row)
        EXPECT_EQ(markOf(*f, row), "") << row;

    // No reply: nothing changes.
    f->Engine->SvdrpReply = {};
    f->HandleCurrentChannel();
    EXPECT_EQ(f->CurrentChannel, 15);
}

// Selecting row 1 sets the head to channel 2. The clock is fixed at 21:00 and the running event
// starts 600 s before it, after an event that ended 30 minutes before that. A reply whose id is
// channel 1's is dropped, while channel 2's fills two rows with the running event second at 10 of
// 30 minutes, 33. The memo shows the selected event's description and stays empty for one without.
TEST_F(GuideStart, GuideOfAnotherChannelNeverShowsUnderTheHead)
{
    auto f = withChannels(*this, start({"127.0.0.1", "1"}), {1, 2});
    f->Engine->setTickInterval(10);
    f->ListUpdating = false;
    f->CListe->setCurrentItem(f->CListe->topLevelItem(1)); // the head shows channel 2
    EXPECT_EQ(f->AktNr->text(), "2");
    EXPECT_EQ(f->AktSender->text(), "Kanal 2");

    f->ClockNow = QDateTime(QDate(2026, 12, 13), QTime(21, 0));
    const qint64 start = f->ClockNow.toSecsSinceEpoch() - 600;
    const auto guide = [&](const QString &id, const QString &title) {
        // An event that ended, still listed first, then the running one.
        return QStringList{"215-C " + id + " x", "215-E 1 " + QString::number(start - 3600) + " 1800",
                           "215-T Vorher", "215-E 2 " + QString::number(start) + " 1800",
                           "215-T " + title, "215-D Beschreibung", "215 End"};
    };
    // The late reply of channel 1 is dropped.
    f->Engine->SvdrpReply = guide("S19.2E-1-1019-1", "Eins");
    f->ParseChannelEpg();
    EXPECT_EQ(f->EpgListe->topLevelItemCount(), 0);
    EXPECT_TRUE(f->RunningName->text().isEmpty());

    f->Engine->SvdrpReply = guide("S19.2E-1-1019-2", "Zwei");
    f->ParseChannelEpg();
    ASSERT_EQ(f->EpgListe->topLevelItemCount(), 2);
    EXPECT_EQ(f->EpgListe->topLevelItem(1)->text(1), "Zwei");
    EXPECT_EQ(f->RunningName->text(), "Zwei");
    EXPECT_EQ(f->RunningTime->text(), FormatEpochTime(start).time);
    EXPECT_EQ(f->AktProgress->value(), 33); // 10 of 30 minutes
    f->EpgListe->setCurrentItem(f->EpgListe->topLevelItem(1));
    EXPECT_EQ(f->EpgMemo->toPlainText(), "Beschreibung\n");
    f->EpgListe->setCurrentItem(f->EpgListe->topLevelItem(0));
    EXPECT_EQ(f->EpgMemo->toPlainText(), "");
    EXPECT_TRUE(f->RecordBtn->isEnabled());

    // A reply without events empties the running event.
    f->Engine->SvdrpReply = {"550 No schedule found"};
    f->ParseChannelEpg();
    EXPECT_EQ(f->EpgListe->topLevelItemCount(), 0);
    EXPECT_TRUE(f->RunningTime->text().isEmpty());
    EXPECT_EQ(f->AktProgress->value(), 0);
}
