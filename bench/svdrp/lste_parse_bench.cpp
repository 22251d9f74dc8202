// Reading a whole-guide LSTE reply: 20 000 events over 100 channels, each
// event with title, short text, description, genre, VPS and its end line.
#include "svdrp/svdrp_replies.h"

#include <benchmark/benchmark.h>

namespace {

// 100 × 200 gives 20 000 events, each of seven lines, inside one C … c block per channel.
constexpr int Channels = 100;
constexpr int EventsPerChannel = 200;

QStringList makeReply()
{
    QStringList lines;
    // A fixed start time keeps the reply identical from run to run.
    qint64 start = 1797184800;
    for (int c = 1; c <= Channels; ++c) {
        // Every line but the last has the "215-" continuation prefix. The final "215 End of EPG
        // data" has a space.
        lines << QStringLiteral("215-C S19.2E-1-%1-%2 Sender %3 HD").arg(1000 + c).arg(10000 + c).arg(c);
        for (int e = 0; e < EventsPerChannel; ++e) {
            const qint64 s = start + e * 1800;
            lines << QStringLiteral("215-E %1 %2 1800 4E 7").arg(c * 100000 + e).arg(s)
                  << QStringLiteral("215-T Sendung %1 mit einem Titel").arg(e)
                  << QStringLiteral("215-S Folge %1: Kurztext").arg(e)
                  << QStringLiteral("215-D Eine Beschreibung der Sendung über mehrere Zeilen.|Zweite Zeile mit "
                                    "etwas mehr Text, damit die Zeile so lang ist wie im Alltag.")
                  << QStringLiteral("215-G 10 20")
                  << QStringLiteral("215-V %1").arg(s)
                  << QStringLiteral("215-e");
        }
        lines << QStringLiteral("215-c");
    }
    lines << QStringLiteral("215 End of EPG data");
    return lines;
}

void BM_ParseLsteReply(benchmark::State &state)
{
    // The reply is built once, outside the timed loop, so only parsing is measured.
    const QStringList reply = makeReply();
    qint64 events = 0;
    for (auto _ : state) {
        const auto channels = ParseLsteReply(reply);
        for (const auto &channel : channels)
            events += channel.events.size();
        benchmark::DoNotOptimize(channels);
    }
    state.SetItemsProcessed(events);
    state.counters["events"] = double(Channels * EventsPerChannel);
}
BENCHMARK(BM_ParseLsteReply)->Unit(benchmark::kMillisecond);

} // namespace
