#include "private_namespace.h"

#include "kzv/components/ma_edit_ex.h"
#include "kzv/connect_texts.h"
#include "kzv/remote/lan_scan.h"
#include "kzv/remote/suche_ip_dlg.h"
#include "platform/i18n.h"
#include "platform/icmp_echo.h"
#include "platform/prompts.h"
#include "temp_folder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using platform::IcmpEcho;
using platform::IcmpMode;
using platform::ParseIPv4;

// Every test needs ICMP sockets (the suite runs as root) and, for the
// silent and unprivileged cases, a namespace of its own.
#define REQUIRE_ECHO(echo, why)                                                                                \
    if (!(echo) || !(echo)->isOpen())                                                                          \
    GTEST_SKIP() << "no ICMP socket here: " << qPrintable(why)

// The raw socket is opened directly; the datagram socket needs a private namespace and skips the
// test if none can be made. On loopback each reply comes from the pinged address with TTL 64.
TEST(IcmpEcho, BothSocketKindsGetTheirRepliesOnLoopback)
{
    QString why;
    auto raw = std::make_unique<IcmpEcho>(IcmpMode::Raw);
    REQUIRE_ECHO(raw, raw->errorString());
    auto dgram = EchoInPrivateNamespace(false, IcmpMode::Unprivileged, true, &why);
    REQUIRE_ECHO(dgram, why);
    ASSERT_EQ(dgram->mode(), IcmpMode::Unprivileged);
    for (IcmpEcho *echo : {raw.get(), dgram.get()}) {
        const platform::EchoReply r = echo->ping(ParseIPv4("127.0.0.7"), 2000);
        EXPECT_TRUE(r.answered);
        EXPECT_EQ(r.from, ParseIPv4("127.0.0.7"));
        EXPECT_EQ(r.ttl, 64);
        // many at once: each reply belongs to its own address
        QList<quint32> targets;
        for (int i = 20; i < 60; ++i)
            targets << ParseIPv4(QStringLiteral("127.0.0.%1").arg(i));
        const QList<platform::EchoReply> all = echo->pingAll(targets, 2000);
        ASSERT_EQ(all.size(), targets.size());
        for (qsizetype i = 0; i < targets.size(); ++i) {
            EXPECT_TRUE(all[i].answered) << i;
            EXPECT_EQ(all[i].from, targets[i]) << i;
        }
    }
}

// A silent namespace for both socket kinds: neither one ping with 100 ms nor three at once with 60
// ms may be answered.
TEST(IcmpEcho, SilentHostsGiveNoAnswerWithinTheTimeout)
{
    for (IcmpMode mode : {IcmpMode::Raw, IcmpMode::Unprivileged}) {
        QString why;
        auto echo = EchoInPrivateNamespace(true, mode, true, &why);
        REQUIRE_ECHO(echo, why);
        EXPECT_FALSE(echo->ping(ParseIPv4("127.0.0.1"), 100).answered);
        const QList<platform::EchoReply> all =
            echo->pingAll({ParseIPv4("127.0.0.1"), ParseIPv4("127.0.0.2"), ParseIPv4("127.0.0.3")}, 60);
        for (const platform::EchoReply &r : all)
            EXPECT_FALSE(r.answered);
    }
}

// PingBox gives 1 for an answer, 0 for no answer or an unparsable address, and -1 when the factory
// yields no echo. The silent case is checked only where a private namespace can be made.
TEST(PingBox, CountsRepliesAndTellsWhenIcmpIsRefused)
{
    EXPECT_EQ(PingBox(QStringLiteral("127.0.0.9"), 2000), 1);
    EXPECT_EQ(PingBox(QStringLiteral("not an address"), 2000), 0);
    const EchoFactory silent = [] { return EchoInPrivateNamespace(true, IcmpMode::Raw); };
    if (silent()) {
        EXPECT_EQ(PingBox(QStringLiteral("127.0.0.9"), 200, silent), 0);
    }
    const EchoFactory refused = [] { return std::unique_ptr<IcmpEcho>(); };
    EXPECT_EQ(PingBox(QStringLiteral("127.0.0.9"), 200, refused), -1);
}

// Names from the test's own hosts file, never from the system resolver.
HostResolver HostsFileResolver(const QString &file)
{
    // Names are keyed by address; a line with fewer than two words, such as the empty one after
    // the last newline, is skipped. A repeated address keeps the last name, since insert replaces.
    QHash<quint32, QString> names;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() >= 2)
                names.insert(ParseIPv4(QString::fromLatin1(words[0])), QString::fromLatin1(words[1]));
        }
    HostResolver r;
    // An address not in the file gives an empty name.
    r.reverse = [names](quint32 a) { return names.value(a); };
    // Searches the names linearly and returns the first match in hash order; the official name is
    // the name itself, and an unknown name gives an empty address.
    r.forward = [names](const QString &name, QString *official) -> QString {
        for (auto it = names.begin(); it != names.end(); ++it)
            if (it.value() == name) {
                if (official)
                    *official = name;
                return platform::FormatIPv4(it.key());
            }
        return {};
    };
    return r;
}

class ScanDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterConnectTexts();
        platform::SetActiveLanguage(platform::German);
        hosts.write("hosts", "127.0.0.121 corvion-old\n127.0.0.123 router.lan\n127.0.0.129 my-corvion\n"
                             "127.0.0.125 this-pc\n127.0.0.127 corvion-127\n");
        dlg.setResolver(HostsFileResolver(hosts.path() + "/hosts"));
        dlg.LocalAddress = QStringLiteral("127.0.0.125");
        dlg.SearchWord = QStringLiteral("CORVION");
        dlg.FormShow();
    }
    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < dlg.Tabelle->topLevelItemCount(); ++i)
            r << dlg.Tabelle->topLevelItem(i)->text(0);
        return r;
    }
    // Blocks until the scanner has ended, so the table is complete when the caller reads it.
    void scan(const char *from, const char *to)
    {
        dlg.Von->setText(from);
        dlg.Bis->setText(to);
        dlg.StartClick();
        dlg.Scanner().waitForEnd();
    }

    TempFolder hosts;
    platform::ScriptedPrompts prompts;
    platform::ScopedPrompts installed{&prompts};
    TSucheIPDlg dlg;
};

// Von 130 and Bis 120 are swapped by the dialog. The rows expected are 120 to 130 without the
// local 125 and without 127, nine in all; row 1 is 121 with its name and TTL 64. Of the names
// holding the word, 121 and 129 are listed, and the last, 129, is selected.
TEST_F(ScanDialogTest, RowsForAnsweringHostsWithoutOwnNumberAnd127)
{
    EXPECT_EQ(dlg.Basis->text(), "127.0.0.");
    EXPECT_EQ(dlg.windowTitle(), "IP Adresse suchen CORVION");
    dlg.Von->setText("130");
    dlg.Bis->setText("120");
    dlg.StartClick();
    EXPECT_TRUE(dlg.Scanning());
    EXPECT_EQ(dlg.Start->text(), "Abbruch");
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    EXPECT_FALSE(dlg.FormCloseQuery());  // closing refused while scanning
    dlg.Scanner().waitForEnd();

    // swapped range, shown corrected
    EXPECT_EQ(dlg.Von->text(), "120");
    EXPECT_EQ(dlg.Bis->text(), "130");
    EXPECT_EQ(rows(), QStringList({"127.0.0.120", "127.0.0.121", "127.0.0.122", "127.0.0.123", "127.0.0.124",
                                   "127.0.0.126", "127.0.0.128", "127.0.0.129", "127.0.0.130"}));
    const QTreeWidgetItem *first = dlg.Tabelle->topLevelItem(1);
    EXPECT_EQ(first->text(3), "corvion-old");
    EXPECT_EQ(first->text(2), "64");
    EXPECT_TRUE(first->text(1) == "<1" || first->text(1).toInt() > 0);
    // the last name with the search word stays selected
    EXPECT_EQ(dlg.SelectedAddress(), "127.0.0.129");
    EXPECT_FALSE(dlg.Scanning());
    EXPECT_TRUE(dlg.FormCloseQuery());
    EXPECT_EQ(dlg.Start->text(), "Suche");
    EXPECT_TRUE(dlg.CancelBtn->isEnabled());
    EXPECT_TRUE(prompts.shown.empty());
}

// The factory is set before the skip check; a silent namespace returns no rows, so only the
// clamping of 0 and 300 to 1 and 254 is tested.
TEST_F(ScanDialogTest, RangeBeyondLimitsIsCorrected)
{
    // only the correction is looked at: a silent namespace answers nothing
    dlg.setEchoFactory([] { return EchoInPrivateNamespace(true, IcmpMode::Raw); });
    if (!EchoInPrivateNamespace(true, IcmpMode::Raw))
        GTEST_SKIP() << "no private namespace";
    scan("0", "300");
    EXPECT_EQ(dlg.Von->text(), "1");
    EXPECT_EQ(dlg.Bis->text(), "254");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(dlg.SelectedAddress(), "");
}

TEST_F(ScanDialogTest, CancelKeepsTheRowsFound)
{
    // the scan stops after the address under way: cancelled at the second
    // answer, two rows stay
    dlg.Scanner().setBatchSize(1);
    std::atomic<int> answers{0};
    QObject::connect(&dlg.Scanner(), &LanScanner::hostFound, &dlg.Scanner(), [this, &answers] {
        if (++answers == 2)
            dlg.Scanner().cancel();
    }, Qt::DirectConnection);
    scan("120", "130");
    EXPECT_EQ(rows(), QStringList({"127.0.0.120", "127.0.0.121"}));
    EXPECT_FALSE(dlg.Scanning());
    EXPECT_EQ(dlg.Start->text(), "Suche");

    // the Start button cancels: told at once, the rows found stay
    dlg.Von->setText("120");
    dlg.Bis->setText("130");
    // The second click cancels the running scan. The third arrives before that scan has ended and
    // must start nothing. The rows left are expected to be a prefix of the full list, however far
    // the scan got.
    dlg.StartClick();
    dlg.StartClick();
    EXPECT_EQ(dlg.Info->text(), "Scanning canceled!");
    EXPECT_FALSE(dlg.Scanning());
    // Search again before the cancelled scan has ended: nothing starts, and
    // the busy cursor goes when that scan ends
    dlg.StartClick();
    EXPECT_FALSE(dlg.Scanning());
    dlg.Scanner().waitForEnd();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const QStringList found = rows();
    const QStringList all{"127.0.0.120", "127.0.0.121", "127.0.0.122", "127.0.0.123", "127.0.0.124",
                          "127.0.0.126", "127.0.0.128", "127.0.0.129", "127.0.0.130"};
    EXPECT_EQ(found, all.mid(0, found.size()));
}

// Without a local address Start shows one prompt and does not scan.
TEST_F(ScanDialogTest, NoLocalAddressAndNoIcmpAreTold)
{
    dlg.LocalAddress = QString();
    dlg.FormShow();
    dlg.StartClick();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].text.startsWith("Keine Locale IP-Adresse gefunden!"));
    EXPECT_FALSE(dlg.Scanning());

    // without ICMP the user hears it once, not at every scan
    dlg.LocalAddress = QStringLiteral("127.0.0.125");
    dlg.FormShow();
    // Two scans without ICMP add a single prompt, so the total is two.
    dlg.setEchoFactory([] { return std::unique_ptr<IcmpEcho>(); });
    scan("120", "122");
    scan("120", "122");
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].text, platform::Text("NoIcmpScan"));
    EXPECT_TRUE(rows().isEmpty());
}

// OK follows the selection that TabelleClick reads: disabled with nothing selected, enabled with
// the first row selected, whose address is then returned.
TEST_F(ScanDialogTest, OkNeedsASelectedRow)
{
    scan("120", "122");
    dlg.Tabelle->clearSelection();
    dlg.TabelleClick();
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    EXPECT_EQ(dlg.SelectedAddress(), "");
    dlg.Tabelle->topLevelItem(0)->setSelected(true);
    dlg.TabelleClick();
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    EXPECT_EQ(dlg.SelectedAddress(), "127.0.0.120");
}

TEST_F(ScanDialogTest, TraceRouteStopsAtTheTarget)
{
    EXPECT_FALSE(dlg.TraceArmed());
    // A double click on the label arms the trace.
    dlg.Label3DblClick();
    EXPECT_TRUE(dlg.TraceArmed());
    LanScanner &scanner = dlg.Scanner();
    QSignalSpy notFound(&scanner, &LanScanner::targetNotFound);
    scanner.startTrace(QStringLiteral("my-corvion"), TraceHopLimit, 2000);
    scanner.waitForEnd();
    // on loopback the first hop is the target itself
    ASSERT_EQ(rows(), QStringList({"127.0.0.129"}));
    EXPECT_EQ(dlg.Tabelle->topLevelItem(0)->text(2), "64/1");
    scanner.startTrace(QStringLiteral("no-such-host"), TraceHopLimit, 200);
    scanner.waitForEnd();
    EXPECT_EQ(notFound.count(), 1);
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().text, "no-such-host not found");
}

} // namespace
