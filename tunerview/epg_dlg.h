#pragma once
// The schedule of a channel (TEPGDlg) and the running event (TEPGInfoDlg).
#include "tunerview/epg_entries.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TEPGDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TEPGDlg(QWidget *parent = nullptr);
    ~TEPGDlg() override; // FormDestroy

    // Reads an LSTE reply into ScheduleEvents and the list, one row per event.
    void ParseEpgSchedule(const QStringList &reply);

    QTreeWidget *EpgListe;
    QPlainTextEdit *EpgMemo;
    QPushButton *OKBtn;
    QVector<EPG_ENTRY> ScheduleEvents;

public slots:
    void EpgListeSelectItem(QTreeWidgetItem *item, bool selected);
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override; // FormShow
    void done(int result) override;             // FormClose

private:
    void clearSchedule();
};

class TEPGInfoDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TEPGInfoDlg(QWidget *parent = nullptr);

    QLabel *Label1; // channel
    QLabel *Label2; // running event
    QPlainTextEdit *EpgMemo;
};
