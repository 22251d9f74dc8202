/*
 * A frameless, always-on-top yellow strip showing InfoText that closes itself after
 * CountdownSeconds ticks of Timer1. The text is read and the timer started on each show, so the
 * caller sets both fields before showing.
 */
#include "tunerview/info_frm.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TInfoFrm::TInfoFrm(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("InfoFrm"));
    setWindowTitle(QStringLiteral("Info"));
    setFixedSize(357, 33);
    Info = new QLabel(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setAlignment(Qt::AlignCenter);
    Info->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Info->setAutoFillBackground(true);
    Info->setStyleSheet(QStringLiteral("background: yellow; color: black;"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    Info->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Info);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TInfoFrm::Timer1Timer);
}

void TInfoFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Info->setText(InfoText);
    Timer1.start();
}

void TInfoFrm::Timer1Timer()
{
    // The count is never reset here: 3 closes on the third tick, and 0 or 1 closes on the first.
    --CountdownSeconds;
    if (CountdownSeconds <= 0) {
        Timer1.stop();
        // A notice that is no longer visible is not closed a second time.
        if (isVisible())
            done(QDialog::Accepted);
    }
}
