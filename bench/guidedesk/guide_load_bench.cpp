// Time from request to filled view of Guidedesk's channel list and of one
// channel's guide, against the simulated receiver's VDR seeded with 1000
// channels and 7 days of guide for 200 of them:
//   guidedesk_load_bench [--runs N]
// Besides the whole path through the window's engine (the program's one-second
// tick), the exchange alone (a worker thread's round trip) and the reading
// and filling alone (the handler on a stored reply) are given.
#include "guidedesk/form1.h"
#include "guidedesk/guidedesk_texts.h"
#include "platform/prompts.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"
#include "platform/wait.h"
#include "simulated_receiver.h"
#include "svdrp/svdrp_commands.h"
#include "svdrp/svdrp_thread.h"
#include "temp_folder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Target total count: seed adds only the channels that the receiver does not already list.
constexpr int ChannelCount = 1000;
// The first 200 channels added by seed get a guide, and the rest have none.
constexpr int GuideChannels = 200;
constexpr int GuideDays = 7;
// 7 × 24 × 60 / 30 gives 336 events per guide channel.
constexpr int EventMinutes = 30;

// A plain SVDRP session for seeding: many commands on one connection.
class SeedSession
{
public:
    // Waits up to 5 s to connect, then requires the 220 greeting as the first final line.
    bool open(const QString &host, quint16 port)
    {
        socket_.connectToHost(host, port);
        return socket_.waitForConnected(5000) && reply().startsWith("220");
    }
    // Sends the lines and returns the last line of the reply.
    QByteArray send(const QByteArray &lines)
    {
        // All lines are written at once, but reading stops at the first final line. Each call
        // therefore carries one command; a PUTE data block counts as one.
        socket_.write(lines);
        return reply();
    }
    void close()
    {
        send("QUIT\r\n");
        socket_.disconnectFromHost();
    }

private:
    // SVDRP continuation lines have '-' as the fourth character, as in "250-...". They are skipped
    // until a line with a space there, or a line shorter than four characters, is returned. After
    // 60 s of silence it returns an empty array.
    QByteArray reply()
    {
        for (;;) {
            while (!socket_.canReadLine()) {
                if (!socket_.waitForReadyRead(60000))
                    return QByteArray();
            }
            const QByteArray line = socket_.readLine().trimmed();
            if (line.size() < 4 || line[3] != '-')
                return line;
        }
    }
    QTcpSocket socket_;
};

// existing is the row count the form already shows. For example, with 3 channels present, the loop
// adds 997, for i from 0 to 996.
bool seed(const SimulatedReceiver &receiver, int existing)
{
    SeedSession s;
    if (!s.open(receiver.address(), receiver.svdrpPort()))
        return false;
    QList<QByteArray> ids;
    for (int i = 0; existing + i < ChannelCount; ++i) {
        // The NEWC line puts sid in the SID field with NID 1 and TID 2000, so the channel's ID
        // reads S19.2E-1-2000-sid, as collected below.
        const int sid = 20000 + i;
        const QByteArray line = QStringLiteral("NEWC Kanal %1 Süd,K%1;Anbieter:%2:HC34M2S0:S19.2E:27500:%3=2:%4=deu@3:0:0:%5:1:2000:0\r\n")
                                    .arg(i).arg(10700 + i % 200).arg(100 + i % 7000).arg(200 + i % 7000).arg(sid)
                                    .toUtf8();
        if (!s.send(line).startsWith("250"))
            return false;
        if (ids.size() < GuideChannels)
            ids << "S19.2E-1-2000-" + QByteArray::number(sid);
    }
    // Half-hour events from an hour ago for a week.
    const qint64 from = (QDateTime::currentSecsSinceEpoch() / 1800) * 1800 - 3600;
    const int events = GuideDays * 24 * 60 / EventMinutes;
    // Event IDs keep counting across channels, so every seeded event has its own ID.
    quint32 eventId = 1;
    for (const QByteArray &id : ids) {
        // PUTE must be answered 354 before the data block is sent.
        QByteArray data = "PUTE\r\n";
        if (!s.send(data).startsWith("354"))
            return false;
        data = "C " + id + " Kanal\r\n";
        for (int e = 0; e < events; ++e) {
            // Consecutive 30-minute starts: from, from + 1800, from + 3600, and so on.
            const qint64 start = from + qint64(e) * EventMinutes * 60;
            data += "E " + QByteArray::number(eventId++) + ' ' + QByteArray::number(start) + ' '
                + QByteArray::number(EventMinutes * 60) + " 4E 1\r\n";
            data += "T Sendung " + QByteArray::number(e) + " – Grüße aus Köln\r\n";
            data += "S Folge " + QByteArray::number(e % 40) + "\r\n";
            data += "D " + QByteArray("Eine Beschreibung mit Umlauten: äöü ÄÖÜ ß. ").repeated(4) + "\r\n";
            data += "e\r\n";
        }
        // "c" closes the channel block and "." ends the data. VDR answers the whole block with one
        // 250 line.
        data += "c\r\n.\r\n";
        if (!s.send(data).startsWith("250"))
            return false;
    }
    s.close();
    return true;
}

// Returns the upper middle element for an even count, and -1 when there are no values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// One exchange on a worker thread: milliseconds to the delivery, and the reply.
double exchangeMs(const SimulatedReceiver &receiver, const QString &command, QStringList &reply)
{
    QObject owner;
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    auto *thread = new TVdrSvdrpThread(&owner, 1000);
    thread->SetSvdrpHost(receiver.address());
    thread->SetSvdrpPort(receiver.svdrpPort());
    thread->RequestText = command;
    thread->ResultTarget = &reply;
    thread->DoneFlag = &done;
    double ms = -1;
    // The connection is queued, so the lambda runs on this thread while WaitFor processes events.
    // That times the delivery here, not at the wait's next check.
    QObject::connect(thread, &TVdrSvdrpThread::Delivered, &owner, [&] { ms = clock.nsecsElapsed() / 1e6; },
                     Qt::QueuedConnection);
    thread->Resume();
    // If the wait times out, ms stays -1.
    platform::WaitFor({.done = [&] { return done; }, .aborted = nullptr, .disconnected = nullptr, .timeoutMs = 30000});
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is forced even if the environment names another platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"runs", "loads of each kind", "runs", "10"});
    parser.process(app);
    const int runs = std::max(1, parser.value("runs").toInt());

    SimulatedReceiver receiver;
    if (!receiver.ok()) {
        std::fprintf(stderr, "simulated receiver: %s\n", qPrintable(receiver.error()));
        return 1;
    }
    RegisterGuidedeskTexts();
    // Scripted prompts, an in-memory secret store and the receiver's own login keep the window
    // from asking for anything.
    platform::ScriptedPrompts prompts;
    platform::ScopedPrompts installed(&prompts);
    MemorySecretStore secrets;
    const ReceiverDefaults defaults{receiver.login(), receiver.password()};
    TempFolder folder;
    TForm1::Options options;
    options.programFolder = folder.path() + "/";
    // Address and SVDRP port are passed as the form's command-line arguments.
    options.arguments = {receiver.address(), QString::number(receiver.svdrpPort())};
    options.secrets = &secrets;
    options.defaults = &defaults;
    TForm1 form(options);

    // Waits up to 60 s for Engine->ReplyCountdown to reach 0, and is true only if it did.
    const auto idle = [&] {
        return platform::WaitFor({.done = [&] { return form.Engine->ReplyCountdown == 0; },
                                  .aborted = nullptr,
                                  .disconnected = nullptr,
                                  .timeoutMs = 60000})
            == platform::WaitResult::Done;
    };

    QElapsedTimer seeding;
    seeding.start();
    // The first load tells seed how many channels exist, so the total comes to ChannelCount.
    form.RequestChannelList();
    if (!idle() || !seed(receiver, form.CListe->topLevelItemCount())) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }
    std::printf("seeded %d channels, %d x %d days of guide (%d-minute events) in %.1f s\n", ChannelCount,
                GuideChannels, GuideDays, EventMinutes, seeding.elapsed() / 1000.0);

    // From the request to the moment the rows are in the view.
    const auto timeFill = [&](QTreeWidget *list, const std::function<void()> &request) {
        QElapsedTimer clock;
        double filled = -1;
        // Each rowsInserted overwrites filled. The wait ends once it is set, so the figure is the
        // last insertion seen before the wait returns.
        auto fillConnection = QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &form,
                                               [&] { filled = clock.nsecsElapsed() / 1e6; });
        clock.start();
        request();
        platform::WaitFor({.done = [&] { return filled >= 0; },
                           .aborted = nullptr,
                           .disconnected = nullptr,
                           .timeoutMs = 20000});
        // Disconnected before idle, so insertions after the wait no longer change the result.
        QObject::disconnect(fillConnection);
        // The next request starts only once the engine has no reply outstanding.
        idle();
        return filled;
    };

    std::vector<double> listTotal, listExchange, listFill, guideTotal, guideExchange, guideFill;
    int rows = 0, guideRows = 0;
    for (int i = 0; i < runs; ++i) {
        const double list = timeFill(form.CListe, [&] { form.RequestChannelList(); });
        if (list < 0) {
            std::fprintf(stderr, "the channel list was not filled\n");
            return 1;
        }
        listTotal.push_back(list);
        rows = form.CListe->topLevelItemCount();

        // One of the seeded channels with a week of guide.
        const QString wanted = QStringLiteral("S19.2E-1-2000-%1:").arg(20000 + (i * 37) % GuideChannels);
        // For i = 1 this looks for sid 20037 with "S19.2E-1-2000-20037:". The trailing colon stops
        // a shorter sid from matching as a prefix, and (i * 37) % 200 walks through the guide
        // channels.
        int wantedRow = -1;
        for (int r = 0; r < form.ChannelIds.size() && wantedRow < 0; ++r) {
            if (form.ChannelIds[r].startsWith(wanted))
                wantedRow = r;
        }
        if (wantedRow < 0) {
            std::fprintf(stderr, "seeded channel %s not in the list\n", qPrintable(wanted));
            return 1;
        }
        form.ListUpdating = true; // the selection itself is what is timed below
        form.CListe->setCurrentItem(form.CListe->topLevelItem(wantedRow));
        form.ListUpdating = false;
        // The row is read back from the list after the selection.
        QTreeWidgetItem *row = form.CListe->currentItem();
        // Column 0 holds the channel number later sent with LSTE.
        const QString number = row->text(0);
        const double guide = timeFill(form.EpgListe, [&] { form.SelectChannel(row); });
        if (guide < 0) {
            std::fprintf(stderr, "the guide was not filled\n");
            return 1;
        }
        guideTotal.push_back(guide);
        guideRows = form.EpgListe->topLevelItemCount();

        // The parts: the exchange alone, then reading and filling alone.
        QStringList reply;
        // The same command runs on a fresh worker thread, without the window, for the exchange
        // alone.
        listExchange.push_back(exchangeMs(receiver, QStringLiteral("LSTC"), reply));
        QElapsedTimer fill;
        // The stored reply goes into the engine and the list is emptied. Only ParseChannelList's
        // reading and filling is timed.
        form.Engine->SvdrpReply = reply;
        form.CListe->clear();
        fill.start();
        form.ParseChannelList();
        listFill.push_back(fill.nsecsElapsed() / 1e6);
        form.ListUpdating = true;
        // clear() dropped the current item, so the wanted row is selected again before its guide
        // is parsed.
        form.CListe->setCurrentItem(form.CListe->topLevelItem(wantedRow));
        form.ListUpdating = false;

        // The guide of the same channel number that SelectChannel requested above.
        guideExchange.push_back(exchangeMs(receiver, QStringLiteral("LSTE ") + number, reply));
        form.Engine->SvdrpReply = reply;
        fill.start();
        form.ParseChannelEpg();
        guideFill.push_back(fill.nsecsElapsed() / 1e6);
    }

    std::printf("medians of %d runs (ms)           request to view   exchange   reading and filling\n", runs);
    std::printf("channel list, %4d channels         %8.1f        %8.1f   %8.1f\n", rows, median(listTotal),
                median(listExchange), median(listFill));
    std::printf("guide of one channel, %3d events    %8.1f        %8.1f   %8.1f\n", guideRows, median(guideTotal),
                median(guideExchange), median(guideFill));
    return 0;
}
