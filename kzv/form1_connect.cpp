// The network page of the main window: the LAN diagram, the connect
// sequence, the receiver model and paths, and the two address searches.
#include "kzv/form1.h"

#include "kzv/lan_cable.h"

#include "kzv/remote/suche_ip_dlg.h"
#include "kzv/session/kzv_session.h"
#include "kzv/session/receiver_files.h"
#include "kzv/settings/kzv_settings.h"
#include "platform/ftp_client.h"
#include "platform/i18n.h"
#include "platform/ini_file.h"
#include "platform/prompts.h"
#include "platform/telnet_login.h"
#include "platform/telnet_session.h"
#include "platform/wait.h"
#include "platform/widgets/form_texts.h"
#include "kzv/components/ma_edit_ex.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStyle>

// ------------------------------------------------------------- diagram

QWidget *TForm1::buildLanDiagram(QWidget *parent)
{
    // Builds a fixed 280 by 190 picture at absolute positions: one icon top left, one top right,
    // one at the bottom centre, plus five cables. paintCables colours the cable members and
    // CfgV1Click shows or hides them.
    auto *diagram = new QWidget(parent);
    diagram->setObjectName("LanDiagram");
    diagram->setFixedSize(280, 190);
    auto picture = [&](QStyle::StandardPixmap icon, const char *name, QPoint at) {
        auto *label = new QLabel(diagram);
        label->setObjectName(name);
        label->setPixmap(style()->standardIcon(icon).pixmap(40, 40));
        label->setGeometry(QRect(at, QSize(40, 40)));
        return label;
    };
    auto title = [&](const char *name, QRect at) {
        auto *label = new QLabel(diagram);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(at);
        return label;
    };
    CfgImage1 = picture(QStyle::SP_ComputerIcon, "CfgImage1", {20, 10});
    CfgImage2 = picture(QStyle::SP_DriveNetIcon, "CfgImage2", {200, 10});
    CfgImage3 = picture(QStyle::SP_DriveNetIcon, "CfgImage3", {110, 130});
    CfgTitel1 = title("CfgTitel1", {0, 52, 120, 18});
    CfgTitel2 = title("CfgTitel2", {160, 52, 120, 18});
    CfgTitel3 = title("CfgTitel3", {80, 170, 100, 18});
    // Only the two top captions follow the translated texts; CfgV1Click sets the third from the
    // chosen LAN type.
    texts_->bind(CfgTitel1, "Form1.CfgTitel1");
    texts_->bind(CfgTitel2, "Form1.CfgTitel2");
    // PC and receiver directly; or both on a line that the router or
    // switch joins from below
    CfgK0 = new LanCable(diagram, {{62, 30}, {198, 30}}, "CfgK0");
    // The order K0 to K4 must match lan_.cables(), which paintCables reads by index. K1, K2 and K3
    // meet at (130, 100), and K4 ends at y 128, just above the bottom icon at y 130.
    CfgK1 = new LanCable(diagram, {{40, 72}, {40, 100}, {130, 100}}, "CfgK1");
    CfgK2 = new LanCable(diagram, {{130, 100}, {220, 100}, {220, 72}}, "CfgK2");
    CfgK3 = new LanCable(diagram, {{130, 100}, {130, 114}}, "CfgK3");
    CfgK4 = new LanCable(diagram, {{130, 114}, {130, 128}}, "CfgK4");
    return diagram;
}

void TForm1::wireTelnetLogs()
{
    RemoteCommandRunner *runner = session_->CommandRunner;
    connect(runner, &RemoteCommandRunner::telnetProtocol, TelnetPRT, &QPlainTextEdit::appendPlainText);
    connect(runner, &RemoteCommandRunner::connectionLog, CfgProtokoll, &QPlainTextEdit::appendPlainText);
    connect(runner, &RemoteCommandRunner::statusText, StatusPanels[3], &QLabel::setText);
    connect(runner, &RemoteCommandRunner::toolsOutput, this, [this](const QString &text) {
        // only while the Tools group is shown, exactly as received
        if (GroupBar1->currentIndex() != GroupTools)
            return;
        // insertPlainText writes at the cursor, so the cursor goes to the end first in case the
        // user clicked inside the memo; unlike the other logs, no line break is added.
        ToolsMemo->moveCursor(QTextCursor::End);
        ToolsMemo->insertPlainText(text);
        scrollToEnd(ToolsMemo);
    });
    // This is the initial status until the runner sends its first statusText.
    StatusPanels[3]->setText(QStringLiteral("Telnet not connected"));
}

void TForm1::paintCables()
{
    // lan_.cables() must hold at least five colours, in the same K0 to K4 order as this array.
    LanCable *cables[5] = {CfgK0, CfgK1, CfgK2, CfgK3, CfgK4};
    for (int i = 0; i < 5; ++i)
        cables[i]->SetColor(lan_.cables()[i]);
}

void TForm1::cableConnectionChanged(bool up, bool otherUp)
{
    lan_.ConnectionChanged(up, otherUp);
    paintCables();
}

// CfgV1 gives Direct, otherwise CfgV2 gives SwitchHub; any other state, including no button
// checked, gives Router.
static LanType CheckedLanType(const TForm1 &f)
{
    return f.CfgV1->isChecked() ? LanType::Direct : f.CfgV2->isChecked() ? LanType::SwitchHub : LanType::Router;
}

// bySender separates a user click, which marks the LAN settings as changed, from a call that only
// redraws the diagram for the current choice.
void TForm1::CfgV1Click(bool bySender)
{
    const LanDiagramShape shape = ShapeOf(CheckedLanType(*this));
    CfgK0->setVisible(shape.directCable);
    // The casts give the initializer list a single element type.
    for (QWidget *w : {static_cast<QWidget *>(CfgK1), static_cast<QWidget *>(CfgK2),
                       static_cast<QWidget *>(CfgK3), static_cast<QWidget *>(CfgK4),
                       static_cast<QWidget *>(CfgImage3), static_cast<QWidget *>(CfgTitel3)})
        w->setVisible(shape.lineCables);
    CfgTitel3->setText(shape.thirdCaption);
    // In a form layout the whole row, label included, is hidden; otherwise only the field itself
    // is hidden.
    if (auto *form = qobject_cast<QFormLayout *>(CfgRouterIP->parentWidget()->layout()))
        form->setRowVisible(CfgRouterIP, shape.routerAddress);
    else
        CfgRouterIP->setVisible(shape.routerAddress);
    CfgSucheRouter->setVisible(shape.routerAddress);
    if (bySender)
        LanSettingsChanged = true;
}

// ------------------------------------------------------------- paths

void TForm1::CfgAutoClick()
{
    // Runs on every call, including the call CfgReconnectClick makes after a login. Automatic mode
    // locks the five path edits and fills them from AutomaticPaths. Manual mode unlocks them and
    // reads each from section System of SettingsIni, with the layout's defaults; without
    // SettingsIni it leaves the texts unchanged.
    ModelAutoChanged = true;
    const bool automatic = CfgAuto->isChecked();
    TMAEditEx *edits[5] = {PathRecordings, PathSettings, PathChannels, PathMovies, PathMusic};
    for (TMAEditEx *edit : edits)
        edit->setEnabled(!automatic);
    const bool newLayout = session_->NewLayout;
    if (automatic) {
        const BoxPaths p = AutomaticPaths(newLayout);
        const QString values[5] = {p.Recordings, p.Settings, p.Channels, p.Movies, p.Music};
        for (int i = 0; i < 5; ++i)
            edits[i]->setText(values[i]);
    } else if (SettingsIni) {
        const BoxPaths p = StoredPathDefaults(newLayout);
        const QString defaults[5] = {p.Recordings, p.Settings, p.Channels, p.Movies, p.Music};
        const char *keys[5] = {"PathRecordings", "PathSettings", "PathChannels", "PathMovies", "PathMusic"};
        // keys[i] names the stored value for edits[i], so both arrays must keep the same order.
        for (int i = 0; i < 5; ++i)
            edits[i]->setText(SettingsIni->readString(QStringLiteral("System"), QString::fromLatin1(keys[i]),
                                                      defaults[i]));
    }
}

// ------------------------------------------------------------- model

void TForm1::DetectBoxModel()
{
    KzvSession &s = *session_;
    // The session detects the model and returns its log lines; VeltaroModel is read only after
    // this call.
    for (const QString &line : s.DetectBoxModel())
        CfgProtokoll->appendPlainText(line);
    const bool veltaro = s.VeltaroModel;
    // the firmware update and the settings-to-flash tools do not exist on
    // the Veltaro model
    for (QWidget *w : {RunUpdate, GetImgFile, ReloadSettingsBtn})
        if (w)
            w->setEnabled(!veltaro);
    if (ZKT_Info1)
        ZKT_Info1->setVisible(veltaro);
    ShowModelInSideBar();
    // UTF-8 is forced only for the Veltaro model in automatic mode; a manual choice is left alone.
    if (veltaro && CfgAuto->isChecked()) {
        IsUTF8->setChecked(true);
        s.BoxUsesUtf8 = true;
    }
}

// ------------------------------------------------------------- connect

int TForm1::pingOrTell(const QString &address)
{
    // A Ping hook, when set, replaces PingBox. A negative count means no check was possible, so -1
    // becomes 1, while 0 replies means unreachable and is returned unchanged.
    const int replies = Ping ? Ping(address) : PingBox(address, PingTimeoutMs, Echo);
    if (replies >= 0)
        return replies;
    // No ICMP for us here: the check cannot be made, so the address counts
    // as reachable (as without the test) and the user learns why, once.
    if (!noIcmpTold_) {
        // noIcmpTold_ is never reset here, so the note appears at most once per window.
        noIcmpTold_ = true;
        CfgProtokoll->appendPlainText(platform::Text(QStringLiteral("NoIcmp")));
    }
    return 1;
}

void TForm1::CfgReconnectClick()
{
    // A lamp click or a second press while the sequence waits would start
    // another one inside it.
    if (reconnecting_)
        return;
    KzvSession &s = *session_;
    if (CfgDreamIP->text().isEmpty()) {
        CfgProtokoll->appendPlainText(platform::Text(QStringLiteral("NoIP")));
        return;
    }
    // The rollback and the scope guard undo the flag and the wait cursor on every return below.
    const QScopedValueRollback<bool> guard(reconnecting_, true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });

    // close whatever is open; the receiver gets a moment to let the old
    // sessions go (nothing to wait for when nothing was open)
    const bool wasOpen = s.TelnetConnected() || s.FtpSessionUp();
    if (s.TelnetConnected())
        s.Telnet1->disconnectFromHost();
    QCoreApplication::processEvents();
    if (s.FtpSessionUp())
        s.Ftp1->quit();
    // The diagram returns to its starting state for the new check.
    lan_.Reset();
    paintCables();
    QCoreApplication::processEvents();
    // the transfer dialog's connection would go on reading the old receiver
    s.CloseTransferConnection();
    if (wasOpen)
        platform::PumpingDelay(ReconnectPauseMs);

    // LoginStage 0 starts the login over; the memos are emptied so they show only this attempt.
    s.LoginStage = 0;
    TelnetPRT->clear();
    FtpPRT->clear();
    CfgStatus->setText(platform::Text(QStringLiteral("CheckLan")));
    CfgProtokoll->clear();
    QCoreApplication::processEvents();

    QString address = CfgDreamIP->text().trimmed();
    // Addresses that are not used as typed are resolved through Resolver. An empty result ends the
    // attempt, with the status still at the LAN-check text.
    if (!UsedAsTyped(address)) {
        address = ResolveHostAddress(address, Resolver);
        if (address.isEmpty()) {
            // The cursor is popped for the notice and pushed again, so the scope guard's single
            // restore still balances the single set.
            QApplication::restoreOverrideCursor();
            ShowNotice(QStringLiteral("Address not found"));
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
    }

    // NoCheck skips the ping and treats the receiver as reachable.
    const bool reachable = NoCheck->isChecked() || pingOrTell(address) > 0;
    lan_.ReceiverChecked(reachable);
    paintCables();
    if (reachable) {
        // Only a successful FTP login with a live session leads to model detection, the root
        // listing and the path refresh; Finish judges the Telnet state later.
        s.LoginTelnet(address, CfgNameT->text(), CfgPassT->text());
        if (s.LoginFtp(address, CfgNameF->text(), CfgPassF->text(), FTPPassive->isChecked())
            && s.FtpSessionUp()) {
            s.Files->ChangeFolder("/");
            DetectBoxModel();
            // The folder returns to the root after detection, so the list refreshed next shows the
            // root.
            s.Files->ChangeFolder("/");
            s.RefreshFtpList();
            // Refreshes the path edits now that the model is known.
            CfgAutoClick();
        }
    }

    const LanType type = CheckedLanType(*this);
    if (type == LanType::Router) {
        // Only a router is pinged; an empty router address counts as down unless NoCheck is set.
        const bool routerUp = NoCheck->isChecked()
                              || (!CfgRouterIP->text().isEmpty() && pingOrTell(CfgRouterIP->text().trimmed()) > 0);
        lan_.RouterChecked(type, routerUp);
    } else {
        lan_.RouterChecked(type, true);
    }
    const QString status = lan_.Finish(type, s.TelnetConnected(), s.FtpSessionUp());
    // Finish returns a text key, except LoginFailedText, which is shown as it is.
    CfgStatus->setText(status == LoginFailedText ? status : platform::Text(status));
    paintCables();
}

// ------------------------------------------------------------- searches

QString TForm1::askScan(const QString &searchWord)
{
    // Returns an empty string when the dialog does not exist or is not accepted; both callers then
    // change nothing.
    if (!SucheIPDlg)
        return {};
    // The dialog is refilled before each run, so a changed local address or resolver applies to
    // the next search.
    SucheIPDlg->LocalAddress = CfgLocalIP->currentText();
    SucheIPDlg->SearchWord = searchWord;
    SucheIPDlg->setResolver(Resolver);
    SucheIPDlg->setEchoFactory(Echo);
    if (SucheIPDlg->exec() != QDialog::Accepted)
        return {};
    return SucheIPDlg->SelectedAddress();
}

void TForm1::CfgSucheDreamClick()
{
    const QString chosen = askScan(QStringLiteral("CORVION"));
    if (chosen.isEmpty())
        return;
    CfgDreamIP->setText(chosen);
    // The receiver address is marked as changed only when a result was chosen.
    BoxAddressChanged = true;
}

void TForm1::CfgSucheRouterClick()
{
    const QString chosen = askScan(QStringLiteral("ROUTER"));
    if (chosen.isEmpty())
        return;
    CfgRouterIP->setText(chosen);
    // setModified marks the text as edited, as a typed change would.
    CfgRouterIP->setModified(true);
}
