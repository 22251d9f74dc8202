// One SVDRP command's round trip, ours against VDR's own svdrpsend tool,
// interleaved in the same run so both see the same receiver and machine:
//   svdrp_round_trip_bench [--host H --port P] [--runs N] [--command "CHAN"]
// Without --host it starts a simulated receiver of its own.
#include "svdrp/svdrp_thread.h"

#include "platform/wait.h"

#ifdef KZV_HAVE_SIMULATED_RECEIVER
#include "simulated_receiver.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Averages the two middle values for an even count: {1, 2, 3, 4} gives 2.5. It needs a non-empty
// vector, which main checks before calling it.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds from the start of our exchange to its delivery on this thread;
// negative when it failed.
double ourRoundTrip(const QString &host, int port, const QString &command)
{
    QObject owner;
    QStringList reply, errors;
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    auto *thread = new TVdrSvdrpThread(&owner, 2000);
    thread->SetSvdrpHost(host);
    thread->SetSvdrpPort(port);
    thread->RequestText = command;
    thread->ResultTarget = &reply;
    thread->ErrorTarget = &errors;
    thread->DoneFlag = &done;
    // Timed where the reply reaches this thread, not at the wait's next poll.
    double ms = -1;
    // The connection is queued, so the timestamp is taken on this thread when the delivery
    // arrives.
    QObject::connect(thread, &TVdrSvdrpThread::Delivered, &owner,
                     [&] { ms = clock.nsecsElapsed() / 1e6; }, Qt::QueuedConnection);
    thread->Resume();
    platform::WaitFor({.done = [&] { return done; }, .aborted = nullptr, .disconnected = nullptr, .timeoutMs = 10000});
    // Success needs completion within 10 s, no errors, and a reply whose first line starts with
    // '2', an SVDRP success code. Otherwise it returns -1.
    return done && errors.isEmpty() && !reply.isEmpty() && reply.first().startsWith(QLatin1Char('2')) ? ms : -1;
}

double svdrpsendRoundTrip(const QString &tool, const QString &host, int port, const QString &command)
{
    QProcess process;
    QElapsedTimer clock;
    // The clock includes starting the svdrpsend process, as a user running it would see.
    clock.start();
    process.start(tool, {"-d", host, "-p", QString::number(port), command});
    if (!process.waitForFinished(15000))
        return -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    // Success needs exit code 0 and an output line beginning with '2'.
    return process.exitCode() == 0 && process.readAllStandardOutput().contains("\n2") ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"host", "receiver address (loopback only)", "host"});
    parser.addOption({"port", "SVDRP port", "port", "2001"});
    parser.addOption({"runs", "round trips per tool", "runs", "200"});
    parser.addOption({"command", "the command", "command", "CHAN"});
    parser.process(app);

    QString host = parser.value("host");
    int port = parser.value("port").toInt();
    const int runs = std::max(1, parser.value("runs").toInt());
    const QString command = parser.value("command");

#ifdef KZV_HAVE_SIMULATED_RECEIVER
    std::unique_ptr<SimulatedReceiver> receiver;
    // A simulated receiver is started only when no --host was given.
    if (host.isEmpty()) {
        receiver = std::make_unique<SimulatedReceiver>();
        if (!receiver->ok()) {
            std::fprintf(stderr, "could not start the simulated receiver: %s\n", qPrintable(receiver->error()));
            return 1;
        }
        host = receiver->address();
        port = receiver->svdrpPort();
    }
#endif
    if (host.isEmpty()) {
        std::fprintf(stderr, "--host is required\n");
        return 2;
    }
    // A plain text prefix check: "localhost" and ::1 are rejected, and only 127.x.x.x addresses
    // pass.
    if (!host.startsWith(QLatin1String("127."))) {
        std::fprintf(stderr, "only loopback addresses are measured\n");
        return 2;
    }
    const QString tool = QStandardPaths::findExecutable("svdrpsend");
    if (tool.isEmpty()) {
        std::fprintf(stderr, "svdrpsend not found (package vdr)\n");
        return 1;
    }

    std::vector<double> ours, theirs;
    int failures = 0;
    // Both tools alternate within each run, so drift in the machine's load affects both alike.
    for (int i = 0; i < runs; ++i) {
        const double a = ourRoundTrip(host, port, command);
        const double b = svdrpsendRoundTrip(tool, host, port, command);
        // Failed runs are counted for the report and left out of the medians.
        a >= 0 ? ours.push_back(a) : void(++failures);
        b >= 0 ? theirs.push_back(b) : void(++failures);
    }
    if (ours.empty() || theirs.empty()) {
        std::fprintf(stderr, "no successful round trips (%d failures)\n", failures);
        return 1;
    }
    const double m1 = median(ours), m2 = median(theirs);
    std::printf("command        %s\n", qPrintable(command));
    std::printf("runs           %d each, %d failed\n", runs, failures);
    std::printf("TVdrSvdrpThread median %.3f ms (min %.3f)\n", m1, *std::min_element(ours.begin(), ours.end()));
    std::printf("svdrpsend      median %.3f ms (min %.3f)\n", m2, *std::min_element(theirs.begin(), theirs.end()));
    // A ratio below 1 means our thread's round trip was faster.
    std::printf("ratio ours/svdrpsend %.3f\n", m1 / m2);
    return 0;
}
