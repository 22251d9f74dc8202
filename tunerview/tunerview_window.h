#pragma once
// The viewer's main window TForm1: the settings it starts from, the wake-up
// of the receiver and the first tuning when it is shown, the SVDRP requests
// with their replies, and what it saves at the end.
#include "platform/ini_file.h"
#include "platform/receiver_defaults.h"
#include "svdrp/svdrp_commands.h"
#include "tunerview/epg_entries.h"
#include "tunerview/player.h"
#include "tunerview/tunerview_config.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QFrame;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class SecretStore;
class TChannelsDlg;
class TEPGDlg;
class TEPGInfoDlg;
class TFTPFrm;
class TInfoFrm;
class TProtokollDlg;
class TRecordingsDlg;
class TSetupDlg;

extern const QString VersionText;

// What the window is given from outside: where its files are, the secret
// store, the player, and the waits that tests shorten.
struct TunerviewServices
{
    QString programFolder;                   // kzv.ini and tunerview.ini
    SecretStore *secrets = nullptr;          // passwords; not owned
    ReceiverDefaults receiverDefaults;       // factory login and password
    std::unique_ptr<TunerviewPlayer> player; // a picture-less stand-in when none
    int svdrpTickMs = 1000;                  // one countdown second of SVDRP requests
    int infoTickMs = 1000;                   // one countdown second of the timed notice
    quint16 ftpPort = 21;
    int ftpReplyTimeoutMs = 30000;
    // Shows a dialog modally and returns its result; tests answer it.
    std::function<int(QDialog &)> execDialog;
};

// A panel with a caption that reacts to a click (the small panels under the picture).
class ClickPanel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setLowered(bool lowered);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(TunerviewServices services, QWidget *parent = nullptr);
    ~TForm1() override; // FormDestroy

    // Program steps.
    void FormCreate();
    void FormShow();    // wake-up and first tuning
    void FormDestroy(); // exit keys; runs once

    // Sends one SVDRP command and returns once its reply has been handled or
    // its time-out has passed. While a command is in flight a further one
    // waits for its turn. Failures in a row give one notice.
    void SendSvdrpCommand(int code, const QString &argument, int seconds);
    // Reads the reply of a now/next request into NowEvent (and the channel
    // label when it shows no channel).
    void ParseNowNext();

    // Tuning: the receiver's channel, the stream, the running and next event.
    void LoadBtnClick();
    void PanelEPGDblClick();
    QStringList BuildVlcOptions();
    QString StreamAddress(int channel) const;

    // Keys.
    void FB_GreenClick();
    void FB_HelpClick();
    void FB_ProtocolClick();
    void FBBtnClick();
    void Format1Click();
    void Format2Click();

    // Forms, created in this order after the main window.
    TProtokollDlg *ProtokollDlg = nullptr;
    TEPGDlg *EPGDlg = nullptr;
    TEPGInfoDlg *EPGInfoDlg = nullptr;
    TFTPFrm *FTPFrm = nullptr;
    TInfoFrm *InfoFrm = nullptr;
    TChannelsDlg *ChannelsDlg = nullptr;
    TSetupDlg *SetupDlg = nullptr;
    TRecordingsDlg *RecordingsDlg = nullptr;

    // Settings and state.
    TunerviewConfig CONFIG;
    QString ProgramFolder;
    IniFile MainIni;   // kzv.ini, read only
    IniFile ViewerIni; // tunerview.ini
    QString BoxAddress;
    int BoxSvdrpPort = 2001;
    QString FtpLogin, FtpPassword;
    int FtpType = 0;
    int LanguageIndex = 1;
    int CurrentChannel = 0;
    int LastChannel = 0;
    bool EpgDialogPending = false;
    EPG_ENTRY NowEvent;
    QString NowEndTime;
    int ZapCountdown = 0;
    int TvFormat = 1; // the designed layout is 16:9
    bool FileMode = false;
    int FileLengthSeconds = 0;
    bool IsPlaying = false;
    bool ChannelsLoaded = false;
    QStringList VlcOptionList;
    std::unique_ptr<TunerviewPlayer> VlcPlayer;
    // The request engine: SvdrpReply, SvdrpErrors, PendingCommand, the
    // countdown, the flags and the reply poll Timer1 live there.
    SvdrpCommandEngine Svdrp;
    QPlainTextEdit *ProtocolMemo = nullptr;

    // Controls.
    QLabel *Image1;
    QWidget *PanelFB;
    QFrame *TV;
    QFrame *Zap;
    QLabel *ZapNr;
    QLabel *Datum, *Zeit, *ChannelName, *Status;
    QFrame *PanelEPG;
    QLabel *EPG1, *EPG2;
    ClickPanel *Format1, *Format2, *FBBtn, *ExitBtn;
    QProgressBar *Ton, *FilePos;
    QWidget *Panel2;
    QSpinBox *Channel;
    QRadioButton *SDTV, *HDTV;
    QPushButton *LoadBtn;
    QPushButton *FB_Green, *FB_Help, *FB_Protocol;

    std::function<int(QDialog &)> ExecDialog;

signals:
    // FormShow has run to its end (or stopped at a failed wake-up).
    void startupFinished();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void placeStartPosition();
    void wakeUp(const QString &marker, int seconds);
    void tune(bool mayZapReceiver);
    void requestNowNext(bool decodeDescription);
    void handleChanReply();
    void handleLsteReply();
    void setBusy(bool busy);
    void shiftWidgets(std::initializer_list<QWidget *> widgets, int dx);
    QString texts(const char *german, const char *english) const;

    TunerviewServices services_;
    bool shown_ = false;
    bool destroyed_ = false;
    bool svdrpFailing_ = false; // the last request failed and its notice was shown
    bool busy_ = false;
};
