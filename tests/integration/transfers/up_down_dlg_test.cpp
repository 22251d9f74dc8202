// The transfer dialog around the engine's jobs.
#include "kzv/remote/up_down_dlg.h"
#include "transfer_fixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {
// Fixture that wraps the engine's jobs in a real transfer dialog, parented to a plain widget that
// acts as the main window.
class UpDownDialog : public ReceiverFixture
{
protected:
    void SetUp() override
    {
        ReceiverFixture::SetUp();
        dlg = std::make_unique<TUpDownDlg>(*files, &mainWindow);
        // Through this hook, engine jobs started through `files` run the dialog modally.
        files->ShowTransferDialog = [this] { return dlg->RunModal(); };
    }
    void TearDown() override
    {
        // The hook is cleared before the dialog is destroyed, so the lambda, which captures
        // `this`, cannot reach a deleted dialog.
        files->ShowTransferDialog = nullptr;
        dlg.reset();
    }
    QWidget mainWindow;
    std::unique_ptr<TUpDownDlg> dlg;
};
} // namespace

TEST_F(UpDownDialog, ShowsTheJobAndClosesWhenItEnds)
{
    // 5,000,000 bytes are shown as 5.00 with the unit " MByte", as the later expectations check.
    PutOnReceiver("film.ts", Pattern(5 * 1000 * 1000, 7));
    files->RefreshFtpList();
    files->UpDown->PacketDelayDown = 20;
    int slid = 0;
    // The `slid++ == 0` test moves the slider only once, on the first progress report with bytes
    // done.
    QObject::connect(files->UpDown, &TransferEngine::progressChanged, [&](double done, double) {
        if (done > 0 && slid++ == 0)
            dlg->Speed->setValue(40); // the user moves the slider during the download
    });
    EXPECT_EQ(files->DownloadBoxFile("film.ts", local.file("film.ts"), true), TransferOutcome::Done);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(ReadFile(local.file("film.ts")), ReadFile(host("film.ts")));
    EXPECT_EQ(dlg->windowTitle(), "Download 100 %");
    EXPECT_EQ(dlg->W2->text(), QLocale().toString(5.0, 'f', 2));
    EXPECT_EQ(dlg->M1->text(), " MByte");
    EXPECT_EQ(dlg->ProgressBar->value(), dlg->ProgressBar->maximum());
    EXPECT_EQ(dlg->From->text(), "film.ts");
    EXPECT_EQ(files->UpDown->PacketDelayDown, 40); // kept for the next download
    EXPECT_EQ(dlg->DelayInfo->text(), "40 microseconds");
}

TEST_F(UpDownDialog, CancelAnsweredNoGoesOnAndYesStopsTheJob)
{
    // The 48 MiB size leaves room for both cancel clicks to happen mid-transfer, past the 1 MiB
    // and 4 MiB thresholds.
    PutOnReceiver("large.bin", Pattern(48 * 1024 * 1024, 8));
    files->RefreshFtpList();
    // The answers are used in order: the first cancel is answered No and the download continues;
    // the second is answered Yes and the download stops.
    prompts.yesNoAnswers = {false, true};
    int clicks = 0;
    QObject::connect(files->UpDown, &TransferEngine::progressChanged, [&](double done, double) {
        // The `clicks` value gates each threshold, so each one clicks exactly once.
        if ((clicks == 0 && done > 1024 * 1024) || (clicks == 1 && done > 4 * 1024 * 1024)) {
            ++clicks;
            dlg->CancelBtn->click();
        }
    });
    EXPECT_EQ(files->DownloadBoxFile("large.bin", local.file("large.bin"), true), TransferOutcome::Cancelled);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, "Abort Transfer?");
    EXPECT_FALSE(dlg->isVisible());
    // A cancelled download leaves only the ".part" file, which is already past 4 MiB because the
    // second click came after that point.
    EXPECT_FALSE(QFile::exists(local.file("large.bin")));
    EXPECT_GT(QFileInfo(local.file("large.bin.part")).size(), 4 * 1024 * 1024);
}

TEST_F(UpDownDialog, NoJobStaysOpenUntilCancelAndKeepsTheMainConnectionAlive)
{
    prompts.yesNoAnswers = {true};
    int pwds = 0;
    // Counts the PWD requests on the main connection while the dialog waits.
    QObject::connect(session.Ftp1, &platform::FtpClient::requestDone, [&](platform::FtpClient::Request r, int) {
        if (r == platform::FtpClient::Request::Pwd)
            ++pwds;
    });
    QSignalSpy shown(files, &ReceiverFileAccess::display);
    // Fires after 2300 ms, which leaves time for at least two keep-alive PWDs, then cancels the
    // job.
    QTimer::singleShot(2300, dlg.get(), [this] {
        EXPECT_TRUE(dlg->isVisible());
        dlg->CancelBtn->click();
    });
    // In this mode, RunTransfer shows the dialog with nothing to transfer.
    files->UpDown->TransferMode = TransferEngine::NoJobMode;
    EXPECT_EQ(files->RunTransfer(), TransferOutcome::Cancelled);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_GE(pwds, 2);          // Timer2's keep-alive PWDs on the main connection
    EXPECT_EQ(shown.count(), 0); // and they leave no protocol lines
}

TEST_F(UpDownDialog, MinimiseHidesTheMainWindowUntilTheDialogComesBack)
{
    mainWindow.show();
    dlg->show();
    // Minimising the dialog hides the main window as well, and restoring the dialog brings the
    // main window back.
    dlg->SpeedButton1Click();
    EXPECT_TRUE(dlg->Minimized);
    EXPECT_TRUE(mainWindow.isHidden());
    dlg->showNormal();
    EXPECT_FALSE(dlg->Minimized);
    EXPECT_TRUE(mainWindow.isVisible());
    dlg->hide();
}
