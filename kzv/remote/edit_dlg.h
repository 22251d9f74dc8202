#pragma once
// Asks for one line of text. The caller sets Label1's caption and Edit1's
// text, shows the dialog modally, and reads Edit1 only after OK.
#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TEditDlg(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QFrame *Bevel1;

    // Caption "Editor" and the normal window colour again, after a caller
    // changed them for one use.
    void RestoreLook();

protected:
    void showEvent(QShowEvent *event) override;
};
