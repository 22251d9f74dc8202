// Round trip of a trivial command through the remote command runner against
// the simulated receiver (telnet only): send "true" with the done marker and
// wait for the marker. Each of the 200 repetitions is one command, so the
// median is that of 200 single round trips.
#include "kzv/session/remote_command_runner.h"
#include "platform/telnet_login.h"
#include "platform/telnet_session.h"
#include "simulated_receiver.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

RemoteCommandRunner *runner = nullptr;

void BM_TrueRoundTrip(benchmark::State &state)
{
    for (auto _ : state) {
        if (!runner->RunRemoteCommand(QStringLiteral("true"), true, 10000)) {
            state.SkipWithError("command failed");
            break;
        }
    }
}
BENCHMARK(BM_TrueRoundTrip)->Iterations(1)->Repetitions(200)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SimulatedReceiver::Options options;
    options.withVdr = false;
    SimulatedReceiver receiver(options);
    if (!receiver.ok()) {
        std::fprintf(stderr, "simulated receiver: %s\n", qPrintable(receiver.error()));
        return 1;
    }
    platform::TelnetSession session;
    platform::TelnetLogin login(&session);
    login.setCredentials(receiver.login(), receiver.password());
    if (login.run(receiver.address(), receiver.telnetPort()) != platform::LoginResult::LoggedIn) {
        std::fprintf(stderr, "telnet login failed\n");
        return 1;
    }
    auto commandRunner = std::make_unique<RemoteCommandRunner>(&session);
    runner = commandRunner.get();
    runner->setQuietCommand(true);
    runner->RunRemoteCommand(QStringLiteral("true"), true, 10000); // warm-up

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
