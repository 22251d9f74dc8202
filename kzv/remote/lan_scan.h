#pragma once
// Finding hosts on the PC's /24 network by ICMP echo, and the single ping
// and name look-ups of the connect sequence. Every ping and look-up runs on
// a worker thread; the GUI thread only waits with a pumping wait or takes
// the results through queued signals, so the window never freezes.
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QThread;
namespace platform {
class IcmpEcho;
}

// How long a scan waits for each silent address, and the trace route for
// each hop.
constexpr int ScanEchoTimeoutMs = 60;
constexpr int TraceEchoTimeoutMs = 5000;
constexpr int TraceHopLimit = 30;

// Name look-ups, replaceable (tests answer from their own hosts table).
// Both are called on worker threads.
struct HostResolver
{
    // Host name -> first IPv4 address in dotted form, and the official
    // name; empty address when not found.
    std::function<QString(const QString &name, QString *officialName)> forward;
    // Address (host byte order) -> host name; empty when none.
    std::function<QString(quint32 address)> reverse;

    static HostResolver System();
};

// Opens the ICMP socket for a scan or a ping (replaceable by tests, which
// may hand one in from another network namespace).
using EchoFactory = std::function<std::unique_ptr<platform::IcmpEcho>()>;
EchoFactory SystemEchoFactory();

// Runs `work` on a worker thread and waits for it with a pumping wait (at
// most `timeoutMs`); the window keeps working meanwhile. False when the
// wait ended first (the work then finishes in the background and its
// result is dropped).
bool RunOffGuiThread(std::function<void()> work, int timeoutMs);

// One echo request to `address`; the number of replies (0 or 1), or -1 when
// this system permits no ICMP socket to us.
int PingBox(const QString &address, int timeoutMs = 4000, const EchoFactory &factory = SystemEchoFactory());

// The first IPv4 address of a host name, looked up off the GUI thread;
// empty when the name does not resolve.
QString ResolveHostAddress(const QString &name, const HostResolver &resolver = HostResolver::System(),
                           int timeoutMs = 15000);

// ---- the scan's rules

struct LocalAddressParts
{
    bool valid = false;   // begins with a non-zero number and has four parts
    QString basis;        // "a.b.c."
    int ownHostNumber = -1;
};
LocalAddressParts SplitLocalAddress(const QString &localAddress);

struct ScanRange
{
    int from = 1;
    int to = 254;
};
// From below 1 becomes 1, To above 254 becomes 254, swapped when To < From.
ScanRange CorrectedRange(int from, int to);
// The host numbers a scan pings: the range without the PC's own number and 127.
QList<int> HostNumbersToScan(const ScanRange &range, int ownHostNumber);

// The "Ping (ms)" column.
QString RoundTripText(int roundTripMs);

struct ScanHit
{
    QString address;
    int roundTripMs = 0;
    int ttl = 0;
    QString name;
    int hop = 0;  // trace route: the hop number, else 0
};

// The scan and the trace route on a worker thread. Hits and progress arrive
// as queued signals in the order of the host numbers; finished() comes last.
class LanScanner : public QObject
{
    Q_OBJECT
public:
    explicit LanScanner(QObject *parent = nullptr);
    ~LanScanner() override;

    void setResolver(HostResolver resolver) { resolver_ = std::move(resolver); }
    void setEchoFactory(EchoFactory factory) { factory_ = std::move(factory); }
    // Addresses pinged at once.
    void setBatchSize(int n) { batchSize_ = n > 0 ? n : 1; }

    // Pings basis + each host number.
    void startScan(const QString &basis, const QList<int> &hostNumbers, int echoTimeoutMs = ScanEchoTimeoutMs);
    // Trace route to a host name or address, at most `hopLimit` hops.
    void startTrace(const QString &target, int hopLimit = TraceHopLimit, int echoTimeoutMs = TraceEchoTimeoutMs);
    // The running job stops after the addresses under way.
    void cancel();
    bool running() const { return running_; }
    // Waits (pumping) until the worker has ended.
    void waitForEnd(int timeoutMs = 30000);

signals:
    void hostFound(const ScanHit &hit);
    void progress(int hostNumber);
    // The host answered and its name is being looked up.
    void lookingUp(const QString &address);
    // No ICMP socket: nothing was pinged.
    void icmpUnavailable(const QString &reason);
    // Trace route: the target name did not resolve.
    void targetNotFound(const QString &target);
    void finished(bool canceled);

private:
    void launch(std::function<void()> job);

    HostResolver resolver_;
    EchoFactory factory_;
    int batchSize_ = 32;
    bool running_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_;
    QThread *thread_ = nullptr;
};

Q_DECLARE_METATYPE(ScanHit)
