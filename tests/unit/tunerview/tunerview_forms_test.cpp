/*
 * Drives the viewer's forms as widgets: the info dialog's countdown, the EPG dialog's list and
 * text pane, and the main window built from injected services. makeWindow points the window at a
 * temporary program folder, an in-memory secret store, a recording player and a dialog runner that
 * accepts every dialog. Tests can therefore place kzv.ini and tunerview.ini first, and read what
 * the window writes when it is destroyed.
 */
#include "platform/secret_store.h"
#include "temp_folder.h"
#include "tunerview/epg_dlg.h"
#include "tunerview/ftp_frm.h"
#include "tunerview/info_frm.h"
#include "tunerview/tunerview_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

struct WindowFixture : ::testing::Test
{
    TempFolder folder;
    MemorySecretStore secrets;
    // A raw pointer to the player handed to the window, valid only while that window lives.
    RecordingPlayer *player = nullptr;

    std::unique_ptr<TForm1> makeWindow()
    {
        TunerviewServices s;
        s.programFolder = folder.path() + "/";
        s.secrets = &secrets;
        // The login and password used when kzv.ini gives none; the password check below comes from
        // here.
        s.receiverDefaults = {"root", "factory"};
        auto p = std::make_unique<RecordingPlayer>();
        player = p.get();
        s.player = std::move(p);
        // Every dialog returns Accepted at once instead of waiting for input.
        s.execDialog = [](QDialog &) { return int(QDialog::Accepted); };
        return std::make_unique<TForm1>(std::move(s));
    }
};

} // namespace

TEST(TInfoFrmTest, ClosesItselfAfterItsCountdown)
{
    TInfoFrm info;
    // A 1 ms interval turns the three-second countdown into three quick ticks.
    info.Timer1.setInterval(1);
    info.InfoText = "Wake up Corvion ...";
    info.CountdownSeconds = 3;
    int ticks = 0;
    QObject::connect(&info.Timer1, &QTimer::timeout, [&] { ++ticks; });
    EXPECT_EQ(info.exec(), QDialog::Accepted);
    // One tick per counted second; after that the dialog accepts itself and stops its timer.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(info.Info->text(), "Wake up Corvion ...");
    EXPECT_FALSE(info.Timer1.isActive());
}

TEST(TEPGDlgTest, ListsTheScheduleAndShowsTheSelectedDescription)
{
    TEPGDlg dlg;
    dlg.ParseEpgSchedule({"215-C S19.2E-1-1-1 Eins", "215-E 1 1797192900 900", "215-T Erste", "215-D Text eins",
                          "215-E 2 1797193800 900", "215-T Zweite", "215-S Kurz", "215 End of EPG data"});
    // Column 1 holds the title, and column 0 ends with the start time.
    ASSERT_EQ(dlg.EpgListe->topLevelItemCount(), 2);
    EXPECT_EQ(dlg.EpgListe->topLevelItem(1)->text(1), "Zweite");
    EXPECT_TRUE(dlg.EpgListe->topLevelItem(0)->text(0).endsWith(FormatEpochTime(1797192900).time));

    // The automatic selection fills the memo with the first event's text plus a newline.
    dlg.show(); // selects the first row
    EXPECT_EQ(dlg.EpgMemo->toPlainText(), "Text eins\n");
    dlg.EpgListe->setCurrentItem(dlg.EpgListe->topLevelItem(1));
    EXPECT_EQ(dlg.EpgMemo->toPlainText(), "Kurz\n");
    // Deselecting an item empties the memo.
    dlg.EpgListeSelectItem(dlg.EpgListe->topLevelItem(1), false);
    EXPECT_TRUE(dlg.EpgMemo->toPlainText().isEmpty());

    // A second schedule replaces the first; closing empties everything.
    dlg.ParseEpgSchedule({"215-E 9 1797192900 60", "215-T Neu", "215 End of EPG data"});
    ASSERT_EQ(dlg.ScheduleEvents.size(), 1);
    EXPECT_EQ(dlg.EpgListe->topLevelItem(0)->text(1), "Neu");
    // OK clears both the parsed events and the list.
    dlg.OKBtnClick();
    EXPECT_TRUE(dlg.ScheduleEvents.isEmpty());
    EXPECT_EQ(dlg.EpgListe->topLevelItemCount(), 0);
}

TEST_F(WindowFixture, ReadsKzvIniWithTheLanguageClamp)
{
    struct Case
    {
        QByteArray system;
        QString padCaption;
        int language;
    };
    // A missing Language reads as 1, values above 1 clamp to 1 and values below 0 clamp to 0. 0
    // gives the "FB" and "AUS" captions, 1 gives "RC" and "OFF".
    const QList<Case> cases = {{"", "RC", 1}, {"[System]\nLanguage=0\n", "FB", 0}, {"[System]\nLanguage=5\n", "RC", 1},
                               {"[System]\nLanguage=-3\n", "FB", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.system.constData());
        // Each case rewrites kzv.ini before building a new window.
        folder.write("kzv.ini", "[Network]\nCorvoIP=127.0.0.9\nSvdrpPort=6419\nFTPType=1\n[FTP]\nLogin=viewer\n" + c.system);
        auto w = makeWindow();
        EXPECT_EQ(w->LanguageIndex, c.language);
        EXPECT_EQ(w->FBBtn->text(), c.padCaption);
        EXPECT_EQ(w->ExitBtn->text(), c.language == 0 ? "AUS" : "OFF");
        EXPECT_EQ(w->Svdrp.BoxAddress, "127.0.0.9");
        EXPECT_EQ(w->Svdrp.BoxSvdrpPort, 6419);
        EXPECT_EQ(w->FTPFrm->BoxAddress, "127.0.0.9");
        EXPECT_EQ(w->FTPFrm->FtpLogin, "viewer");
        EXPECT_EQ(w->FTPFrm->FtpPassword, "factory");
        EXPECT_EQ(w->FTPFrm->FtpType, 1);
    }
    // Tunerview never writes kzv.ini.
    EXPECT_FALSE(folder.read("kzv.ini").contains("Password"));
}

TEST_F(WindowFixture, StartsWithTheDefaultsAndSetsUpThePlayer)
{
    auto w = makeWindow();
    // Without kzv.ini the window uses its built-in address.
    EXPECT_EQ(w->BoxAddress, "192.168.0.175");
    EXPECT_EQ(w->windowTitle(), " KZV Tunerview v1.30 (VLC v)");
    EXPECT_EQ(w->Status->text(), "Init ");
    EXPECT_TRUE(player->autoPlay);
    EXPECT_EQ(w->Ton->value(), player->currentVolume);
    EXPECT_EQ(w->TvFormat, 1);
    EXPECT_EQ(w->CurrentChannel, 0);
    // Stream addresses use port 3000 and "TS", or "PES" when StreamType is 1.
    EXPECT_EQ(w->StreamAddress(4), "http://192.168.0.175:3000/TS/4");
    w->CONFIG.StreamType = 1;
    EXPECT_EQ(w->StreamAddress(4), "http://192.168.0.175:3000/PES/4");
    w->CONFIG.Deinterlace = 3;
    // Deinterlace 3 adds the filter option and the bob mode.
    EXPECT_EQ(w->BuildVlcOptions(), QStringList({":vout-filter=deinterlace", ":deinterlace-mode=bob"}));
}

TEST_F(WindowFixture, PadAndLayoutChangeTheWindowAndTheExitKeys)
{
    {
        auto w = makeWindow();
        const int wide = w->width();
        // Hiding the pad narrows the window by 165 pixels, and switching to 4:3 takes another 158.
        w->FBBtnClick(); // hide the pad
        EXPECT_TRUE(w->PanelFB->isHidden());
        EXPECT_EQ(w->width(), wide - 165);
        w->Format1Click(); // to 4:3
        EXPECT_EQ(w->width(), wide - 165 - 158);
        EXPECT_EQ(w->TV->width(), 490);
        EXPECT_FALSE(w->Format1->isEnabled());
        EXPECT_TRUE(w->Format2->isEnabled());
        // The window is destroyed at the closing brace, which writes its exit keys, position
        // included, into tunerview.ini.
        w->move(12, 34);
    }
    const QString text = QString::fromUtf8(folder.read("tunerview.ini"));
    EXPECT_TRUE(text.contains("LastRC=0"));
    EXPECT_TRUE(text.contains("LastTV=0"));
    EXPECT_TRUE(text.contains("LastLeft=12"));
    EXPECT_TRUE(text.contains("LastTop=34"));

    {
        auto w = makeWindow();
        w->Format1Click();
        w->Format2Click(); // back to 16:9 with the pad
        // Back in 16:9 with the pad shown, the window is 857 wide with a 630-wide picture, and the
        // exit keys become 1 again.
        EXPECT_EQ(w->width(), 857);
        EXPECT_EQ(w->TV->width(), 630);
    }
    EXPECT_TRUE(folder.read("tunerview.ini").contains("LastRC=1"));
    EXPECT_TRUE(folder.read("tunerview.ini").contains("LastTV=1"));
}

TEST_F(WindowFixture, UsePosPlacesTheWindowWhereItWas)
{
    folder.write("tunerview.ini", "[Defaults]\nUsePos=1\nLastLeft=40\nLastTop=200\nUseLast=1\nLastTV=0\n");
    auto w = makeWindow();
    // UsePos places the window at LastLeft and LastTop, and UseLast takes LastTV=0 over the
    // default.
    EXPECT_EQ(w->pos(), QPoint(40, 200));
    EXPECT_EQ(w->CONFIG.TV, 0);
}
