/*
 * Tests forms that are built but not shown in normal use: the recordings editor's save question
 * and save flow, with prompts answered from a script, and the address the remote control frame
 * opens.
 */
#include "kzv/kzv_texts.h"
#include "kzv/never_shown_forms.h"
#include "platform/prompts.h"

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(NeverShownForms, RecEditQuestion)
{
    // The bracketed line about deleted movies is added only when the count is above zero.
    EXPECT_EQ(RecEditSaveQuestion(0), "Save and reload modified recordings.epl:\nAre You shure?");
    EXPECT_EQ(RecEditSaveQuestion(3),
              "Save and reload modified recordings.epl:\n[ 3 Movies will be deleted! ]\nAre You shure?");
}

TEST(NeverShownForms, RecEditSavesOnlyChangesAndOnlyOnYes)
{
    RegisterKzvTexts();
    platform::ScriptedPrompts prompts;
    // While this scope lasts, the dialog's yes/no questions are answered from yesNoAnswers and
    // recorded in shown.
    platform::ScopedPrompts installed(&prompts);
    TRecEditDlg dlg;
    for (const char *title : {"A", "B", "C"})
        new QTreeWidgetItem(dlg.ListView1, QStringList{title, "1"});
    dlg.show();
    // With no change, Save closes as Rejected without asking.
    dlg.SaveBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected) << "unchanged closes with Cancel";
    EXPECT_TRUE(prompts.shown.empty());

    dlg.show();
    dlg.ListView1->topLevelItem(0)->setSelected(true);
    dlg.MoveSelected(1);
    EXPECT_EQ(dlg.ListView1->topLevelItem(1)->text(0), "A");
    dlg.ListView1->clearSelection();
    dlg.ListView1->topLevelItem(2)->setSelected(true);
    dlg.DeleteSelected();
    EXPECT_EQ(dlg.DeletedCount(), 1);
    // Answers are used in order: the first Save gets No and stays open, and the second gets Yes
    // and is accepted. The question counts the one deleted row.
    prompts.yesNoAnswers = {false, true};
    dlg.SaveBtn->click();
    EXPECT_TRUE(dlg.isVisible()) << "No keeps the editor open";
    dlg.SaveBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].text, RecEditSaveQuestion(1));
}

TEST(NeverShownForms, RemoteControlAddress)
{
    // A trailing slash on the base is not doubled.
    EXPECT_EQ(TRC_Frame::RemoteControlUrl("http://127.0.0.2:80/"), "http://127.0.0.2:80/showRemoteControl");
    EXPECT_EQ(TRC_Frame::RemoteControlUrl("http://box"), "http://box/showRemoteControl");
}
