/*
 * Tests TForm1, the main window, using a temporary folder as both its paths, an in-memory secret
 * store and scripted prompts. The fixture forces German, fixes the local address list to two
 * entries and replaces the ping with one that finds nobody, so activation behaves the same on any
 * machine. Tests drive the sidebar groups and pages, the connection lamps, key handling and
 * language switching. They also check what the window writes to kzv.ini when it is destroyed,
 * which exitAndRead uses as the program's exit.
 */
#include "kzv/components/ma_edit_ex.h"
#include "kzv/form1.h"
#include "kzv/kzv_texts.h"
#include "kzv/session/kzv_session.h"
#include "platform/i18n.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/receiver_defaults.h"
#include "platform/prompts.h"
#include "platform/secret_store.h"
#include "temp_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Form1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The text tables are registered and German is chosen before each form is built, so every
        // test starts with German captions.
        RegisterKzvTexts();
        platform::SetActiveLanguage(platform::German);
        makeForm();
    }
    void makeForm()
    {
        // The old form is dropped first; its destruction writes kzv.ini, which the new form then
        // reads.
        form.reset();
        form = std::make_unique<TForm1>(folder.path() + "/", folder.path() + "/", &secrets);
        // the PC's addresses of this test, whatever the machine has
        form->CfgLocalIP->clear();
        form->CfgLocalIP->addItems({"10.1.1.1", "10.1.1.2"});
        // the connect at activation finds no receiver and pings nobody
        form->Ping = [](const QString &) { return 0; };
    }
    // Starts the program anew on this kzv.ini.
    void restartWith(const QByteArray &ini)
    {
        // The old form must go before the file is written, or its exit would overwrite the new
        // kzv.ini.
        form.reset();
        folder.write("kzv.ini", ini);
        makeForm();
    }
    // Closes the window as the exit does and returns the file it wrote.
    QString exitAndRead()
    {
        form.reset();
        return QString::fromUtf8(folder.read("kzv.ini"));
    }
    void TearDown() override
    {
        // The language is reset because several tests switch it.
        form.reset();
        platform::SetActiveLanguage(platform::German);
    }
    void openGroup(int group) { form->OutBar1->setCurrentIndex(group); }

    TempFolder folder;
    MemorySecretStore secrets;
    platform::ScriptedPrompts prompts;
    // Prompts are routed to the scripted ones for the fixture's lifetime; form is declared last,
    // so it is destroyed before the prompts it may still use.
    platform::ScopedPrompts installed{&prompts};
    std::unique_ptr<TForm1> form;
};

TEST_F(Form1Test, StartsWithTheFiveGroupsInGerman)
{
    EXPECT_EQ(form->windowTitle(), "KZV v2.30 by Tolmar");
    ASSERT_EQ(form->OutBar1->count(), 5);
    const char *groups[] = {"Konfiguration", "Tools", "Telnet", "FTP", "Settings"};
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(form->OutBar1->itemText(g), groups[g]);
    EXPECT_EQ(form->OutBarListConf->item(0)->text(), "Netzwerk");
    EXPECT_EQ(form->OutBarListTool->item(1)->text(), "Kommando senden");
    EXPECT_EQ(form->OutBarListTool->item(4)->text(), "Plugins (IPKG)");
    EXPECT_EQ(form->Beenden->text(), "Beenden");
    EXPECT_EQ(form->CurrentPage(), Page::TabCfgLan);
    // ShowSVDRP stays hidden unless a file named guidedesk exists in the program folder, as the
    // next test shows.
    EXPECT_TRUE(form->ShowSVDRP->isHidden()) << "no guidedesk beside the program";
    EXPECT_FALSE(form->ShowTunerview->isHidden());
    EXPECT_EQ(form->minimumSize(), QSize(800, 600));
}

TEST_F(Form1Test, GuidedeskButtonOnlyWithTheProgramBesideUs)
{
    // Any file named guidedesk is enough; a form built after the file exists shows the button.
    folder.write("guidedesk", "#!/bin/sh\n");
    TForm1 second(folder.path() + "/", folder.path() + "/", &secrets);
    EXPECT_FALSE(second.ShowSVDRP->isHidden());
}

TEST_F(Form1Test, GroupsReopenTheirLastPage)
{
    // Each group remembers its last page: a page chosen under Config comes back when Config is
    // reopened, and FTP keeps its own pick. Telnet item 3 also sets TelnetAction to 3.
    form->OutBar1ButtonClick(3);
    EXPECT_EQ(form->CurrentPage(), Page::TabCfgCredits);
    openGroup(GroupFtp);
    EXPECT_EQ(form->GroupBar1->currentIndex(), GroupFtp);
    EXPECT_EQ(form->CurrentPage(), Page::TabCommander);
    form->OutBar1ButtonClick(1);
    EXPECT_EQ(form->CurrentPage(), Page::TabRecordings);
    openGroup(GroupConfig);
    EXPECT_EQ(form->CurrentPage(), Page::TabCfgCredits);
    openGroup(GroupFtp);
    EXPECT_EQ(form->CurrentPage(), Page::TabRecordings);
    openGroup(GroupTelnet);
    form->OutBar1ButtonClick(3);
    EXPECT_EQ(form->CurrentPage(), Page::TabTN2);
    EXPECT_EQ(form->TelnetAction, 3);
    openGroup(GroupSettings);
    EXPECT_EQ(form->CurrentPage(), Page::TabSE1);
}

TEST_F(Form1Test, ToolsItemFourFollowsTheReceiverModel)
{
    openGroup(GroupTools);
    form->OutBar1ButtonClick(4);
    EXPECT_EQ(form->CurrentPage(), Page::TabTools7);
    // With the model flag set, ShowModelInSideBar renames tools item 4, and the same item then
    // opens a different page.
    form->Session().VeltaroModel = true;
    form->ShowModelInSideBar();
    EXPECT_EQ(form->OutBarListTool->item(4)->text(), "Plugins (DPKG)");
    form->OutBar1ButtonClick(4);
    EXPECT_EQ(form->CurrentPage(), Page::TabTools8);
}

TEST_F(Form1Test, GroupBarStateFollowsConnectionAndEquipment)
{
    // The Telnet drive boxes follow the config drive choice: USB is enabled, CF and HDD are
    // disabled, and a box that becomes disabled loses its check.
    form->CfgHDD->setChecked(false);
    form->CfgUSB->setChecked(true);
    form->TN_CF->setChecked(true);
    openGroup(GroupTelnet);
    EXPECT_TRUE(form->TN_USB->isEnabled());
    EXPECT_FALSE(form->TN_CF->isEnabled());
    EXPECT_FALSE(form->TN_CF->isChecked()) << "a disabled drive box is unchecked";
    EXPECT_FALSE(form->TN_HDD->isEnabled());

    // A leftover item shows that opening FTP without a session clears the list and disables the
    // FTP controls.
    new QTreeWidgetItem(form->ListFTP, QStringList{"stale"});
    openGroup(GroupFtp);
    EXPECT_EQ(form->ListFTP->topLevelItemCount(), 0);
    EXPECT_EQ(form->FTPCurDir->text(), "FTP not connected");
    EXPECT_FALSE(form->ListFTP->isEnabled());
    EXPECT_FALSE(form->FTPUpload->isEnabled());
    EXPECT_FALSE(form->MoviePath->isEnabled());

    openGroup(GroupConfig);
    // Once the FTP session is up and HDD is checked, the list, download button and movie path
    // become enabled.
    form->Session().SetFtpSessionUp(true);
    form->CfgHDD->setChecked(true);
    openGroup(GroupFtp);
    EXPECT_TRUE(form->ListFTP->isEnabled());
    EXPECT_TRUE(form->FTPDownload->isEnabled());
    EXPECT_TRUE(form->MoviePath->isEnabled());
}

TEST_F(Form1Test, LampsFollowTheConnections)
{
    // Lamps start red and turn green when the session reports FTP up or telnet connected.
    EXPECT_EQ(form->FtpLamp->Color(), QColor(255, 0, 0));
    form->Session().SetFtpSessionUp(true);
    EXPECT_EQ(form->FtpLamp->Color(), QColor(0, 255, 0));
    EXPECT_EQ(form->TelnetLamp->Color(), QColor(255, 0, 0));
    form->Session().SetTelnetConnected(true);
    EXPECT_EQ(form->TelnetLamp->Color(), QColor(0, 255, 0));
    EXPECT_EQ(form->FtpLamp->width(), 12);
    EXPECT_EQ(form->FtpLamp->x(), 324);
    EXPECT_EQ(form->TelnetLamp->x(), 484);
}

TEST_F(Form1Test, ResizeWidensTheRemotePaneAndColumns)
{
    form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->width(), 800);
    const int panel = form->FTPhostPanel->width();
    const int column = form->ListFTP->columnWidth(0);
    const int localName = form->LocalColumnName;
    form->resize(1000, 600);
    QCoreApplication::processEvents();
    // Widening from 800 to 1000 scales the remote panel, the first FTP column and the local name
    // column by 1000 / 800 = 1.25, truncated to int.
    EXPECT_EQ(form->FTPhostPanel->width(), int(panel * 1.25));
    EXPECT_EQ(form->ListFTP->columnWidth(0), int(column * 1.25));
    EXPECT_EQ(form->LocalColumnName, int(localName * 1.25));
    EXPECT_EQ(form->LastFormWidth, 1000);
}

TEST_F(Form1Test, PathEditsAreNormalisedOnExitAndMarkedModified)
{
    form->PathRecordings->setText("\\mnt\\hd\\video\\");
    // The exit handler turns backslashes into slashes and drops the trailing one. It marks the
    // edit modified only when the text actually changed.
    form->PathRecordingsExit(form->PathRecordings);
    EXPECT_EQ(form->PathRecordings->text(), "/mnt/hd/video");
    EXPECT_TRUE(form->PathRecordings->isModified());
    form->PathMusic->setText("/media/hd/music");
    form->PathRecordingsExit(form->PathMusic);
    EXPECT_FALSE(form->PathMusic->isModified()) << "unchanged text stays unmodified";
}

TEST_F(Form1Test, EscAsksBeforeStoppingATransfer)
{
    KzvSession &s = form->Session();
    s.FtpBusy = true;
    // Answering No keeps the transfer, Yes sets CancelRequested, and neither sets AbortCommand.
    // FormKeyDown returns true when it handled Esc and false for Return.
    prompts.yesNoAnswers = {false};
    EXPECT_TRUE(form->FormKeyDown(Qt::Key_Escape));
    EXPECT_FALSE(s.CancelRequested);
    prompts.yesNoAnswers = {true};
    form->FormKeyDown(Qt::Key_Escape);
    EXPECT_TRUE(s.CancelRequested);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, "Abort Transfer?");
    EXPECT_FALSE(s.AbortCommand);
    EXPECT_FALSE(form->FormKeyDown(Qt::Key_Return));
}

TEST_F(Form1Test, EscWhileACommandRunsSendsCtrlC)
{
    KzvSession &s = form->Session();
    s.CommandRunning = true;
    std::vector<char> keys;
    // Ctrl+C goes out as the byte 0x03 through consoleKey, and no prompt is shown.
    QObject::connect(&s, &KzvSession::consoleKey, [&](char k) { keys.push_back(k); });
    // a real key press anywhere in the window reaches the handler
    form->show();
    form->activateWindow();
    form->CfgDreamIP->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(form->CfgDreamIP, Qt::Key_Escape);
    EXPECT_TRUE(s.AbortCommand);
    EXPECT_EQ(keys, std::vector<char>{'\x03'});
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(Form1Test, ActivationLoadsOnceAndKeepsTypedValues)
{
    // A repeated activation does not reload, so the typed address and the current page stay.
    form->FormActivate();
    form->CfgDreamIP->setText("10.0.0.7");
    form->CfgDreamIP->setModified(true);
    form->OutBar1ButtonClick(1);
    form->FormActivate(); // e.g. our own notice about a failed connect closed
    EXPECT_EQ(form->CfgDreamIP->text(), "10.0.0.7");
    EXPECT_EQ(form->CurrentPage(), Page::TabCfgConfig);

    // the connection came up and went down: the next activation reloads
    form->Session().SetFtpSessionUp(true);
    form->Session().SetFtpSessionUp(false);
    form->FormActivate();
    // After the FTP session went up and down, activation reloads the settings and returns to the
    // LAN page with CfgV1 checked.
    EXPECT_EQ(form->CurrentPage(), Page::TabCfgLan);
    EXPECT_TRUE(form->CfgV1->isChecked());
}

TEST_F(Form1Test, LanguageSwitchRenamesEveryBoundText)
{
    const char *groupZero[] = {"Konfiguration", "Configuration", "Configuratie", "Configuration",
                               "Configurazione", "Konfiguracja", "Configuración", "Konfigurace"};
    // Languages are indexed from 0 in the combo box and from 1 in ActiveLanguage. Counting down
    // leaves German active last, and every switch resets the status text to one blank.
    for (int index = 7; index >= 0; --index) {
        form->CfgLang->setCurrentIndex(index);
        form->CfgLangChange(index);
        EXPECT_EQ(platform::ActiveLanguage(), index + 1);
        EXPECT_EQ(form->OutBar1->itemText(0), QString::fromUtf8(groupZero[index]));
        EXPECT_EQ(form->FTPHold->text(), platform::Text("Form1.FTPHold", index + 1));
        EXPECT_EQ(form->OutBarListConf->item(0)->text(), SideBarCaption(0, 0, index + 1, false));
        EXPECT_EQ(form->CfgStatus->text(), " ");
    }
    // Index 1 is English and index 0 is German; sidebar captions come from SideBarCaption for the
    // chosen language.
    form->CfgLangChange(1);
    EXPECT_EQ(form->OutBarListConf->item(0)->text(), "Network");
    EXPECT_EQ(form->OutBarListConf->item(2)->text(), "Scripts");
    EXPECT_EQ(form->OutBarListConf->item(1)->text(), "Experts");
    EXPECT_EQ(form->Beenden->text(), "Exit");
    form->CfgLangChange(0);
    EXPECT_EQ(form->OutBarListConf->item(0)->text(), "Netzwerk");
    EXPECT_EQ(form->OutBarListTool->item(1)->text(), "Kommandos senden");
}

TEST_F(Form1Test, LanguageLabelDoubleClickExportsTheTables)
{
    // A stale export is overwritten. The CSV starts with a header of form, id and one column per
    // language, and exactly one notice is shown.
    folder.write("kzv_lang.csv", "stale");
    form->CfgLangLabelDblClick();
    const QByteArray csv = folder.read("kzv_lang.csv");
    EXPECT_TRUE(csv.startsWith("Form;Id;Deutsch;"));
    EXPECT_TRUE(csv.contains("Form1;Form1.Beenden;Beenden;Exit;"));
    EXPECT_EQ(prompts.notices(), QStringList{platform::Text("LangExported")});
}

TEST_F(Form1Test, TimedMessageUsesTheToolsPageControls)
{
    form->TimerAktiv->setChecked(true);
    form->TimerZeit->setText("20:15");
    EXPECT_EQ(form->TimerZeit->displayText(), "20:15");
    // The clock is fixed at 20:15:10 to match the 20:15 set time. One tick unchecks TimerAktiv,
    // shows the time in status panel 1 and fills panel 0.
    form->TimerLogic().Now = [] { return QDateTime(QDate(2026, 12, 13), QTime(20, 15, 10)); };
    form->Timer1Timer();
    EXPECT_FALSE(form->TimerAktiv->isChecked());
    EXPECT_EQ(form->StatusPanels[1]->text(), "20:15");
    EXPECT_FALSE(form->StatusPanels[0]->text().isEmpty());
}

TEST_F(Form1Test, NewInstallationExitWritesTheFileAsSpecified)
{
    // On a new installation activation fills in the defaults; the FTP password default comes from
    // Defaults().
    form->FormActivate();
    EXPECT_EQ(form->CfgDreamIP->text(), "192.168.0.175");
    EXPECT_EQ(form->CfgNameT->text(), "root");
    EXPECT_EQ(form->CfgPassF->text(), form->Defaults().password);
    EXPECT_EQ(form->LastFTP->actions().size(), 3);
    const QString home = HomeFolder();
    // The whole file is compared, so both key order and section order matter; LastPath and
    // MoviePath hold the home folder.
    const QString expected = QStringLiteral(
                                 "[Telnet]\nLogin=root\n"
                                 "[FTP]\nLogin=root\n"
                                 "[System]\nModelAuto=1\nPathRecordings=/mnt/hd/movie\nPathSettings=/etc\n"
                                 "PathChannels=/etc/video/channels\nPathMovies=/mnt/hd/movies\nPathMusic=/mnt/hd/music\n"
                                 "Version=2.30\nIsUTF8=0\nLanguage=0\nSaveSize=0\n"
                                 "[Network]\nLastPath=%1\nMoviePath=%1\nPacketDelayUp=0\nPacketDelayDown=0\n"
                                 "CorvoIP=192.168.0.175\nLocalIP=10.1.1.1\n")
                                 .arg(home);
    EXPECT_EQ(exitAndRead(), expected);
    EXPECT_FALSE(secrets.read(SecretKeys::FtpPassword)) << "an untouched password is not stored";
}

TEST_F(Form1Test, ExitWritesChangedKeysUnderTheirMarks)
{
    // The restart file selects Dutch, the second local address and active FTP, and activation must
    // apply all three.
    restartWith("[System]\nVersion=2.30\nLanguage=2\n[Network]\nLocalIP=10.1.1.2\nFTPType=1\n");
    form->FormActivate();
    EXPECT_EQ(platform::ActiveLanguage(), platform::Dutch);
    EXPECT_EQ(form->CfgLang->currentIndex(), 2);
    EXPECT_EQ(form->OutBarListConf->item(0)->text(), "Netwerk");
    EXPECT_EQ(form->CfgLocalIP->currentText(), "10.1.1.2");
    EXPECT_TRUE(form->FTPActive->isChecked());

    // the user's changes
    form->CfgV2->click();
    form->CfgUSB->click();
    form->CfgRouterIP->setText("10.1.1.254");
    form->CfgRouterIP->setModified(true);
    form->WebPort->setText("8080x");
    form->WebPort->setModified(true);
    form->CfgPassT->setText("secret");
    form->CfgPassT->setModified(true);
    form->PacketDelayUpEdit->setValue(20);
    form->Browser2->click();
    // Only changes reach the file: "8080x" is stored as its value 8080, keys never typed stay
    // absent, and the telnet password goes to the secret store.
    const QString file = exitAndRead();

    IniFile ini(folder.file("kzv.ini"));
    EXPECT_EQ(ini.readInteger("Network", "LanType", -1), 1);
    EXPECT_EQ(ini.readString("Network", "NoCheck", "-"), "0");
    EXPECT_EQ(ini.readString("Drives", "USB", "-"), "1");
    EXPECT_EQ(ini.readString("Drives", "HDD", "-"), "1");
    EXPECT_EQ(ini.readString("Network", "RouterIP", "-"), "10.1.1.254");
    EXPECT_EQ(ini.readString("Network", "WebPort", "-"), "8080");
    EXPECT_FALSE(ini.valueExists("Network", "SvdrpPort")) << "not typed, not written";
    EXPECT_FALSE(ini.valueExists("Network", "FTPHold")) << "connection options untouched";
    EXPECT_EQ(ini.readString("Network", "PacketDelayUp", "-"), "20");
    EXPECT_EQ(ini.readString("System", "Browser", "-"), "1");
    EXPECT_EQ(ini.readString("System", "Language", "-"), "2");
    EXPECT_EQ(ini.readString("Network", "LocalIP", "-"), "10.1.1.2");
    EXPECT_FALSE(ini.valueExists("System", "Left"));
    EXPECT_FALSE(ini.valueExists("Telnet", "Password"));
    EXPECT_FALSE(file.contains("secret")) << "passwords never reach the file";
    EXPECT_EQ(secrets.read(SecretKeys::TelnetPassword).value_or("-"), "secret");
}

TEST_F(Form1Test, ImmediateWritesAndTheWindowSize)
{
    // These check boxes write their keys at once, as the file read below shows while the form is
    // still alive.
    form->FormActivate();
    form->CfgShowHidden->click();
    form->FTPActive->click();
    form->CfgMoveAllowed->click();
    {
        IniFile ini(folder.file("kzv.ini"));
        EXPECT_EQ(ini.readString("Network", "FTPListAll", "-"), "1");
        EXPECT_EQ(ini.readString("Network", "FTPType", "-"), "1");
        EXPECT_EQ(ini.readString("Network", "FTPMoveAllowed", "-"), "1");
    }
    EXPECT_TRUE(form->ShowHiddenFiles);
    // With SaveSize set, exit stores width, height and position. The next form restores the size
    // VisibleWindowRect fits onto the available screens, with a minimum of 800 by 600.
    form->CfgSaveSize->setChecked(true);
    form->resize(900, 700);
    exitAndRead();
    IniFile ini(folder.file("kzv.ini"));
    EXPECT_EQ(ini.readInteger("System", "SaveSize", -1), 1);
    EXPECT_EQ(ini.readInteger("System", "Width", -1), 900);
    EXPECT_EQ(ini.readInteger("System", "Height", -1), 700);
    EXPECT_TRUE(ini.valueExists("System", "Left"));

    makeForm();
    form->FormActivate();
    QList<QRect> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    EXPECT_EQ(form->size(), VisibleWindowRect(QRect(0, 0, 900, 700), screens, QSize(800, 600)).size());
    EXPECT_TRUE(form->CfgSaveSize->isChecked());
}

TEST_F(Form1Test, RememberedFoldersLoadOnceAndKeepTheirLimits)
{
    // 32 remote folders are remembered, plus a local list with a gap after Path1.
    QByteArray ini = "[System]\nVersion=2.30\n[FTPRemember]\n";
    for (int n = 1; n <= 32; ++n)
        ini += "Path" + QByteArray::number(n) + "=/remote/" + QByteArray::number(n) + "\n";
    ini += "[LocalRemember]\nPath1=/home/a\nPath3=/home/c\n";
    restartWith(ini);
    form->FormActivate();
    // Each menu has three fixed entries before the folders. All 32 remote paths load, while the
    // local list stops at the missing Path2, so only Path1 is added.
    EXPECT_EQ(form->LastFTP->actions().size(), 3 + 32);
    EXPECT_EQ(form->LastPC->actions().size(), 2 + 1) << "a gap ends the list";
    // a new down period reloads: the menus are replaced, not extended
    form->Session().SetFtpSessionUp(true);
    form->Session().SetFtpSessionUp(false);
    form->FormActivate();
    EXPECT_EQ(form->LastFTP->actions().size(), 3 + 32);
    EXPECT_EQ(form->LastFTP->actions().at(3)->text(), "/remote/1");
    // With the change flag set, exit writes back at most 30 remote folders, Path1 to Path30. The
    // unflagged local section stays as read, gap included.
    form->FtpRememberChanged = true;
    exitAndRead();
    IniFile after(folder.file("kzv.ini"));
    EXPECT_EQ(after.readSection("FTPRemember").size(), 30);
    EXPECT_EQ(after.readString("FTPRemember", "Path30", "-"), "/remote/30");
    EXPECT_EQ(after.readSection("LocalRemember").size(), 2) << "untouched section stays as it was";
}

TEST_F(Form1Test, SettingsItemListsTheBackupNames)
{
    // Each key in the Settings section names one backup; the list shows those names with nothing
    // selected.
    restartWith("[Settings]\nBeforeUpdate=01.12.2026\nSummer=07.06.2026\n");
    form->OutBar1->setCurrentIndex(GroupSettings);
    ASSERT_EQ(form->SettingsBname->count(), 2);
    EXPECT_EQ(form->SettingsBname->item(1)->text(), "Summer");
    EXPECT_EQ(form->SettingsBname->currentRow(), -1);
}

} // namespace
