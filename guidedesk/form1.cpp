/*
 * Builds and runs the main window of the guide add-on. The constructor lays out a header, the tab
 * pages and a status bar, reads the login data from kzv.ini and a secret store and the window
 * settings from guidedesk.ini, and registers reply handlers on the SVDRP command engine. On first
 * activation ConnectBox opens FTP and telnet, wakes a box in standby, and asks for the channel
 * list. The LSTC handler fills the channel list and asks for the current channel; selecting a row
 * sends LSTE, whose handler fills the guide. ListUpdating silences the selection handlers while
 * lists are rebuilt. Two timers drive the clock and recording lamp and the recordings check.
 */
#include "guidedesk/form1.h"

#include "guidedesk/channel_list.h"
#include "guidedesk/guide_connection.h"
#include "kzv/settings/addon_settings.h"
#include "platform/i18n.h"
#include "platform/ini_file.h"
#include "platform/prompts.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"
#include "platform/wait.h"
#include "platform/widgets/form_texts.h"
#include "platform/widgets/info_dlg.h"
#include "svdrp/svdrp_commands.h"
#include "svdrp/svdrp_replies.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Set by the constructor, and cleared by the destructor only while it still points at that window.
TForm1 *Form1 = nullptr;
// Created by CreateForms and handed to the window; ConnectBox uses it only when it is set.
TInfoDlg *InfoDlg = nullptr;

namespace {

// Columns of the channel list.
enum { ColNumber = 0, ColName = 1, ColPos = 2, ColMark = 3 };
// Columns of the guide list.
enum { ColBegin = 0, ColTitle = 1, ColEvent = 2 };

// The row's channel ID is stored under this role in the number column; SelectChannel reads it to
// recognise the LSTE reply that belongs to the row.
constexpr int ChannelIdRole = Qt::UserRole + 1;

const QColor GuideBackground(0xEA, 0xFE, 0xD6);
const QColor RecordedBackground(0xFD, 0xCB, 0xA6);
const QColor PartlyBackground(0xFE, 0xEB, 0xDA);

const QString LoadChannelsFailed =
    QStringLiteral("Load channels failed!\nPlease trial agian with the reload button...");
const QString CannotChangeChannel = QStringLiteral("Can't change to this channel!");

// The row colour of a guide event by its timer mark: recorded completely,
// partly, or not at all.
QColor EpgRowColor(const QString &mark)
{
    // 'T' is checked first, so a mark holding both letters counts as fully recorded.
    if (mark.contains(QLatin1Char('T')))
        return RecordedBackground;
    if (mark.contains(QLatin1Char('t')))
        return PartlyBackground;
    return GuideBackground;
}

// A flat report list: one selected row at a time, no editing, and no stretched last column, so
// stored column widths are kept exactly.
QTreeWidget *reportList(QWidget *parent, int columns)
{
    auto *list = new QTreeWidget(parent);
    list->setColumnCount(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    list->header()->setStretchLastSection(false);
    return list;
}

// Drawn at the same 120 x 72 size as the logo label, so switching between the two does not move
// the layout.
QPixmap emptyLogoPicture()
{
    QPixmap picture(120, 72);
    picture.fill(QColor(0x40, 0x40, 0x40));
    QPainter painter(&picture);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    QFont font = painter.font();
    font.setPixelSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("TV"));
    return picture;
}

} // namespace

// ------------------------------------------------------------- construction

TForm1::TForm1(Options options, QWidget *parent)
    : QMainWindow(parent),
      ProgramFolder(options.programFolder),
      Engine(new SvdrpCommandEngine(1000, this)),
      Connection(new GuideConnection(this)),
      texts_(new platform::FormTexts(this))
{
    Form1 = this;
    setObjectName("Form1");
    // VersionText is placed between the fixed parts of the title.
    setWindowTitle(QStringLiteral("Corvo SVDRP ") + VersionText + QStringLiteral(" KZV Addon by Tolmar"));

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    // buildHeader adds itself through central's layout, so the column must exist first; the header
    // goes in before the tabs, and the pages are added in the order the tabs show.
    buildHeader(central);
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setDocumentMode(true);
    column->addWidget(PageControl1, 1);
    buildChannelsPage();
    buildTimerPage();
    TabSearchTimer = new QWidget;
    TabSearchTimer->setObjectName("TabSearchTimer");
    PageControl1->addTab(TabSearchTimer, QString());
    TabControl = new QWidget;
    TabControl->setObjectName("TabControl");
    PageControl1->addTab(TabControl, QString());
    buildProtocolPage();
    buildSettingsPage();
    TabTest = new QWidget;
    TabTest->setObjectName("TabTest");
    PageControl1->addTab(TabTest, QString());
    setCentralWidget(central);
    buildStatusBar();
    setMinimumSize(800, 600);
    resize(1000, 700);

    // Both timers are only set up here; FormShow starts them once the window is shown.
    Timer2.setInterval(1000);
    connect(&Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    Timer3.setInterval(5000);
    connect(&Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);

    // Selection handlers stay silent until FormShow or ConnectBox clears this.
    ListUpdating = true;
    TimerSortColumn = 0;

    // kzv.ini is read, never written.
    MainIni = std::make_unique<IniFile>(ProgramFolder + QStringLiteral("kzv.ini"));
    // Without a store from the caller, the window owns a keychain store and a fallback store that
    // wraps it.
    SecretStore *secrets = options.secrets;
    if (!secrets) {
        keyring_ = std::make_unique<KeychainSecretStore>();
        ownSecrets_ = std::make_unique<SecretStoreWithFallback>(*keyring_);
        secrets = ownSecrets_.get();
    }
    // Defaults given by the caller replace those read from the system.
    const ReceiverDefaults defaults = options.defaults ? *options.defaults : LoadReceiverDefaults();
    const AddonKzvSettings kzv = ReadGuidedeskKzvSettings(*MainIni, *secrets, defaults, options.arguments);
    FtpLogin = kzv.ftpLogin;
    FtpPassword = kzv.ftpPassword;
    TelnetLogin = kzv.telnetLogin;
    TelnetPassword = kzv.telnetPassword;
    BoxAddress = kzv.boxAddress;
    BoxSvdrpPort = kzv.boxSvdrpPort;
    FtpType = kzv.ftpType;
    Language = kzv.languageIndex;
    // The engine gets its own copy of address and port for its connections.
    Engine->BoxAddress = BoxAddress;
    Engine->BoxSvdrpPort = BoxSvdrpPort;

    GuideIni = std::make_unique<IniFile>(ProgramFolder + QStringLiteral("guidedesk.ini"));
    // applySettings writes into the spin boxes and lists, so it must follow the page builders.
    applySettings(ReadGuideSettings(*GuideIni));

    // Texts are bound first, then the language is chosen (the stored index plus one), and
    // retranslate fills every bound text.
    bindTexts();
    platform::SetActiveLanguage(Language + 1);
    texts_->retranslate();

    PageControl1->setCurrentWidget(TabChannels);
    // Both tabs start hidden; a double click on the title shows or hides the test tab.
    PageControl1->setTabVisible(PageControl1->indexOf(TabTest), false);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSearchTimer), false);

    // After the channel list is in, the old timer rows are removed and the current channel and the
    // timer list are asked for.
    Engine->setHandler(SvdrpLstc, [this] {
        ParseChannelList();
        TListe->clear();
        Engine->StartSvdrpCommand(SvdrpChan, QString(), 5);
        Engine->StartSvdrpCommand(SvdrpLstt, QString(), 10);
    });
    // Selecting the first row fills the memo, since ParseChannelEpg has restored ListUpdating by
    // then.
    Engine->setHandler(SvdrpLste, [this] {
        ParseChannelEpg();
        if (EpgListe->topLevelItemCount() > 0)
            EpgListe->setCurrentItem(EpgListe->topLevelItem(0));
    });
    Engine->setHandler(SvdrpChan, [this] { HandleCurrentChannel(); });
    connect(Engine, &SvdrpCommandEngine::protocolLine, Protokoll, &QPlainTextEdit::appendPlainText);
    // A depth change of 0 leaves the counted waits alone and only decides the cursor again with
    // the engine's new state.
    connect(Engine, &SvdrpCommandEngine::busyChanged, this, [this](bool busy) {
        engineBusy_ = busy;
        setBusy(false, 0);
    });
    connect(Connection, &GuideConnection::busyCursor, this, [this](bool busy) { setBusy(busy); });
    // A lost FTP connection runs the recordings check at once instead of waiting for the next
    // tick.
    connect(Connection, &GuideConnection::ftpStateChanged, this, [this](bool up) {
        StatusPanels[2]->setText(up ? QStringLiteral("FTP connected") : QStringLiteral("FTP not connected"));
        if (!up)
            Timer3Timer();
    });
    connect(Connection, &GuideConnection::telnetStateChanged, this, [this](bool up) {
        StatusPanels[3]->setText(up ? QStringLiteral("Telnet connected") : QString());
    });
}

// The timers are stopped so no tick reaches a half-destroyed window.
TForm1::~TForm1()
{
    Timer2.stop();
    Timer3.stop();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName("Header");
    header->setFixedHeight(48);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);

    // The title: a navy label over a grey one shifted by a pixel.
    auto *title = new QWidget(header);
    title->setFixedSize(300, 44);
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(26);
    big.setBold(true);
    Label1 = new QLabel(QStringLiteral("Corvo SVDRP"), title);
    Label1->setObjectName("Label1");
    Label1->setFont(big);
    Label1->setStyleSheet(QStringLiteral("color: grey"));
    Label1->setGeometry(7, 7, 290, 34);
    Label2 = new QLabel(QStringLiteral("Corvo SVDRP"), title);
    Label2->setObjectName("Label2");
    Label2->setFont(big);
    Label2->setStyleSheet(QStringLiteral("color: navy"));
    Label2->setGeometry(6, 6, 290, 34);
    Label2->installEventFilter(this);
    row->addWidget(title);
    row->addStretch(1);

    RecPanel = new QFrame(header);
    RecPanel->setObjectName("RecPanel");
    RecPanel->setFrameShape(QFrame::StyledPanel);
    auto *rec = new QHBoxLayout(RecPanel);
    rec->setContentsMargins(6, 2, 6, 2);
    auto *recLabel = new QLabel(QStringLiteral("REC"), RecPanel);
    QFont bold = recLabel->font();
    bold.setBold(true);
    recLabel->setFont(bold);
    rec->addWidget(recLabel);
    RecAktiv = new QLabel(RecPanel);
    RecAktiv->setObjectName("RecAktiv");
    RecAktiv->setFixedSize(14, 14);
    rec->addWidget(RecAktiv);
    RecInfo = new QLabel(QStringLiteral("<<<"), RecPanel);
    RecInfo->setObjectName("RecInfo");
    RecInfo->setFont(bold);
    rec->addWidget(RecInfo);
    // The panel stays hidden until Timer3Timer finds recordings. The lamp starts unlit, which
    // needs RecAktiv to exist.
    RecPanel->setVisible(false);
    setLampPhase(false);
    row->addWidget(RecPanel);

    ReloadBtn = new QPushButton(QStringLiteral("Reload   "), header);
    ReloadBtn->setObjectName("ReloadBtn");
    connect(ReloadBtn, &QPushButton::clicked, this, &TForm1::ReloadBtnClick);
    row->addWidget(ReloadBtn);
    ExitBtn = new QPushButton(QStringLiteral("      Exit"), header);
    ExitBtn->setObjectName("ExitBtn");
    connect(ExitBtn, &QPushButton::clicked, this, &TForm1::ExitBtnClick);
    row->addWidget(ExitBtn);

    // The header is added to the layout already set on parent (the central column), below anything
    // added before.
    parent->layout()->addWidget(header);
}

void TForm1::buildChannelsPage()
{
    TabChannels = new QWidget;
    TabChannels->setObjectName("TabChannels");
    auto *page = new QHBoxLayout(TabChannels);

    auto *left = new QVBoxLayout;
    CListe = reportList(TabChannels, 4);
    CListe->setObjectName("CListe");
    CListe->setColumnWidth(ColNumber, 50);
    CListe->setColumnWidth(ColName, 170);
    CListe->setColumnWidth(ColPos, 60);
    CListe->setColumnWidth(ColMark, 20);
    CListe->setFixedWidth(330);
    left->addWidget(CListe, 1);
    auto *hint = new QLabel(TabChannels);
    hint->setObjectName("ChannelHint");
    texts_->bind(hint, "Guide.ChannelHint");
    left->addWidget(hint);
    page->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    auto *headText = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    AktNr = new QLabel(TabChannels);
    AktNr->setObjectName("AktNr");
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(22);
    big.setBold(true);
    AktNr->setFont(big);
    nameRow->addWidget(AktNr);
    AktSender = new QLabel(TabChannels);
    AktSender->setObjectName("AktSender");
    AktSender->setFont(big);
    AktSender->setStyleSheet(QStringLiteral("color: navy"));
    nameRow->addWidget(AktSender, 1);
    SatPos = new QLabel(TabChannels);
    SatPos->setObjectName("SatPos");
    nameRow->addWidget(SatPos);
    headText->addLayout(nameRow);
    auto *runningRow = new QHBoxLayout;
    RunningTime = new QLabel(TabChannels);
    RunningTime->setObjectName("RunningTime");
    runningRow->addWidget(RunningTime);
    RunningName = new QLabel(TabChannels);
    RunningName->setObjectName("RunningName");
    runningRow->addWidget(RunningName, 1);
    headText->addLayout(runningRow);
    AktProgress = new QProgressBar(TabChannels);
    AktProgress->setObjectName("AktProgress");
    AktProgress->setRange(0, 100);
    AktProgress->setValue(0);
    headText->addWidget(AktProgress);
    head->addLayout(headText, 1);
    // Logo and EmptyLogo share one place; showLogo and the show and connect steps keep exactly one
    // of them visible.
    Logo = new QLabel(TabChannels);
    Logo->setObjectName("Logo");
    Logo->setFixedSize(120, 72);
    Logo->setScaledContents(true);
    Logo->setVisible(false);
    head->addWidget(Logo);
    EmptyLogo = new QLabel(TabChannels);
    EmptyLogo->setObjectName("EmptyLogo");
    EmptyLogo->setFixedSize(120, 72);
    EmptyLogo->setScaledContents(true);
    EmptyLogo->setPixmap(emptyLogoPicture());
    head->addWidget(EmptyLogo);
    right->addLayout(head);

    EpgListe = reportList(TabChannels, 3);
    EpgListe->setObjectName("EpgListe");
    QPalette guide = EpgListe->palette();
    guide.setColor(QPalette::Base, GuideBackground);
    EpgListe->setPalette(guide);
    right->addWidget(EpgListe, 3);
    EpgMemo = new QPlainTextEdit(TabChannels);
    EpgMemo->setObjectName("EpgMemo");
    EpgMemo->setReadOnly(true);
    EpgMemo->setStyleSheet(QStringLiteral("background: yellow; color: black"));
    right->addWidget(EpgMemo, 1);
    auto *buttons = new QHBoxLayout;
    RecordBtn = new QPushButton(TabChannels);
    RecordBtn->setObjectName("RecordBtn");
    texts_->bind(RecordBtn, "Guide.RecordBtn");
    buttons->addWidget(RecordBtn);
    RefreshEpg = new QPushButton(TabChannels);
    RefreshEpg->setObjectName("RefreshEpg");
    texts_->bind(RefreshEpg, "Guide.RefreshEpg");
    connect(RefreshEpg, &QPushButton::clicked, this, &TForm1::RefreshEpgClick);
    buttons->addWidget(RefreshEpg);
    FindEPG = new QPushButton(TabChannels);
    FindEPG->setObjectName("FindEPG");
    texts_->bind(FindEPG, "Guide.FindEPG");
    buttons->addWidget(FindEPG);
    buttons->addStretch(1);
    right->addLayout(buttons);
    page->addLayout(right, 1);

    // The lambdas pass only the new current item; the previous one is not needed.
    connect(CListe, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { CListeSelectItem(current); });
    connect(CListe, &QTreeWidget::itemDoubleClicked, this, [this] { CListeDblClick(); });
    connect(EpgListe, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { EpgListeSelectItem(current); });

    PageControl1->addTab(TabChannels, QString());
}

void TForm1::buildTimerPage()
{
    TabTimer = new QWidget;
    TabTimer->setObjectName("TabTimer");
    auto *page = new QVBoxLayout(TabTimer);
    // Eight columns in a fixed-pitch font; the width and header of each column come from the
    // settings and the bound texts.
    TListe = reportList(TabTimer, 8);
    TListe->setObjectName("TListe");
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    TListe->setFont(courier);
    page->addWidget(TListe, 1);
    PageControl1->addTab(TabTimer, QString());
}

void TForm1::buildProtocolPage()
{
    TabProtocol = new QWidget;
    TabProtocol->setObjectName("TabProtocol");
    auto *page = new QVBoxLayout(TabProtocol);
    Protokoll = new QPlainTextEdit(TabProtocol);
    Protokoll->setObjectName("Protokoll");
    Protokoll->setReadOnly(true);
    Protokoll->setLineWrapMode(QPlainTextEdit::NoWrap);
    page->addWidget(Protokoll, 1);
    ControlCheck = new QPlainTextEdit(TabProtocol);
    ControlCheck->setObjectName("ControlCheck");
    ControlCheck->setReadOnly(true);
    // The control text box is created hidden.
    ControlCheck->setVisible(false);
    page->addWidget(ControlCheck);
    PageControl1->addTab(TabProtocol, QString());
}

void TForm1::buildSettingsPage()
{
    TabSettings = new QWidget;
    TabSettings->setObjectName("TabSettings");
    auto *page = new QVBoxLayout(TabSettings);

    auto *presets = new QGroupBox(TabSettings);
    presets->setObjectName("PresetBox");
    texts_->bind(presets, "Guide.PresetBox");
    auto *grid = new QGridLayout(presets);
    // One grid row: a bound label in column 0, the control in column 1, and a "minutes" label in
    // column 2 when minutes is set.
    auto addRow = [&](int row, const char *labelId, QWidget *control, bool minutes) {
        auto *label = new QLabel(presets);
        texts_->bind(label, labelId);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (minutes) {
            auto *unit = new QLabel(presets);
            texts_->bind(unit, "Guide.MinLabel");
            grid->addWidget(unit, row, 2);
        }
    };
    // Each spin box is named, given its range, and set to a start value that applySettings may
    // replace.
    auto spin = [&](const char *name, int low, int high, int value) {
        auto *box = new QSpinBox(presets);
        box->setObjectName(name);
        box->setRange(low, high);
        box->setValue(value);
        return box;
    };
    CfgPreTime = spin("CfgPreTime", 0, 60, 0);
    CfgAfterTime = spin("CfgAfterTime", 0, 60, 0);
    CfgVPS = new QCheckBox(presets);
    CfgVPS->setObjectName("CfgVPS");
    // The VPS box is disabled and stays off, as applySettings shows.
    CfgVPS->setEnabled(false);
    CfgPrior = spin("CfgPrior", 1, 99, 50);
    CfgLife = spin("CfgLife", 1, 99, 99);
    addRow(0, "Guide.PreTimeLabel", CfgPreTime, true);
    addRow(1, "Guide.AfterTimeLabel", CfgAfterTime, true);
    addRow(2, "Guide.VpsLabel", CfgVPS, false);
    addRow(3, "Guide.PriorLabel", CfgPrior, false);
    addRow(4, "Guide.LifeLabel", CfgLife, false);
    grid->setColumnStretch(3, 1);
    page->addWidget(presets);

    auto *controls = new QGroupBox(TabSettings);
    controls->setObjectName("ControlsBox");
    texts_->bind(controls, "Guide.ControlsBox");
    auto *controlsRow = new QHBoxLayout(controls);
    CfgAutoOSD = new QCheckBox(controls);
    CfgAutoOSD->setObjectName("CfgAutoOSD");
    // Right-to-left direction puts the check box after its text.
    CfgAutoOSD->setLayoutDirection(Qt::RightToLeft); // the box after its text
    texts_->bind(CfgAutoOSD, "Guide.CfgAutoOSD");
    controlsRow->addWidget(CfgAutoOSD);
    controlsRow->addStretch(1);
    page->addWidget(controls);
    page->addStretch(1);
    PageControl1->addTab(TabSettings, QString());
}

void TForm1::buildStatusBar()
{
    // Panels 0 to 4 show date, clock, FTP state, telnet state and the detected model; only the
    // last one stretches.
    const int widths[5] = {238, 60, 160, 160, 50};
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(widths[i]);
        statusBar()->addWidget(panel, i == 4 ? 1 : 0);
        StatusPanels[size_t(i)] = panel;
    }
}

void TForm1::bindTexts()
{
    // The tab text is set through the page pointer, and indexOf finds its index at each
    // retranslate, so hiding or moving tabs does not misplace a text.
    const std::pair<QWidget *, const char *> tabs[] = {
        {TabChannels, "Guide.TabChannels"},   {TabTimer, "Guide.TabTimer"},
        {TabSearchTimer, "Guide.TabSearchTimer"}, {TabControl, "Guide.TabControl"},
        {TabProtocol, "Guide.TabProtocol"},   {TabSettings, "Guide.TabSettings"},
        {TabTest, "Guide.TabTest"},
    };
    for (const auto &[page, id] : tabs) {
        // The init-capture copies the page pointer out of the structured binding into the lambda.
        texts_->bindCustom(page, id, [this, page = page](const QString &text) {
            PageControl1->setTabText(PageControl1->indexOf(page), text);
        });
    }
    const char *channelColumns[] = {"Guide.ColNr", "Guide.ColName", "Guide.ColPos"};
    for (int i = 0; i < 3; ++i) {
        texts_->bindCustom(CListe, channelColumns[i],
                           [this, i](const QString &text) { CListe->headerItem()->setText(i, text); });
    }
    // The mark column never gets a header text.
    CListe->headerItem()->setText(ColMark, QString());
    const char *guideColumns[] = {"Guide.ColBegin", "Guide.ColTitle", "Guide.ColEvent"};
    for (int i = 0; i < 3; ++i) {
        texts_->bindCustom(EpgListe, guideColumns[i],
                           [this, i](const QString &text) { EpgListe->headerItem()->setText(i, text); });
    }
    for (int i = 0; i < 8; ++i) {
        static const char *ids[] = {"Guide.TimerCol0", "Guide.TimerCol1", "Guide.TimerCol2", "Guide.TimerCol3",
                                    "Guide.TimerCol4", "Guide.TimerCol5", "Guide.TimerCol6", "Guide.TimerCol7"};
        texts_->bindCustom(TListe, ids[i], [this, i](const QString &text) { TListe->headerItem()->setText(i, text); });
    }
}

void TForm1::applySettings(const GuideSettings &s)
{
    CfgPreTime->setValue(s.preTime);
    CfgAfterTime->setValue(s.afterTime);
    CfgPrior->setValue(s.priority);
    // VPS timers are not offered: the box is always off, whatever was stored.
    CfgVPS->setChecked(false);
    CfgAutoOSD->setChecked(s.autoOsd);

    // StoredStartGeometry decides the size and whether to centre or maximise; otherwise a negative
    // stored left or top keeps the current position on that axis.
    const StartGeometry g = StoredStartGeometry(s, size());
    resize(g.rect.size());
    if (g.centred) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    } else {
        move(s.left >= 0 ? s.left : x(), s.top >= 0 ? s.top : y());
    }
    if (g.maximised)
        setWindowState(windowState() | Qt::WindowMaximized);

    for (int i = 0; i < 3; ++i)
        EpgListe->setColumnWidth(i, s.epgColumns[size_t(i)]);
    for (int i = 0; i < 8; ++i)
        TListe->setColumnWidth(i, s.timerColumns[size_t(i)]);
}

// The position is the frame's, including the title bar, while width and height are the client
// area's. status is 1 for minimised, 2 for maximised, 0 otherwise.
GuideSettings TForm1::CurrentGuideSettings() const
{
    GuideSettings s;
    s.preTime = CfgPreTime->value();
    s.afterTime = CfgAfterTime->value();
    // Stored from the box, which is always off here.
    s.vps = CfgVPS->isChecked();
    s.priority = CfgPrior->value();
    s.autoOsd = CfgAutoOSD->isChecked();
    const QRect frame = frameGeometry();
    s.left = frame.x();
    s.top = frame.y();
    s.width = width();
    s.height = height();
    s.status = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    for (int i = 0; i < 3; ++i)
        s.epgColumns[size_t(i)] = EpgListe->columnWidth(i);
    for (int i = 0; i < 8; ++i)
        s.timerColumns[size_t(i)] = TListe->columnWidth(i);
    return s;
}

// ------------------------------------------------------------- window events

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // showEvent comes again after every restore, but FormShow runs only on the first.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

// Clock and recordings are updated at once so the panels are filled before the first ticks, the
// placeholder logo is shown, and selections are enabled before the timers start.
void TForm1::FormShow()
{
    Timer2Timer();
    Timer3Timer();
    Logo->setVisible(false);
    EmptyLogo->setVisible(true);
    ListUpdating = false;
    Timer2.start();
    Timer3.start();
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Only becoming the active window counts; losing activation changes nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm1::FormActivate()
{
    // The connection runs outside the activation event, whose handler
    // must return before the waits inside it pump events.
    if (!connectDone_ && !connectRunning_) {
        // connectRunning_ keeps repeated activations from queueing a second connection before the
        // first one has started; after that, connectDone_ makes ConnectBox return at once.
        connectRunning_ = true;
        QTimer::singleShot(0, this, [this] {
            ConnectBox();
            connectRunning_ = false;
        });
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormDestroy();
    event->accept();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The double click is consumed here; everything else goes on to the base class.
    if (watched == Label2 && event->type() == QEvent::MouseButtonDblClick) {
        Label2DblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::setBusy(bool busy, int steps)
{
    // The engine's pending command and the waits of this window each keep
    // the hourglass up.
    busyDepth_ = std::max(0, busyDepth_ + (busy ? steps : -steps));
    if (busyDepth_ > 0 || engineBusy_)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void TForm1::FormDestroy()
{
    // Runs only once, however often the window is closed.
    if (destroyed_)
        return;
    destroyed_ = true;
    setBusy(true);
    // A pending command ends with its reply or its own time-out.
    platform::WaitFor({.done = [this] { return Engine->ReplyCountdown == 0; },
                       .aborted = nullptr,
                       .disconnected = nullptr,
                       .timeoutMs = (Engine->ReplyCountdown + 2) * Engine->tickInterval()});
    const GuideSettings s = CurrentGuideSettings();
    // The settings are written with a flag telling whether the window is neither minimised nor
    // maximised.
    WriteGuideSettings(*GuideIni, s, s.status == 0);
    setBusy(false);
    // Selections are silenced and the timers stopped before the connection closes, so nothing
    // starts a new request during shutdown.
    ListUpdating = true;
    Timer2.stop();
    Timer3.stop();
    Connection->Close();
}

void TForm1::ExitBtnClick()
{
    close();
}

void TForm1::ReloadBtnClick()
{
    RequestChannelList();
}

void TForm1::Label2DblClick()
{
    const int index = PageControl1->indexOf(TabTest);
    PageControl1->setTabVisible(index, !PageControl1->isTabVisible(index));
}

// ------------------------------------------------------------- clock and recordings

void TForm1::Timer2Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The clock is cut to the minute; ParseChannelEpg uses it to pick the running event.
    ClockNow = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    ClockTime = now.toString(QStringLiteral("HH:mm"));
    StatusPanels[1]->setText(ClockTime);
    // Counts down once a second; ConnectBox waits on it during the wake-up.
    if (WaitCountdown > 0)
        --WaitCountdown;
    // While recordings run, the lamp toggles on each tick, blinking once every two seconds.
    if (RecLampOn)
        setLampPhase(!lampRed_);
    // The date texts are rebuilt only when the hour differs from the one seen before.
    if (now.time().hour() != LastHour) {
        LastHour = now.time().hour();
        const QLocale locale;
        StatusPanels[0]->setText(locale.toString(now.date(), QStringLiteral("dddd', 'dd'.' MMMM yyyy")));
        ClockDate = locale.toString(now.date(), QLocale::ShortFormat);
    }
}

void TForm1::setLampPhase(bool red)
{
    lampRed_ = red;
    RecAktiv->setStyleSheet(red ? QStringLiteral("background: red; border-radius: 7px; border: 1px solid grey")
                                : QStringLiteral("border-radius: 7px; border: 1px solid grey"));
}

void TForm1::Timer3Timer()
{
    // The check waits for FTP replies while the window goes on working; a
    // tick that comes while the connection is still busy is left out.
    const std::optional<int> count = Connection->RecordingsCount();
    if (!count)
        return;
    // A nonzero count shows the panel with the number and starts the lamp; zero hides it and
    // leaves the lamp unlit.
    if (*count != 0) {
        RecInfo->setText(QStringLiteral("<<< ") + QString::number(*count));
        RecPanel->setVisible(true);
        RecLampOn = true;
    } else {
        RecPanel->setVisible(false);
        RecLampOn = false;
        setLampPhase(false);
    }
}

// ------------------------------------------------------------- connection

void TForm1::ConnectBox()
{
    // The flag is set before anything waits, so an activation during the waits below cannot start
    // a second connection.
    if (connectDone_)
        return;
    connectDone_ = true;

    // The last argument is true only for an FTP type below 1.
    Connection->ConnectFtp(BoxAddress, FtpLogin, FtpPassword, FtpType < 1);
    Connection->ConnectTelnet(BoxAddress, TelnetLogin, TelnetPassword);

    // The same refresh as FormShow, now that the connections exist.
    Timer2Timer();
    Timer3Timer();
    Logo->setVisible(false);
    EmptyLogo->setVisible(true);
    ListUpdating = false;

    // Standby is checked only with both connections up. Removing the two files wakes the box, and
    // the window then waits WakeUpSeconds ticks of Timer2, with a limit five ticks longer.
    if (Connection->Ftp2Connected && Connection->TelnetConnected) {
        Connection->DetectModel();
        if (Connection->Ftp2Connected && Connection->InStandby()) {
            if (InfoDlg) {
                InfoDlg->Panel->setText(platform::Text(QStringLiteral("ActivateBox")));
                InfoDlg->show();
            }
            Connection->RunShellCommand(QStringLiteral("rm /tmp/vdr.shutdown"), true);
            Connection->RunShellCommand(QStringLiteral("rm /tmp/vdr.standby"), true);
            setBusy(true);
            WaitCountdown = WakeUpSeconds;
            platform::WaitFor({.done = [this] { return WaitCountdown <= 0; },
                               .aborted = nullptr,
                               .disconnected = nullptr,
                               .timeoutMs = (WakeUpSeconds + 5) * Timer2.interval()});
            // Reset in case the time limit, not the countdown, ended the wait.
            WaitCountdown = 0;
            setBusy(false);
            if (InfoDlg)
                InfoDlg->close();
        }
    }
    // The panel shows the model found over the connection, or nothing.
    StatusPanels[4]->setText(Connection->VeltaroModel ? QStringLiteral("ZKT detected") : QString());

    RequestChannelList();
    CListe->setFocus();
}

// ------------------------------------------------------------- channel list

void TForm1::RequestChannelList()
{
    // The flag is saved and restored around the clear, because clearing changes the current item
    // and would otherwise fire CListeSelectItem.
    const bool updating = ListUpdating;
    ListUpdating = true; // emptying the list selects nothing
    CListe->clear();
    ListUpdating = updating;
    CurrentChannel = 0;
    // The mark and current channel are reset, so the new list comes in unmarked until the CHAN
    // reply arrives.
    CurrentChannelRow = -1;
    Engine->StartSvdrpCommand(SvdrpLstc, QString(), 10);
}

void TForm1::ParseChannelList()
{
    ListUpdating = true;
    ChannelIds.clear();
    ChannelNames.clear();
    // Only the last engine error is written to the protocol.
    if (Engine->CommandFailed && !Engine->SvdrpErrors.isEmpty())
        Protokoll->appendPlainText(Engine->SvdrpErrors.last());

    const ChannelListReply reply = ParseChannelListReply(Engine->SvdrpReply);
    QList<QTreeWidgetItem *> rows;
    rows.reserve(reply.channels.size());
    for (const GuideChannel &c : reply.channels) {
        auto *row = new QTreeWidgetItem;
        row->setText(ColNumber, QString::number(c.number));
        row->setText(ColName, c.name);
        row->setText(ColPos, c.source);
        // After RequestChannelList CurrentChannel is 0, so in that case the star comes from
        // HandleCurrentChannel later.
        row->setText(ColMark, c.number == CurrentChannel ? QStringLiteral("*") : QString());
        row->setData(ColNumber, ChannelIdRole, c.channelId);
        rows.append(row);
    }
    CListe->addTopLevelItems(rows);
    // The ID and name lists keep the same order as the rows.
    ChannelIds = reply.channelIds;
    ChannelNames = reply.channelNames;
    // The list stays usable after a failed read: the rows read so far can
    // be selected, and Reload reads it again.
    ListUpdating = false;
    if (reply.failed)
        ShowNotice(LoadChannelsFailed);
}

void TForm1::HandleCurrentChannel()
{
    // Without a reply line or a row there is nothing to mark.
    if (Engine->SvdrpReply.isEmpty() || CListe->topLevelItemCount() == 0)
        return;
    const QString first = Engine->SvdrpReply.first();
    Protokoll->appendPlainText(QStringLiteral("RET: ") + first);
    // The first time CurrentChannelRow is -1, topLevelItem returns null and no mark is cleared.
    if (QTreeWidgetItem *marked = CListe->topLevelItem(CurrentChannelRow))
        marked->setText(ColMark, QString());
    CurrentChannelRow = -1;

    const int number = ParseChanReply(first).number;
    // Number 0 means the reply names no channel. The notice appears only when the request carried
    // a channel number, as after a double click, not for the plain query after the list loads.
    if (number == 0) {
        if (Engine->CommandHasArgument)
            ShowNotice(CannotChangeChannel);
        return;
    }
    CurrentChannel = number;
    // The row numbers are read from the text of the number column; the search starts at row number
    // - 1.
    const int row = FindChannelRow(CListe->topLevelItemCount(),
                                   [this](int i) { return CListe->topLevelItem(i)->text(ColNumber).toInt(); },
                                   number);
    if (row < 0)
        return;
    QTreeWidgetItem *item = CListe->topLevelItem(row);
    item->setText(ColMark, QStringLiteral("*"));
    CurrentChannelRow = row;
    // Making the row current fires CListeSelectItem, which loads that channel's guide unless the
    // list is updating.
    CListe->setCurrentItem(item);
    CListe->scrollToItem(item);
}

void TForm1::CListeSelectItem(QTreeWidgetItem *row)
{
    if (ListUpdating || !row)
        return;
    // EpgChannel is the number later passed to TimerMarkFor for each guide row.
    EpgChannel = row->text(ColNumber).toInt();
    SelectChannel(row);
}

void TForm1::showLogo(const QString &channelName)
{
    const QString file = ChannelLogoFile(ProgramFolder, channelName);
    // A file that cannot be loaded gives a null picture, and the placeholder is shown.
    const QPixmap picture = file.isEmpty() ? QPixmap() : QPixmap(file);
    if (!picture.isNull()) {
        Logo->setPixmap(picture);
        EmptyLogo->setVisible(false);
        Logo->setVisible(true);
    } else {
        Logo->setVisible(false);
        EmptyLogo->setVisible(true);
    }
}

void TForm1::SelectChannel(QTreeWidgetItem *row)
{
    // The old guide, memo and running event are cleared before the request, so nothing from the
    // previous channel stays in view while the reply is awaited.
    EpgListe->clear();
    EpgEntries.clear();
    EpgMemo->clear();
    AktProgress->setValue(0);
    RunningTime->clear();
    RunningName->clear();
    if (!row) {
        // No shown ID means a later LSTE reply with a channel line is ignored.
        shownChannelId_.clear();
        return;
    }
    AktNr->setText(row->text(ColNumber));
    AktSender->setText(row->text(ColName));
    SatPos->setText(row->text(ColPos));
    shownChannelId_ = row->data(ColNumber, ChannelIdRole).toString();
    showLogo(row->text(ColName));
    // LSTE is sent with the channel number; its reply comes back through the handler set in the
    // constructor.
    Engine->StartSvdrpCommand(SvdrpLste, row->text(ColNumber), 10);
}

// Always gives an empty mark, so every guide row gets the guide colour and leaves Record enabled.
QString TForm1::TimerMarkFor(int, const QDateTime &, const QDateTime &) const
{
    return QString();
}

void TForm1::ParseChannelEpg()
{
    const ChannelEpgReply reply = ParseChannelEpgReply(Engine->SvdrpReply);
    // A reply that names another channel than the head shows belongs to a
    // selection the user has already left: the guide waits for its own.
    if (!reply.channelId.isEmpty() && !SameChannelId(reply.channelId, shownChannelId_))
        return;

    const bool updating = ListUpdating;
    ListUpdating = true;
    EpgListe->clear();
    EpgEntries = reply.entries;
    QList<QTreeWidgetItem *> rows;
    rows.reserve(EpgEntries.size());
    // as_const keeps the loop from detaching the shared copy of the entries.
    for (const EPG_ENTRY &e : std::as_const(EpgEntries)) {
        auto *row = new QTreeWidgetItem;
        row->setText(ColBegin, e.startDate() + QLatin1Char(' ') + e.startTime());
        row->setText(ColTitle, e.title);
        const QString mark = TimerMarkFor(EpgChannel, e.start, e.end);
        row->setText(ColEvent, mark);
        const QColor background = EpgRowColor(mark);
        for (int c = 0; c < 3; ++c)
            row->setBackground(c, background);
        rows.append(row);
    }
    EpgListe->addTopLevelItems(rows);
    if (!EpgEntries.isEmpty()) {
        // Before the first clock tick ClockNow is invalid, and the current time is used instead.
        const QDateTime now = ClockNow.isValid() ? ClockNow : QDateTime::currentDateTime();
        // The list is not empty here, so RunningEntry returns a valid index.
        const EPG_ENTRY &running = EpgEntries[RunningEntry(EpgEntries, now)];
        RunningTime->setText(running.startTime());
        RunningName->setText(running.title);
        // RunningProgress is not clamped, so the gauge value is limited to 0 to 100 here.
        AktProgress->setValue(std::clamp(RunningProgress(now, running.start, running.end), 0, 100));
    } else {
        RunningTime->clear();
        RunningName->clear();
        AktProgress->setValue(0);
    }
    ListUpdating = updating;
}

// A double click asks the box to switch to this channel. HandleCurrentChannel then marks the row
// and makes it current, which reloads the guide.
void TForm1::CListeDblClick()
{
    QTreeWidgetItem *row = CListe->currentItem();
    if (ListUpdating || !row)
        return;
    EpgListe->clear();
    EpgEntries.clear();
    Engine->StartSvdrpCommand(SvdrpChan, row->text(ColNumber), 10);
}

// Selecting the current row again asks for its guide anew.
void TForm1::RefreshEpgClick()
{
    if (!ListUpdating && CListe->currentItem())
        SelectChannel(CListe->currentItem());
}

void TForm1::EpgListeSelectItem(QTreeWidgetItem *row)
{
    if (ListUpdating || !row)
        return;
    const int index = EpgListe->indexOfTopLevelItem(row);
    // An index outside EpgEntries empties the memo instead of reading past the list.
    if (index < 0 || index >= EpgEntries.size())
        EpgMemo->clear();
    else
        EpgMemo->setPlainText(EpgEntries[index].description);
    // Record is disabled only for events marked as fully recorded.
    RecordBtn->setEnabled(!row->text(ColEvent).contains(QLatin1Char('T')));
}

// ------------------------------------------------------------- forms

void CreateForms(TForm1::Options options)
{
    // The constructor stores the window in Form1, which keeps it until DestroyForms deletes it.
    new TForm1(std::move(options));
    // The timer and guide-search dialogs take their places here, between
    // the main window and the notice.
    InfoDlg = new TInfoDlg(Form1);
    Form1->InfoDlg = InfoDlg;
}

void DestroyForms()
{
    delete Form1;
    // Only the pointer is cleared here; the dialog itself went with its parent, and the destructor
    // has already cleared Form1.
    InfoDlg = nullptr;
}
