// Reading the channel list and one channel's guide, the row search of the
// current channel, logos and the time texts.
#include "guidedesk/channel_list.h"
#include "guidedesk/epg_entries.h"
#include "guidedesk/guide_connection.h"
#include "temp_folder.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

// The name ends at whichever of semicolon, bar or comma comes first, so a comma before a bar wins.
// A field that starts with a semicolon gives an empty name.
TEST(GuideChannelName, CutAtTheFirstOfSemicolonBarAndComma)
{
    const QList<std::pair<QString, QString>> cases = {
        {"Das Erste HD;ARD", "Das Erste HD"},
        {"n-tv,ntv;RTL", "n-tv"},
        {"Sky|Cinema HD;Sky", "Sky"},
        {"Sky Cinema,SkyC|x;Sky", "Sky Cinema"},
        {"arte", "arte"},
        {";Provider only", ""},
        {"", ""},
    };
    for (const auto &[field, name] : cases)
        EXPECT_EQ(CutChannelName(field), name) << field.toStdString();
}

// Lines are 250- continuations with a final 250 line. The colon fields are read by position: the
// source is the fourth, and the id joins the source with the eleventh, twelfth and tenth fields,
// giving S19.2E, 1, 1019 and 10301. Each id then adds the number and name, while each name entry
// is just number and name.
TEST(GuideChannelList, RowsIdsAndNamesInListOrder)
{
    const QStringList reply = {
        "250-1 Das Erste HD;ARD:11494:HC23M5O35P0S1:S19.2E:22000:5101=27:5102=deu@3:5104:0:10301:1:1019:0",
        "250-2 n-tv,ntv;RTL:12060:HC34M2S0:S19.2E:27500:1535=2:1536=deu@3:1539:0:12090:1:1089:0",
        "250 7 BR Fernsehen Süd;ARD:11582:HC23M2S0:S13.0E:22000:201=2:202=deu@3:204:0:28107:1:1101:0",
    };
    const ChannelListReply r = ParseChannelListReply(reply);
    EXPECT_FALSE(r.failed);
    ASSERT_EQ(r.channels.size(), 3);
    EXPECT_EQ(r.channels[0].number, 1);
    EXPECT_EQ(r.channels[0].name, "Das Erste HD");
    EXPECT_EQ(r.channels[0].source, "S19.2E");
    EXPECT_EQ(r.channels[1].name, "n-tv");
    EXPECT_EQ(r.channels[2].number, 7);
    EXPECT_EQ(r.channels[2].name, "BR Fernsehen Süd");
    EXPECT_EQ(r.channels[2].source, "S13.0E");
    EXPECT_EQ(r.channelIds, QStringList({"S19.2E-1-1019-10301:1 Das Erste HD", "S19.2E-1-1089-12090:2 n-tv",
                                         "S13.0E-1-1101-28107:7 BR Fernsehen Süd"}));
    EXPECT_EQ(r.channelNames, QStringList({"1 Das Erste HD", "2 n-tv", "7 BR Fernsehen Süd"}));
}

// An error line, a cut-off marker or a line without a channel number each mark the read failed and
// keep the rows before it. An empty reply is not failed, so no notice follows.
TEST(GuideChannelList, ALineWithoutNumberEndsTheListAsFailed)
{
    const QString one = "250-1 Das Erste;ARD:11494:H:S19.2E:22000:1:2:3:0:10301:1:1019:0";
    struct Case
    {
        QStringList reply;
        int rows;
        bool failed;
    };
    const QList<Case> cases = {
        {{"550 No channels defined"}, 0, true},
        {{one, "#END"}, 1, true},                     // cut short
        {{one, "250-Kanal ohne Nummer", one}, 1, true}, // the rest is not read
        {{}, 0, false},                               // failed completely: nothing, no notice
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.join(" / ").toStdString());
        const ChannelListReply r = ParseChannelListReply(c.reply);
        EXPECT_EQ(r.channels.size(), c.rows);
        EXPECT_EQ(r.channelNames.size(), c.rows);
        EXPECT_EQ(r.failed, c.failed);
    }
}

// The search starts at row number-1, clamped to the last row, and steps back to row 0. For 27 it
// starts at row 19 (number 30) and reaches 27 at row 16. For 15 it starts at row 14 and then meets
// only 10 and below, so -1. Zero starts before row 0 and finds nothing.
TEST(GuideChannelRow, SearchStartsAtNumberMinusOneAndStepsBack)
{
    // 20 rows numbered with gaps: 1..10, then 21..30.
    QVector<int> numbers;
    for (int i = 1; i <= 10; ++i)
        numbers << i;
    for (int i = 21; i <= 30; ++i)
        numbers << i;
    const auto at = [&](int row) { return numbers[row]; };
    EXPECT_EQ(FindChannelRow(numbers.size(), at, 27), 16); // beyond the rows: from the last one
    EXPECT_EQ(FindChannelRow(numbers.size(), at, 1), 0);   // the first row is examined too
    EXPECT_EQ(FindChannelRow(numbers.size(), at, 10), 9);
    EXPECT_EQ(FindChannelRow(numbers.size(), at, 15), -1);
    EXPECT_EQ(FindChannelRow(numbers.size(), at, 0), -1);
    EXPECT_EQ(FindChannelRow(0, at, 1), -1);
}

// Keys are lower case with spaces and punctuation removed and a bracketed suffix cut off. Umlauts
// stay while ß and accented letters are dropped, and keys are cut to 63 characters. The file is
// the key plus .bmp under the Senderlogos/TV folder, or empty when no such file exists.
TEST(GuideChannelLogo, KeyAndFile)
{
    const QList<std::pair<QString, QString>> keys = {
        {"Das Erste", "daserste"},
        {"ProSieben (Austria)", "prosieben"},
        {"Sat.1", "sat1"},
        {"n-tv,ntv", "ntv"},
        {"Bayerisches Fernsehen Süd", "bayerischesfernsehensüd"},
        {"Weiß TV", "weitv"},
        {"Café Été", "caft"},
        {QString(70, 'a'), QString(63, 'a')},
    };
    for (const auto &[name, key] : keys)
        EXPECT_EQ(ChannelLogoKey(name), key) << name.toStdString();

    TempFolder folder;
    const QString programFolder = folder.path() + "/";
    QDir().mkpath(programFolder + "Senderlogos/TV");
    folder.write("Senderlogos/TV/daserste.bmp", "BM");
    EXPECT_EQ(ChannelLogoFile(programFolder, "Das Erste"), programFolder + "Senderlogos/TV/daserste.bmp");
    EXPECT_TRUE(ChannelLogoFile(programFolder, "ZDF").isEmpty());
}

// The first id may carry one extra dash-separated part, but a longer last number is no match. An
// empty second id never matches.
TEST(GuideChannelId, LsteIdMayCarryTheRid)
{
    EXPECT_TRUE(SameChannelId("S19.2E-1-1019-10301", "S19.2E-1-1019-10301"));
    EXPECT_TRUE(SameChannelId("S19.2E-1-1019-10301-5", "S19.2E-1-1019-10301"));
    EXPECT_FALSE(SameChannelId("S19.2E-1-1019-103011", "S19.2E-1-1019-10301"));
    EXPECT_FALSE(SameChannelId("S19.2E-1-1011-11110", "S19.2E-1-1019-10301"));
    EXPECT_FALSE(SameChannelId("S19.2E-1-1019-10301", ""));
}

namespace {
// Local wall time in seconds, so the expectations below hold whatever the machine's time zone.
qint64 localEpoch(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi)).toSecsSinceEpoch();
}
} // namespace

// E gives id, start seconds and duration, so 5400 s after 20:15 ends at 21:45. S and D each add a
// line to the description with the bar kept, and V sets VPS. A T line before any E and the unknown
// X line are ignored. The second event runs 3600 s from 23:30 into the next day and year.
TEST(GuideEpg, EventsWithTextsVpsAndRealDates)
{
    const qint64 first = localEpoch(2026, 12, 13, 20, 15);
    const qint64 late = localEpoch(2031, 1, 2, 23, 30); // a year a two-digit text would misread
    const QStringList reply = {
        "215-C S19.2E-1-1019-10301 Das Erste HD",
        "215-T before any event",
        "215-E 100 " + QString::number(first) + " 5400 4E 7",
        "215-T Tatort",
        "215-S Kriminalfilm",
        "215-D Ein Fall für Grüße|zweite Zeile",
        "215-V " + QString::number(first),
        "215-X something else",
        "215-e",
        "215-E 101 " + QString::number(late) + " 3600",
        "215-T Nachtcafé",
        "215-e",
        "215-c",
        "215 End of EPG data",
    };
    const ChannelEpgReply r = ParseChannelEpgReply(reply);
    EXPECT_EQ(r.channelId, "S19.2E-1-1019-10301");
    ASSERT_EQ(r.entries.size(), 2);
    const EPG_ENTRY &e = r.entries[0];
    EXPECT_EQ(e.start, QDateTime(QDate(2026, 12, 13), QTime(20, 15)));
    EXPECT_EQ(e.end, QDateTime(QDate(2026, 12, 13), QTime(21, 45)));
    EXPECT_EQ(e.startTime(), "20:15");
    EXPECT_EQ(e.endTime(), "21:45");
    EXPECT_EQ(e.title, "Tatort");
    EXPECT_EQ(e.description, "Kriminalfilm\nEin Fall für Grüße|zweite Zeile\n");
    EXPECT_EQ(e.VPS, 1);
    EXPECT_EQ(e.flag, 0);
    const EPG_ENTRY &n = r.entries[1];
    EXPECT_EQ(n.title, "Nachtcafé");
    EXPECT_EQ(n.VPS, 0);
    EXPECT_TRUE(n.description.isEmpty());
    EXPECT_EQ(n.start.date(), QDate(2031, 1, 2));
    EXPECT_EQ(n.end, QDateTime(QDate(2031, 1, 3), QTime(0, 30))); // across midnight and the year
    EXPECT_EQ(n.endDate(), QLocale().toString(QDate(2031, 1, 3), QLocale::ShortFormat));
}

// An error line, a title without an event, or an empty reply give no entries. A reply ending at
// #END keeps the events read so far.
TEST(GuideEpg, RepliesWithoutEvents)
{
    const QList<QStringList> replies = {
        {"550 No schedule found"},
        {"215-C S19.2E-1-1019-10301 Das Erste HD", "215-T orphan", "215 End of EPG data"},
        {},
    };
    for (const QStringList &reply : replies)
        EXPECT_TRUE(ParseChannelEpgReply(reply).entries.isEmpty()) << reply.join(" / ").toStdString();

    // A reply cut short keeps the events read so far.
    const QStringList cut = {"215-C S19.2E-1-1019-10301 Das Erste HD", "215-E 1 1797184800 60", "215-T Eins",
                             "#END"};
    const ChannelEpgReply r = ParseChannelEpgReply(cut);
    ASSERT_EQ(r.entries.size(), 1);
    EXPECT_EQ(r.entries[0].title, "Eins");
}

// Whole minutes elapsed are divided by whole minutes of duration, with the fraction dropped: 1 of
// 3 gives 33, and 30 of 60 across midnight gives 50. An end not after the start gives 0.
TEST(GuideEpg, RunningProgressToTheMinute)
{
    const QDate day(2026, 12, 13);
    const auto at = [&](int h, int m, int s = 0) { return QDateTime(day, QTime(h, m, s)); };
    struct Case
    {
        QDateTime now, start, end;
        int percent;
    };
    const QList<Case> cases = {
        {at(21, 0), at(20, 15), at(21, 45), 50},
        {at(21, 0, 59), at(20, 15), at(21, 45), 50}, // seconds do not count
        {at(20, 15), at(20, 15), at(21, 45), 0},
        {at(21, 45), at(20, 15), at(21, 45), 100},
        {at(20, 16), at(20, 15), at(20, 18), 33},    // the fraction is dropped
        {at(21, 0), at(21, 0), at(21, 0), 0},        // end not after start
        {at(21, 0), at(21, 0), at(20, 0), 0},
        {QDateTime(day.addDays(1), QTime(0, 15)), at(23, 45), QDateTime(day.addDays(1), QTime(0, 45)), 50},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunningProgress(c.now, c.start, c.end), c.percent) << c.now.toString().toStdString();
}

// The done echo follows a semicolon, and a command already ending in one does not get a second.
TEST(GuideShellLine, TheDoneEchoIsAppendedOnce)
{
    EXPECT_EQ(GuideConnection::ShellLine("rm /tmp/vdr.standby"), "rm /tmp/vdr.standby; echo \">>> DONE <<<\";");
    EXPECT_EQ(GuideConnection::ShellLine("cd /tmp;"), "cd /tmp; echo \">>> DONE <<<\";");
}

// The running entry is the first whose end lies after now, so at 19:00 the first has just ended.
// When all have ended, or when none has ended yet, it is row 0, and an empty guide gives -1.
TEST(GuideEpg, TheRunningEventIsTheFirstThatHasNotEnded)
{
    const QDate day(2026, 12, 13);
    const auto entry = [&](int h, int m, int minutes) {
        EPG_ENTRY e;
        e.start = QDateTime(day, QTime(h, m));
        e.end = e.start.addSecs(minutes * 60);
        return e;
    };
    const QVector<EPG_ENTRY> guide = {entry(17, 0, 120), entry(19, 0, 75), entry(20, 15, 90)};
    const auto at = [&](int h, int m) { return QDateTime(day, QTime(h, m)); };
    EXPECT_EQ(RunningEntry(guide, at(16, 0)), 0);  // nothing begun: the first
    EXPECT_EQ(RunningEntry(guide, at(18, 59)), 0);
    EXPECT_EQ(RunningEntry(guide, at(19, 0)), 1);  // the first has ended
    EXPECT_EQ(RunningEntry(guide, at(21, 0)), 2);
    EXPECT_EQ(RunningEntry(guide, at(23, 0)), 0);  // all over: the first
    EXPECT_EQ(RunningEntry({}, at(21, 0)), -1);
}
