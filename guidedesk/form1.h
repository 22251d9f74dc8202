#pragma once
// Guidedesk's main window: the header with the recordings indicator, the
// pages (channels and guide, timers, search timers, remote control,
// protocol, settings, test), the status bar and the clock. It owns the SVDRP
// command engine and the FTP and telnet connections.
#include "guidedesk/epg_entries.h"
#include "guidedesk/guide_settings.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <array>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class IniFile;
class SecretStore;
class SvdrpCommandEngine;
class GuideConnection;
class TInfoDlg;
struct ReceiverDefaults;

namespace platform {
class FormTexts;
}

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    struct Options
    {
        QString programFolder;   // kzv.ini, guidedesk.ini and the channel logos
        QStringList arguments;   // the command line without the program name
        SecretStore *secrets = nullptr; // the desktop keyring when null
        const ReceiverDefaults *defaults = nullptr; // the shipped defaults file when null
    };

    explicit TForm1(Options options, QWidget *parent = nullptr);
    ~TForm1() override;

    static inline const QString VersionText = QStringLiteral("v1.90");

    // Settings from kzv.ini (read only) and the command line.
    QString BoxAddress;
    int BoxSvdrpPort = 2001;
    QString FtpLogin, FtpPassword, TelnetLogin, TelnetPassword;
    int FtpType = 0;
    int Language = 0; // 0 German, 1 English
    std::unique_ptr<IniFile> MainIni, GuideIni;
    QString ProgramFolder;

    bool ListUpdating = true;
    int TimerSortColumn = 0;
    QStringList SearchTimerLines, ChannelIds, ChannelNames;
    QVector<EPG_ENTRY> EpgEntries;
    int EpgChannel = 0;
    int CurrentChannel = 0;
    int CurrentChannelRow = -1;
    int LastHour = -1;
    int WaitCountdown = 0;
    bool RecLampOn = false;

    // The clock's reading: the current minute and its texts.
    QDateTime ClockNow;
    QString ClockTime, ClockDate;

    SvdrpCommandEngine *Engine;
    GuideConnection *Connection;
    TInfoDlg *InfoDlg = nullptr; // the shared notice (created after this window)

    QTimer Timer2; // the clock, 1000 ms
    QTimer Timer3; // the recordings check, 5000 ms

    // Header.
    QLabel *Label1, *Label2;
    QFrame *RecPanel;
    QLabel *RecAktiv, *RecInfo;
    QPushButton *ReloadBtn, *ExitBtn;
    QTabWidget *PageControl1;
    QWidget *TabChannels, *TabTimer, *TabSearchTimer, *TabControl, *TabProtocol, *TabSettings, *TabTest;
    // Channels page.
    QTreeWidget *CListe;
    QLabel *AktNr, *AktSender, *SatPos, *Logo, *EmptyLogo, *RunningTime, *RunningName;
    QProgressBar *AktProgress;
    QTreeWidget *EpgListe;
    QPlainTextEdit *EpgMemo;
    QPushButton *RecordBtn, *RefreshEpg, *FindEPG;
    // Timer page.
    QTreeWidget *TListe;
    // Protocol page.
    QPlainTextEdit *Protokoll, *ControlCheck;
    // Settings page.
    QSpinBox *CfgPreTime, *CfgAfterTime, *CfgPrior, *CfgLife;
    QCheckBox *CfgVPS, *CfgAutoOSD;
    // Status bar panels: long date, clock, FTP, telnet, model notice.
    std::array<QLabel *, 5> StatusPanels{};

    // Connection (first activation only).
    void FormShow();
    void FormActivate();
    void ConnectBox();
    bool ConnectBoxDone() const { return connectDone_; }

    // Channel list and guide.
    void RequestChannelList();
    void ParseChannelList();
    void SelectChannel(QTreeWidgetItem *row);
    void ParseChannelEpg();
    void HandleCurrentChannel();
    // The timer mark of an event: empty while no timer list is loaded.
    QString TimerMarkFor(int channel, const QDateTime &start, const QDateTime &end) const;

    // The settings as the controls hold them now.
    GuideSettings CurrentGuideSettings() const;
    // Closes like the window's close: waits for a pending command (bounded),
    // writes guidedesk.ini, leaves the FTP connection. Runs once.
    void FormDestroy();

    // Seconds of the wake-up wait (20 on the receiver).
    int WakeUpSeconds = 20;

public slots:
    void Timer2Timer();
    void Timer3Timer();
    void ExitBtnClick();
    void ReloadBtnClick();
    void Label2DblClick();
    void CListeSelectItem(QTreeWidgetItem *row);
    void CListeDblClick();
    void RefreshEpgClick();
    void EpgListeSelectItem(QTreeWidgetItem *row);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QWidget *parent);
    void buildChannelsPage();
    void buildTimerPage();
    void buildProtocolPage();
    void buildSettingsPage();
    void buildStatusBar();
    void bindTexts();
    void applySettings(const GuideSettings &settings);
    void setBusy(bool busy, int steps = 1);
    void setLampPhase(bool red);
    void showLogo(const QString &channelName);

    platform::FormTexts *texts_;
    std::unique_ptr<SecretStore> keyring_, ownSecrets_;
    QString shownChannelId_; // the channel whose head is shown
    bool connectDone_ = false;
    bool connectRunning_ = false;
    bool destroyed_ = false;
    bool lampRed_ = false;
    bool shownOnce_ = false;
    int busyDepth_ = 0;
    bool engineBusy_ = false;
};

// The forms of the program, created in their order and destroyed in reverse.
extern TForm1 *Form1;
extern TInfoDlg *InfoDlg;
void CreateForms(TForm1::Options options);
void DestroyForms();
