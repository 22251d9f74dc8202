/*
 * Checks the EPG text helpers. It covers turning epoch seconds into local date and time strings,
 * reading start and end from an E line, and pulling one event out of a now/next reply. It also
 * covers deciding whether that reply may set the channel label, handling a channel-switch reply,
 * and splitting a schedule reply into events. The suite pins the time zone to UTC and the default
 * locale to German, so expected strings do not depend on the machine. Every reply is built by hand
 * from the two fixed times.
 */
#include "tunerview/epg_entries.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// 2026-12-13 20:15 and 23:50 UTC.
constexpr qint64 At2015 = 1797192900;
// This is 12900 seconds after At2015; adding 1200 crosses midnight to 00:10.
constexpr qint64 At2350 = 1797205800;

class EpgTexts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // setenv comes before tzset so the C library re-reads TZ; under UTC the local times equal
        // the times named for the constants.
        setenv("TZ", "UTC", 1);
        tzset();
        // The German short date puts the day before the month, which the "13.12." prefix checks
        // rely on.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // Restores the system locale; TZ keeps the value set above.
    static void TearDownTestSuite() { QLocale::setDefault(QLocale::system()); }
};

// Returns only the date part, to compare with what the parsers fill in.
QString dateOf(qint64 t)
{
    return FormatEpochTime(t).date;
}

QString eLine(const QString &text)
{
    // The prefix is six characters, so the text passed in starts at the line's 7th character, as
    // the ParseEventTimes cases expect.
    return "215-E " + text;
}

// A now/next reply as VDR sends it: C, E, the given event lines, X, V, e, c, end.
QStringList nowNextReply(const QStringList &eventLines)
{
    // This event runs 5400 s from 20:15, so every parsed now/next event ends at 21:45.
    QStringList reply{"215-C S19.2E-1-1019-10301 Das Erste HD", eLine(QString("9001 %1 5400 0 0").arg(At2015))};
    reply << eventLines;
    reply << "215-X 5 0B deu HD 16:9" << "215-V 1797192900" << "215-e" << "215-c" << "215 End of EPG data";
    return reply;
}

} // namespace

TEST_F(EpgTexts, FormatEpochTimeGivesLocalDayAndTwentyFourHourTime)
{
    EXPECT_EQ(FormatEpochTime(At2015).time, "20:15");
    // Compared with Qt's own short format for the same day instead of a fixed string.
    EXPECT_EQ(FormatEpochTime(At2015).date, QLocale().toString(QDate(2026, 12, 13), QLocale::ShortFormat));
    EXPECT_TRUE(dateOf(At2015).startsWith("13.12.")) << dateOf(At2015).toStdString();
    // 23:50 plus 1200 s is 00:10, and the date moves on by one day.
    EXPECT_EQ(FormatEpochTime(At2350 + 1200).time, "00:10");
    EXPECT_TRUE(dateOf(At2350 + 1200).startsWith("14.12."));
}

TEST_F(EpgTexts, EventTimesFromTheEventLine)
{
    struct Case
    {
        QString text; // the E line from its 7th character
        qint64 start;
        QString startTime, endTime;
        qint64 end;
    };
    const QList<Case> cases = {
        // id, start, duration and two more fields: start to start + duration
        {QString("4711 %1 5400 0 0").arg(At2015), At2015, "20:15", "21:45", At2015 + 5400},
        {QString("4711 %1 5400").arg(At2015), At2015, "20:15", "21:45", At2015 + 5400},
        // past midnight: the end date is the next day
        {QString("4711 %1 1200 0 0").arg(At2350), At2350, "23:50", "00:10", At2350 + 1200},
        // without a duration the event ends where it starts
        {QString("4711 %1").arg(At2015), At2015, "20:15", "20:15", At2015},
        {"", 0, "00:00", "00:00", 0},
    };
    // An empty text reads as epoch 0, which under UTC gives 00:00 for both times.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EPG_ENTRY e;
        ParseEventTimes(c.text, e);
        EXPECT_EQ(e.startTime, c.startTime);
        EXPECT_EQ(e.endTime, c.endTime);
        EXPECT_EQ(e.startDate, dateOf(c.start));
        EXPECT_EQ(e.endDate, dateOf(c.end));
    }
}

TEST_F(EpgTexts, ParseNowNextReadsTheEventOfTheReply)
{
    struct Case
    {
        const char *name;
        QStringList reply;
        QString title, description, startTime;
    };
    // Short text and description are joined with a newline. A short text alone keeps its trailing
    // newline, a description alone gets none, and "|" stays in the text.
    const QList<Case> cases = {
        {"title, short text and description",
         nowNextReply({"215-T Tagesschau", "215-S Nachrichten", "215-D Die Themen des Tages.|Wetter"}), "Tagesschau",
         "Nachrichten\nDie Themen des Tages.|Wetter", "20:15"},
        {"without short text", nowNextReply({"215-T Tatort", "215-D Ein Fall."}), "Tatort", "Ein Fall.", "20:15"},
        // the component line after the title is not a description
        {"title only", nowNextReply({"215-T Film"}), "Film", "", "20:15"},
        {"short text only", nowNextReply({"215-T Film", "215-S Teil 2"}), "Film", "Teil 2\n", "20:15"},
        {"three lines: no event",
         {"215-C S19.2E-1-1019-10301 Das Erste HD", eLine(QString("1 %1 60").arg(At2015)), "215 End of EPG data"},
         "", "", ""},
        {"error reply", {"550 No schedule found"}, "", "", ""},
        {"empty reply", {}, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EPG_ENTRY e = ParseNowNext(c.reply);
        EXPECT_EQ(e.title, c.title);
        EXPECT_EQ(e.description, c.description);
        EXPECT_EQ(e.startTime, c.startTime);
        // Parsed replies end at 21:45; replies without an event leave both times empty.
        EXPECT_EQ(e.endTime, c.startTime.isEmpty() ? "" : "21:45");
        // flag stays 0 in every case, event or not.
        EXPECT_EQ(e.flag, 0);
    }
}

TEST_F(EpgTexts, NowNextNamesTheChannelOnlyWhenTheLabelShowsNone)
{
    // The name is the C line's text after its channel id.
    EXPECT_EQ(NowNextChannelName(nowNextReply({"215-T X"})), "Das Erste HD");
    // A three-line reply gives no name.
    EXPECT_EQ(NowNextChannelName({"215-C S19.2E-1-1019-10301 Das Erste HD", "215-E 1 2 3", "215 End"}), "");

    struct Case
    {
        int switchMode;
        QString label;
        bool sets;
    };
    // Under switch mode 0, a label that already shows a channel number keeps the now/next reply
    // from setting it. Placeholders, blank labels and empty labels are replaced, and mode 1 sets
    // even a numbered label.
    const QList<Case> cases = {
        {0, " 7 Das Erste HD", false}, {1, " 7 Das Erste HD", true}, {0, " ...", true},
        {0, " Videofile", true},       {0, "   ", true},               {0, "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NowNextSetsChannelLabel(c.switchMode, c.label), c.sets) << c.label.toStdString();
}

TEST_F(EpgTexts, ChanReplyHandling)
{
    struct Case
    {
        const char *name;
        QStringList reply;
        int before;
        bool hadArgument;
        bool handled;
        QString label;
        int after;
    };
    // A 250 reply gives a space plus the reply text as label and takes its leading number as the
    // channel. A 550 after a request with an argument shows " ..." and keeps the channel; without
    // an argument it shows the error text. An empty reply is not handled.
    const QList<Case> cases = {
        {"start-up question", {"250 7 Das Erste HD"}, 0, false, true, " 7 Das Erste HD", 7},
        {"switch", {"250 12 ZDF"}, 7, true, true, " 12 ZDF", 12},
        {"unknown channel, with argument", {"550 Undefined channel \"9999\""}, 7, true, true, " ...", 7},
        {"error, without argument", {"550 Undefined channel"}, 7, false, true, " Undefined channel", 7},
        {"empty reply changes nothing", {}, 7, true, false, "", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChanOutcome o = HandleChanReply(c.reply, c.before, c.hadArgument);
        EXPECT_EQ(o.handled, c.handled);
        EXPECT_EQ(o.currentChannel, c.after);
        if (c.handled) {
            EXPECT_EQ(o.channelLabel, c.label);
            // The protocol line echoes the first reply line after "RET: ".
            EXPECT_EQ(o.protocolLine, "RET: " + c.reply.first());
        }
    }
}

TEST_F(EpgTexts, ScheduleHasOneEntryPerEventUpToTheClosingLine)
{
    // Lines before the first E line belong to no event, and "215-e" closes the open event. Nothing
    // after the "215 End" line is read.
    const QStringList reply = {
        "215-C S19.2E-1-1019-10301 Das Erste HD",
        "215-T stray title before any event",
        eLine(QString("1 %1 900 0 0").arg(At2015)),
        "215-T Tagesschau",
        "215-S Nachrichten",
        "215-D Themen",
        "215-e",
        eLine(QString("2 %1 5400 0 0").arg(At2015 + 900)),
        "215-T Tatort",
        "215-D Ein Fall für zwei",
        "215-X 5 0B deu",
        "215-e",
        eLine(QString("3 %1 1200 0 0").arg(At2350)),
        "215-T Nachtmagazin",
        "215-e",
        "215-c",
        "215 End of EPG data",
        eLine(QString("4 %1 60").arg(At2015)), // after the closing line
    };
    const QVector<EPG_ENTRY> events = ParseScheduleEvents(reply);
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].title, "Tagesschau");
    // In a schedule every S and D line ends with a newline, unlike the now/next description.
    EXPECT_EQ(events[0].description, "Nachrichten\nThemen\n");
    EXPECT_EQ(events[0].startTime, "20:15");
    // 900 s after 20:15.
    EXPECT_EQ(events[0].endTime, "20:30");
    EXPECT_EQ(events[1].title, "Tatort");
    EXPECT_EQ(events[1].description, "Ein Fall für zwei\n"); // only its D text
    EXPECT_EQ(events[1].startTime, "20:30");
    // The third event ends after midnight, so its end date is the next day's.
    EXPECT_EQ(events[2].endTime, "00:10");
    EXPECT_EQ(events[2].endDate, dateOf(At2350 + 1200));
    EXPECT_TRUE(events[2].description.isEmpty());

    EXPECT_TRUE(ParseScheduleEvents({"550 No schedule found"}).isEmpty());
    EXPECT_TRUE(ParseScheduleEvents({}).isEmpty());
}
