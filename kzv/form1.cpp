/*
 * Builds and runs the program's main window: a top bar, a side bar of item groups, a stack of page
 * controls and a status bar with two clickable connection lamps, all wired to a KzvSession. The
 * constructor builds the widgets, opens three ini files, starts a one-second tick, connects the
 * session signals and installs an application-wide key filter, then calls FormCreate. Each
 * activation of the window can run FormActivate, which loads the settings and reconnects; closing
 * or destroying runs FormDestroy once, which stops the session and saves the settings. A side-bar
 * click goes through navigation_ and TargetOfItem to a Page, and pages_ maps that Page to its
 * stacked widget and page widget.
 */
#include "kzv/form1.h"

#include "kzv/components/ma_edit_ex.h"
#include "kzv/session/kzv_session.h"
#include "kzv/session/receiver_files.h"
#include "kzv/settings/kzv_settings.h"
#include "platform/widgets/double_click_label.h"
#include "platform/i18n.h"
#include "platform/ini_file.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"
#include "platform/text_helpers.h"
#include "platform/local_ips.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/wait.h"
#include "platform/widgets/form_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

// Set in the constructor before any widget is built and cleared in the destructor only while it
// still points at the window being destroyed.
TForm1 *Form1 = nullptr;

namespace {
// Lamp colours: connectionChanged picks lampLime for a link that is up and lampRed for one that is
// down, and every Lamp starts red.
const QColor lampRed(255, 0, 0);
const QColor lampLime(0, 255, 0);
// Widths of the five status panels; buildStatusBar also sums them to place the lamps, e.g. the FTP
// lamp goes to x = 250 + 70 + 4 = 324, just inside the third panel, so changing a width moves the
// lamps as well.
constexpr int statusPanelWidths[5] = {250, 70, 160, 160, 160};
} // namespace

// ------------------------------------------------------------------- Lamp

Lamp::Lamp(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    // Without background filling the Window colour set by SetColor would not be painted, and the
    // lamp would show no colour.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    SetColor(lampRed);
}

// Keeps the colour in color_ and shows it through the palette's Window role; a repeated call
// simply replaces the palette colour.
void Lamp::SetColor(const QColor &color)
{
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void Lamp::mousePressEvent(QMouseEvent *event)
{
    // clicked fires on the press of the left button only, not on release; other buttons still
    // reach the base handler.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QFrame::mousePressEvent(event);
}

// ------------------------------------------------------------- construction

TForm1::TForm1(const QString &programFolder, const QString &executableFolder, SecretStore *secrets,
               QWidget *parent)
    : QMainWindow(parent),
      programFolder_(programFolder),
      executableFolder_(executableFolder),
      session_(new KzvSession(this)),
      secrets_(secrets),
      defaults_(std::make_unique<ReceiverDefaults>(LoadReceiverDefaults())),
      timerLogic_(*session_),
      texts_(new platform::FormTexts(this))
{
    // Form1 is set before anything is built, so code reached during construction through Form1
    // already sees this window; FormConstructing makes OutBar1Change and OutBar1ButtonClick return
    // at once while the toolbox fills and emits currentChanged.
    Form1 = this;
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("KZV v%1 by Tolmar").arg(AppVersion));
    FormConstructing = true;

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // buildTopBar must run first: it creates HelpPanel as a child of the bar frame, so
    // HelpPanel->parentWidget() is that frame, and adding it puts the whole top bar into the
    // column.
    buildTopBar(central);
    column->addWidget(HelpPanel->parentWidget());
    auto *middle = new QHBoxLayout;
    middle->setSpacing(4);
    middle->setContentsMargins(4, 4, 4, 4);
    // buildSideBar and buildPages create OutBar1 and GroupBar1, which the middle row takes next;
    // GroupBar1 gets stretch 1, so it takes all spare width beside the 180-pixel side bar.
    buildSideBar();
    buildPages();
    middle->addWidget(OutBar1);
    middle->addWidget(GroupBar1, 1);
    column->addLayout(middle, 1);
    buildStatusBar();
    column->addWidget(StatusBar1);
    setCentralWidget(central);
    setMinimumSize(800, 600);
    resize(800, 600);

    // the add-on button only when the program lies beside us
    ShowSVDRP->setVisible(QFileInfo::exists(executableFolder_ + "guidedesk"));
    ShowTunerview->setVisible(true);

    // a missing file reads as empty; the first write creates it
    SettingsIni = new IniFile(programFolder_ + "kzv.ini");
    ScriptIni = new IniFile(programFolder_ + "kzvscript.ini");
    NfsIni = new IniFile(programFolder_ + "kzvnfs.ini");
    // With no store passed in, the window builds its own keychain store wrapped in a fallback
    // store, keeps both in unique_ptrs and points secrets_ at the wrapper, so loadSettings and
    // saveSettings always have a store.
    if (!secrets_) {
        keyring_ = std::make_unique<KeychainSecretStore>();
        ownSecrets_ = std::make_unique<SecretStoreWithFallback>(*keyring_);
        secrets_ = ownSecrets_.get();
    }

    // Each remembered-folder menu starts with fixed items: the bound caption, a separator and
    // "Root" make three in LastFTP, and the caption and separator make two in LastPC. These counts
    // are the fixedItems values that fillRememberedMenu and rememberedFolders use, so adding a
    // fixed item means changing them too.
    LastFTP = new QMenu(this);
    texts_->bindCustom(LastFTP->addAction(QString()), "Form1.RememberFolder",
                       [this](const QString &t) { LastFTP->actions().value(0)->setText(t); });
    LastFTP->addSeparator();
    LastFTP->addAction(QStringLiteral("Root"));
    LastPC = new QMenu(this);
    texts_->bindCustom(LastPC->addAction(QString()), "Form1.RememberFolder",
                       [this](const QString &t) { LastPC->actions().value(0)->setText(t); });
    LastPC->addSeparator();

    // The TypeWriter hint lets font matching fall back to a fixed-pitch face when this family is
    // missing; loadSettings later replaces the family with the saved one.
    TelnetFont = QFont(QStringLiteral("Monospace"));
    TelnetFont.setStyleHint(QFont::TypeWriter);

    // the one-second tick reads the controls it needs through these
    timerLogic_.FtpHold = [this] { return FTPHold->isChecked(); };
    timerLogic_.TimedMessageArmed = [this] { return TimerAktiv->isChecked(); };
    timerLogic_.TimedMessageTime = [this] { return TimerZeit->displayText(); };
    timerLogic_.DisarmTimedMessage = [this] { TimerAktiv->setChecked(false); };
    timerLogic_.SendTimedMessage = [this] { SendMessageClick(); };
    timerLogic_.ShowTime = [this](const QString &t) { StatusPanels[1]->setText(t); };
    timerLogic_.ShowDate = [this](const QString &t) { StatusPanels[0]->setText(t); };
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    // Timer1Timer only forwards to timerLogic_.Tick; FormActivate also calls it directly so the
    // panels fill before the first tick.
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();

    setupRemotePane();
    // Either link change recolours both lamps and tells activation_ the current FTP state.
    connect(session_, &KzvSession::ftpSessionChanged, this, &TForm1::connectionChanged);
    connect(session_, &KzvSession::telnetConnectedChanged, this, &TForm1::connectionChanged);
    wireTelnetLogs();
    // cableConnectionChanged gets the state of the link that changed first and the other link's
    // current state second.
    connect(session_, &KzvSession::telnetConnectedChanged, this,
            [this](bool up) { cableConnectionChanged(up, session_->FtpSessionUp()); });
    connect(session_, &KzvSession::ftpSessionChanged, this,
            [this](bool up) { cableConnectionChanged(up, session_->TelnetConnected()); });
    connect(&platform::LanguageNotifier::instance(), &platform::LanguageNotifier::languageChanged, this,
            &TForm1::siLang1ChangeLanguage);
    // Keeps the window that had focus before the current one; ownWindowBeforeActivation reads it
    // to tell a return from a dialog from a return from another application.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *w) {
        previousFocusWindow_ = focusWindow_;
        focusWindow_ = w;
    });
    // Filters events of the whole application so Esc is seen whichever control has focus; the
    // destructor removes the filter again.
    qApp->installEventFilter(this);

    // FormConstructing is cleared before FormCreate, so from here on the navigation handlers react
    // to their signals.
    FormConstructing = false;
    FormCreate();
}

TForm1::~TForm1()
{
    // FormDestroy reads SettingsIni while saving, so it has to run before the ini files are
    // deleted; after closeEvent it returns at once because of destroyed_.
    FormDestroy();
    delete ScriptIni;
    delete NfsIni;
    delete SettingsIni;
    qApp->removeEventFilter(this);
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildTopBar(QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName("TopBar");
    bar->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    Label29 = new QLabel(QStringLiteral("Corvion Control Center"), bar);
    QFont big = Label29->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label29->setFont(big);
    row->addWidget(Label29);
    row->addStretch(1);
    // HelpPanel stays a hidden, empty widget inside the bar; it is only used to reach the bar from
    // the constructor.
    HelpPanel = new QWidget(bar);
    HelpPanel->hide();
    // The button pointer is taken by reference so each call fills the member it is given; the
    // Beenden button starts without text until its bound text arrives.
    auto makeButton = [&](QToolButton *&button, const char *name, const QString &text) {
        button = new QToolButton(bar);
        button->setObjectName(name);
        button->setText(text);
        button->setAutoRaise(false);
        button->setMinimumSize(80, 32);
        row->addWidget(button);
    };
    makeButton(ShowWI, "ShowWI", QStringLiteral("Web-Interface"));
    makeButton(ShowTunerview, "ShowTunerview", QStringLiteral("Tunerview"));
    makeButton(ShowSVDRP, "ShowSVDRP", QStringLiteral("Guidedesk"));
    makeButton(Beenden, "Beenden", QString());
    texts_->bindToolTip(ShowWI, "Form1.ShowWI");
    texts_->bindToolTip(ShowTunerview, "Form1.ShowTunerview");
    texts_->bindToolTip(ShowSVDRP, "Form1.ShowSVDRP");
    texts_->bind(Beenden, "Form1.Beenden");
    connect(Beenden, &QToolButton::clicked, this, &TForm1::BeendenClick);
}

void TForm1::buildSideBar()
{
    OutBar1 = new QToolBox(this);
    OutBar1->setObjectName("OutBar1");
    OutBar1->setFixedWidth(180);
    // The three arrays must stay in the same order: the loop index g is the toolbox page index,
    // the GroupBar1 page index and the index into the caption ids. The click handler passes only
    // the row, and OutBar1ButtonClick takes the group from navigation_, not from the list.
    QListWidget **lists[GroupCount] = {&OutBarListConf, &OutBarListTool, &OutBarListTeln, &OutBarListFtpR,
                                       &OutBarListWebB};
    const char *names[GroupCount] = {"OutBarListConf", "OutBarListTool", "OutBarListTeln", "OutBarListFtpR",
                                     "OutBarListWebB"};
    static const char *const groupIds[GroupCount] = {"Form1.Group0", "Form1.Group1", "Form1.Group2",
                                                     "Form1.Group3", "Form1.Group4"};
    for (int g = 0; g < GroupCount; ++g) {
        auto *list = new QListWidget(OutBar1);
        list->setObjectName(names[g]);
        for (int i = 0; i < GroupItemCount(g); ++i)
            list->addItem(SideBarFormCaption(g, i, false));
        *lists[g] = list;
        OutBar1->addItem(list, QString());
        texts_->bindCustom(OutBar1, groupIds[g], [this, g](const QString &t) { OutBar1->setItemText(g, t); });
        connect(list, &QListWidget::itemClicked, this,
                [this, list](QListWidgetItem *item) { OutBar1ButtonClick(list->row(item)); });
    }
    connect(OutBar1, &QToolBox::currentChanged, this, &TForm1::OutBar1Change);
}

// Records where each page lives; PageWidget, CurrentPage and showPage find pages only through this
// map.
void TForm1::addPage(Page page, QStackedWidget *control, QWidget *widget)
{
    control->addWidget(widget);
    pages_[page] = {control, widget};
}

QWidget *TForm1::PageWidget(Page page) const
{
    // A Page that was never added gives nullptr.
    auto it = pages_.find(page);
    return it == pages_.end() ? nullptr : it->second.second;
}

Page TForm1::CurrentPage() const
{
    // Every group page is a QStackedWidget except the Tools group, which is a QSplitter, so the
    // cast fails there and the Tools page control is used instead. The loop then looks for the map
    // entry whose control and widget are both current, e.g. the Tools group showing the timer page
    // gives TabTools3; with no match the network page is returned.
    QStackedWidget *control = qobject_cast<QStackedWidget *>(GroupBar1->currentWidget());
    if (!control) // the Tools group holds its page control above the memo
        control = PageControlTools;
    for (const auto &[page, where] : pages_)
        if (where.first == control && where.second == control->currentWidget())
            return page;
    return Page::TabCfgLan;
}

namespace {

// Logs and protocols are read-only monospace text views.
QPlainTextEdit *makeMemo(QWidget *parent, const char *name)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setFont(QFont(QStringLiteral("Monospace")));
    return memo;
}

QLabel *boundLabel(platform::FormTexts *texts, const char *id, QWidget *parent)
{
    auto *label = new QLabel(parent);
    texts->bind(label, id);
    return label;
}

// Creates a control of type W with object name and bound text id; W must be a type
// platform::FormTexts::bind accepts.
template <typename W>
W *bound(platform::FormTexts *texts, const char *id, const char *name, QWidget *parent)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    texts->bind(w, id);
    return w;
}

TMAEditEx *makeEdit(const char *name, QWidget *parent, TEditExType type = TEditExType::etString)
{
    auto *edit = new TMAEditEx(parent);
    edit->setObjectName(name);
    edit->SetEditType(type);
    return edit;
}

} // namespace

void TForm1::buildPages()
{
    // GroupBar1 pages are added in side-bar order (configuration, tools, telnet, FTP, settings),
    // because OutBar1Change passes the toolbox index straight to setCurrentIndex and
    // GroupBar1Change switches on the same index.
    GroupBar1 = new QStackedWidget(this);
    GroupBar1->setObjectName("GroupBar1");

    PageControlCfg = new QStackedWidget(GroupBar1);
    PageControlCfg->setObjectName("PageControlCfg");
    addPage(Page::TabCfgLan, PageControlCfg, buildNetworkPage());
    addPage(Page::TabCfgConfig, PageControlCfg, buildExpertsPage());
    // filled by the script library and the credits
    addPage(Page::TabCfgScript, PageControlCfg, new QWidget);
    addPage(Page::TabCfgCredits, PageControlCfg, new QWidget);
    TelnetPRT = makeMemo(PageControlCfg, "TelnetPRT");
    FtpPRT = makeMemo(PageControlCfg, "FtpPRT");
    addPage(Page::TabPro1, PageControlCfg, TelnetPRT);
    addPage(Page::TabPro2, PageControlCfg, FtpPRT);
    GroupBar1->addWidget(PageControlCfg);

    GroupBar1->addWidget(buildToolsPages());
    GroupBar1->addWidget(buildTelnetPages());
    GroupBar1->addWidget(buildFtpPages());
    GroupBar1->addWidget(buildSettingsPages());
    connect(GroupBar1, &QStackedWidget::currentChanged, this, &TForm1::GroupBar1Change);
}

QWidget *TForm1::buildNetworkPage()
{
    auto *page = new QWidget;
    page->setObjectName("TabCfgLan");
    // Grid rows: 0 holds LAN type and addresses, 1 the logins and drives, 2 the language row, and
    // 3 the diagram and log, which takes all spare height.
    auto *grid = new QGridLayout(page);

    auto *lanBox = bound<QGroupBox>(texts_, "Form1.LanTypeBox", "LanTypeBox", page);
    auto *lanColumn = new QVBoxLayout(lanBox);
    CfgV1 = bound<QRadioButton>(texts_, "Form1.CfgV1", "CfgV1", lanBox);
    CfgV2 = bound<QRadioButton>(texts_, "Form1.CfgV2", "CfgV2", lanBox);
    CfgV3 = bound<QRadioButton>(texts_, "Form1.CfgV3", "CfgV3", lanBox);
    NoCheck = bound<QCheckBox>(texts_, "Form1.NoCheck", "NoCheck", lanBox);
    for (QWidget *w : {static_cast<QWidget *>(CfgV1), static_cast<QWidget *>(CfgV2),
                       static_cast<QWidget *>(CfgV3), static_cast<QWidget *>(NoCheck)})
        lanColumn->addWidget(w);
    CfgV1->setChecked(true);
    // All four buttons, including the NoCheck box, call CfgV1Click(true) on a user click;
    // setChecked from code does not emit clicked and calls nothing.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(CfgV1), static_cast<QAbstractButton *>(CfgV2),
                               static_cast<QAbstractButton *>(CfgV3), static_cast<QAbstractButton *>(NoCheck)})
        connect(b, &QAbstractButton::clicked, this, [this] { CfgV1Click(true); });
    grid->addWidget(lanBox, 0, 0);

    auto *addressBox = new QGroupBox(page);
    auto *form = new QFormLayout(addressBox);
    // the receiver address grows around its centre with its text
    addressRow_ = new QWidget(addressBox);
    addressRow_->setMinimumSize(376, 26);
    CfgDreamIP = makeEdit("CfgDreamIP", addressRow_);
    CfgDreamIP->setGeometry(180, 0, 96, 24);
    auto *boxLabel = boundLabel(texts_, "Form1.LabelBoxIP", addressRow_);
    boxLabel->setGeometry(0, 0, 170, 24);
    form->addRow(addressRow_);
    CfgRouterIP = makeEdit("CfgRouterIP", addressBox);
    form->addRow(boundLabel(texts_, "Form1.LabelRouterIP", addressBox), CfgRouterIP);
    CfgLocalIP = new QComboBox(addressBox);
    CfgLocalIP->setObjectName("CfgLocalIP");
    form->addRow(boundLabel(texts_, "Form1.LabelLocalIP", addressBox), CfgLocalIP);
    // textChanged also fires when setText changes the text from code, so the clears in FormCreate
    // and FormActivate and the load in loadSettings run CfgDreamIPChange and set BoxAddressChanged
    // whenever the text really changes.
    connect(CfgDreamIP, &QLineEdit::textChanged, this, &TForm1::CfgDreamIPChange);
    // the two searches: below the receiver address, beside the router address
    CfgSucheDream = bound<QPushButton>(texts_, "Form1.CfgSuche", "CfgSucheDream", addressBox);
    CfgSucheRouter = bound<QPushButton>(texts_, "Form1.CfgSuche", "CfgSucheRouter", addressBox);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(CfgSucheDream);
    searchRow->addStretch(1);
    searchRow->addWidget(CfgSucheRouter);
    form->addRow(searchRow);
    connect(CfgSucheDream, &QPushButton::clicked, this, &TForm1::CfgSucheDreamClick);
    connect(CfgSucheRouter, &QPushButton::clicked, this, &TForm1::CfgSucheRouterClick);
    grid->addWidget(addressBox, 0, 1, 1, 2);

    // the receiver's drives
    auto *drives = bound<QGroupBox>(texts_, "Form1.DrivesBox", "DrivesBox", page);
    auto *driveColumn = new QVBoxLayout(drives);
    CfgHDD = bound<QCheckBox>(texts_, "Form1.CfgHDD", "CfgHDD", drives);
    CfgCF = bound<QCheckBox>(texts_, "Form1.CfgCF", "CfgCF", drives);
    CfgUSB = bound<QCheckBox>(texts_, "Form1.CfgUSB", "CfgUSB", drives);
    CfgHDD->setChecked(true);
    for (QCheckBox *box : {CfgHDD, CfgCF, CfgUSB}) {
        driveColumn->addWidget(box);
        // A user click only sets DriveSettingsChanged; the telnet page's drive boxes pick up these
        // states in GroupBar1Change.
        connect(box, &QCheckBox::clicked, this, [this] { DriveSettingsChanged = true; });
    }
    grid->addWidget(drives, 1, 2);

    // The box title id doubles as the group box's object name, and the password edit gets the
    // password edit type.
    auto loginBox = [&](const char *title, TMAEditEx *&name, TMAEditEx *&password, const char *nameId,
                        const char *passId) {
        auto *box = bound<QGroupBox>(texts_, title, title, page);
        auto *f = new QFormLayout(box);
        name = makeEdit(nameId, box);
        password = makeEdit(passId, box, TEditExType::etPassword);
        f->addRow(boundLabel(texts_, "Form1.LabelUser", box), name);
        f->addRow(boundLabel(texts_, "Form1.LabelPassword", box), password);
        return box;
    };
    grid->addWidget(loginBox("Form1.TelnetLoginBox", CfgNameT, CfgPassT, "CfgNameT", "CfgPassT"), 1, 0);
    grid->addWidget(loginBox("Form1.FtpLoginBox", CfgNameF, CfgPassF, "CfgNameF", "CfgPassF"), 1, 1);

    auto *langRow = new QHBoxLayout;
    auto *langLabel = new DoubleClickLabel(page);
    langLabel->setObjectName("CfgLangLabel");
    texts_->bind(langLabel, "Form1.CfgLangLabel");
    texts_->bindToolTip(langLabel, "Form1.CfgLangLabelHint");
    langLabel->onDoubleClick = [this] { CfgLangLabelDblClick(); };
    CfgLangLabel = langLabel;
    CfgLang = new QComboBox(page);
    CfgLang->setObjectName("CfgLang");
    // Item i stands for language number i + 1: CfgLangChange adds one, and FormActivate subtracts
    // one from ActiveLanguage(), so the item order must follow the language order of the text
    // tables.
    CfgLang->addItems({"Deutsch", "English", "Nederlands", "Français", "Italiano", "Polski", "Spain", "Czech"});
    // activated fires only on a user choice, so the setCurrentIndex calls in FormActivate and
    // loadSettings do not switch the language.
    connect(CfgLang, &QComboBox::activated, this, &TForm1::CfgLangChange);
    CfgStatus = new QLabel(page);
    CfgStatus->setObjectName("CfgStatus");
    langRow->addWidget(CfgLangLabel);
    langRow->addWidget(CfgLang);
    langRow->addWidget(CfgStatus, 1);
    grid->addLayout(langRow, 2, 0, 1, 3);

    QFont large = CfgStatus->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    large.setBold(true);
    CfgStatus->setFont(large);
    CfgReconnect = bound<QPushButton>(texts_, "Form1.CfgReconnect", "CfgReconnect", page);
    connect(CfgReconnect, &QPushButton::clicked, this, &TForm1::CfgReconnectClick);
    // The status label before it has stretch 1, so the reconnect button sits at the right end of
    // the language row.
    langRow->addWidget(CfgReconnect);

    CfgProtokoll = makeMemo(page, "CfgProtokoll");
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(buildLanDiagram(page));
    bottom->addWidget(CfgProtokoll, 1);
    grid->addLayout(bottom, 3, 0, 1, 3);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget *TForm1::buildExpertsPage()
{
    auto *page = new QWidget;
    page->setObjectName("TabCfgConfig");
    auto *grid = new QGridLayout(page);

    auto *paths = bound<QGroupBox>(texts_, "Form1.PathsBox", "PathsBox", page);
    auto *pathForm = new QFormLayout(paths);
    CfgAuto = bound<QCheckBox>(texts_, "Form1.CfgAuto", "CfgAuto", paths);
    CfgAuto->setChecked(true);
    pathForm->addRow(CfgAuto);
    struct PathRow
    {
        // Each row holds a reference to the member pointer, so assigning r.edit fills
        // PathRecordings and the others.
        TMAEditEx *&edit;
        const char *name;
        const char *label;
    };
    const PathRow rows[] = {{PathRecordings, "PathRecordings", "Form1.LabelPathRecordings"},
                            {PathSettings, "PathSettings", "Form1.LabelPathSettings"},
                            {PathChannels, "PathChannels", "Form1.LabelPathChannels"},
                            {PathMovies, "PathMovies", "Form1.LabelPathMovies"},
                            {PathMusic, "PathMusic", "Form1.LabelPathMusic"}};
    for (const PathRow &r : rows) {
        r.edit = makeEdit(r.name, paths);
        pathForm->addRow(boundLabel(texts_, r.label, paths), r.edit);
        // The pointer is copied into edit for the lambda because rows is a local array that is
        // gone when the function returns.
        TMAEditEx *edit = r.edit;
        connect(edit, &TMAEditEx::exited, this, [this, edit] { PathRecordingsExit(edit); });
    }
    connect(CfgAuto, &QCheckBox::clicked, this, &TForm1::CfgAutoClick);
    grid->addWidget(paths, 0, 0, 2, 1);

    auto *ports = bound<QGroupBox>(texts_, "Form1.PortsBox", "PortsBox", page);
    auto *portForm = new QFormLayout(ports);
    WebPort = makeEdit("WebPort", ports);
    SvdrpPort = makeEdit("SvdrpPort", ports);
    WebPort->setText(QStringLiteral("80"));
    SvdrpPort->setText(QStringLiteral("2001"));
    portForm->addRow(boundLabel(texts_, "Form1.LabelWebPort", ports), WebPort);
    portForm->addRow(boundLabel(texts_, "Form1.LabelSvdrpPort", ports), SvdrpPort);
    for (TMAEditEx *edit : {WebPort, SvdrpPort})
        connect(edit, &TMAEditEx::exited, this, [this, edit] { PathRecordingsExit(edit); });
    grid->addWidget(ports, 0, 1);

    auto *browser = bound<QGroupBox>(texts_, "Form1.BrowserBox", "BrowserBox", page);
    auto *browserColumn = new QVBoxLayout(browser);
    Browser1 = bound<QRadioButton>(texts_, "Form1.Browser1", "Browser1", browser);
    Browser2 = bound<QRadioButton>(texts_, "Form1.Browser2", "Browser2", browser);
    HTTPLogin = bound<QCheckBox>(texts_, "Form1.HTTPLogin", "HTTPLogin", browser);
    Browser1->setChecked(true);
    browserColumn->addWidget(Browser1);
    browserColumn->addWidget(Browser2);
    browserColumn->addWidget(HTTPLogin);
    connect(Browser1, &QRadioButton::clicked, this, [this] { BrowserChanged = true; });
    connect(Browser2, &QRadioButton::clicked, this, [this] { BrowserChanged = true; });
    connect(HTTPLogin, &QCheckBox::clicked, this, [this] { ConnectionOptionsChanged = true; });
    grid->addWidget(browser, 1, 1);

    auto *ftp = bound<QGroupBox>(texts_, "Form1.FtpBox", "FtpBox", page);
    auto *ftpForm = new QFormLayout(ftp);
    FTPPassive = bound<QRadioButton>(texts_, "Form1.FTPPassive", "FTPPassive", ftp);
    FTPActive = bound<QRadioButton>(texts_, "Form1.FTPActive", "FTPActive", ftp);
    FTPPassive->setChecked(true);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(FTPPassive);
    modeRow->addWidget(FTPActive);
    ftpForm->addRow(modeRow);
    // Passive writes FTPType 0 and active writes 1; loadSettings checks any non-zero value as
    // active.
    connect(FTPPassive, &QRadioButton::clicked, this, [this] { FTPActiveClick(0); });
    connect(FTPActive, &QRadioButton::clicked, this, [this] { FTPActiveClick(1); });
    FTPHold = bound<QCheckBox>(texts_, "Form1.FTPHold", "FTPHold", ftp);
    FTPHold->setChecked(true);
    connect(FTPHold, &QCheckBox::clicked, this, [this] { ConnectionOptionsChanged = true; });
    CfgShowHidden = bound<QCheckBox>(texts_, "Form1.CfgShowHidden", "CfgShowHidden", ftp);
    connect(CfgShowHidden, &QCheckBox::clicked, this, &TForm1::CfgShowHiddenClick);
    CfgMoveAllowed = bound<QCheckBox>(texts_, "Form1.CfgMoveAllowed", "CfgMoveAllowed", ftp);
    connect(CfgMoveAllowed, &QCheckBox::clicked, this, &TForm1::CfgMoveAllowedClick);
    IsUTF8 = bound<QCheckBox>(texts_, "Form1.IsUTF8", "IsUTF8", ftp);
    connect(IsUTF8, &QCheckBox::clicked, this, &TForm1::IsUTF8Click);
    for (QWidget *w : {static_cast<QWidget *>(FTPHold), static_cast<QWidget *>(CfgShowHidden),
                       static_cast<QWidget *>(CfgMoveAllowed), static_cast<QWidget *>(IsUTF8)})
        ftpForm->addRow(w);
    PacketDelayUpEdit = new QSpinBox(ftp);
    PacketDelayUpEdit->setObjectName("PacketDelayUp");
    PacketDelayDownEdit = new QSpinBox(ftp);
    PacketDelayDownEdit->setObjectName("PacketDelayDown");
    // Delays are limited to 0 to 10000; each valueChanged copies the value into PacketDelayUp or
    // PacketDelayDown, so the members follow both user edits and the setValue calls in
    // loadSettings.
    for (QSpinBox *spin : {PacketDelayUpEdit, PacketDelayDownEdit})
        spin->setRange(0, 10000);
    connect(PacketDelayUpEdit, &QSpinBox::valueChanged, this, [this](int v) { PacketDelayUp = v; });
    connect(PacketDelayDownEdit, &QSpinBox::valueChanged, this, [this](int v) { PacketDelayDown = v; });
    ftpForm->addRow(boundLabel(texts_, "Form1.LabelDelayUp", ftp), PacketDelayUpEdit);
    ftpForm->addRow(boundLabel(texts_, "Form1.LabelDelayDown", ftp), PacketDelayDownEdit);
    grid->addWidget(ftp, 2, 0);

    CfgSaveSize = bound<QCheckBox>(texts_, "Form1.CfgSaveSize", "CfgSaveSize", page);
    grid->addWidget(CfgSaveSize, 2, 1, Qt::AlignTop);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget *TForm1::buildToolsPages()
{
    // The Tools group is a vertical splitter with the page control above the memo at stretch 3 to
    // 1, which is why CurrentPage cannot cast it to a QStackedWidget.
    auto *holder = new QSplitter(Qt::Vertical);
    holder->setObjectName("ToolsGroup");
    PageControlTools = new QStackedWidget(holder);
    PageControlTools->setObjectName("PageControlTools");
    addPage(Page::TabTools2, PageControlTools, new QWidget);

    auto *tools3 = new QWidget;
    auto *timerRow = new QHBoxLayout(tools3);
    TimerAktiv = bound<QCheckBox>(texts_, "Form1.TimerAktiv", "TimerAktiv", tools3);
    TimerZeit = new QLineEdit(tools3);
    TimerZeit->setObjectName("TimerZeit");
    // The mask needs two digits on each side of the colon and shows unfilled places as '_', and
    // displayText, which TimedMessageTime returns, keeps those underscores.
    TimerZeit->setInputMask(QStringLiteral("00:00;_"));
    TimerZeit->setMaximumWidth(70);
    timerRow->addWidget(TimerAktiv);
    timerRow->addWidget(TimerZeit);
    timerRow->addStretch(1);
    timerRow->setAlignment(Qt::AlignTop);
    addPage(Page::TabTools3, PageControlTools, tools3);
    addPage(Page::TabTools5, PageControlTools, new QWidget);
    addPage(Page::TabTools6, PageControlTools, new QWidget);

    auto *tools7 = new QWidget;
    auto *proxyRow = new QHBoxLayout(tools7);
    HTTP_Proxy = bound<QCheckBox>(texts_, "Form1.HTTP_Proxy", "HTTP_Proxy", tools7);
    HTTP_Proxy->setChecked(true);
    HTTP_Proxy_Text = new QLineEdit(QStringLiteral("export http_proxy=''"), tools7);
    HTTP_Proxy_Text->setObjectName("HTTP_Proxy_Text");
    // toggled also fires on setChecked from code; loadSettings therefore clears
    // ProxySettingsChanged only after it has set both proxy controls.
    connect(HTTP_Proxy, &QCheckBox::toggled, this, [this] { ProxySettingsChanged = true; });
    connect(HTTP_Proxy_Text, &QLineEdit::textChanged, this, [this] { ProxySettingsChanged = true; });
    proxyRow->addWidget(HTTP_Proxy);
    proxyRow->addWidget(HTTP_Proxy_Text, 1);
    proxyRow->setAlignment(Qt::AlignTop);
    addPage(Page::TabTools7, PageControlTools, tools7);
    addPage(Page::TabTools8, PageControlTools, new QWidget);

    ToolsMemo = makeMemo(holder, "ToolsMemo");
    holder->addWidget(PageControlTools);
    holder->addWidget(ToolsMemo);
    holder->setStretchFactor(0, 3);
    holder->setStretchFactor(1, 1);
    return holder;
}

QWidget *TForm1::buildTelnetPages()
{
    PageControlTN = new QStackedWidget;
    PageControlTN->setObjectName("PageControlTN");
    auto *tn1 = new QWidget;
    auto *driveRow = new QHBoxLayout(tn1);
    // The telnet drive boxes reuse the configuration page's text ids; GroupBar1Change enables each
    // one only while the matching configuration drive is checked.
    TN_HDD = bound<QCheckBox>(texts_, "Form1.CfgHDD", "TN_HDD", tn1);
    TN_CF = bound<QCheckBox>(texts_, "Form1.CfgCF", "TN_CF", tn1);
    TN_USB = bound<QCheckBox>(texts_, "Form1.CfgUSB", "TN_USB", tn1);
    for (QCheckBox *box : {TN_HDD, TN_CF, TN_USB})
        driveRow->addWidget(box);
    driveRow->addStretch(1);
    driveRow->setAlignment(Qt::AlignTop);
    addPage(Page::TabTN1, PageControlTN, tn1);
    addPage(Page::TabTN2, PageControlTN, new QWidget);
    return PageControlTN;
}

QWidget *TForm1::buildFtpPages()
{
    PageControlFTP = new QStackedWidget;
    PageControlFTP->setObjectName("PageControlFTP");

    auto *commander = new QWidget;
    auto *column = new QVBoxLayout(commander);
    auto *panes = new QHBoxLayout;
    FTPhostPanel = new QWidget(commander);
    FTPhostPanel->setObjectName("FTPhostPanel");
    // The remote pane is fixed at 390 pixels with columns of 170 + 70 + 100 + 40 = 380; FormResize
    // scales both when the window width changes.
    FTPhostPanel->setFixedWidth(390);
    auto *remote = new QVBoxLayout(FTPhostPanel);
    remote->setContentsMargins(0, 0, 0, 0);
    FTPCurDir = new QLabel(QStringLiteral("FTP not connected"), FTPhostPanel);
    FTPCurDir->setObjectName("FTPCurDir");
    ListFTP = new QTreeWidget(FTPhostPanel);
    ListFTP->setObjectName("ListFTP");
    ListFTP->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date"),
                              QStringLiteral("Attr")});
    ListFTP->setRootIsDecorated(false);
    const int remoteWidths[] = {170, 70, 100, 40};
    for (int c = 0; c < 4; ++c)
        ListFTP->setColumnWidth(c, remoteWidths[c]);
    remote->addWidget(FTPCurDir);
    remote->addWidget(ListFTP, 1);
    auto *buttons = new QVBoxLayout;
    FTPUpload = new QPushButton(QStringLiteral("<<"), commander);
    FTPUpload->setObjectName("FTPUpload");
    FTPDownload = new QPushButton(QStringLiteral(">>"), commander);
    FTPDownload->setObjectName("FTPDownload");
    buttons->addStretch(1);
    buttons->addWidget(FTPUpload);
    buttons->addWidget(FTPDownload);
    buttons->addStretch(1);
    LocalFTP = new QTreeWidget(commander);
    LocalFTP->setObjectName("LocalFTP");
    LocalFTP->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified"),
                               QStringLiteral("Attr")});
    LocalFTP->setRootIsDecorated(false);
    // Local column widths come from the LocalColumn members, which FormResize keeps scaled
    // together with the live columns.
    LocalFTP->setColumnWidth(0, LocalColumnName);
    LocalFTP->setColumnWidth(1, LocalColumnSize);
    LocalFTP->setColumnWidth(2, LocalColumnModified);
    LocalFTP->setColumnWidth(3, LocalColumnAttributes);
    panes->addWidget(FTPhostPanel);
    panes->addLayout(buttons);
    panes->addWidget(LocalFTP, 1);
    column->addLayout(panes, 3);
    MemoFTP = makeMemo(commander, "MemoFTP");
    column->addWidget(MemoFTP, 1);
    addPage(Page::TabCommander, PageControlFTP, commander);

    auto *recordings = new QWidget;
    auto *recRow = new QHBoxLayout(recordings);
    MoviePath = makeEdit("MoviePath", recordings);
    recRow->addWidget(boundLabel(texts_, "Form1.LabelMoviePath", recordings));
    recRow->addWidget(MoviePath, 1);
    recRow->setAlignment(Qt::AlignTop);
    addPage(Page::TabRecordings, PageControlFTP, recordings);
    addPage(Page::TabPlaylists, PageControlFTP, new QWidget);
    return PageControlFTP;
}

QWidget *TForm1::buildSettingsPages()
{
    PageControlSE = new QStackedWidget;
    PageControlSE->setObjectName("PageControlSE");
    auto *se1 = new QWidget;
    auto *row = new QHBoxLayout(se1);
    SettingsBname = new QListWidget(se1);
    SettingsBname->setObjectName("SettingsBname");
    SettingsBname->setMaximumWidth(260);
    SettingsMemo = makeMemo(se1, "SettingsMemo");
    row->addWidget(SettingsBname);
    row->addWidget(SettingsMemo, 1);
    addPage(Page::TabSE1, PageControlSE, se1);
    return PageControlSE;
}

void TForm1::buildStatusBar()
{
    StatusBar1 = new QWidget(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFixedHeight(24);
    auto *row = new QHBoxLayout(StatusBar1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(StatusBar1);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFixedWidth(statusPanelWidths[i]);
        StatusPanels[i] = panel;
        row->addWidget(panel);
    }
    row->addStretch(1);
    // With the fixed height of 24 this gives 18-pixel lamps. The lamps are not in the row layout,
    // so it never moves them; they keep the x positions computed from statusPanelWidths and are
    // raised above the panels.
    const int lampHeight = StatusBar1->height() - 6;
    FtpLamp = new Lamp(StatusBar1);
    FtpLamp->setObjectName("FtpLamp");
    FtpLamp->setGeometry(statusPanelWidths[0] + statusPanelWidths[1] + 4, 4, 12, lampHeight);
    TelnetLamp = new Lamp(StatusBar1);
    TelnetLamp->setObjectName("TelnetLamp");
    TelnetLamp->setGeometry(statusPanelWidths[0] + statusPanelWidths[1] + statusPanelWidths[2] + 4, 4, 12,
                            lampHeight);
    FtpLamp->raise();
    TelnetLamp->raise();
    connect(FtpLamp, &Lamp::clicked, this, &TForm1::FtpLampClick);
    connect(TelnetLamp, &Lamp::clicked, this, &TForm1::TelnetLampClick);
}

// ------------------------------------------------------------- life cycle

void TForm1::FormCreate()
{
    // both bars to the first group, each page control to its first page
    {
        // Signals are blocked so OutBar1Change does not run; the group is set on navigation_ and
        // GroupBar1 directly instead.
        const QSignalBlocker blockBar(OutBar1);
        OutBar1->setCurrentIndex(0);
    }
    navigation_.SetActiveGroup(0);
    GroupBar1->setCurrentIndex(0);
    // The page controls have no change signal connected, so each page is set and its change
    // handler is called by hand.
    PageControlCfg->setCurrentWidget(PageWidget(Page::TabCfgLan));
    PageControlCfgChange();
    PageControlTools->setCurrentWidget(PageWidget(Page::TabTools2));
    PageControlToolsChange();
    PageControlTN->setCurrentWidget(PageWidget(Page::TabTN1));
    PageControlTNChange();
    PageControlFTP->setCurrentWidget(PageWidget(Page::TabCommander));
    PageControlFTPChange();

    MemoFTP->clear();
    // The list of local addresses is rebuilt and the first one selected; loadSettings later
    // selects the saved address if it is in the list.
    QStringList ips;
    ListLocalIPs(&ips);
    CfgLocalIP->clear();
    CfgLocalIP->addItems(ips);
    if (!ips.isEmpty())
        CfgLocalIP->setCurrentIndex(0);
    CfgDreamIP->setText(QString());
    CfgRouterIP->setText(QString());
}

bool TForm1::ownWindowBeforeActivation() const
{
    // the window came back from one of our own dialogs or message boxes
    return previousFocusWindow_ && previousFocusWindow_ != windowHandle();
}

void TForm1::FormActivate()
{
    // activation_.Begin decides from the FTP session state and the return-from-dialog test whether
    // this activation runs the full sequence; when it does not, nothing below happens.
    if (!activation_.Begin(session_->FtpSessionUp(), ownWindowBeforeActivation()))
        return;
    {
        const QSignalBlocker block(OutBar1);
        OutBar1->setCurrentIndex(0);
    }
    OutBar1Change(0);
    showPage(Page::TabCfgLan);
    Timer1Timer();
    // Processing pending events lets the group switch and the tick output paint before the loading
    // and reconnect steps.
    QCoreApplication::processEvents();

    CfgLang->setCurrentIndex(0);
    CfgDreamIP->setText(QString());
    CfgRouterIP->setText(QString());
    CfgV1->setChecked(true);

    loadSettings();

    // loadSettings may switch the language, so the combo is set from the language actually active:
    // saved index 2 switches to language 3 and shows item 2 here, and a failed switch shows the
    // language that stayed active.
    CfgLang->setCurrentIndex(platform::ActiveLanguage() - 1);
    // The LAN choice is applied after the load, then the reconnect runs with the loaded addresses
    // and logins.
    CfgV1Click(false);
    CfgReconnectClick();
    activation_.Finished();
}

void TForm1::FormDestroy()
{
    // Runs once: closeEvent and the destructor both call it.
    if (destroyed_)
        return;
    destroyed_ = true;
    // The cancel flag is raised before the timer stops and the connections close, so work still
    // running sees it; the settings are saved last.
    session_->CancelRequested = true;
    Timer1->stop();
    session_->CloseConnections();
    saveSettings();
}

// ------------------------------------------------------------- settings

void TForm1::fillRememberedMenu(QMenu *menu, int fixedItems, const QStringList &folders)
{
    // a reload replaces the folders of the last load instead of adding to them
    const QList<QAction *> actions = menu->actions();
    for (int i = fixedItems; i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        delete actions[i];
    }
    for (const QString &folder : folders)
        menu->addAction(folder)->setData(folder);
}

// Reads the action texts after the fixed items, in menu order.
QStringList TForm1::rememberedFolders(QMenu *menu, int fixedItems) const
{
    QStringList folders;
    const QList<QAction *> actions = menu->actions();
    for (int i = fixedItems; i < actions.size(); ++i)
        folders << actions[i]->text();
    return folders;
}

void TForm1::loadSettings()
{
    // Checkbox and radio setChecked calls below emit toggled but not clicked, so the change flags
    // set by clicked handlers stay untouched by loading.
    const KzvSettingsLoad load = LoadKzvSettings(*SettingsIni, *secrets_, *defaults_);
    const KzvSettings &s = load.settings;

    (s.lanType == 0 ? CfgV1 : s.lanType == 1 ? CfgV2 : CfgV3)->setChecked(true);
    CfgLang->setCurrentIndex(s.language);
    // Stored index 0 never switches the language here; any other index i switches to language i +
    // 1.
    if (s.language > 0)
        platform::SetActiveLanguage(s.language + 1); // a failed switch is ignored
    NoCheck->setChecked(s.noCheck);
    FTPHold->setChecked(s.ftpHold);
    HTTPLogin->setChecked(s.httpLogin);
    CfgHDD->setChecked(s.hdd);
    CfgCF->setChecked(s.cf);
    CfgUSB->setChecked(s.usb);
    CfgNameT->setText(s.telnetLogin);
    CfgPassT->setText(s.telnetPassword);
    CfgNameF->setText(s.ftpLogin);
    CfgPassF->setText(s.ftpPassword);
    CfgDreamIP->setText(s.corvoIP);
    CfgMoveAllowed->setChecked(s.ftpMoveAllowed);
    HTTP_Proxy->setChecked(s.useHttpProxy);
    HTTP_Proxy_Text->setText(s.httpProxy);
    ProxySettingsChanged = false;

    session_->BoxUsesUtf8 = s.isUtf8;
    ShowHiddenFiles = s.ftpListAll;
    session_->Files->ShowHiddenFiles = ShowHiddenFiles;
    CfgShowHidden->setChecked(s.ftpListAll);
    IsUTF8->setChecked(s.isUtf8);
    // The flag is only raised, never cleared: the load's mark is added to whatever setting
    // CfgDreamIP's text already set.
    BoxAddressChanged = BoxAddressChanged || load.marks.boxAddressChanged;

    CfgRouterIP->setText(s.routerIP);
    WebPort->setText(QString::number(s.webPort));
    SvdrpPort->setText(QString::number(s.svdrpPort));
    PacketDelayUpEdit->setValue(s.packetDelayUp);
    PacketDelayDownEdit->setValue(s.packetDelayDown);
    PacketDelayUp = s.packetDelayUp;
    PacketDelayDown = s.packetDelayDown;
    (s.ftpType != 0 ? FTPActive : FTPPassive)->setChecked(true);

    // Exact, case-sensitive match; an address not among the current local addresses leaves the
    // FormCreate choice in place.
    const int localIndex = CfgLocalIP->findText(s.localIP, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (localIndex >= 0)
        CfgLocalIP->setCurrentIndex(localIndex);

    fillRememberedMenu(LastFTP, 3, s.ftpRemember);
    fillRememberedMenu(LastPC, 2, s.localRemember);

    TelnetFont.setFamily(s.telnetFontName);
    LocalFolder = s.lastPath;
    MoviePath->setText(s.moviePath);
    CfgAuto->setChecked(s.modelAuto);
    CfgSaveSize->setChecked(s.saveSize);
    if (s.saveSize) {
        QList<QRect> screens;
        for (QScreen *screen : QGuiApplication::screens())
            screens << screen->availableGeometry();
        // The saved rectangle is fitted against the available area of every screen and the
        // window's minimum size before size and position are applied.
        const QRect r = VisibleWindowRect(QRect(s.left, s.top, s.width, s.height), screens, minimumSize());
        resize(r.size());
        move(r.topLeft());
    }
    (s.browser != 0 ? Browser2 : Browser1)->setChecked(true);
}

void TForm1::saveSettings()
{
    KzvSettings s;
    // An empty local folder is saved as the home folder.
    s.lastPath = LocalFolder.isEmpty() ? HomeFolder() : LocalFolder;
    s.moviePath = MoviePath->text();
    s.packetDelayUp = PacketDelayUp;
    s.packetDelayDown = PacketDelayDown;
    s.lanType = CfgV1->isChecked() ? 0 : CfgV2->isChecked() ? 1 : 2;
    s.noCheck = NoCheck->isChecked();
    s.hdd = CfgHDD->isChecked();
    s.cf = CfgCF->isChecked();
    s.usb = CfgUSB->isChecked();
    s.ftpHold = FTPHold->isChecked();
    s.httpLogin = HTTPLogin->isChecked();
    s.telnetLogin = CfgNameT->text();
    s.telnetPassword = CfgPassT->text();
    s.ftpLogin = CfgNameF->text();
    s.ftpPassword = CfgPassF->text();
    s.corvoIP = CfgDreamIP->text();
    s.routerIP = CfgRouterIP->text();
    s.localIP = CfgLocalIP->currentText();
    // Ports are saved from the leading digits of the edit texts.
    s.webPort = LeadingDigits(WebPort->text());
    s.svdrpPort = LeadingDigits(SvdrpPort->text());
    s.useHttpProxy = HTTP_Proxy->isChecked();
    s.httpProxy = HTTP_Proxy_Text->text();
    s.modelAuto = CfgAuto->isChecked();
    s.pathRecordings = PathRecordings->text();
    s.pathSettings = PathSettings->text();
    s.pathChannels = PathChannels->text();
    s.pathMovies = PathMovies->text();
    s.pathMusic = PathMusic->text();
    s.browser = Browser1->isChecked() ? 0 : 1;
    s.isUtf8 = session_->BoxUsesUtf8;
    s.language = CfgLang->currentIndex();
    s.saveSize = CfgSaveSize->isChecked();
    // While maximised or minimised the normal geometry is saved, so the restored size is kept and
    // not the full-screen size.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : QRect(pos(), size());
    s.left = normal.x();
    s.top = normal.y();
    s.width = normal.width();
    s.height = normal.height();
    s.ftpRemember = rememberedFolders(LastFTP, 3);
    s.localRemember = rememberedFolders(LastPC, 2);

    KzvSettingsMarks m;
    m.lanSettingsChanged = LanSettingsChanged;
    m.driveSettingsChanged = DriveSettingsChanged;
    m.connectionOptionsChanged = ConnectionOptionsChanged;
    m.boxAddressChanged = BoxAddressChanged;
    m.proxySettingsChanged = ProxySettingsChanged;
    m.modelAutoChanged = ModelAutoChanged;
    m.browserChanged = BrowserChanged;
    m.ftpRememberChanged = FtpRememberChanged;
    m.localRememberChanged = LocalRememberChanged;
    // The modified marks come from each edit's isModified state, which PathRecordingsExit also
    // sets when it rewrites a path.
    m.telnetLoginModified = CfgNameT->isModified();
    m.telnetPasswordModified = CfgPassT->isModified();
    m.ftpLoginModified = CfgNameF->isModified();
    m.ftpPasswordModified = CfgPassF->isModified();
    m.routerIPModified = CfgRouterIP->isModified();
    m.webPortModified = WebPort->isModified();
    m.svdrpPortModified = SvdrpPort->isModified();
    m.pathRecordingsModified = PathRecordings->isModified();
    m.pathSettingsModified = PathSettings->isModified();
    m.pathChannelsModified = PathChannels->isModified();
    m.pathMoviesModified = PathMovies->isModified();
    m.pathMusicModified = PathMusic->isModified();
    // False when no local address was found, so the saved local address comes from an empty combo.
    m.localIPListed = CfgLocalIP->count() > 0;
    SaveKzvSettings(*SettingsIni, *secrets_, s, m);
    // The proxy mark is copied back after the save, so whatever value SaveKzvSettings leaves in m
    // becomes the form's flag.
    ProxySettingsChanged = m.proxySettingsChanged;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Saving here happens while all widgets still exist; the later call from the destructor then
    // returns at once.
    FormDestroy();
    event->accept();
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Every gain of activation, including the return from a dialog, can run FormActivate;
    // activation_.Begin filters the cases.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !destroyed_)
        FormActivate();
}

void TForm1::connectionChanged()
{
    FtpLamp->SetColor(session_->FtpSessionUp() ? lampLime : lampRed);
    TelnetLamp->SetColor(session_->TelnetConnected() ? lampLime : lampRed);
    activation_.FtpSessionChanged(session_->FtpSessionUp());
}

// ------------------------------------------------------------- navigation

void TForm1::showPage(Page page)
{
    auto it = pages_.find(page);
    // An unknown page is ignored. The change handler of the owning control is called by hand
    // because no change signal of the page controls is connected.
    if (it == pages_.end())
        return;
    QStackedWidget *control = it->second.first;
    control->setCurrentWidget(it->second.second);
    if (control == PageControlCfg)
        PageControlCfgChange();
    else if (control == PageControlTools)
        PageControlToolsChange();
    else if (control == PageControlTN)
        PageControlTNChange();
    else if (control == PageControlFTP)
        PageControlFTPChange();
}

void TForm1::OutBar1Change(int group)
{
    if (FormConstructing)
        return;
    // The toolbox index is the group index; -1 is passed instead of a clicked row, and the row
    // actually opened comes from navigation_.OpenItem.
    navigation_.SetActiveGroup(group);
    GroupBar1->setCurrentIndex(group);
    OutBar1ButtonClick(-1);
}

void TForm1::OutBar1ButtonClick(int item)
{
    if (FormConstructing)
        return;
    const int group = navigation_.ActiveGroup();
    const int index = navigation_.OpenItem(item);
    // The target depends on the session's model flag; TelnetAction changes only when the target
    // carries an action of 0 or more.
    const ItemTarget target = TargetOfItem(group, index, session_->VeltaroModel);
    if (target.telnetAction >= 0)
        TelnetAction = target.telnetAction;
    showPage(target.page);
    QListWidget *lists[GroupCount] = {OutBarListConf, OutBarListTool, OutBarListTeln, OutBarListFtpR,
                                      OutBarListWebB};
    {
        // The row is highlighted with the list's signals blocked, so marking it does not act as a
        // new selection.
        const QSignalBlocker block(lists[group]);
        lists[group]->setCurrentRow(index);
    }
    if (target.refreshAddons)
        AddonRefreshClick();
    if (target.listSettingsBackups) {
        SettingsBname->clear();
        // Backup names are reread from SettingsIni on each visit, and row -1 leaves none selected.
        SettingsBname->addItems(SettingsBackupNames(*SettingsIni));
        SettingsBname->setCurrentRow(-1);
    }
}

void TForm1::GroupBar1Change(int group)
{
    switch (group) {
    case GroupConfig:
        scrollToEnd(CfgProtokoll);
        break;
    case GroupTools:
        scrollToEnd(ToolsMemo);
        break;
    case GroupTelnet: {
        // A telnet drive box is enabled only while its configuration drive is checked and is
        // unchecked when disabled, e.g. with CF unchecked on the configuration page, TN_CF is both
        // disabled and cleared.
        const std::pair<QCheckBox *, QCheckBox *> drives[] = {{TN_USB, CfgUSB}, {TN_CF, CfgCF}, {TN_HDD, CfgHDD}};
        for (const auto &[box, equipment] : drives) {
            box->setEnabled(equipment->isChecked());
            if (!box->isEnabled())
                box->setChecked(false);
        }
        PageControlTNChange();
        FormResize();
        break;
    }
    case GroupFtp: {
        scrollToEnd(MemoFTP);
        const bool up = session_->FtpSessionUp();
        // Without an FTP session the remote list is cleared, its caption reset and the transfer
        // buttons disabled; the recordings path follows the HDD drive box.
        if (!up) {
            ListFTP->clear();
            FTPCurDir->setText(QStringLiteral("FTP not connected"));
        }
        ListFTP->setEnabled(up);
        FTPUpload->setEnabled(up);
        FTPDownload->setEnabled(up);
        MoviePath->setEnabled(CfgHDD->isChecked());
        RefreshLocalList();
        break;
    }
    default:
        break;
    }
}

// The page controls show one page without a tab row; their change handlers
// carry what the pages need on showing.
void TForm1::PageControlCfgChange() {}
void TForm1::PageControlToolsChange() {}
void TForm1::PageControlTNChange() {}

void TForm1::PageControlFTPChange()
{
    // The playlist page refreshes each time it is shown through showPage or FormCreate.
    if (PageControlFTP->currentWidget() == PageWidget(Page::TabPlaylists))
        PlaylistRefreshClick();
}

void TForm1::scrollToEnd(QPlainTextEdit *memo)
{
    // Moves a log to its last lines when its group is shown.
    if (QScrollBar *bar = memo->verticalScrollBar())
        bar->setValue(bar->maximum());
}

// ------------------------------------------------------------ window events

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize()
{
    // Column and pane widths are scaled only when ResizeFactor gives something other than 1.0;
    // LastFormWidth is updated on every call so the next factor is taken against this width.
    const double factor = ResizeFactor(width(), LastFormWidth);
    if (factor != 1.0) {
        FTPhostPanel->setFixedWidth(ScaledWidth(FTPhostPanel->width(), factor));
        for (int c = 0; c < ListFTP->columnCount(); ++c)
            ListFTP->setColumnWidth(c, ScaledWidth(ListFTP->columnWidth(c), factor));
        // The LocalColumn members are scaled as well as the live columns, so later uses of these
        // widths match the resized view.
        LocalColumnAttributes = ScaledWidth(LocalColumnAttributes, factor);
        LocalColumnModified = ScaledWidth(LocalColumnModified, factor);
        LocalColumnName = ScaledWidth(LocalColumnName, factor);
        LocalColumnSize = ScaledWidth(LocalColumnSize, factor);
        for (int c = 0; c < LocalFTP->columnCount(); ++c)
            LocalFTP->setColumnWidth(c, ScaledWidth(LocalFTP->columnWidth(c), factor));
    }
    LastFormWidth = width();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // the window previews every key: Esc stops a transfer or a remote command
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // the event travels up from the focused control; act on it once
        QWidget *focus = focusWidget();
        if (widget->window() == this && widget == (focus ? focus : this))
            FormKeyDown(static_cast<QKeyEvent *>(event)->key());
    }
    // The key is never consumed here; the controls still receive it.
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::FormKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    KzvSession &s = *session_;
    // A running transfer is cancelled only after a yes to the question; otherwise a running remote
    // command is asked to abort. Any Esc returns true, even with nothing running.
    if (s.FtpBusy) {
        if (AskYesNo(QStringLiteral("Abort Transfer?")))
            s.CancelRequested = true;
    } else if (s.CommandRunning) {
        s.RequestCommandAbort();
    }
    return true;
}

void TForm1::BeendenClick()
{
    // The cancel flag, the pressed look and a 200 ms delay that keeps handling events give running
    // work a chance to stop before close runs FormDestroy and the application quits.
    session_->CancelRequested = true;
    Beenden->setDown(true);
    QCoreApplication::processEvents();
    platform::PumpingDelay(200);
    close();
    QCoreApplication::quit();
}

void TForm1::TelnetLampClick()
{
    // A click connects only a link that is down; the FTP lamp reconnects into LastRemoteDir.
    if (!session_->TelnetConnected())
        session_->ConnectTelnet();
}

void TForm1::FtpLampClick()
{
    if (!session_->FtpSessionUp())
        session_->ConnectFtp(LastRemoteDir);
}

void TForm1::Timer1Timer()
{
    timerLogic_.Tick();
}

// ------------------------------------------------------ setting controls

void TForm1::CfgDreamIPChange()
{
    BoxAddressChanged = true;
    // The edit's geometry is derived from the pixel width of its text; the row is then widened to
    // at least 376 pixels or to the edit's right edge, e.g. a left of 150 and width 250 give a
    // minimum of 400.
    const int textWidth = CfgDreamIP->fontMetrics().horizontalAdvance(CfgDreamIP->text());
    const EditGeometry g = AddressEditGeometry(textWidth);
    CfgDreamIP->setGeometry(g.left, CfgDreamIP->y(), g.width, CfgDreamIP->height());
    addressRow_->setMinimumWidth(qMax(376, g.left + g.width));
}

void TForm1::CfgShowHiddenClick()
{
    ShowHiddenFiles = CfgShowHidden->isChecked();
    session_->Files->ShowHiddenFiles = ShowHiddenFiles;
    // Written to [Network] FTPListAll at once, not only on the final save.
    SettingsIni->writeBool("Network", "FTPListAll", ShowHiddenFiles);
}

void TForm1::CfgMoveAllowedClick()
{
    // the commander's "move locally" item follows this setting when it is built
    SettingsIni->writeBool("Network", "FTPMoveAllowed", CfgMoveAllowed->isChecked());
}

void TForm1::FTPActiveClick(int tag)
{
    // the mode applies at the next connect
    SettingsIni->writeInteger("Network", "FTPType", tag);
}

void TForm1::IsUTF8Click()
{
    session_->BoxUsesUtf8 = IsUTF8->isChecked();
}

void TForm1::PathRecordingsExit(TMAEditEx *edit)
{
    const QString normalised = NormalisedBoxPath(edit->text());
    // The edit is marked as modified only when normalising changed the text, so saveSettings sees
    // it as edited.
    if (normalised != edit->text()) {
        edit->setText(normalised);
        edit->setModified(true);
    }
}

void TForm1::ShowModelInSideBar()
{
    // Only item 4 of the Tools list depends on the model flag, so the list needs at least five
    // items.
    OutBarListTool->item(4)->setText(SideBarFormCaption(GroupTools, 4, session_->VeltaroModel));
}

void TForm1::AddonRefreshClick() {}
void TForm1::PlaylistRefreshClick() {}
void TForm1::SendMessageClick() {}

// ------------------------------------------------------------- languages

void TForm1::CfgLangChange(int index)
{
    // a failed switch keeps the language and is not reported
    platform::SetActiveLanguage(index + 1);
    // The status text is set to a single space after every choice.
    CfgStatus->setText(QStringLiteral(" "));
}

void TForm1::applySideBarCaptions(bool fromLanguageTable)
{
    QListWidget *lists[GroupCount] = {OutBarListConf, OutBarListTool, OutBarListTeln, OutBarListFtpR,
                                      OutBarListWebB};
    const int language = platform::ActiveLanguage();
    for (int g = 0; g < GroupCount; ++g)
        for (int i = 0; i < GroupItemCount(g); ++i) {
            // Both caption sources depend on the model flag; true takes the caption from the
            // language table for the active language.
            const bool veltaro = session_->VeltaroModel;
            const QString caption = fromLanguageTable ? SideBarCaption(g, i, language, veltaro)
                                                      : SideBarFormCaption(g, i, veltaro);
            lists[g]->item(i)->setText(caption);
        }
}

void TForm1::siLang1ChangeLanguage()
{
    // Unicode captions need no character-set switch for Polish and Czech
    applySideBarCaptions(true);
}

void TForm1::CfgLangLabelDblClick()
{
    // The export goes into programFolder_, and the notice text is looked up in the active language
    // after the export.
    const QString file = programFolder_ + "kzv_lang.csv";
    if (platform::ExportTranslations(file))
        ShowNotice(platform::Text("LangExported"));
    else
        ShowNotice(platform::Text("LangExportFailed"));
}
