/*
 * Shows a TransferEngine job's progress in a modal dialog and drives the job. RunModal resets the
 * view in FormShow, queues FormActivate and enters exec; FormActivate loads the packet delay and
 * calls Engine.Run, while engine signals fill pending_ and refreshDisplay writes it to the labels
 * no more than every 200 ms. After the job, Timer1 polls JobFinished and closes the dialog, and
 * Timer2 calls TransferKeepAlive every second while it is shown. Cancel asks first, sets
 * cancelled_ and tells the engine; Minimize hides the main window until the dialog is restored.
 */
#include "kzv/remote/up_down_dlg.h"

#include "kzv/session/receiver_files.h"
#include "kzv/session/transfer_engine.h"
#include "kzv/session/transfer_progress.h"
#include "platform/prompts.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLabel *Named(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}
} // namespace

TUpDownDlg::TUpDownDlg(ReceiverFileAccess &files, QWidget *mainWindow)
    : QDialog(mainWindow), Engine(*files.UpDown), files_(files), mainWindow_(mainWindow)
{
    setObjectName("UpDownDlg");
    setWindowTitle(QStringLiteral("Upload"));
    setMinimumWidth(460);

    auto *frame = new QGridLayout;
    Label1 = Named(QStringLiteral("From:"), "Label1", this);
    From = Named(QString(), "From", this);
    Label3 = Named(QStringLiteral("To:"), "Label3", this);
    To = Named(QString(), "To", this);
    // Plain text, so paths holding "<" or "&" are shown as they are.
    for (QLabel *l : {From, To})
        l->setTextFormat(Qt::PlainText);
    frame->addWidget(Label1, 0, 0);
    frame->addWidget(From, 0, 1);
    frame->addWidget(Label3, 1, 0);
    frame->addWidget(To, 1, 1);
    frame->setColumnStretch(1, 1);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setTextVisible(false);

    auto *figures = new QHBoxLayout;
    W1 = Named(QStringLiteral("0"), "W1", this);
    Label2 = Named(QStringLiteral(" / "), "Label2", this);
    W2 = Named(QStringLiteral("0"), "W2", this);
    M1 = Named(QStringLiteral("kByte"), "M1", this);
    W3 = Named(QStringLiteral("0"), "W3", this);
    M3 = Named(QStringLiteral("MByte/sec"), "M3", this);
    for (QLabel *l : {W1, Label2, W2, M1})
        figures->addWidget(l);
    figures->addStretch(1);
    figures->addWidget(W3);
    figures->addWidget(M3);

    auto *delay = new QHBoxLayout;
    Label5 = Named(QStringLiteral("Packet-Delay:"), "Label5", this);
    Speed = new QSlider(Qt::Horizontal, this);
    Speed->setObjectName("Speed");
    // The slider is the packet delay in microseconds, 0 to 640, with a tick every 20.
    Speed->setRange(0, 640);
    Speed->setTickInterval(20);
    Speed->setTickPosition(QSlider::TicksBelow);
    DelayInfo = Named(QStringLiteral("0 microseconds"), "DelayInfo", this);
    delay->addWidget(Label5);
    delay->addWidget(Speed, 1);
    delay->addWidget(DelayInfo);
    connect(Speed, &QSlider::valueChanged, this, &TUpDownDlg::SpeedChange);

    auto *buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Minimize"), this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setAutoDefault(false);
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    connect(SpeedButton1, &QPushButton::clicked, this, &TUpDownDlg::SpeedButton1Click);
    connect(CancelBtn, &QPushButton::clicked, this, &TUpDownDlg::CancelBtnClick);

    auto *column = new QVBoxLayout(this);
    column->addLayout(frame);
    column->addWidget(ProgressBar);
    column->addLayout(figures);
    column->addLayout(delay);
    column->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TUpDownDlg::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TUpDownDlg::Timer2Timer);

    // From and To only go into pending_; the throttled refresh shows them.
    connect(&Engine, &TransferEngine::fromToChanged, this, [this](const QString &from, const QString &to) {
        pending_.From = from;
        pending_.To = to;
        refreshDisplay(false);
    });
    connect(&Engine, &TransferEngine::actionChanged, this, [this](const QString &action) {
        pending_.Action = action;
        // A new action clears HasProgress, so the title shows the action until the next progress
        // arrives.
        pending_.HasProgress = false;
        refreshDisplay(false);
    });
    connect(&Engine, &TransferEngine::progressChanged, this, &TUpDownDlg::ShowProgress);
    // The speed text goes straight to W3, outside the throttle.
    connect(&Engine, &TransferEngine::speedChanged, W3, &QLabel::setText);
}

TransferOutcome TUpDownDlg::RunModal()
{
    FormShow();
    activationPending_ = true;
    // A zero-delay shot fires once exec's event loop runs, so the job starts with the dialog
    // visible.
    QTimer::singleShot(0, this, &TUpDownDlg::FormActivate);
    exec();
    // Clearing the flag makes a FormActivate still queued after exec return at once.
    activationPending_ = false;
    // the dialog is closed: no more keep-alive, the main window back
    Timer1->stop();
    Timer2->stop();
    if (mainWindow_ && mainWindow_->isHidden())
        mainWindow_->show();
    Minimized = false;
    // Drops the display name that the minimized dialog set.
    QGuiApplication::setApplicationDisplayName(QString());
    if (cancelled_)
        return TransferOutcome::Cancelled;
    // Cancel wins; modes from NoJobMode on count as Done, any other mode takes the engine's last
    // outcome.
    return Engine.TransferMode >= TransferEngine::NoJobMode ? TransferOutcome::Done : Engine.LastOutcome();
}

void TUpDownDlg::FormShow()
{
    Minimized = false;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    pending_ = Display();
    From->clear();
    To->clear();
    // Flags of the previous job are cleared before a new one, including the engine's shared cancel
    // flag.
    Engine.JobFinished = false;
    *Engine.CancelFlag = false;
    cancelled_ = false;
    // Range 0 to 1 until the first progress sets the real maximum.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    // An invalid clock lets the first refresh through at once.
    shownClock_.invalidate();
    W1->setText(QStringLiteral("0"));
    W2->setText(QStringLiteral("0"));
    W3->setText(QStringLiteral("0"));
    Timer1->stop();
    // the engine connects at the job's start when its connection is down
    Timer2->start();
}

void TUpDownDlg::FormActivate()
{
    // once per showing, and never after the dialog was closed before it ran
    if (!activationPending_ || !isVisible())
        return;
    activationPending_ = false;
    const int mode = Engine.TransferMode;
    // The slider loads the stored delay for the direction: downloads use PacketDelayDown, uploads
    // and replace use PacketDelayUp; other modes keep the slider as it is.
    const bool down = mode == TransferEngine::DownloadFileMode || mode == TransferEngine::DownloadTreeMode;
    const bool up = mode == TransferEngine::UploadFileMode || mode == TransferEngine::UploadTreeMode
                    || mode == TransferEngine::ReplaceFileMode;
    if (down || up) {
        // With signals blocked the load does not go through SpeedChange.
        const QSignalBlocker quiet(Speed);
        Speed->setValue(down ? Engine.PacketDelayDown : Engine.PacketDelayUp);
        DelayInfo->setText(QString::number(Speed->value()) + QStringLiteral(" microseconds"));
    }
    // jobRunning_ tells CancelBtnClick not to start Timer1 before Run has returned.
    jobRunning_ = true;
    Engine.Run();
    jobRunning_ = false;
    // Forced, so the final state shows whatever the 200 ms throttle held back.
    refreshDisplay(true);
    // For modes from NoJobMode on, unless cancelled, JobFinished is cleared and Timer1 is not
    // started, so the dialog stays open after Run returns.
    if (mode >= TransferEngine::NoJobMode && !cancelled_) {
        Engine.JobFinished = false;
        return;
    }
    Engine.JobFinished = true;
    Timer1->start();
}

void TUpDownDlg::Timer1Timer()
{
    if (!Engine.JobFinished)
        return;
    Timer1->stop();
    Engine.JobFinished = false;
    // RunModal ignores this result and decides by cancelled_ and the mode.
    done(cancelled_ ? QDialog::Rejected : QDialog::Accepted);
}

void TUpDownDlg::Timer2Timer()
{
    files_.TransferKeepAlive();
}

void TUpDownDlg::CancelBtnClick()
{
    // Declining the question leaves the job and the dialog running.
    if (!AskYesNo(QStringLiteral("Abort Transfer?")))
        return;
    cancelled_ = true;
    Engine.Cancel();
    // A running job returns first; the dialog closes after it.
    if (!jobRunning_)
        Timer1->start();
}

void TUpDownDlg::reject()
{
    // Esc and the close box go through the same question as the Cancel button.
    CancelBtnClick();
}

void TUpDownDlg::SpeedButton1Click()
{
    if (mainWindow_)
        mainWindow_->hide();
    showMinimized();
    // While Minimized is set, refreshDisplay puts the progress caption into the application
    // display name.
    Minimized = true;
}

void TUpDownDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Only a restore from a minimize that SpeedButton1 made brings the main window back and clears
    // that name.
    if (event->type() == QEvent::WindowStateChange && Minimized && !isMinimized()) {
        if (mainWindow_)
            mainWindow_->show();
        Minimized = false;
        QGuiApplication::setApplicationDisplayName(QString());
    }
}

void TUpDownDlg::SpeedChange(int position)
{
    DelayInfo->setText(QString::number(position) + QStringLiteral(" microseconds"));
    // The slider position goes to the engine as it is, in microseconds.
    Engine.PacketDelay = position;
}

void TUpDownDlg::ShowProgress(double done, double total)
{
    // Only stores the figures; refreshDisplay decides whether they are shown now.
    pending_.HasProgress = true;
    pending_.DoneBytes = done;
    pending_.TotalBytes = total;
    refreshDisplay(false);
}

void TUpDownDlg::refreshDisplay(bool force)
{
    // A screen shows no more than a few changes a second, and every label
    // change costs a layout pass: many small files would otherwise spend
    // more time on the display than on the transfer. The job's end shows
    // the last state.
    if (!force && shownClock_.isValid() && shownClock_.elapsed() < 200)
        return;
    // The clock restarts only when something is written, so the next change can wait up to 200 ms.
    shownClock_.start();
    From->setText(pending_.From);
    To->setText(pending_.To);
    if (!pending_.HasProgress) {
        setWindowTitle(pending_.Action);
        return;
    }
    const TransferProgressTexts t = MakeProgressTexts(Engine.ActionText, pending_.DoneBytes, pending_.TotalBytes);
    // The maximum is at least 1, so the bar never gets a 0 to 0 range, and the value is capped at
    // it.
    const int maximum = std::max(1, ProgressBarPosition(pending_.TotalBytes));
    if (ProgressBar->maximum() != maximum)
        ProgressBar->setRange(0, maximum);
    if (ProgressBar->value() != t.Position)
        ProgressBar->setValue(std::min(t.Position, maximum));
    setWindowTitle(t.Caption);
    if (Minimized)
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Kzv-") + t.Caption);
    W1->setText(t.Done);
    W2->setText(t.Total);
    M1->setText(t.Unit);
}
