/*
 * Builds a dialog that asks for one line of text. A sunken box holds the caption label above the
 * edit field, with OK and Cancel stacked at the right. OK is the default button, so Enter accepts;
 * Cancel rejects. RestoreLook resets the caption and colours, and every show puts the focus in the
 * edit field.
 */
#include "kzv/remote/edit_dlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TEditDlg::TEditDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("EditDlg");
    setWindowTitle(QStringLiteral("Editor"));
    resize(384, 83);
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Label1 = new QLabel(Bevel1);
    Label1->setObjectName("Label1");
    Edit1 = new QLineEdit(Bevel1);
    Edit1->setObjectName("Edit1");
    auto *inner = new QVBoxLayout(Bevel1);
    inner->addWidget(Label1);
    inner->addWidget(Edit1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName("CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects as well
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->addWidget(Bevel1, 1);
    row->addLayout(buttons);
}

void TEditDlg::RestoreLook()
{
    setWindowTitle(QStringLiteral("Editor"));
    // An empty QPalette with auto-fill off drops any colour a caller set, so the dialog paints
    // with its inherited look again.
    setPalette(QPalette());
    setAutoFillBackground(false);
}

void TEditDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the edit field after the base show handling, so the user can type straight
    // away.
    Edit1->setFocus();
}
