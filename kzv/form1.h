#pragma once
// KZV's main window: the frame of the whole program. A top bar with the
// add-on and exit buttons, the side bar with five groups whose items select
// pages, the group bar with each group's page set, and the status bar with
// clock, date, connection texts and the two connection lamps. The receiver
// state lives in the session object the window owns; the rules that need no
// widget live in frame_rules.h and one_second_timer.h.
#include "kzv/frame_rules.h"
#include "kzv/one_second_timer.h"
#include "kzv/remote/lan_scan.h"
#include "kzv/session/connect_rules.h"

#include <QFont>
#include <QFrame>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <map>
#include <memory>

class IniFile;
class KzvSession;
class SecretStore;
struct KzvSettings;
struct ReceiverDefaults;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWindow;
class TMAEditEx;
namespace platform {
class FormTexts;
}

// A 12-pixel status-bar lamp; red while its connection is down.
class Lamp : public QFrame
{
    Q_OBJECT
public:
    explicit Lamp(QWidget *parent);
    void SetColor(const QColor &color);
    QColor Color() const { return color_; }
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor color_;
};

// A label that reports double clicks (the language label's export).
class ClickLabel;
// One cable of the LAN diagram: a line in red, yellow or lime.
class LanCable;

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // `programFolder`: where kzv.ini and the work files live (with "/");
    // `executableFolder`: where the add-on programs are looked up;
    // `secrets`: where the passwords are kept (the desktop keyring, falling
    // back to memory, when none is given).
    TForm1(const QString &programFolder, const QString &executableFolder, SecretStore *secrets = nullptr,
           QWidget *parent = nullptr);
    ~TForm1() override;

    static constexpr const char *AppVersion = "2.30";

    KzvSession &Session() const { return *session_; }
    OneSecondTimer &TimerLogic() { return timerLogic_; }
    const QString &ProgramFolder() const { return programFolder_; }

    // kzv.ini, kzvscript.ini and kzvnfs.ini in the program folder.
    IniFile *SettingsIni = nullptr;
    IniFile *ScriptIni = nullptr;
    IniFile *NfsIni = nullptr;
    // The receiver's factory login and password (the defaults file).
    ReceiverDefaults &Defaults() const { return *defaults_; }

    // --- top bar
    QLabel *Label29 = nullptr;
    QToolButton *Beenden = nullptr;
    QToolButton *ShowSVDRP = nullptr;
    QToolButton *ShowTunerview = nullptr;
    QToolButton *ShowWI = nullptr;
    QWidget *HelpPanel = nullptr;

    // --- side bar and group bar
    QToolBox *OutBar1 = nullptr;
    QListWidget *OutBarListConf = nullptr, *OutBarListTool = nullptr, *OutBarListTeln = nullptr,
                *OutBarListFtpR = nullptr, *OutBarListWebB = nullptr;
    QStackedWidget *GroupBar1 = nullptr;
    QStackedWidget *PageControlCfg = nullptr, *PageControlTools = nullptr, *PageControlTN = nullptr,
                   *PageControlFTP = nullptr, *PageControlSE = nullptr;
    QPlainTextEdit *ToolsMemo = nullptr;

    // --- status bar
    QWidget *StatusBar1 = nullptr;
    QLabel *StatusPanels[5] = {};
    Lamp *FtpLamp = nullptr;
    Lamp *TelnetLamp = nullptr;

    // --- Konfiguration: Netzwerk
    QRadioButton *CfgV1 = nullptr, *CfgV2 = nullptr, *CfgV3 = nullptr;
    QCheckBox *NoCheck = nullptr;
    TMAEditEx *CfgDreamIP = nullptr;
    TMAEditEx *CfgRouterIP = nullptr;
    QComboBox *CfgLocalIP = nullptr;
    TMAEditEx *CfgNameT = nullptr, *CfgPassT = nullptr, *CfgNameF = nullptr, *CfgPassF = nullptr;
    QLabel *CfgLangLabel = nullptr;
    QComboBox *CfgLang = nullptr;
    QLabel *CfgStatus = nullptr;
    QPlainTextEdit *CfgProtokoll = nullptr;
    QPushButton *CfgReconnect = nullptr, *CfgSucheDream = nullptr, *CfgSucheRouter = nullptr;
    // the LAN diagram: PC, receiver, router or switch, and five cables
    QLabel *CfgImage1 = nullptr, *CfgImage2 = nullptr, *CfgImage3 = nullptr;
    QLabel *CfgTitel1 = nullptr, *CfgTitel2 = nullptr, *CfgTitel3 = nullptr;
    LanCable *CfgK0 = nullptr, *CfgK1 = nullptr, *CfgK2 = nullptr, *CfgK3 = nullptr, *CfgK4 = nullptr;
    // --- Konfiguration: Experts
    QCheckBox *CfgAuto = nullptr;
    TMAEditEx *PathRecordings = nullptr, *PathSettings = nullptr, *PathChannels = nullptr,
              *PathMovies = nullptr, *PathMusic = nullptr;
    TMAEditEx *WebPort = nullptr, *SvdrpPort = nullptr;
    QRadioButton *Browser1 = nullptr, *Browser2 = nullptr;
    QCheckBox *HTTPLogin = nullptr;
    QRadioButton *FTPPassive = nullptr, *FTPActive = nullptr;
    QCheckBox *FTPHold = nullptr, *CfgShowHidden = nullptr, *CfgMoveAllowed = nullptr, *IsUTF8 = nullptr;
    QSpinBox *PacketDelayUpEdit = nullptr, *PacketDelayDownEdit = nullptr;
    QCheckBox *CfgHDD = nullptr, *CfgCF = nullptr, *CfgUSB = nullptr;
    QCheckBox *CfgSaveSize = nullptr;
    // --- controls of the firmware and settings tools that the receiver
    // model enables (created by those pages; null until they exist)
    QWidget *RunUpdate = nullptr, *GetImgFile = nullptr, *ReloadSettingsBtn = nullptr, *ZKT_Info1 = nullptr;
    // --- protocol pages
    QPlainTextEdit *TelnetPRT = nullptr, *FtpPRT = nullptr;
    // --- Tools pages
    QCheckBox *TimerAktiv = nullptr;
    QLineEdit *TimerZeit = nullptr;
    QCheckBox *HTTP_Proxy = nullptr;
    QLineEdit *HTTP_Proxy_Text = nullptr;
    // --- Telnet pages
    QCheckBox *TN_HDD = nullptr, *TN_CF = nullptr, *TN_USB = nullptr;
    // --- FTP pages
    QWidget *FTPhostPanel = nullptr;
    QLabel *FTPCurDir = nullptr;
    QToolButton *DirBackFTP = nullptr, *RefreshFTP = nullptr;
    QTreeWidget *ListFTP = nullptr;
    QTreeWidget *LocalFTP = nullptr;
    QPlainTextEdit *MemoFTP = nullptr;
    QPushButton *FTPUpload = nullptr, *FTPDownload = nullptr;
    TMAEditEx *MoviePath = nullptr;
    // --- Settings page
    QListWidget *SettingsBname = nullptr;
    QPlainTextEdit *SettingsMemo = nullptr;
    // --- remembered folders (fixed items first)
    QMenu *LastFTP = nullptr;
    QMenu *LastPC = nullptr;

    // The four column-width properties of the local file list.
    int LocalColumnAttributes = 70, LocalColumnModified = 110, LocalColumnName = 160, LocalColumnSize = 70;

    // --- fields shared with the pages
    QString LocalFolder; // folder of the local file list
    QFont TelnetFont;
    QString LastRemoteDir;
    bool ShowHiddenFiles = false;
    bool LanSettingsChanged = false, DriveSettingsChanged = false, ConnectionOptionsChanged = false,
         BrowserChanged = false, FtpRememberChanged = false, LocalRememberChanged = false,
         BoxAddressChanged = false, ProxySettingsChanged = false;
    bool NfsListChanged = false, ModelAutoChanged = false;
    int PacketDelayUp = 0, PacketDelayDown = 0;
    int TelnetAction = 0;
    int LastFormWidth = 800;
    bool FormConstructing = false;

    // The pause after closing the connections before a reconnect.
    int ReconnectPauseMs = 1000;
    // Name look-ups and ICMP of the connect sequence and the LAN scan.
    HostResolver Resolver = HostResolver::System();
    EchoFactory Echo = SystemEchoFactory();
    // The receiver and router check: echo replies received, -1 when this
    // system permits us no ICMP (PingBox unless replaced).
    std::function<int(const QString &address)> Ping;
    int PingTimeoutMs = 4000;
    // The LAN diagram as the last reconnect left it.
    const LanDiagramState &LanDiagram() const { return lan_; }

    Page CurrentPage() const;
    QWidget *PageWidget(Page page) const;
    const SideBarNavigation &Navigation() const { return navigation_; }

public slots:
    void FormCreate();
    void FormActivate();
    void FormDestroy();

    void OutBar1Change(int group);
    void OutBar1ButtonClick(int item);
    void GroupBar1Change(int group);
    void PageControlCfgChange();
    void PageControlToolsChange();
    void PageControlTNChange();
    void PageControlFTPChange();

    void FormResize();
    // Esc handling; true when the key was Esc (it passes on all the same).
    bool FormKeyDown(int key);
    void BeendenClick();
    void TelnetLampClick();
    void FtpLampClick();
    void Timer1Timer();

    void CfgV1Click(bool bySender = false);
    void CfgDreamIPChange();
    void CfgShowHiddenClick();
    void CfgMoveAllowedClick();
    void FTPActiveClick(int tag);
    void IsUTF8Click();
    void PathRecordingsExit(TMAEditEx *edit);
    void CfgAutoClick();
    void CfgReconnectClick();
    void CfgSucheDreamClick();
    void CfgSucheRouterClick();
    // After the FTP login: the receiver model and what it enables.
    void DetectBoxModel();
    void CfgLangChange(int index);
    void siLang1ChangeLanguage();
    void CfgLangLabelDblClick();

    // The receiver model is known: the plug-in item of the Tools group
    // names the package system of that model.
    void ShowModelInSideBar();

    // The remote pane (form1_remote.cpp): ListFTP shows the rows of the
    // session's remote list; a renamed caption is sent as a rename.
    void RefreshFtpList();
    void ListFTPEdited(QTreeWidgetItem *item, int column);
    // Enters the selected folder or link; downloads the selected remote
    // rows into LocalFolder, uploads the selected local items.
    void ListFTPDblClick();
    void DirBackFTPClick();
    void RefreshFTPClick();
    void FTPDownloadClick();
    void FTPUploadClick();
    // Shows LocalFolder in LocalFTP (parent row first).
    void RefreshLocalList();

    // Hooks of the pages that other parts of the program fill in.
    void AddonRefreshClick();
    void PlaylistRefreshClick();
    void SendMessageClick();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTopBar(QWidget *parent);
    void buildSideBar();
    void buildPages();
    QWidget *buildNetworkPage();
    QWidget *buildExpertsPage();
    QWidget *buildToolsPages();
    QWidget *buildTelnetPages();
    QWidget *buildFtpPages();
    QWidget *buildSettingsPages();
    void buildStatusBar();
    void setupRemotePane();
    void addPage(Page page, QStackedWidget *control, QWidget *widget);
    void showPage(Page page);
    void applySideBarCaptions(bool fromLanguageTable);
    void scrollToEnd(QPlainTextEdit *memo);
    void loadSettings();
    void saveSettings();
    void fillRememberedMenu(QMenu *menu, int fixedItems, const QStringList &folders);
    QStringList rememberedFolders(QMenu *menu, int fixedItems) const;
    void connectionChanged();
    QWidget *buildLanDiagram(QWidget *parent);
    // The shell's protocol, connection lines and state text to the window.
    void wireTelnetLogs();
    void paintCables();
    void cableConnectionChanged(bool up, bool otherUp);
    int pingOrTell(const QString &address);
    // Shows the LAN scan; the chosen address, empty when none.
    QString askScan(const QString &searchWord);
    bool ownWindowBeforeActivation() const;

    QString programFolder_;
    QString executableFolder_;
    KzvSession *session_;
    std::unique_ptr<SecretStore> ownSecrets_, keyring_;
    SecretStore *secrets_;
    std::unique_ptr<ReceiverDefaults> defaults_;
    OneSecondTimer timerLogic_;
    SideBarNavigation navigation_;
    ActivationGate activation_;
    platform::FormTexts *texts_;
    QTimer *Timer1 = nullptr;
    std::map<Page, std::pair<QStackedWidget *, QWidget *>> pages_;
    QWidget *addressRow_ = nullptr;
    bool destroyed_ = false;
    bool fillingList_ = false;
    LanDiagramState lan_;
    bool reconnecting_ = false;
    bool noIcmpTold_ = false;
    QPointer<QWindow> focusWindow_, previousFocusWindow_;
};

// The main window; every dialog reaches it through this pointer.
extern TForm1 *Form1;
