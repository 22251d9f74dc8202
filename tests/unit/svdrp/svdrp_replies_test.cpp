/*
 * Tests the parsers for SVDRP replies: the table of command words, single reply lines with their
 * three-digit code and continuation mark, LSTC channel lines, LSTE EPG blocks, LSTT timer lines
 * and the CHAN reply. Each parser takes text lines already split from the connection. For error
 * replies, end markers and blank input it returns nothing or an empty list instead of failing.
 */
#include "svdrp/svdrp_commands.h"
#include "svdrp/svdrp_replies.h"

#include <gtest/gtest.h>

#include <array>

TEST(SvdrpCommandTable, CodesMapToTheirWords)
{
    // Codes 0 to 12 map to these words. LSTE appears both at code 1 and at code 12, so two codes
    // send the same command.
    const QStringList words = {"LSTC", "LSTE", "LSTT", "LSTR", "CHAN", "NEWT", "MODT",
                               "DELT", "HITK", "GRAB", "STAT", "SCAN", "LSTE"};
    for (int code = 0; code < SvdrpCommandCount; ++code)
        EXPECT_EQ(SvdrpCommandWord(code), words[code]) << code;
    EXPECT_TRUE(SvdrpCommandWord(-1).isEmpty());
    EXPECT_TRUE(SvdrpCommandWord(13).isEmpty());
}

TEST(SvdrpReplyLine, CodeContinuationAndText)
{
    struct Case
    {
        QString line;
        bool valid;
        int code;
        bool continued;
        QString text;
    };
    const QList<Case> cases = {
        {"250-1 Das Erste", true, 250, true, "1 Das Erste"},
        {"250 3 arte", true, 250, false, "3 arte"},
        {"550 Unknown channel", true, 550, false, "Unknown channel"},
        {"215-", true, 215, true, ""},
        {"221", true, 221, false, ""},
        {"#END", false, 0, false, ""},
        {"", false, 0, false, ""},
        {"25x ok", false, 0, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const auto r = ParseSvdrpReplyLine(c.line);
        ASSERT_EQ(r.has_value(), c.valid);
        if (!r)
            continue;
        EXPECT_EQ(r->code, c.code);
        EXPECT_EQ(r->continued, c.continued);
        EXPECT_EQ(r->text, c.text);
    }
}

TEST(SvdrpLstc, ChannelLinesGiveNumberNamesAndIds)
{
    const auto c = ParseLstcLine(
        "250-27 n-tv,ntv;RTL World:12187:HC34M2O0S0:S19.2E:27500:3327=2:3328=deu@3:0:0:12090:1:1089:0");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->number, 27);
    EXPECT_EQ(c->nameField, "n-tv,ntv;RTL World");
    EXPECT_EQ(c->name, "n-tv");
    EXPECT_EQ(c->shortName, "ntv");
    EXPECT_EQ(c->provider, "RTL World");
    EXPECT_EQ(c->source, "S19.2E");
    EXPECT_EQ(c->fields.size(), 13);
    EXPECT_EQ(c->fields[1], "12187");
    EXPECT_EQ((std::array{c->sid, c->nid, c->tid, c->rid}), (std::array{12090, 1, 1089, 0}));
    // The channel id joins source, nid, tid and sid with dashes: S19.2E, 1, 1089 and 12090 give
    // S19.2E-1-1089-12090.
    EXPECT_EQ(c->channelId(), "S19.2E-1-1089-12090");

    // A '|' in the name becomes a colon, which the field separator would otherwise cut. With no
    // comma there is no short name, and nameField keeps the raw text.
    const auto piped = ParseLstcLine(QStringLiteral("250 3 Sender|Zwei HD;Anbieter:11953:H:S19.2E:27500:0:0:0:0:7:1:2:0"));
    ASSERT_TRUE(piped);
    EXPECT_EQ(piped->name, "Sender:Zwei HD");
    EXPECT_TRUE(piped->shortName.isEmpty());
    EXPECT_EQ(piped->nameField, "Sender|Zwei HD;Anbieter");

    for (const QString &bad : {QStringLiteral("550 No channels defined"), QStringLiteral("#END"), QString()})
        EXPECT_FALSE(ParseLstcLine(bad)) << bad.toStdString();
}

TEST(SvdrpLste, BlocksOfChannelsAndEvents)
{
    // C opens a channel with its id and name, and c closes it. E opens an event with its id, start
    // and duration, T, S and D give title, short text and description, a V line sets hasVps, and e
    // closes the event. A T before any E creates no event, and lines after the final 215 line are
    // not read.
    const QStringList reply = {
        "215-C S19.2E-1-1019-10301 Das Erste HD",
        "215-T orphan title before any event",
        "215-E 4711 1797184800 5400 4E 7",
        "215-T Tagesschau",
        "215-S Nachrichten",
        "215-D Erste Zeile|zweite Zeile",
        "215-G 20",
        "215-X 2 03 deu Stereo",
        "215-V 1797184800",
        "215-e",
        "215-E 4712 1797190200 900",
        "215-T Wetter",
        "215-e",
        "215-c",
        "215-C S19.2E-1-1011-11110 ZDF HD",
        "215-E 99 1797184800 3600 4E 2",
        "215-T heute",
        "215-e",
        "215-c",
        "215 End of EPG data",
        "215-E 5 1 1",
    };
    const auto channels = ParseLsteReply(reply);
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[0].channelId, "S19.2E-1-1019-10301");
    EXPECT_EQ(channels[0].source, "S19.2E");
    EXPECT_EQ(channels[0].channelName, "Das Erste HD");
    ASSERT_EQ(channels[0].events.size(), 2);
    const SvdrpEpgEvent &e = channels[0].events[0];
    EXPECT_EQ(e.eventId, 4711u);
    EXPECT_EQ(e.start, 1797184800);
    EXPECT_EQ(e.duration, 5400);
    EXPECT_EQ(e.title, "Tagesschau");
    EXPECT_EQ(e.shortText, "Nachrichten");
    // A '|' in a description is kept as is, unlike in channel names.
    EXPECT_EQ(e.description, "Erste Zeile|zweite Zeile");
    EXPECT_TRUE(e.hasVps);
    EXPECT_EQ(channels[0].events[1].title, "Wetter");
    EXPECT_EQ(channels[0].events[1].duration, 900);
    EXPECT_FALSE(channels[0].events[1].hasVps);
    ASSERT_EQ(channels[1].events.size(), 1);
    EXPECT_EQ(channels[1].events[0].title, "heute");
}

TEST(SvdrpLste, ErrorsAndNowRepliesWithoutChannel)
{
    EXPECT_TRUE(ParseLsteReply({"550 No schedule found"}).isEmpty());
    EXPECT_TRUE(ParseLsteReply({"#END"}).isEmpty());
    EXPECT_TRUE(ParseLsteReply({}).isEmpty());

    // A reply cut short keeps what came; events before any 'C' still count.
    const auto cut = ParseLsteReply({"215-E 1 1000 60", "215-T Rest", "#END"});
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut[0].channelId.isEmpty());
    ASSERT_EQ(cut[0].events.size(), 1);
    EXPECT_EQ(cut[0].events[0].start, 1000);
    EXPECT_EQ(cut[0].events[0].title, "Rest");
}

TEST(SvdrpLstt, TimerLinesWithDatesAndWeekdays)
{
    struct Case
    {
        QString line;
        int id, flags, channel;
        QDate date;
        QString weekdays;
        int start, stop, priority, lifetime;
        QString file, aux;
        int fields;
    };
    const QList<Case> cases = {
        {"250-1 1:7:2026-12-24:2015:2145:50:99:Tagesschau:", 1, 1, 7, QDate(2026, 12, 24), "", 2015, 2145, 50, 99,
         "Tagesschau", "", 9},
        {"250-12 0:3:MTWTF--:2000:2100:10:30:Serie|Folge:<epgsearch>x</epgsearch>", 12, 0, 3, QDate(), "MTWTF--",
         2000, 2100, 10, 30, "Serie|Folge", "<epgsearch>x</epgsearch>", 9},
        {"250 123 9:27:-----SS@2026-12-19:2330:0030:99:99:Nacht:a:b", 123, 9, 27, QDate(), "-----SS", 2330, 30, 99,
         99, "Nacht", "a:b", 9},
        {"250 4 1:5:2026-12-20:1000", 4, 1, 5, QDate(2026, 12, 20), "", 1000, 0, 0, 0, "", "", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const auto t = ParseLsttLine(c.line);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->id, c.id);
        EXPECT_EQ(t->flags, c.flags);
        // active() is true for any flags above zero, 9 included.
        EXPECT_EQ(t->active(), c.flags > 0);
        EXPECT_EQ(t->channel, c.channel);
        EXPECT_EQ(t->date, c.date);
        EXPECT_EQ(t->weekdays, c.weekdays);
        EXPECT_EQ(t->isWeekly(), !c.weekdays.isEmpty());
        EXPECT_EQ(t->start, c.start);
        EXPECT_EQ(t->stop, c.stop);
        EXPECT_EQ(t->priority, c.priority);
        EXPECT_EQ(t->lifetime, c.lifetime);
        EXPECT_EQ(t->file, c.file);
        EXPECT_EQ(t->aux, c.aux);
        EXPECT_EQ(t->fieldCount, c.fields);
    }
    // With a weekday mask and '@', the date after the '@' becomes firstDay.
    EXPECT_EQ(ParseLsttLine("250 123 9:27:-----SS@2026-12-19:2330:0030:99:99:Nacht:")->firstDay, QDate(2026, 12, 19));

    EXPECT_TRUE(ParseLsttReply({"550 No timers defined"}).isEmpty());
    EXPECT_TRUE(ParseLsttReply({"#END"}).isEmpty());
    // Continued and final 250 lines are both collected, in order.
    const auto timers = ParseLsttReply({"250-1 1:1:2026-12-24:2015:2145:50:99:A:", "250 2 1:2:2026-12-25:0900:1000:50:99:B:"});
    ASSERT_EQ(timers.size(), 2);
    EXPECT_EQ(timers[1].file, "B");
}

TEST(SvdrpChan, LeadingNumberOrNoChannel)
{
    struct Case
    {
        QString line;
        int number;
        QString name;
        QString text;
    };
    const QList<Case> cases = {
        {"250 7 Das Erste HD", 7, "Das Erste HD", "7 Das Erste HD"},
        {"250 27 arte", 27, "arte", "27 arte"},
        {"550 Unknown channel \"9999\"", 0, "", "Unknown channel \"9999\""},
        {"#END", 0, "", ""},
        {"", 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const SvdrpChanReply r = ParseChanReply(c.line);
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.text, c.text);
    }
}
