#pragma once
// The LAN scan dialog: pings every host number of a range on the PC's /24
// network and lists the hosts that answer with round trip, TTL and name;
// rows whose name holds the search word get selected. The scan runs on a
// worker thread; while it runs the window stays usable and refuses to close.
#include "kzv/remote/lan_scan.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class TEditDlg;
class TMAEditEx;

class TSucheIPDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSucheIPDlg(QWidget *parent = nullptr);
    ~TSucheIPDlg() override;

    // Set by the caller before showing.
    QString SearchWord;
    QString LocalAddress;
    // The question dialog the hidden trace route borrows.
    TEditDlg *TraceQuestion = nullptr;

    void setResolver(const HostResolver &resolver);
    void setEchoFactory(const EchoFactory &factory);
    LanScanner &Scanner() { return *scanner_; }

    // The address of the selected row; empty when the list is empty or no
    // row is selected.
    QString SelectedAddress() const;

    bool Scanning() const { return scanning_; }
    bool TraceArmed() const { return traceArmed_; }
    int OwnHostNumber() const { return ownHostNumber_; }

    QPushButton *Start;
    TMAEditEx *Basis;
    TMAEditEx *Von;
    TMAEditEx *Bis;
    QLabel *EasterEgg;
    QLabel *Label3;
    QTreeWidget *Tabelle;
    QProgressBar *Gauge1;
    QLabel *Info;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

public slots:
    void FormShow();
    void StartClick();
    // False while a scan runs: the dialog stays open.
    bool FormCloseQuery();
    void TabelleClick();
    void TabelleDblClick();
    void Label3DblClick();
    void EasterEggDblClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void enterScanning(bool trace);
    void addRow(const ScanHit &hit);
    void scanEnded(bool canceled);
    void applyTexts();

    LanScanner *scanner_;
    bool scanning_ = false;
    bool tracing_ = false;
    bool traceArmed_ = false;
    int ownHostNumber_ = -1;
    int lastHost_ = 0;
    static bool noIcmpTold_;
};

// The dialog, created once at start.
extern TSucheIPDlg *SucheIPDlg;
