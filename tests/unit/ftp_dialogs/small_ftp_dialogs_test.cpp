/*
 * Drives three small FTP dialogs through their buttons. The overwrite or delete dialog asks a
 * question and records an answer code. The permission dialog keeps its digit text and nine check
 * boxes in step with each other. The symlink dialog refuses OK until both fields are filled. Each
 * dialog is shown, clicked and checked for visibility and result instead of being run modally.
 */
#include "kzv/components/ma_edit_ex.h"
#include "kzv/remote/small_ftp_dialogs.h"
#include "platform/i18n.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

// Answer is 2 for the all button, 1 for OK and 0 for Cancel or Esc, and show resets it to 0. The
// question is chosen from DeleteMode when the dialog is shown, while the title follows a language
// switch at once.
TEST(OverwriteDlg, AsksTheQuestionOfItsModeAndStartsAtNo)
{
    platform::SetActiveLanguage(platform::English);
    TOverwriteDlg dlg;
    dlg.DeleteMode = false;
    dlg.show();
    EXPECT_EQ(dlg.Label2->text(), "already exists!  Overwrite?");
    dlg.AlleBtn->click();
    EXPECT_EQ(dlg.Answer, 2);
    EXPECT_FALSE(dlg.isVisible());

    dlg.DeleteMode = true;
    dlg.show();
    EXPECT_EQ(dlg.Answer, 0);
    EXPECT_EQ(dlg.Label2->text(), "will be deleted!  Are You shure?");
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.Answer, 1);

    dlg.show();
    dlg.reject(); // Esc
    EXPECT_EQ(dlg.Answer, 0);

    platform::SetActiveLanguage(platform::German);
    EXPECT_EQ(dlg.windowTitle(), "Datei Operation");
    dlg.DeleteMode = false;
    dlg.show();
    EXPECT_EQ(dlg.Label2->text(), "existiert bereits!  Überschreiben?");
    dlg.CancelBtn->click();
    EXPECT_EQ(dlg.Answer, 0);
}

TEST(AttributeDlg, ModeTextAndBoxesFollowEachOther)
{
    TAttributeDlg dlg;
    struct Case
    {
        const char *in, *shown;
        bool boxes[9]; // A4 A2 A1 B4 B2 B1 C4 C2 C1
    };
    // Missing leading digits read as 0, so 44 shows as 044, and an empty mode shows 644. For 1777
    // the boxes come from the first three characters, 177, while the text stays as given.
    const Case cases[] = {
        {"755", "755", {1, 1, 1, 1, 0, 1, 1, 0, 1}},
        {"750", "750", {1, 1, 1, 1, 0, 1, 0, 0, 0}},
        {"44", "044", {0, 0, 0, 1, 0, 0, 1, 0, 0}}, // owner digit 0 from the listing
        {"5", "005", {0, 0, 0, 0, 0, 0, 1, 0, 1}},
        {"", "644", {1, 1, 0, 1, 0, 0, 1, 0, 0}},
        {"1777", "1777", {0, 0, 1, 1, 1, 1, 1, 1, 1}}, // first three characters only
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        dlg.ModeText = c.in;
        dlg.show();
        EXPECT_EQ(dlg.ModeText, c.shown);
        EXPECT_EQ(dlg.Panel1->text(), c.shown);
        QCheckBox *boxes[9] = {dlg.A4, dlg.A2, dlg.A1, dlg.B4, dlg.B2, dlg.B1, dlg.C4, dlg.C2, dlg.C1};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(boxes[i]->isChecked(), c.boxes[i]) << i;
        EXPECT_FALSE(dlg.Changed());
        dlg.reject();
    }

    dlg.ModeText = "644";
    dlg.show();
    // VA2 applies 755. Clearing A2 then takes 2 from the owner digit, 7 to 5, giving 555.
    dlg.VA2->click();
    EXPECT_EQ(dlg.ModeText, "755");
    EXPECT_TRUE(dlg.B1->isChecked());
    dlg.A2->click(); // one box changes one digit
    EXPECT_EQ(dlg.ModeText, "555");
    EXPECT_EQ(dlg.Panel1->text(), "555");
    EXPECT_TRUE(dlg.Changed());
    dlg.A2->click();
    // Changed compares against the mode the dialog was shown with, so the preset that gives 644
    // again clears it.
    dlg.VA3->click();
    EXPECT_FALSE(dlg.Changed()); // back to what it was shown with
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Show clears any old target. OK keeps the dialog open and moves focus to the first empty field,
// target before name, and accepts only when both are filled.
TEST(SymlinkDlg, OkNeedsTargetAndName)
{
    TSymlinkDlg dlg;
    dlg.Target->setText("stale");
    dlg.show();
    EXPECT_TRUE(dlg.Target->text().isEmpty());
    dlg.OKBtn->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), dlg.Target);
    dlg.Target->setText("/var/tmp");
    dlg.OKBtn->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), dlg.Name);
    dlg.Name->setText("tmp");
    dlg.OKBtn->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}
