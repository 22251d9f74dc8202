/*
 * Builds and runs the viewer's main window: a fixed-size black form with a key pad on the left, a
 * video panel fed by the player, labels for date, time, channel and the running and next event,
 * and click panels for layout, pad and exit. The constructor reads kzv.ini and tunerview.ini,
 * routes the SVDRP engine's CHAN and LSTE replies to this window and creates the dialogs. The
 * first show queues FormShow, which wakes the receiver over FTP, asks its channel and tunes.
 * SendSvdrpCommand blocks until the reply is handled, so code after it reads what the handlers
 * just set.
 */
#include "tunerview/tunerview_window.h"

#include "kzv/settings/addon_settings.h"
#include "platform/prompts.h"
#include "platform/secret_store.h"
#include "tunerview/epg_dlg.h"
#include "tunerview/ftp_frm.h"
#include "tunerview/info_frm.h"
#include "tunerview/later_dialogs.h"
#include "tunerview/protokoll_dlg.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString VersionText = QStringLiteral("1.30");

namespace {

// Sizes in pixels of the 16:9 layout with the pad shown; the window is 857 wide, 692 without the
// pad, and the 4:3 layout takes LayoutDifference (158) off the width.
constexpr int ClientWidth = 857;
constexpr int ClientHeight = 466;
constexpr int PadWidth = 165;
constexpr int LayoutDifference = 158;
constexpr int WideVideoWidth = 630;
constexpr int NarrowVideoWidth = 490;
constexpr int WideVideoOffset = 29;
constexpr int NarrowVideoOffset = 21;
constexpr int VideoTop = 30;
constexpr int VideoHeight = 361;
constexpr int StreamPort = 3000;

// Seconds the start-up waits for the receiver's channel; tuning waits longer.
constexpr int StartChanSeconds = 5;
constexpr int TuneSeconds = 10;

// Creates a label owned by parent, with an object name and a style sheet.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QString &style)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(style);
    return l;
}

} // namespace

// Lowered marks the active choice: sunken, lime text and disabled, so a click on the choice
// already active does nothing, because mousePressEvent checks isEnabled.
void ClickPanel::setLowered(bool lowered)
{
    setFrameStyle(QFrame::Panel | (lowered ? QFrame::Sunken : QFrame::Raised));
    setEnabled(!lowered);
    setStyleSheet(lowered ? QStringLiteral("color: lime; background: black;")
                          : QStringLiteral("color: grey; background: black;"));
}

void ClickPanel::mousePressEvent(QMouseEvent *event)
{
    // Only a left click on an enabled panel emits clicked; the base handler still runs for every
    // press.
    if (event->button() == Qt::LeftButton && isEnabled())
        emit clicked();
    QLabel::mousePressEvent(event);
}

TForm1::TForm1(TunerviewServices services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ProgramFolder(services.programFolder),
      MainIni(ProgramFolder + QStringLiteral("kzv.ini")),
      ViewerIni(ProgramFolder + QStringLiteral("tunerview.ini")),
      Svdrp(2000),
      services_(std::move(services))
{
    setObjectName(QStringLiteral("Form1"));
    // Without an injected execDialog, each dialog runs its own modal exec loop.
    ExecDialog = services_.execDialog ? services_.execDialog : [](QDialog &d) { return d.exec(); };
    VlcPlayer = std::move(services_.player);
    // Without a given player, a RecordingPlayer is used, so every later player call has a target
    // and videoWidget returns nullptr.
    if (!VlcPlayer)
        VlcPlayer = std::make_unique<RecordingPlayer>();

    // The controls must exist before the player's widget is placed into TV and before Ton and Zap
    // are touched.
    buildControls();

    // The player's picture fills the video panel; the volume gauge and the
    // number entry stay above it.
    if (QWidget *video = VlcPlayer->videoWidget()) {
        video->setParent(TV);
        auto *layout = new QVBoxLayout(TV);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(video);
    }
    VlcPlayer->setAutoPlay(true);
    // The gauge's range is 0..100, so the player's volume is clamped into it.
    Ton->setValue(std::clamp(VlcPlayer->volume(), 0, 100));
    Ton->raise();
    Zap->raise();
    // Centres the number entry in TV: (630 - 120) / 2 = 255.
    Zap->move((TV->width() - Zap->width()) / 2, Zap->y());

    setWindowTitle(QStringLiteral(" KZV Tunerview v") + VersionText + QStringLiteral(" (VLC v") +
                   VlcPlayer->versionInfo() + QLatin1Char(')'));
    Status->setText(QStringLiteral("Init "));

    // kzv.ini: the receiver, the FTP login and the language; never written here.
    SecretStore *secrets = services_.secrets;
    // When the services give no secret store, an empty local one is passed; it lives only for this
    // read.
    MemorySecretStore noSecrets;
    const AddonKzvSettings kzv =
        ReadTunerviewKzvSettings(MainIni, secrets ? *secrets : noSecrets, services_.receiverDefaults);
    BoxAddress = kzv.boxAddress;
    BoxSvdrpPort = kzv.boxSvdrpPort;
    FtpLogin = kzv.ftpLogin;
    FtpPassword = kzv.ftpPassword;
    FtpType = kzv.ftpType;
    LanguageIndex = kzv.languageIndex;

    // The config is read before the start position, which needs UsePos, and before ApplyLastLayout
    // replaces TV and RC with the last run's values.
    CONFIG = ReadTunerviewConfig(ViewerIni);
    placeStartPosition();
    ApplyLastLayout(ViewerIni, CONFIG);

    // The engine keeps its own copy of the receiver address and port.
    Svdrp.BoxAddress = BoxAddress;
    Svdrp.BoxSvdrpPort = BoxSvdrpPort;
    Svdrp.setTickInterval(services_.svdrpTickMs);
    // CHAN and LSTE replies are handled by this window; the engine calls these before
    // SendSvdrpCommand returns.
    Svdrp.setHandler(SvdrpChan, [this] { handleChanReply(); });
    Svdrp.setHandler(SvdrpLste, [this] { handleLsteReply(); });
    // The wait cursor follows the engine's busy state.
    connect(&Svdrp, &SvdrpCommandEngine::busyChanged, this, &TForm1::setBusy);

    // The other forms, in their order.
    ProtokollDlg = new TProtokollDlg(this, &ProtocolMemo);
    // Connected only after the dialog has filled ProtocolMemo through the pointer it was given;
    // before that the pointer is null.
    connect(&Svdrp, &SvdrpCommandEngine::protocolLine, ProtocolMemo, &QPlainTextEdit::appendPlainText);
    EPGDlg = new TEPGDlg(this);
    EPGInfoDlg = new TEPGInfoDlg(this);
    FTPFrm = new TFTPFrm(this);
    // The FTP form gets the receiver login, so wakeUp can look for and delete the marker files.
    FTPFrm->BoxAddress = BoxAddress;
    FTPFrm->FtpPort = services_.ftpPort;
    FTPFrm->FtpLogin = FtpLogin;
    FTPFrm->FtpPassword = FtpPassword;
    FTPFrm->FtpType = FtpType;
    FTPFrm->FTP1.setReplyTimeout(services_.ftpReplyTimeoutMs);
    InfoFrm = new TInfoFrm(this);
    InfoFrm->Timer1.setInterval(services_.infoTickMs);
    ChannelsDlg = new TChannelsDlg(this);
    SetupDlg = new TSetupDlg(this);
    RecordingsDlg = new TRecordingsDlg(this);

    // Captions are set last, once LanguageIndex has been read.
    FormCreate();
}

TForm1::~TForm1()
{
    // FormDestroy guards itself with destroyed_, so an earlier call does not write the exit keys
    // twice.
    FormDestroy();
}

QString TForm1::texts(const char *german, const char *english) const
{
    // LanguageIndex 0 picks the German text; any other value picks the English one; both are read
    // as UTF-8.
    return QString::fromUtf8(LanguageIndex == 0 ? german : english);
}

void TForm1::buildControls()
{
    setFixedSize(ClientWidth, ClientHeight);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    // Image1 is the black backdrop right of the pad; the format clicks place TV relative to its x,
    // so TV follows the pad.
    Image1 = label(this, "Image1", QString(), QStringLiteral("background: black;"));
    Image1->setGeometry(PadWidth, 0, ClientWidth - PadWidth, ClientHeight);

    // The pad: the keys that exist so far, one button each.
    PanelFB = new QWidget(this);
    PanelFB->setObjectName(QStringLiteral("PanelFB"));
    PanelFB->setGeometry(0, 0, PadWidth, ClientHeight);
    PanelFB->setStyleSheet(QStringLiteral("background: #202020; color: white;"));
    auto *pad = new QVBoxLayout(PanelFB);
    // Each key button is added to the pad layout in call order, so the order of these calls is the
    // order on screen.
    const auto key = [this, pad](const char *name) {
        auto *b = new QPushButton(PanelFB);
        b->setObjectName(QString::fromLatin1(name));
        b->setCursor(Qt::PointingHandCursor);
        pad->addWidget(b);
        return b;
    };
    FB_Green = key("FB_Green");
    FB_Help = key("FB_Help");
    FB_Protocol = key("FB_Protocol");
    // The stretch keeps the keys at the top of the pad.
    pad->addStretch();
    connect(FB_Green, &QPushButton::clicked, this, &TForm1::FB_GreenClick);
    connect(FB_Help, &QPushButton::clicked, this, &TForm1::FB_HelpClick);
    connect(FB_Protocol, &QPushButton::clicked, this, &TForm1::FB_ProtocolClick);

    // The start layout is 16:9 with the pad shown: the video sits 29 pixels right of the pad, at x
    // = 165 + 29 = 194.
    const int videoLeft = PadWidth + WideVideoOffset;
    TV = new QFrame(this);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setGeometry(videoLeft, VideoTop, WideVideoWidth, VideoHeight);
    TV->setStyleSheet(QStringLiteral("background: black;"));

    Zap = new QFrame(TV);
    Zap->setObjectName(QStringLiteral("Zap"));
    Zap->setGeometry(0, 20, 120, 44);
    Zap->setStyleSheet(QStringLiteral("background: yellow;"));
    Zap->hide();
    ZapNr = label(Zap, "ZapNr", QString(), QStringLiteral("color: black;"));
    QFont zapFont(QStringLiteral("Arial"));
    zapFont.setPixelSize(29);
    zapFont.setBold(true);
    ZapNr->setFont(zapFont);
    ZapNr->setAlignment(Qt::AlignCenter);
    ZapNr->setGeometry(0, 0, 120, 44);

    const QString white = QStringLiteral("color: white; background: transparent;");
    Datum = label(this, "Datum", QString(), white);
    Datum->setGeometry(videoLeft, 6, 400, 20);
    Zeit = label(this, "Zeit", QString(), white);
    Zeit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Zeit->setGeometry(videoLeft + WideVideoWidth - 100, 6, 100, 20);
    Status = label(this, "Status", QStringLiteral("Init "), white);
    Status->setGeometry(videoLeft + WideVideoWidth - 180, 6, 70, 20);
    Status->hide();
    ChannelName = label(this, "ChannelName", QStringLiteral(" Channel"), white);
    ChannelName->setGeometry(videoLeft, VideoTop + VideoHeight + 2, WideVideoWidth, 20);

    PanelEPG = new QFrame(this);
    PanelEPG->setObjectName(QStringLiteral("PanelEPG"));
    PanelEPG->setGeometry(videoLeft, VideoTop + VideoHeight + 23, WideVideoWidth, 36);
    PanelEPG->setStyleSheet(QStringLiteral("background: black;"));
    auto *epgLayout = new QVBoxLayout(PanelEPG);
    epgLayout->setContentsMargins(2, 0, 2, 0);
    epgLayout->setSpacing(0);
    EPG1 = label(PanelEPG, "EPG1", QString(), white);
    EPG2 = label(PanelEPG, "EPG2", QString(), QStringLiteral("color: yellow; background: transparent;"));
    epgLayout->addWidget(EPG1);
    epgLayout->addWidget(EPG2);
    // Double clicks on the EPG panel or either of its labels reach eventFilter, which refreshes
    // now/next.
    for (QWidget *w : {static_cast<QWidget *>(PanelEPG), static_cast<QWidget *>(EPG1), static_cast<QWidget *>(EPG2)})
        w->installEventFilter(this);

    const int panelsTop = ClientHeight - 16;
    const auto panel = [this, panelsTop](const char *name, const QString &caption, int left) {
        auto *c = new ClickPanel(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setAlignment(Qt::AlignCenter);
        c->setGeometry(left, panelsTop, 40, 14);
        c->setLowered(false);
        return c;
    };
    // Four 40-pixel panels on a 44-pixel pitch: 194 + 630 - 176 = 648, so the last starts at 780
    // and ends at 820, four pixels short of the video's right edge.
    const int panelsLeft = videoLeft + WideVideoWidth - 4 * 44;
    Format1 = panel("Format1", QStringLiteral("4:3"), panelsLeft);
    Format2 = panel("Format2", QStringLiteral("16:9"), panelsLeft + 44);
    // 16:9 is the start layout, so its panel starts lowered.
    Format2->setLowered(true);
    FBBtn = panel("FBBtn", QStringLiteral("FB"), panelsLeft + 88);
    ExitBtn = panel("ExitBtn", QStringLiteral("AUS"), panelsLeft + 132);
    connect(Format1, &ClickPanel::clicked, this, &TForm1::Format1Click);
    connect(Format2, &ClickPanel::clicked, this, &TForm1::Format2Click);
    connect(FBBtn, &ClickPanel::clicked, this, &TForm1::FBBtnClick);
    connect(ExitBtn, &ClickPanel::clicked, this, &QWidget::close);

    Ton = new QProgressBar(this);
    Ton->setObjectName(QStringLiteral("Ton"));
    Ton->setOrientation(Qt::Vertical);
    Ton->setRange(0, 100);
    Ton->setGeometry(videoLeft + WideVideoWidth - 30, VideoTop + 20, 16, 150);
    Ton->hide();
    FilePos = new QProgressBar(this);
    FilePos->setObjectName(QStringLiteral("FilePos"));
    FilePos->setRange(0, 10000);
    FilePos->setTextVisible(false);
    FilePos->setGeometry(videoLeft, VideoTop + VideoHeight - 12, 480, 10);
    FilePos->hide();

    // Panel2 stays hidden, yet its spin box holds the channel number that tune and the LSTE
    // requests read.
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->hide();
    Channel = new QSpinBox(Panel2);
    Channel->setObjectName(QStringLiteral("Channel"));
    // With the range 1..9999, setValue(0) after a receiver that named no channel leaves the box at
    // 1.
    Channel->setRange(1, 9999);
    SDTV = new QRadioButton(QStringLiteral("SD"), Panel2);
    HDTV = new QRadioButton(QStringLiteral("HD"), Panel2);
    HDTV->setChecked(true);
    LoadBtn = new QPushButton(Panel2);
    // A click on SD, HD or the load button retunes.
    connect(SDTV, &QRadioButton::clicked, this, &TForm1::LoadBtnClick);
    connect(HDTV, &QRadioButton::clicked, this, &TForm1::LoadBtnClick);
    connect(LoadBtn, &QPushButton::clicked, this, &TForm1::LoadBtnClick);
}

void TForm1::placeStartPosition()
{
    // Without a primary screen, a 1920x1080 area at 0,0 is used for centring.
    QRect screen(0, 0, 1920, 1080);
    if (QScreen *s = QGuiApplication::primaryScreen())
        screen = s->availableGeometry();
    move(StartPosition(ViewerIni, CONFIG, screen, size()).topLeft);
}

void TForm1::FormCreate()
{
    FBBtn->setText(texts("FB", "RC"));
    ExitBtn->setText(texts("AUS", "OFF"));
    FB_Green->setText(QStringLiteral("EPG"));
    FB_Help->setText(QStringLiteral("EPG Info"));
    FB_Protocol->setText(texts("Protokoll", "Protocol"));
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show runs FormShow; later shows after a hide do not.
    if (shown_)
        return;
    shown_ = true;
    // After the window has painted: the wake-up and the first tuning wait.
    QMetaObject::invokeMethod(this, &TForm1::FormShow, Qt::QueuedConnection);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // A double click anywhere on the EPG area refreshes now/next and is consumed there.
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == PanelEPG || watched == EPG1 || watched == EPG2)) {
        PanelEPGDblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::wakeUp(const QString &marker, int seconds)
{
    // A size below 0 is taken as no marker: the receiver needs no wake-up and nothing waits.
    if (FTPFrm->FtpSizeOf(QStringLiteral("/tmp"), marker) < 0)
        return;
    // The timed notice counts the seconds down modally; the marker is deleted only after it
    // closes.
    InfoFrm->InfoText = QStringLiteral("Wake up Corvion ...");
    InfoFrm->CountdownSeconds = seconds;
    ExecDialog(*InfoFrm);
    FTPFrm->FtpDeleteFile(QStringLiteral("/tmp"), marker);
}

void TForm1::FormShow()
{
    try {
        // Standby is checked first with a 10-second wait, then shutdown with 15; both can run in
        // one start.
        wakeUp(QStringLiteral("vdr.standby"), 10);
        wakeUp(QStringLiteral("vdr.shutdown"), 15);
    } catch (const FtpConnectError &error) {
        // Without the receiver there is nothing to ask or tune; the window
        // stays for the user to tune by hand.
        ShowNotice(QString::fromStdString(error.what()));
        emit startupFinished();
        return;
    }

    // An empty argument asks for the current channel; the CHAN handler has stored it in
    // CurrentChannel by the time this returns.
    SendSvdrpCommand(SvdrpChan, QString(), StartChanSeconds);
    Channel->setValue(CurrentChannel);
    LastChannel = CurrentChannel;
    // A receiver that did not name its channel is not switched to channel 1.
    tune(CurrentChannel != 0);

    // RC 0 hides the pad, which also narrows the window by 165.
    if (CONFIG.RC == 0)
        FBBtnClick();
    // Any non-zero TV keeps the 16:9 layout that was built; 0 switches to 4:3.
    if (CONFIG.TV != 0)
        TvFormat = 1;
    else
        Format1Click();
    emit startupFinished();
}

void TForm1::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    WriteTunerviewExitKeys(ViewerIni, {.padVisible = !PanelFB->isHidden(), .tvFormat = TvFormat, .left = x(), .top = y()});
}

void TForm1::setBusy(bool busy)
{
    // Only a change moves the override cursor, so each set is matched by one restore.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TForm1::SendSvdrpCommand(int code, const QString &argument, int seconds)
{
    // A code without a command word is ignored.
    if (SvdrpCommandWord(code).isEmpty())
        return;
    // Errors are counted before the send, so the notice shows only those of this command.
    const qsizetype errorsBefore = Svdrp.SvdrpErrors.size();
    Svdrp.SendSvdrpCommand(code, argument, seconds);
    if (!Svdrp.CommandFailed) {
        // A success re-arms the notice for the next run of failures.
        svdrpFailing_ = false;
        return;
    }
    // A receiver that does not answer fails every request; one notice says so.
    if (svdrpFailing_)
        return;
    svdrpFailing_ = true;
    QStringList errors = Svdrp.SvdrpErrors.mid(errorsBefore);
    // When the engine logged nothing, a time-out line names the address, the port and the wait in
    // seconds.
    if (errors.isEmpty())
        errors << QStringLiteral("ERROR SVDRP: no reply from %1:%2 within %3 s").arg(BoxAddress).arg(BoxSvdrpPort).arg(seconds);
    ShowNotice(errors.join(QLatin1Char('\n')));
}

void TForm1::handleChanReply()
{
    // HandleChanReply decides whether the reply is used and builds the label; CurrentChannel goes
    // in and comes back updated.
    const ChanOutcome outcome = HandleChanReply(Svdrp.SvdrpReply, CurrentChannel, Svdrp.CommandHasArgument);
    if (!outcome.handled)
        return;
    Svdrp.Log(outcome.protocolLine);
    ChannelName->setText(outcome.channelLabel);
    CurrentChannel = outcome.currentChannel;
}

void TForm1::handleLsteReply()
{
    // The schedule key may be pressed while a now/next request is still out;
    // that reply comes first and stays now/next.
    const QString &line = Svdrp.PendingCommandLine;
    // The now/next requests end in " now" or " next", while the schedule request carries only the
    // channel number.
    const bool nowOrNext = line.endsWith(QLatin1String(" now")) || line.endsWith(QLatin1String(" next"));
    if (EpgDialogPending && !nowOrNext) {
        EPGDlg->ParseEpgSchedule(Svdrp.SvdrpReply);
        ExecDialog(*EPGDlg);
        // Cleared once the dialog closes, so later LSTE replies go to now/next.
        EpgDialogPending = false;
        return;
    }
    ParseNowNext();
}

void TForm1::ParseNowNext()
{
    // The free function does the parsing; this member stores the result and sets the label.
    NowEvent = ::ParseNowNext(Svdrp.SvdrpReply);
    if (NowNextSetsChannelLabel(CONFIG.Switch, ChannelName->text())) {
        const QString name = NowNextChannelName(Svdrp.SvdrpReply);
        if (!name.isEmpty())
            ChannelName->setText(QString::number(Channel->value()) + QLatin1Char(' ') + name);
    }
}

QString TForm1::StreamAddress(int channel) const
{
    return QStringLiteral("http://") + BoxAddress + QLatin1Char(':') + QString::number(StreamPort) +
           (CONFIG.StreamType == 0 ? QStringLiteral("/TS/") : QStringLiteral("/PES/")) + QString::number(channel);
}

QStringList TForm1::BuildVlcOptions()
{
    // Rebuilt on each tune, so a changed Deinterlace takes effect; an index outside the table
    // gives blend.
    VlcOptionList.clear();
    VlcOptionList << QStringLiteral(":vout-filter=deinterlace")
                  << QStringLiteral(":deinterlace-mode=") + DeinterlaceModes().value(CONFIG.Deinterlace, "blend");
    return VlcOptionList;
}

void TForm1::LoadBtnClick()
{
    tune(true);
}

void TForm1::tune(bool mayZapReceiver)
{
    // Kept before FileMode is cleared: going back from file mode to the same channel still sends a
    // CHAN query.
    const bool wasFileMode = FileMode;
    FileMode = false;
    FilePos->hide();
    const int channel = Channel->value();

    // Only hard zapping (Switch 0) tells the receiver. Example: Channel 5 with CurrentChannel 3
    // sends CHAN with 5; Channel 3 again sends nothing, unless coming from file mode, where an
    // empty CHAN refreshes the label.
    if (CONFIG.Switch == 0 && mayZapReceiver) {
        if (channel != CurrentChannel)
            SendSvdrpCommand(SvdrpChan, QString::number(channel), TuneSeconds);
        else if (wasFileMode)
            SendSvdrpCommand(SvdrpChan, QString(), TuneSeconds);
    }

    // Stop and clear come first, so the playlist holds just this stream and the id played is the
    // one just added.
    VlcPlayer->playlistStop();
    VlcPlayer->playlistClear();
    const int item = VlcPlayer->playlistAdd(StreamAddress(channel), QString(), BuildVlcOptions());
    VlcPlayer->playlistPlayItem(item);

    EPG1->clear();
    EPG2->clear();
    // A pending schedule request is dropped, so the now/next replies are not taken for a schedule.
    EpgDialogPending = false;
    requestNowNext(true);
}

void TForm1::PanelEPGDblClick()
{
    // In file mode there is no running event to refresh.
    if (FileMode)
        return;
    EpgDialogPending = false;
    requestNowNext(false);
}

void TForm1::requestNowNext(bool /*decodeDescription*/)
{
    // Replies arrive decoded, so the description needs no conversion either way.
    const QString channel = QString::number(Channel->value());
    // Builds "start - end title" from NowEvent as the last reply left it.
    const auto eventLabel = [this] {
        return NowEvent.startTime + QStringLiteral(" - ") + NowEvent.endTime + QLatin1Char(' ') + NowEvent.title;
    };
    // A request without an answer shows no event rather than the one before.
    NowEvent = EPG_ENTRY();
    SendSvdrpCommand(SvdrpLste, channel + QStringLiteral(" now"), TuneSeconds);
    // Read after SendSvdrpCommand returns, once the reply handler has filled NowEvent.
    EPG1->setText(eventLabel());
    EPGInfoDlg->EpgMemo->setPlainText(NowEvent.description);
    // Keeps the running event's end time before NowEvent is reset for the next request.
    NowEndTime = NowEvent.endTime;

    NowEvent = EPG_ENTRY();
    SendSvdrpCommand(SvdrpLste, channel + QStringLiteral(" next"), TuneSeconds);
    EPG2->setText(eventLabel());
}

void TForm1::FB_GreenClick()
{
    EPGDlg->EpgListe->clear();
    EPGDlg->EpgMemo->clear();
    EpgDialogPending = true;
    // Returns after the reply: handleLsteReply has filled and shown the schedule dialog while the
    // flag was still set.
    SendSvdrpCommand(SvdrpLste, QString::number(Channel->value()), TuneSeconds);
    // Also after a time-out: a later reply must not be read as a schedule.
    EpgDialogPending = false;
}

void TForm1::FB_HelpClick()
{
    // The info dialog shows the channel label and the running event line as they are now.
    EPGInfoDlg->Label1->setText(ChannelName->text());
    EPGInfoDlg->Label2->setText(EPG1->text());
    ExecDialog(*EPGInfoDlg);
}

void TForm1::FB_ProtocolClick()
{
    ExecDialog(*ProtokollDlg);
}

void TForm1::shiftWidgets(std::initializer_list<QWidget *> widgets, int dx)
{
    // Moves horizontally only; each widget keeps its y.
    for (QWidget *w : widgets)
        w->move(w->x() + dx, w->y());
}

void TForm1::FBBtnClick()
{
    // Toggles the pad: showing it moves the widgets right by 165 and widens the window by 165,
    // hiding reverses both. Example: 857 wide with the pad becomes 692.
    const bool show = PanelFB->isHidden();
    PanelFB->setVisible(show);
    const int d = show ? PadWidth : -PadWidth;
    shiftWidgets({TV, Datum, Zeit, ChannelName, Status, PanelEPG, FBBtn, ExitBtn, Format1, Format2, Image1}, d);
    setFixedWidth(width() + d);
    update();
}

void TForm1::Format1Click()
{
    // Assumes 16:9 is current; the lowered, disabled 4:3 panel keeps a second click from narrowing
    // the window again.
    TvFormat = 0;
    setFixedWidth(width() - LayoutDifference);
    // TV is placed relative to Image1, so it follows the pad whether it is shown or hidden.
    TV->setGeometry(Image1->x() + NarrowVideoOffset, TV->y(), NarrowVideoWidth, TV->height());
    shiftWidgets({Zeit, Status, Format1, Format2}, -LayoutDifference);
    PanelEPG->resize(PanelEPG->width() - LayoutDifference, PanelEPG->height());
    // Re-centres the number entry: (490 - 120) / 2 = 185.
    Zap->move((TV->width() - Zap->width()) / 2, Zap->y());
    FilePos->resize(322, FilePos->height());
    Format1->setLowered(true);
    Format2->setLowered(false);
    update();
}

void TForm1::Format2Click()
{
    TvFormat = 1;
    // Set to a fixed width rather than adding 158, giving 857 with the pad or 692 without.
    setFixedWidth(PanelFB->isHidden() ? ClientWidth - PadWidth : ClientWidth);
    TV->setGeometry(Image1->x() + WideVideoOffset, TV->y(), WideVideoWidth, TV->height());
    shiftWidgets({Zeit, Status, Format1, Format2}, LayoutDifference);
    PanelEPG->resize(PanelEPG->width() + LayoutDifference, PanelEPG->height());
    Zap->move((TV->width() - Zap->width()) / 2, Zap->y());
    FilePos->resize(480, FilePos->height());
    Format2->setLowered(true);
    Format1->setLowered(false);
    update();
}
