// The engine, the worker thread and the reply parsers against the simulated
// receiver's real VDR (seeded with channels.conf, a guide and timers).
#include "simulated_receiver.h"
#include "svdrp/svdrp_commands.h"
#include "svdrp/svdrp_replies.h"

#include "platform/box_names.h"
#include "platform/wait.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The engine's tick length in milliseconds; Ample is passed as the tick count to every command
// started here.
constexpr int TickMs = 20;
constexpr int Ample = 500; // ticks: ten seconds

// One SimulatedReceiver is shared by every test in the suite and lives from SetUpTestSuite to
// TearDownTestSuite, so a channel switch or timer made in one test is still there in the next.
// Each test gets a fresh engine that SetUp points at it.
class VdrFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { receiver_ = new SimulatedReceiver(); }
    static void TearDownTestSuite()
    {
        delete receiver_;
        receiver_ = nullptr;
    }

    void SetUp() override
    {
        // If the receiver failed to start, each test stops here and shows the receiver's error.
        ASSERT_TRUE(receiver_->ok()) << receiver_->error().toStdString();
        engine.BoxAddress = receiver_->address();
        engine.BoxSvdrpPort = receiver_->svdrpPort();
        engine.setTickInterval(TickMs);
    }

    // Sends one command with the blocking form and returns its reply lines.
    QStringList send(int code, const QString &argument = QString())
    {
        QStringList reply;
        bool handled = false;
        // The handler captures the locals of this call by reference, which is why it is cleared at
        // the end of send before those locals go away.
        engine.setHandler(code, [&] {
            reply = engine.SvdrpReply;
            handled = true;
        });
        // With the blocking form the handler has already run when this returns, so handled can be
        // checked straight after it.
        engine.SendSvdrpCommand(code, argument, Ample);
        EXPECT_TRUE(handled) << SvdrpCommandWord(code).toStdString() << " " << argument.toStdString();
        EXPECT_FALSE(engine.CommandFailed) << engine.SvdrpErrors.join('\n').toStdString();
        engine.setHandler(code, nullptr);
        return reply;
    }

    // The fixture's channels.conf lines, group lines left out, in number order.
    static QList<QByteArray> fixtureChannels()
    {
        QFile file(SimulatedReceiver::scriptsFolder() + "/fixtures/vdr/channels.conf");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines;
        // Splitting on '\n' leaves an empty piece after the final newline; the isEmpty check drops
        // it.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty() && !line.startsWith(':'))
                lines.append(line);
        }
        return lines;
    }

    static inline SimulatedReceiver *receiver_ = nullptr;
    SvdrpCommandEngine engine{1000};
};

// Parses the whole LSTT reply and returns the timer with the given id, or nullopt if there is
// none.
std::optional<SvdrpTimerLine> findTimer(const QStringList &lstt, int id)
{
    for (const SvdrpTimerLine &t : ParseLsttReply(lstt)) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

} // namespace

TEST_F(VdrFixture, ChannelListMatchesTheReceiversChannelsConf)
{
    const QStringList reply = send(SvdrpLstc);
    const QList<QByteArray> expected = fixtureChannels();
    ASSERT_EQ(reply.size(), expected.size());
    for (int i = 0; i < reply.size(); ++i) {
        SCOPED_TRACE(reply[i].toStdString());
        const auto channel = ParseLstcLine(reply[i]);
        ASSERT_TRUE(channel);
        EXPECT_EQ(channel->number, i + 1);
        const QList<QByteArray> fields = expected[i].split(':');
        EXPECT_EQ(channel->nameField, DecodeBoxText(fields[0]));
        EXPECT_EQ(channel->source, QString::fromLatin1(fields[3]));
        // The expected channel id joins fields 3, 10, 11 and 9 of the channels.conf line, in that
        // order, with '-'.
        EXPECT_EQ(channel->channelId(), QStringLiteral("%1-%2-%3-%4")
                                            .arg(QString::fromLatin1(fields[3]), QString::fromLatin1(fields[10]),
                                                 QString::fromLatin1(fields[11]), QString::fromLatin1(fields[9])));
        // The fourth character marks framing: '-' on every line except the last, which has ' '.
        EXPECT_EQ(reply[i].at(3), i + 1 < reply.size() ? QChar('-') : QChar(' '));
    }
    // Non-ASCII names arrive decoded.
    EXPECT_TRUE(std::any_of(reply.begin(), reply.end(), [](const QString &l) { return l.contains(u"S\u00FCd"); }));
}

// The checks in this test depend on each other: the query without an argument expects channel 3
// only because the switch just before it succeeded.
TEST_F(VdrFixture, ChanSwitchesAsksAndRefuses)
{
    const SvdrpChanReply switched = ParseChanReply(send(SvdrpChan, "3").value(0));
    EXPECT_EQ(switched.number, 3);
    EXPECT_EQ(switched.name, "3sat");
    EXPECT_TRUE(engine.CommandHasArgument);

    const SvdrpChanReply asked = ParseChanReply(send(SvdrpChan).value(0));
    EXPECT_EQ(asked.number, 3);
    EXPECT_FALSE(engine.CommandHasArgument);

    const QStringList refused = send(SvdrpChan, "9999");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith('5')) << refused[0].toStdString();
    // A 5xx refusal parses to channel number 0.
    EXPECT_EQ(ParseChanReply(refused[0]).number, 0);
    EXPECT_EQ(ParseChanReply(send(SvdrpChan).value(0)).number, 3) << "a refused switch keeps the channel";
}

TEST_F(VdrFixture, GuideOfOneChannel)
{
    // LSTE with the argument "1" covers one channel, so the parser yields exactly one channel
    // block.
    const QStringList reply = send(SvdrpLste, "1");
    ASSERT_GT(reply.size(), 5);
    EXPECT_TRUE(reply.last().startsWith("215 ")) << reply.last().toStdString();
    const auto channels = ParseLsteReply(reply);
    ASSERT_EQ(channels.size(), 1);
    EXPECT_EQ(channels[0].channelId, "S19.2E-1-1019-10301");
    EXPECT_EQ(channels[0].source, "S19.2E");
    EXPECT_EQ(channels[0].channelName, "Das Erste HD");
    const auto &events = channels[0].events;
    ASSERT_GT(events.size(), 10);
    for (int i = 0; i < events.size(); ++i) {
        EXPECT_GT(events[i].duration, 0);
        EXPECT_FALSE(events[i].title.isEmpty());
        if (i > 0) {
            // Start times must strictly increase; equal starts fail as well.
            EXPECT_GT(events[i].start, events[i - 1].start) << "events in time order";
        }
    }
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const SvdrpEpgEvent &e) {
        return e.title == "Tatort" && e.shortText == "Kriminalfilm, Deutschland 2024" && e.duration == 90 * 60
            && e.description.startsWith("Tatort: ");
    }));
    EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                            [](const SvdrpEpgEvent &e) { return e.title == QStringLiteral("Nachtcaf\u00E9"); }));
}

TEST_F(VdrFixture, TimerLifeCycle)
{
    // The timer is placed three days ahead so that it lies in the future whenever the test runs.
    const QString day = QDate::currentDate().addDays(3).toString(Qt::ISODate);
    const QString timer = "1:2:" + day + QStringLiteral(":0930:1045:40:60:Probe Gr\u00FC\u00DFe:");
    const QStringList created = send(SvdrpNewt, timer);
    ASSERT_EQ(created.size(), 1);
    // The NEWT reply carries the new timer in the same layout as an LSTT line, which is where its
    // id comes from.
    const auto createdLine = ParseLsttLine(created[0]);
    ASSERT_TRUE(createdLine) << created[0].toStdString();
    const int id = createdLine->id;

    auto listed = findTimer(send(SvdrpLstt), id);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->active());
    EXPECT_EQ(listed->channel, 2);
    EXPECT_EQ(listed->date, QDate::currentDate().addDays(3));
    // Times given as "0930" and "1045" are parsed to the integers 930 and 1045.
    EXPECT_EQ((std::array{listed->start, listed->stop, listed->priority, listed->lifetime}),
              (std::array{930, 1045, 40, 60}));
    EXPECT_EQ(listed->file, QStringLiteral("Probe Gr\u00FC\u00DFe"));

    // MODT with "off" makes the timer inactive without removing it; DELT then removes it.
    const QStringList modified = send(SvdrpModt, QString::number(id) + " off");
    ASSERT_EQ(modified.size(), 1);
    EXPECT_TRUE(modified[0].startsWith("250 ")) << modified[0].toStdString();
    listed = findTimer(send(SvdrpLstt), id);
    ASSERT_TRUE(listed);
    EXPECT_FALSE(listed->active());

    const QStringList deleted = send(SvdrpDelt, QString::number(id));
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_TRUE(deleted[0].startsWith("250 ")) << deleted[0].toStdString();
    EXPECT_FALSE(findTimer(send(SvdrpLstt), id));

    // The seeded weekly timer reads as a weekday mask.
    const auto timers = ParseLsttReply(send(SvdrpLstt));
    // The weekly timer seeded in the fixture is listed with "MTWTF--" in its weekdays field.
    EXPECT_TRUE(std::any_of(timers.begin(), timers.end(), [](const SvdrpTimerLine &t) {
        return t.weekdays == "MTWTF--" && t.file == "Tagesschau" && t.start == 2000 && t.stop == 2015;
    }));
}

TEST_F(VdrFixture, KeyAndDiskStatus)
{
    const QStringList key = send(SvdrpHitk, "Menu");
    ASSERT_EQ(key.size(), 1);
    const auto keyLine = ParseSvdrpReplyLine(key[0]);
    ASSERT_TRUE(keyLine);
    EXPECT_EQ(keyLine->code, 250);
    EXPECT_TRUE(keyLine->text.contains("Menu")) << key[0].toStdString();

    const QStringList disk = send(SvdrpStat, "disk");
    ASSERT_EQ(disk.size(), 1);
    // The disk status is one line with two megabyte figures and a percentage.
    EXPECT_TRUE(QRegularExpression("^250 \\d+MB \\d+MB \\d+%$").match(disk[0]).hasMatch()) << disk[0].toStdString();
}

// LSTE is started from CHAN's handler, and LSTT earlier from LSTC's handler, yet the expected
// order has LSTE before LSTT.
TEST_F(VdrFixture, ChannelListChainRunsInOrder)
{
    // The channel list's follow-ups: current channel, its guide, then timers.
    QList<int> order;
    QList<int> guideChannel;
    engine.setHandler(SvdrpLstc, [&] {
        order << SvdrpLstc;
        engine.StartSvdrpCommand(SvdrpChan, QString(), Ample);
        engine.StartSvdrpCommand(SvdrpLstt, QString(), Ample);
    });
    engine.setHandler(SvdrpChan, [&] {
        order << SvdrpChan;
        const int number = ParseChanReply(engine.SvdrpReply.value(0)).number;
        guideChannel << number;
        engine.StartSvdrpCommand(SvdrpLste, QString::number(number), Ample);
    });
    engine.setHandler(SvdrpLste, [&] { order << SvdrpLste; });
    engine.setHandler(SvdrpLstt, [&] {
        order << SvdrpLstt;
        EXPECT_FALSE(ParseLsttReply(engine.SvdrpReply).isEmpty());
    });
    engine.SendSvdrpCommand(SvdrpLstc, QString(), Ample);
    // Waiting for ReplyCountdown to reach 0 as well makes sure no started command is still
    // outstanding once all four handlers have run.
    platform::WaitFor({.done = [&] { return order.size() == 4 && engine.ReplyCountdown == 0; },
                       .aborted = nullptr,
                       .disconnected = nullptr,
                       .timeoutMs = 20000});
    EXPECT_EQ(order, (QList<int>{SvdrpLstc, SvdrpChan, SvdrpLste, SvdrpLstt}));
    ASSERT_EQ(guideChannel.size(), 1);
    EXPECT_GT(guideChannel[0], 0);
    EXPECT_TRUE(engine.SvdrpErrors.isEmpty());
}
