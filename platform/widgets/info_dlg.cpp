/*
 * Builds a small frameless maroon dialog holding one sunken yellow label in bold text, kept above
 * other windows and never modal; each time it is shown it centres itself on its owner's top-level
 * window and raises itself.
 */
#include "platform/widgets/info_dlg.h"

#include <QLabel>

TInfoDlg::TInfoDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("InfoDlg");
    setWindowTitle(QStringLiteral("Info"));
    setModal(false);
    // 313 by 33 leaves a 4-pixel margin around the 305 by 25 panel, so the maroon background shows
    // as a border.
    setFixedSize(313, 33);
    setAutoFillBackground(true);
    QPalette maroon = palette();
    maroon.setColor(QPalette::Window, QColor(128, 0, 0));
    setPalette(maroon);

    Panel = new QLabel(QStringLiteral("Panel"), this);
    Panel->setObjectName("Panel");
    Panel->setGeometry(4, 4, 305, 25);
    Panel->setFrameShape(QFrame::Panel);
    Panel->setFrameShadow(QFrame::Sunken);
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setAutoFillBackground(true);
    QPalette yellow = Panel->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    yellow.setColor(QPalette::WindowText, Qt::black);
    Panel->setPalette(yellow);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setBold(true);
    Panel->setFont(font);
}

void TInfoDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // centred on the window that owns it
    if (QWidget *owner = parentWidget()) {
        // window() reaches the owner's top-level window, so a child widget as parent still centres
        // the notice on the whole window.
        const QPoint centre = owner->window()->frameGeometry().center();
        move(centre - QPoint(width() / 2, height() / 2));
    }
    raise();
}
