#pragma once
// The transfer dialog: shows the transfer engine's job (source, target,
// progress, byte counts, speed) with a packet-delay slider, Minimize and
// Cancel, and closes itself when the job ends. The job itself runs in the
// engine (kzv/session/transfer_engine.h), which works without this dialog.
#include "kzv/session/tree_walks.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class ReceiverFileAccess;
class TransferEngine;

class TUpDownDlg : public QDialog
{
    Q_OBJECT
public:
    // `mainWindow` is hidden while the dialog is minimised.
    TUpDownDlg(ReceiverFileAccess &files, QWidget *mainWindow);

    TransferEngine &Engine;

    QLabel *Label1, *From, *Label3, *To;
    QProgressBar *ProgressBar;
    QLabel *W1, *Label2, *W2, *M1, *W3, *M3;
    QPushButton *CancelBtn, *SpeedButton1;
    QLabel *Label5, *DelayInfo;
    QSlider *Speed;
    QTimer *Timer1, *Timer2;
    bool Minimized = false;

    // Shows the dialog modally, runs the engine's job and returns its
    // outcome (Cancelled when the user cancelled).
    TransferOutcome RunModal();

public slots:
    void FormShow();
    void FormActivate();
    void CancelBtnClick();
    void SpeedButton1Click();
    void SpeedChange(int position);
    void Timer1Timer();
    void Timer2Timer();
    // Bar, caption and byte figures of the running transfer.
    void ShowProgress(double done, double total);

protected:
    void changeEvent(QEvent *event) override;
    // Esc and the close box ask like Cancel (QDialog's close goes through reject)
    void reject() override;

private:

    ReceiverFileAccess &files_;
    QWidget *mainWindow_;
    bool jobRunning_ = false;
    bool activationPending_ = false;
    bool cancelled_ = false;
    // What the labels are to show; applied at most five times a second.
    struct Display
    {
        QString From, To, Action;
        bool HasProgress = false;
        double DoneBytes = 0, TotalBytes = 0;
    } pending_;
    void refreshDisplay(bool force);
    QElapsedTimer shownClock_;
};
