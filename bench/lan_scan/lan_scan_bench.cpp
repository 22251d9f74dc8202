// Time of one LAN scan of 254 addresses on loopback, as the scan dialog runs
// it: the worker thread pings them in batches and the rows arrive through
// queued signals on this (GUI) thread.
//
//   lan_scan_bench [--benchmark_...]
// Needs ICMP: root, or a ping_group_range that covers the user. Only
// 127.0.1.0/24 is pinged; names come from a table, never from DNS.
#include "kzv/remote/lan_scan.h"
#include "platform/icmp_echo.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <QFile>

namespace {

QList<int> AllHostNumbers()
{
    QList<int> hosts;
    for (int i = 1; i <= 254; ++i)
        hosts << i;
    return hosts;
}

HostResolver TableResolver()
{
    HostResolver r;
    r.reverse = [](quint32 address) {
        return (address & 0xff) % 50 == 0 ? QStringLiteral("host-%1").arg(address & 0xff) : QString();
    };
    r.forward = [](const QString &, QString *) { return QString(); };
    return r;
}

// One scan; returns the rows received.
int Scan(LanScanner &scanner)
{
    int rows = 0;
    const auto hit = QObject::connect(&scanner, &LanScanner::hostFound, [&rows] { ++rows; });
    scanner.startScan(QStringLiteral("127.0.1."), AllHostNumbers());
    scanner.waitForEnd(60000);
    QObject::disconnect(hit);
    return rows;
}

void BM_ScanAllAnswering(benchmark::State &state)
{
    LanScanner scanner;
    scanner.setResolver(TableResolver());
    int rows = 0;
    for (auto _ : state)
        rows = Scan(scanner);
    state.counters["rows"] = rows;
    if (rows != 254)
        state.SkipWithError("not every loopback address answered (is ICMP permitted?)");
}
BENCHMARK(BM_ScanAllAnswering)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A socket in a namespace of its own where echo requests are ignored: the
// worst case of a /24 where nothing answers.
std::unique_ptr<platform::IcmpEcho> SilentEcho()
{
    int fd = -1;
    std::thread maker([&fd] {
        if (::unshare(CLONE_NEWNET) != 0)
            return;
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq ifr{};
        strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
        ::ioctl(s, SIOCGIFFLAGS, &ifr);
        ifr.ifr_flags |= IFF_UP;
        ::ioctl(s, SIOCSIFFLAGS, &ifr);
        ::close(s);
        QFile f(QStringLiteral("/proc/sys/net/ipv4/icmp_echo_ignore_all"));
        if (!f.open(QIODevice::WriteOnly) || f.write("1") != 1)
            return;
        f.close();
        platform::IcmpMode mode = platform::IcmpMode::None;
        fd = platform::IcmpEcho::OpenSocket(mode);
    });
    maker.join();
    if (fd < 0)
        return nullptr;
    return std::make_unique<platform::IcmpEcho>(fd, platform::IcmpMode::Raw);
}

void BM_ScanNothingAnswers(benchmark::State &state)
{
    if (!SilentEcho()) {
        state.SkipWithError("no private network namespace (needs root)");
        return;
    }
    LanScanner scanner;
    scanner.setResolver(TableResolver());
    scanner.setEchoFactory([] { return SilentEcho(); });
    int rows = 0;
    for (auto _ : state)
        rows = Scan(scanner);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ScanNothingAnswers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
