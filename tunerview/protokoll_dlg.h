#pragma once
// The protocol window: the SVDRP commands sent and the CHAN replies.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TProtokollDlg : public QDialog
{
    Q_OBJECT
public:
    // Hands its memo to the main window through `protocolMemo`.
    explicit TProtokollDlg(QWidget *parent, QPlainTextEdit **protocolMemo = nullptr);

    QPlainTextEdit *Memo1;
    QPushButton *OKBtn;
};
