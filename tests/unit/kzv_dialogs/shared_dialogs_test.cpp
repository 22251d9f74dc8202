/*
 * Tests small shared dialogs while they run modally. execWith schedules a callback on the dialog's
 * event loop, so test keys and clicks happen while exec() is blocked. TEditDlg returns typed text
 * and cancels on Esc, and TGetPathDlg keeps its selected folder across uses. TInfoDlg is a
 * frameless, non-modal, stay-on-top notice centred on its owner.
 */
#include "kzv/remote/edit_dlg.h"
#include "kzv/remote/get_path_dlg.h"
#include "platform/widgets/info_dlg.h"
#include "temp_folder.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Runs `whileShown` once the modal dialog is up, then returns exec()'s result.
int execWith(QDialog &dialog, std::function<void()> whileShown)
{
    // A zero-delay single shot fires only once exec() is running its loop, so the callback acts on
    // the shown modal dialog.
    QTimer::singleShot(0, &dialog, [&] {
        // If the window is never exposed the dialog is rejected, which ends exec(); whileShown
        // still runs afterwards.
        if (!QTest::qWaitForWindowExposed(&dialog))
            dialog.reject();
        whileShown();
    });
    return dialog.exec();
}

} // namespace

TEST(TEditDlg, OkReturnsTheTextEvenWhenEmpty)
{
    TEditDlg dlg;
    dlg.Label1->setText("Name:");
    dlg.Edit1->setText(QString());
    const int result = execWith(dlg, [&] {
        EXPECT_TRUE(dlg.Edit1->hasFocus());
        // Return presses the default button, so even an empty text is accepted.
        QTest::keyClick(dlg.Edit1, Qt::Key_Return); // the default button
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.Edit1->text(), "");
}

TEST(TEditDlg, TypedAnswerAndEscCancels)
{
    TEditDlg dlg;
    dlg.Edit1->setText(QString());
    EXPECT_EQ(execWith(dlg, [&] {
                  QTest::keyClicks(dlg.Edit1, "movies");
                  dlg.OKBtn->click();
              }),
              QDialog::Accepted);
    EXPECT_EQ(dlg.Edit1->text(), "movies");
    // The same dialog object is shown a second time, and Esc rejects it.
    EXPECT_EQ(execWith(dlg, [&] { QTest::keyClick(dlg.Edit1, Qt::Key_Escape); }), QDialog::Rejected);
}

TEST(TEditDlg, LookRestoredAfterAOneOffCaption)
{
    TEditDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Editor");
    dlg.setWindowTitle("Trace route");
    // RestoreLook puts back the "Editor" caption after a caller changed it for one use.
    dlg.RestoreLook();
    EXPECT_EQ(dlg.windowTitle(), "Editor");
}

TEST(TGetPathDlg, PresetIsSelectedAndKeptFromTheLastUse)
{
    TempFolder folder;
    QDir(folder.path()).mkpath("a/b");
    TGetPathDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Select Path");
    dlg.SetSelectedPath(folder.path() + "/a/b/");
    // The trailing slash is dropped, as QDir::cleanPath does.
    EXPECT_EQ(dlg.SelectedPath(), QDir::cleanPath(folder.path() + "/a/b"));
    EXPECT_EQ(execWith(dlg, [&] { dlg.OKBtn->click(); }), QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedPath(), QDir::cleanPath(folder.path() + "/a/b"));
    // Escape in the tree rejects the dialog, yet SelectedPath still reports the folder accepted
    // last time.
    EXPECT_EQ(execWith(dlg, [&] { QTest::keyClick(dlg.DirTree, Qt::Key_Escape); }), QDialog::Rejected);
    EXPECT_EQ(dlg.SelectedPath(), QDir::cleanPath(folder.path() + "/a/b")) << "the last folder stays";
}

TEST(TInfoDlg, StaysOnTopWithoutTitleBarAndShowsTheCallersText)
{
    QMainWindow owner;
    owner.resize(800, 600);
    owner.show();
    TInfoDlg info(&owner);
    EXPECT_EQ(info.Panel->text(), "Panel");
    EXPECT_TRUE(info.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(info.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(info.isModal());
    EXPECT_EQ(info.size(), QSize(313, 33));
    info.Panel->setText("Loading tree...");
    info.show();
    EXPECT_TRUE(info.isVisible());
    // Centres are compared in tens of pixels, so a few pixels of frame difference do not fail the
    // check.
    EXPECT_EQ(info.frameGeometry().center().x() / 10, owner.frameGeometry().center().x() / 10);
    info.close();
    EXPECT_FALSE(info.isVisible());
}
