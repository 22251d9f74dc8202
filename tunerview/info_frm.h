#pragma once
// A one-line notice that closes itself after a number of seconds.
#include <QDialog>
#include <QTimer>

class QLabel;

class TInfoFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TInfoFrm(QWidget *parent = nullptr);

    // Set by the caller before showing.
    QString InfoText;
    int CountdownSeconds = 0;

    QLabel *Info;
    QTimer Timer1; // one tick per second; shorter in tests

public slots:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override; // FormShow
};
