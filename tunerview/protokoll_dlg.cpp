/*
 * Builds the protocol dialog, a text memo above a centred default OK button that accepts it, and
 * hands the memo out so another window can append lines.
 */
#include "tunerview/protokoll_dlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TProtokollDlg::TProtokollDlg(QWidget *parent, QPlainTextEdit **protocolMemo) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProtokollDlg"));
    setWindowTitle(QStringLiteral("Protokoll"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMinimumSize(517, 285);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
    // A null protocolMemo skips the hand-over; the dialog keeps owning the memo either way.
    if (protocolMemo)
        *protocolMemo = Memo1;
}
