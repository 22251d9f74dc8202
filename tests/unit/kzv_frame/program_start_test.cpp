/*
 * Starts the whole program in an empty folder with in-memory secrets and checks the German side
 * bar. It then switches through every language and checks that tearing the forms down writes
 * kzv.ini with the version, the chosen language and the default receiver address.
 */
#include "kzv/form1.h"
#include "kzv/forms.h"
#include "kzv/kzv_texts.h"
#include "kzv/never_shown_forms.h"
#include "kzv/remote/edit_dlg.h"
#include "platform/i18n.h"
#include "platform/ini_file.h"
#include "platform/secret_store.h"
#include "platform/widgets/info_dlg.h"
#include "temp_folder.h"

#include <QComboBox>
#include <QToolBox>
#include <gtest/gtest.h>

TEST(ProgramStart, EmptyFolderStartsInGermanSwitchesEveryLanguageAndExitWritesTheFile)
{
    TempFolder folder;
    MemorySecretStore secrets;
    RegisterKzvTexts();
    platform::SetActiveLanguage(platform::German);
    CreateForms(folder.path() + "/", folder.path() + "/", &secrets);
    ASSERT_NE(Form1, nullptr);
    // the connect at activation finds no receiver and pings nobody
    Form1->Ping = [](const QString &) { return 0; };
    // the dialogs exist from the start and belong to the main window
    for (QWidget *dialog : {static_cast<QWidget *>(EditDlg), static_cast<QWidget *>(InfoDlg),
                            static_cast<QWidget *>(RecEditDlg), static_cast<QWidget *>(RC_Frame)})
        ASSERT_TRUE(dialog && dialog->parent() == Form1);
    Form1->show();
    Form1->FormActivate();
    EXPECT_EQ(Form1->OutBar1->itemText(0), "Konfiguration");
    EXPECT_EQ(Form1->OutBar1->count(), 5);
    // Each language index is applied once. Index 6 is then set on the combo box and applied, so it
    // is the one written to the file.
    for (int index : {1, 2, 3, 4, 5, 6, 7, 0})
        Form1->CfgLangChange(index);
    Form1->CfgLang->setCurrentIndex(6);
    Form1->CfgLangChange(6);
    EXPECT_EQ(Form1->OutBar1->itemText(0), QString::fromUtf8("Configuración"));
    DestroyForms();
    EXPECT_EQ(Form1, nullptr);
    IniFile ini(folder.file("kzv.ini"));
    EXPECT_EQ(ini.readString("System", "Version", "-"), "2.30");
    EXPECT_EQ(ini.readString("System", "Language", "-"), "6");
    EXPECT_EQ(ini.readString("Network", "CorvoIP", "-"), "192.168.0.175");
    // The active language is process-wide, so it is set back to German for the tests that follow.
    platform::SetActiveLanguage(platform::German);
}
