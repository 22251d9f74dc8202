#pragma once
// The channel list, setup and recordings dialogs. They exist from the start
// like every other form; their pages are filled in with the pad's keys.
#include <QDialog>

class TChannelsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TChannelsDlg(QWidget *parent = nullptr);
};

class TSetupDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSetupDlg(QWidget *parent = nullptr);
};

class TRecordingsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TRecordingsDlg(QWidget *parent = nullptr);
};
