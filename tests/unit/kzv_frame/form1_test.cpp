#include "kzv/components/ma_edit_ex.h"
#include "kzv/form1.h"
#include "kzv/kzv_texts.h"
#include "kzv/session/kzv_session.h"
#include "platform/i18n.h"
#include "platform/prompts.h"
#include "temp_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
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
        RegisterKzvTexts();
        platform::SetActiveLanguage(platform::German);
        form = std::make_unique<TForm1>(folder.path() + "/", folder.path() + "/");
    }
    void TearDown() override
    {
        form.reset();
        platform::SetActiveLanguage(platform::German);
    }
    void openGroup(int group) { form->OutBar1->setCurrentIndex(group); }

    TempFolder folder;
    platform::ScriptedPrompts prompts;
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
    EXPECT_TRUE(form->ShowSVDRP->isHidden()) << "no guidedesk beside the program";
    EXPECT_FALSE(form->ShowTunerview->isHidden());
    EXPECT_EQ(form->minimumSize(), QSize(800, 600));
}

TEST_F(Form1Test, GuidedeskButtonOnlyWithTheProgramBesideUs)
{
    folder.write("guidedesk", "#!/bin/sh\n");
    TForm1 second(folder.path() + "/", folder.path() + "/");
    EXPECT_FALSE(second.ShowSVDRP->isHidden());
}

TEST_F(Form1Test, GroupsReopenTheirLastPage)
{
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
    form->Session().VeltaroModel = true;
    form->OutBar1ButtonClick(4);
    EXPECT_EQ(form->CurrentPage(), Page::TabTools8);
}

TEST_F(Form1Test, GroupBarStateFollowsConnectionAndEquipment)
{
    form->CfgHDD->setChecked(false);
    form->CfgUSB->setChecked(true);
    form->TN_CF->setChecked(true);
    openGroup(GroupTelnet);
    EXPECT_TRUE(form->TN_USB->isEnabled());
    EXPECT_FALSE(form->TN_CF->isEnabled());
    EXPECT_FALSE(form->TN_CF->isChecked()) << "a disabled drive box is unchecked";
    EXPECT_FALSE(form->TN_HDD->isEnabled());

    new QTreeWidgetItem(form->ListFTP, QStringList{"stale"});
    openGroup(GroupFtp);
    EXPECT_EQ(form->ListFTP->topLevelItemCount(), 0);
    EXPECT_EQ(form->FTPCurDir->text(), "FTP not connected");
    EXPECT_FALSE(form->ListFTP->isEnabled());
    EXPECT_FALSE(form->FTPUpload->isEnabled());
    EXPECT_FALSE(form->MoviePath->isEnabled());

    openGroup(GroupConfig);
    form->Session().SetFtpSessionUp(true);
    form->CfgHDD->setChecked(true);
    openGroup(GroupFtp);
    EXPECT_TRUE(form->ListFTP->isEnabled());
    EXPECT_TRUE(form->FTPDownload->isEnabled());
    EXPECT_TRUE(form->MoviePath->isEnabled());
}

TEST_F(Form1Test, LampsFollowTheConnections)
{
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
    EXPECT_EQ(form->FTPhostPanel->width(), int(panel * 1.25));
    EXPECT_EQ(form->ListFTP->columnWidth(0), int(column * 1.25));
    EXPECT_EQ(form->LocalColumnName, int(localName * 1.25));
    EXPECT_EQ(form->LastFormWidth, 1000);
}

TEST_F(Form1Test, PathEditsAreNormalisedOnExitAndMarkedModified)
{
    form->PathRecordings->setText("\\mnt\\hd\\video\\");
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
    EXPECT_EQ(form->CurrentPage(), Page::TabCfgLan);
    EXPECT_TRUE(form->CfgV1->isChecked());
}

TEST_F(Form1Test, LanguageSwitchRenamesEveryBoundText)
{
    const char *groupZero[] = {"Konfiguration", "Configuration", "Configuratie", "Configuration",
                               "Configurazione", "Konfiguracja", "Configuración", "Konfigurace"};
    for (int index = 7; index >= 0; --index) {
        form->CfgLang->setCurrentIndex(index);
        form->CfgLangChange(index);
        EXPECT_EQ(platform::ActiveLanguage(), index + 1);
        EXPECT_EQ(form->OutBar1->itemText(0), QString::fromUtf8(groupZero[index]));
        EXPECT_EQ(form->FTPHold->text(), platform::Text("Form1.FTPHold", index + 1));
        EXPECT_EQ(form->OutBarListConf->item(0)->text(), SideBarCaption(0, 0, index + 1, false));
        EXPECT_EQ(form->CfgStatus->text(), " ");
    }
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
    form->TimerLogic().Now = [] { return QDateTime(QDate(2026, 12, 13), QTime(20, 15, 10)); };
    form->Timer1Timer();
    EXPECT_FALSE(form->TimerAktiv->isChecked());
    EXPECT_EQ(form->StatusPanels[1]->text(), "20:15");
    EXPECT_FALSE(form->StatusPanels[0]->text().isEmpty());
}

} // namespace
