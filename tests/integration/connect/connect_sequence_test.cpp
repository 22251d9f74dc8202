/*
 * Drives the main window through its connection sequence against simulated receivers and checks
 * the status text, lamps, cable diagram, detected model and paths it ends with. ConnectTest writes
 * a kzv.ini and a telnet password into its own folder and secret store, builds TForm1 on them and
 * calls FormActivate, which runs the connection as at program start. Each test then reads the
 * outcome from the form and its session, often after changing a field and calling
 * CfgReconnectClick. Prompts go to a scripted prompt object, so prompts.shown lists the dialogs
 * that would have appeared. Ping, resolver and echo factory are replaced by lambdas where a test
 * needs a silent or fixed network.
 */
#include "private_namespace.h"

#include "kzv/form1.h"
#include "kzv/kzv_texts.h"
#include "kzv/lan_cable.h"
#include "kzv/session/kzv_session.h"
#include "platform/ftp_client.h"
#include "platform/i18n.h"
#include "platform/prompts.h"
#include "platform/secret_store.h"
#include "platform/telnet_session.h"
#include "platform/wait.h"
#include "kzv/components/ma_edit_ex.h"
#include "simulated_receiver.h"
#include "temp_folder.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Short aliases so that expected cable lists read as Cables{L, L, L, R, R}; Lime and Red are the
// exact colours the lamps' Color() is compared with.
constexpr CableColor R = CableColor::Red, L = CableColor::Lime;
const QColor Lime(0, 255, 0), Red(255, 0, 0);

// The main window on a kzv.ini of the test's own, reconnected by its
// activation as at program start.
class ConnectTest : public ::testing::Test
{
protected:
    // The expected status and log texts in the tests are those of the German language, so it is
    // set before any form exists.
    void SetUp() override
    {
        RegisterKzvTexts();
        platform::SetActiveLanguage(platform::German);
    }
    // The form is destroyed here, before the fixture's folder, secret store and prompt objects
    // that it was built on.
    void TearDown() override { form.reset(); }

    void start(const QString &address, const QString &telnetPassword, int lanType = 0)
    {
        folder.write("kzv.ini", QStringLiteral("[Network]\nCorvoIP=%1\nLanType=%2\n[System]\nVersion=2.30\n")
                                    .arg(address)
                                    .arg(lanType)
                                    .toUtf8());
        secrets.write(SecretKeys::TelnetPassword, telnetPassword);
        form = std::make_unique<TForm1>(folder.path() + "/", folder.path() + "/", &secrets);
        form->ReconnectPauseMs = 0;
        form->PingTimeoutMs = 300;
        if (echo)
            form->Echo = echo;
        form->FormActivate();
    }
    QString status() const { return form->CfgStatus->text(); }
    // Waits up to 5000 ms for `done`, with no abort or disconnect condition; used where a
    // connection state changes only after events have been processed. The caller's following
    // EXPECT decides whether a time-out counts as a failure.
    static void waitUntil(std::function<bool()> done)
    {
        platform::WaitFor({.done = std::move(done), .aborted = nullptr, .disconnected = nullptr, .timeoutMs = 5000});
    }
    KzvSession &session() const { return form->Session(); }

    TempFolder folder;
    MemorySecretStore secrets;
    platform::ScriptedPrompts prompts;
    // Declared after `prompts`, so it is constructed after and destroyed before the object it
    // points to.
    platform::ScopedPrompts installed{&prompts};
    // Empty unless a test sets it before start().
    EchoFactory echo;
    std::unique_ptr<TForm1> form;
};

// One receiver layout, with the model flag, layout flag, recordings path and version string the
// connection is expected to detect for it.
struct LayoutCase
{
    const char *layout;
    bool veltaro;
    bool newLayout;
    const char *recordings;
    const char *versionString;
};

class ConnectLayoutTest : public ConnectTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Runs with the default LanType 0; the receiver has no VDR. After a full login the first three
// cables are expected lime and the last two red, and the recordings path is filled in
// automatically and locked.
TEST_P(ConnectLayoutTest, BothConnectionsUpModelAndPathsDetected)
{
    const LayoutCase &c = GetParam();
    SimulatedReceiverOptions options;
    options.layout = c.layout;
    options.withVdr = false;
    SimulatedReceiver receiver(options);
    ASSERT_TRUE(receiver.ok()) << qPrintable(receiver.error());

    start(receiver.address(), receiver.password());
    EXPECT_EQ(status(), "Netzwerk OK");
    EXPECT_TRUE(session().TelnetConnected());
    EXPECT_TRUE(session().FtpSessionUp());
    EXPECT_EQ(form->TelnetLamp->Color(), Lime);
    EXPECT_EQ(form->FtpLamp->Color(), Lime);
    EXPECT_EQ(form->LanDiagram().cables(), (Cables{L, L, L, R, R}));
    // the painted cables show the same
    EXPECT_EQ(form->CfgK0->Color(), L);
    EXPECT_EQ(form->CfgK2->Color(), L);
    // model, release fields and the automatic paths
    EXPECT_EQ(session().VeltaroModel, c.veltaro);
    EXPECT_EQ(session().NewLayout, c.newLayout);
    EXPECT_EQ(session().Release.VersionString, c.versionString);
    EXPECT_EQ(form->PathRecordings->text(), c.recordings);
    EXPECT_FALSE(form->PathRecordings->isEnabled());
    EXPECT_TRUE(form->ModelAutoChanged);
    EXPECT_EQ(session().BoxUsesUtf8, c.veltaro);
    // The detection line appears in the log only for the case whose model flag is set.
    EXPECT_EQ(form->CfgProtokoll->toPlainText().contains("Veltaro detected (Corvo Linux 3.2 Veltaro)"),
              c.veltaro);
    EXPECT_TRUE(form->CfgProtokoll->toPlainText().contains(QStringLiteral("VersionString=") + c.versionString));
    // the connection lines reach the page's log, the shell's text its protocol
    EXPECT_TRUE(form->CfgProtokoll->toPlainText().startsWith("Telnet Connected"));
    EXPECT_FALSE(form->TelnetPRT->toPlainText().isEmpty());
    EXPECT_EQ(form->StatusPanels[3]->text(), "Telnet connected");
    // the main connection stands at the root; the shell answers commands
    EXPECT_EQ(session().Ftp1->currentFolder(), "/");
    EXPECT_GT(form->ListFTP->topLevelItemCount(), 0);
    EXPECT_TRUE(session().RunRemoteCommand("true", true, 10000));
    // paths from kzv.ini once Autoconfig is off, with the layout's defaults
    form->CfgAuto->setChecked(false);
    form->CfgAutoClick();
    EXPECT_TRUE(form->PathMovies->isEnabled());
    // The movies default follows only the layout: /media/hd for the new one, /mnt/hd for the old.
    EXPECT_EQ(form->PathMovies->text(), c.newLayout ? "/media/hd/movies" : "/mnt/hd/movies");
    EXPECT_TRUE(prompts.shown.empty());
}

// Two cases: the new layout with its /media paths and a dated version string, and the old layout
// with /mnt paths.
INSTANTIATE_TEST_SUITE_P(Layouts, ConnectLayoutTest,
                         ::testing::Values(LayoutCase{"new", true, true, "/media/hd/recordings", "3.2.0.20240511"},
                                           LayoutCase{"old", false, false, "/mnt/hd/video", "1.08.04"}));

TEST_F(ConnectTest, RefusedTelnetLoginIsAFailedLogin)
{
    SimulatedReceiverOptions options;
    options.withVdr = false;
    SimulatedReceiver receiver(options);
    ASSERT_TRUE(receiver.ok()) << qPrintable(receiver.error());

    // A wrong password refuses only the telnet login; FTP still comes up, yet the status reports a
    // failed login and cables 0 and 2 turn red.
    start(receiver.address(), QStringLiteral("wrong"));
    EXPECT_EQ(status(), "Corvion login failed!");
    EXPECT_FALSE(session().TelnetConnected());
    EXPECT_TRUE(session().FtpSessionUp());
    EXPECT_EQ(form->TelnetLamp->Color(), Red);
    EXPECT_EQ(form->LanDiagram().cables()[0], R);
    EXPECT_EQ(form->LanDiagram().cables()[2], R);
    EXPECT_TRUE(prompts.shown.empty());

    // a second reconnect with the right password closes and connects again
    form->CfgPassT->setText(receiver.password());
    form->CfgReconnectClick();
    EXPECT_EQ(status(), "Netzwerk OK");
    EXPECT_TRUE(session().TelnetConnected());
    EXPECT_TRUE(session().FtpSessionUp());
}

// Both receivers run at once, the second with the old layout. Reconnecting to the second address
// must detect its model afresh instead of keeping the first one's flags and paths.
TEST_F(ConnectTest, AnotherReceiverInTheSameRunGetsItsOwnModel)
{
    SimulatedReceiverOptions options;
    options.withVdr = false;
    SimulatedReceiver newer(options);
    options.layout = "old";
    SimulatedReceiver older(options);
    ASSERT_TRUE(newer.ok() && older.ok()) << qPrintable(newer.error() + older.error());

    start(newer.address(), newer.password());
    EXPECT_TRUE(session().VeltaroModel);
    // LoginStage is expected at 2 once both logins have succeeded.
    EXPECT_EQ(session().LoginStage, 2);
    form->CfgDreamIP->setText(older.address());
    form->CfgReconnectClick();
    EXPECT_EQ(status(), "Netzwerk OK");
    EXPECT_FALSE(session().VeltaroModel);
    EXPECT_FALSE(session().NewLayout);
    EXPECT_EQ(form->PathSettings->text(), "/etc");
    EXPECT_EQ(session().Ftp1->host(), older.address());
}

TEST_F(ConnectTest, LampsReconnectTheirOwnConnection)
{
    SimulatedReceiverOptions options;
    options.withVdr = false;
    SimulatedReceiver receiver(options);
    ASSERT_TRUE(receiver.ok()) << qPrintable(receiver.error());
    start(receiver.address(), receiver.password());
    ASSERT_EQ(status(), "Netzwerk OK");

    // the keep-alive asks without a trace in the protocols
    const QString memo = form->MemoFTP->toPlainText();
    session().KeepAlive();
    EXPECT_TRUE(session().FtpSessionUp());
    EXPECT_FALSE(session().KeepAliveRunning);
    EXPECT_EQ(form->MemoFTP->toPlainText(), memo);

    // The FTP lamp turns red as soon as quit() returns; the telnet disconnect below is only seen
    // after waitUntil lets events run.
    session().Ftp1->quit();
    EXPECT_EQ(form->FtpLamp->Color(), Red);
    form->FtpLampClick();
    EXPECT_TRUE(session().FtpSessionUp());
    EXPECT_EQ(form->FtpLamp->Color(), Lime);
    EXPECT_EQ(session().Ftp1->host(), receiver.address());

    session().Telnet1->disconnectFromHost();
    waitUntil([this] { return !session().TelnetConnected(); });
    EXPECT_EQ(form->TelnetLamp->Color(), Red);
    form->TelnetLampClick();
    waitUntil([this] { return session().TelnetConnected(); });
    EXPECT_EQ(form->TelnetLamp->Color(), Lime);
}

// The echo factory gives an echo in a silent private namespace, so no ping is answered. With a
// switch or hub the status asks to check the address, no login is attempted, no dialog is shown
// and cables 0 and 2 are red.
TEST_F(ConnectTest, SilentAddressGivesReconDreamWithoutLoginOrNotice)
{
    if (!EchoInPrivateNamespace(true, platform::IcmpMode::Raw))
        GTEST_SKIP() << "no private namespace";
    echo = [] { return EchoInPrivateNamespace(true, platform::IcmpMode::Raw); };
    start(QStringLiteral("127.0.0.77"), QStringLiteral("x"), 1);  // switch / hub
    EXPECT_EQ(status(), "IP-Adresse Corvion prüfen!");
    EXPECT_FALSE(session().TelnetConnected());
    EXPECT_FALSE(session().FtpSessionUp());
    EXPECT_EQ(form->LanDiagram().cables(), (Cables{R, L, R, L, L}));
    EXPECT_TRUE(prompts.shown.empty());
    // the same on a direct cable: the LAN itself is in doubt
    form->CfgV1->setChecked(true);
    form->CfgReconnectClick();
    EXPECT_EQ(status(), "Netzwerk nicht ok!");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ConnectTest, AddressTextRules)
{
    // names are looked up through the resolver; one that does not resolve
    // is told once and nothing is tried
    QStringList asked;
    // With no echo at all and an empty address, the log holds only the missing-address line and no
    // dialog is shown.
    const EchoFactory none = [] { return std::unique_ptr<platform::IcmpEcho>(); };
    echo = none;
    start(QString(), QString());
    EXPECT_EQ(form->CfgProtokoll->toPlainText(), "Keine IP-Adresse für die Corvion eingetragen!");
    EXPECT_TRUE(prompts.shown.empty());

    // The stub records every name it is asked for and resolves none; NoCheck is set so no ping is
    // tried before the lookup.
    form->Resolver.forward = [&asked](const QString &name, QString *) {
        asked << name;
        return QString();
    };
    form->NoCheck->setChecked(true);
    form->CfgDreamIP->setText(QStringLiteral("corvion.lan"));
    form->CfgReconnectClick();
    EXPECT_EQ(asked, QStringList({"corvion.lan"}));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Address not found");
    EXPECT_FALSE(session().TelnetConnected());

    // a name that begins with digits is used as typed
    form->CfgDreamIP->setText(QStringLiteral("127.0.0.78"));
    form->NoCheck->setChecked(false);
    form->Ping = [&asked](const QString &a) {
        asked << QStringLiteral("ping ") + a;
        return 0;
    };
    form->CfgReconnectClick();
    EXPECT_EQ(asked.last(), "ping 127.0.0.78");
    EXPECT_EQ(prompts.shown.size(), 1u);
}

// The form is built directly, not through start(), so no telnet password is stored and the ping
// time-out stays at its default. With NoCheck=1 the counting Ping is never called, and LanType=2
// selects the router button.
TEST_F(ConnectTest, NoCheckPingsNobodyAndAnAddressWithoutServersFailsTheLogin)
{
    int pings = 0;
    folder.write("kzv.ini", "[Network]\nCorvoIP=127.0.0.79\nLanType=2\nNoCheck=1\n[System]\nVersion=2.30\n");
    form = std::make_unique<TForm1>(folder.path() + "/", folder.path() + "/", &secrets);
    form->ReconnectPauseMs = 0;
    form->Ping = [&pings](const QString &) { return ++pings, 1; };
    form->FormActivate();
    EXPECT_EQ(pings, 0);
    EXPECT_TRUE(form->CfgV3->isChecked());
    // nothing listens there: both logins fail, the router side is fine
    EXPECT_EQ(form->CfgStatus->text(), "Corvion login failed!");
    EXPECT_EQ(form->LanDiagram().cables(), (Cables{R, L, R, L, L}));
    EXPECT_FALSE(session().TelnetConnected());
    EXPECT_FALSE(session().FtpSessionUp());
    EXPECT_TRUE(prompts.shown.empty());
}

// An empty kzv.ini leaves every setting at its default, and the first FormActivate pings nothing
// that answers. The stub maps only "corvion" to the receiver and Ping answers only that address,
// so "Netzwerk OK" shows the name was resolved first; the FTP host is the address, not the name.
TEST_F(ConnectTest, HostNameIsResolvedAndItsAddressConnected)
{
    SimulatedReceiverOptions options;
    options.withVdr = false;
    SimulatedReceiver receiver(options);
    ASSERT_TRUE(receiver.ok()) << qPrintable(receiver.error());
    folder.write("kzv.ini", "");
    const QString address = receiver.address();
    form = std::make_unique<TForm1>(folder.path() + "/", folder.path() + "/", &secrets);
    form->ReconnectPauseMs = 0;
    form->Resolver.forward = [address](const QString &name, QString *) {
        return name == "corvion" ? address : QString();
    };
    form->Ping = [](const QString &) { return 0; };
    form->FormActivate();  // the default address answers nothing here
    form->CfgDreamIP->setText(QStringLiteral("corvion"));
    form->CfgPassT->setText(receiver.password());
    form->Ping = [address](const QString &a) { return a == address ? 1 : 0; };
    form->CfgReconnectClick();
    EXPECT_EQ(form->CfgStatus->text(), "Netzwerk OK");
    EXPECT_EQ(form->Session().Ftp1->host(), address);
}

// The form is shown because isVisible() is true only for widgets whose window is shown. Each case
// clicks one connection type through a pointer to member and checks which diagram parts and router
// fields are visible and what the third title reads.
TEST_F(ConnectTest, DiagramFollowsTheConnectionType)
{
    echo = [] { return std::unique_ptr<platform::IcmpEcho>(); };
    form = std::make_unique<TForm1>(folder.path() + "/", folder.path() + "/", &secrets);
    form->show();
    struct Case
    {
        QRadioButton *TForm1::*button;
        bool direct, line, router;
        const char *third;
    } cases[] = {{&TForm1::CfgV1, true, false, false, ""},
                 {&TForm1::CfgV2, false, true, false, "Switch/Hub"},
                 {&TForm1::CfgV3, false, true, true, "Router"}};
    for (const Case &c : cases) {
        (form.get()->*c.button)->click();
        EXPECT_EQ(form->CfgK0->isVisible(), c.direct);
        EXPECT_EQ(form->CfgK3->isVisible(), c.line);
        EXPECT_EQ(form->CfgImage3->isVisible(), c.line);
        EXPECT_EQ(form->CfgRouterIP->isVisible(), c.router);
        EXPECT_EQ(form->CfgSucheRouter->isVisible(), c.router);
        EXPECT_EQ(form->CfgTitel3->text(), c.third);
    }
    // Expected set after the clicks, since each click changes the LAN settings.
    EXPECT_TRUE(form->LanSettingsChanged);
}

} // namespace
