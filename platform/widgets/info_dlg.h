#pragma once
// A one-line busy notice that stays above every other window while a long
// job runs. The caller sets Panel's text, shows the form (never modally),
// runs the job while pumping events and closes the form.
#include <QDialog>

class QLabel;

class TInfoDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TInfoDlg(QWidget *parent = nullptr);

    QLabel *Panel;

protected:
    void showEvent(QShowEvent *event) override;
};
