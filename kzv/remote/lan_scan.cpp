/*
 * Supplies the system name look-ups and the ICMP socket factory, plus a helper that runs blocking
 * work on a worker thread while the GUI thread waits with a pumping wait. The single ping and the
 * forward look-up are built on that helper. Pure functions derive the /24 basis, clamp the host
 * range and list the numbers to ping. LanScanner runs one scan or trace at a time on its own
 * QThread. launch replaces a thread that has ended and shares a cancel flag with the job. It turns
 * the thread's finished() into the finished signal, which arrives after the queued hits.
 */
#include "kzv/remote/lan_scan.h"

#include "platform/icmp_echo.h"
#include "platform/text_helpers.h"
#include "platform/wait.h"

#include <QPointer>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

// ------------------------------------------------------------ look-ups

HostResolver HostResolver::System()
{
    HostResolver r;
    // Asks getaddrinfo for IPv4 stream addresses with AI_CANONNAME and takes the first result. Its
    // canonical name becomes the official name when one is given; otherwise the queried name is
    // handed back.
    r.forward = [](const QString &name, QString *officialName) -> QString {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_CANONNAME;
        addrinfo *found = nullptr;
        if (getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
            return {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
        // s_addr is in network order; ntohl turns it into host order, the order that reverse and
        // the scan's addresses use.
        const QString address = platform::FormatIPv4(ntohl(in->sin_addr.s_addr));
        if (officialName)
            *officialName = found->ai_canonname ? QString::fromUtf8(found->ai_canonname) : name;
        freeaddrinfo(found);
        return address;
    };
    r.reverse = [](quint32 address) -> QString {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(address);
        char host[NI_MAXHOST];
        // NI_NAMEREQD makes getnameinfo fail instead of returning the dotted address, so a host
        // without a name gives an empty string.
        if (getnameinfo(reinterpret_cast<sockaddr *>(&in), sizeof in, host, sizeof host, nullptr, 0,
                        NI_NAMEREQD) != 0)
            return {};
        return QString::fromUtf8(host);
    };
    return r;
}

EchoFactory SystemEchoFactory()
{
    return [] { return std::make_unique<platform::IcmpEcho>(); };
}

bool RunOffGuiThread(std::function<void()> work, int timeoutMs)
{
    // The worker sets the flag and the wait polls it. The work lambda holds its own copy, so the
    // flag stays valid if the wait ends first.
    auto done = std::make_shared<std::atomic<bool>>(false);
    QThread *thread = QThread::create([work = std::move(work), done] {
        work();
        done->store(true);
    });
    // The thread deletes itself once it has finished, so a timed-out wait leaves nothing here to
    // clean up.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    platform::PumpingWait wait({.done = [done] { return done->load(); },
                                .aborted = nullptr,
                                .disconnected = nullptr,
                                .timeoutMs = timeoutMs});
    wait.recheckOn(thread, &QThread::finished);
    thread->start();
    // Only a Done result counts. A timeout returns false while the thread keeps running to its
    // end.
    return wait.run() == platform::WaitResult::Done;
}

int PingBox(const QString &address, int timeoutMs, const EchoFactory &factory)
{
    // A text that ParseIPv4 turns into 0 returns 0 at once, and no thread is started.
    const quint32 target = platform::ParseIPv4(address);
    if (target == 0)
        return 0;
    // Shared with the worker: a wait that ended first leaves it its own copy.
    auto result = std::make_shared<std::atomic<int>>(0);
    // The wait allows 2000 ms beyond the echo timeout, so a ping that ends on its own timeout
    // still counts as ended. The default 4000 ms gives a 6000 ms wait.
    const bool ended = RunOffGuiThread(
        [factory, target, timeoutMs, result] {
            std::unique_ptr<platform::IcmpEcho> echo = factory();
            // The result is -1 when there is no usable ICMP socket, 1 when the host answers and 0
            // when it stays silent.
            if (!echo || !echo->isOpen()) {
                result->store(-1);
                return;
            }
            result->store(echo->ping(target, timeoutMs).answered ? 1 : 0);
        },
        timeoutMs + 2000);
    // A wait that ran out reports 0, the same as a silent host.
    return ended ? result->load() : 0;
}

QString ResolveHostAddress(const QString &name, const HostResolver &resolver, int timeoutMs)
{
    auto result = std::make_shared<QString>();
    // The forward function is copied into the job, so after a timeout the worker never touches the
    // caller's resolver, which may be a default-argument temporary.
    auto forward = resolver.forward;
    const bool ended = RunOffGuiThread([forward, name, result] { *result = forward(name, nullptr); }, timeoutMs);
    return ended ? *result : QString();
}

// ------------------------------------------------------------ rules

LocalAddressParts SplitLocalAddress(const QString &localAddress)
{
    LocalAddressParts parts;
    // A text whose leading number is 0 gives invalid parts.
    if (LeadingDigits(localAddress) == 0)
        return parts;
    const QStringList numbers = localAddress.trimmed().split(u'.');
    // A text without the three dots of a dotted address gives no basis.
    if (numbers.size() != 4)
        return parts;
    parts.valid = true;
    parts.basis = QStringLiteral("%1.%2.%3.")
                      .arg(LeadingDigits(numbers[0]))
                      .arg(LeadingDigits(numbers[1]))
                      .arg(LeadingDigits(numbers[2]));
    parts.ownHostNumber = LeadingDigits(numbers[3]);
    return parts;
}

ScanRange CorrectedRange(int from, int to)
{
    // For example, (0, 300) becomes 1..254, and (200, 10) becomes 10..200 after the swap.
    ScanRange r{from < 1 ? 1 : from, to > 254 ? 254 : to};
    if (r.to < r.from)
        std::swap(r.from, r.to);
    return r;
}

QList<int> HostNumbersToScan(const ScanRange &range, int ownHostNumber)
{
    QList<int> numbers;
    for (int i = range.from; i <= range.to; ++i)
        if (i != ownHostNumber && i != 127)
            numbers << i;
    return numbers;
}

QString RoundTripText(int roundTripMs)
{
    // A round trip of zero or less shows as "<1".
    return roundTripMs <= 0 ? QStringLiteral("<1") : QString::number(roundTripMs);
}

// ------------------------------------------------------------ scanner

LanScanner::LanScanner(QObject *parent)
    : QObject(parent), resolver_(HostResolver::System()), factory_(SystemEchoFactory())
{
    // ScanHit travels by value through queued signals across threads, which needs the registered
    // meta-type.
    qRegisterMetaType<ScanHit>();
}

LanScanner::~LanScanner()
{
    // Cancel is set first, so a running job stops at its next cancel check. wait() then blocks
    // without pumping events.
    if (thread_) {
        cancel_->store(true);
        // The worker emits into this object: it must end before we go.
        thread_->wait();
        delete thread_;
    }
}

void LanScanner::cancel()
{
    if (cancel_)
        cancel_->store(true);
}

void LanScanner::waitForEnd(int timeoutMs)
{
    // running_ is cleared only by the queued finished handler, so this wait must pump events
    // before it can see false.
    platform::WaitFor({.done = [this] { return !running_; },
                       .aborted = nullptr,
                       .disconnected = nullptr,
                       .timeoutMs = timeoutMs});
}

void LanScanner::launch(std::function<void()> job)
{
    // Callers reach this point only when running_ is false, so the previous worker is waited for
    // and then deleted before a new one starts.
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    running_ = true;
    // Each job gets a fresh cancel flag. The job copies the shared pointer, so its flag lives as
    // long as the job does.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    thread_ = QThread::create(std::move(job));
    // finished() of the worker: delivered here in the GUI thread after every
    // queued hit, so the rows are complete when it comes.
    connect(thread_, &QThread::finished, this, [this] {
        running_ = false;
        emit finished(cancel_->load());
    }, Qt::QueuedConnection);
    thread_->start();
}

void LanScanner::startScan(const QString &basis, const QList<int> &hostNumbers, int echoTimeoutMs)
{
    if (running_)
        return;
    // The resolver, factory and batch size are copied now, so setters called during the job affect
    // only the next job.
    HostResolver resolver = resolver_;
    EchoFactory factory = factory_;
    const int batchSize = batchSize_;
    launch([this, basis, hostNumbers, echoTimeoutMs, resolver, factory, batchSize] {
        const auto cancel = cancel_;
        std::unique_ptr<platform::IcmpEcho> echo = factory();
        if (!echo || !echo->isOpen()) {
            // The reason is empty when the factory gave no object at all. finished still follows
            // once the thread ends.
            emit icmpUnavailable(echo ? echo->errorString() : QString());
            return;
        }
        // For example, 252 numbers with batch size 32 give eight batches, the last one holding 28.
        // Cancel is checked only between batches.
        for (qsizetype start = 0; start < hostNumbers.size() && !cancel->load(); start += batchSize) {
            const QList<int> batch = hostNumbers.mid(start, batchSize);
            QList<quint32> addresses;
            for (int host : batch)
                addresses << platform::ParseIPv4(basis + QString::number(host));
            // progress carries the first host number of the batch before its pings, and the last
            // one after its name look-ups.
            emit progress(batch.first());
            const QList<platform::EchoReply> replies = echo->pingAll(addresses, echoTimeoutMs);
            for (qsizetype i = 0; i < batch.size(); ++i) {
                if (!replies[i].answered)
                    continue;
                ScanHit hit;
                hit.address = platform::FormatIPv4(replies[i].from);
                hit.roundTripMs = replies[i].roundTripMs;
                hit.ttl = replies[i].ttl;
                emit lookingUp(hit.address);
                // The reverse look-up runs before hostFound, so each hit already carries its name;
                // lookingUp marks the time spent waiting for it.
                hit.name = resolver.reverse ? resolver.reverse(replies[i].from) : QString();
                emit hostFound(hit);
            }
            emit progress(batch.last());
        }
    });
}

void LanScanner::startTrace(const QString &target, int hopLimit, int echoTimeoutMs)
{
    if (running_)
        return;
    HostResolver resolver = resolver_;
    EchoFactory factory = factory_;
    launch([this, target, hopLimit, echoTimeoutMs, resolver, factory] {
        const auto cancel = cancel_;
        quint32 address = platform::ParseIPv4(target);
        QString name = target;
        // A target that ParseIPv4 cannot read is resolved by name. A failed look-up, or a silent
        // target below, gives targetNotFound.
        if (address == 0) {
            const QString found = resolver.forward ? resolver.forward(target, &name) : QString();
            address = platform::ParseIPv4(found);
        }
        if (address == 0) {
            emit targetNotFound(target);
            return;
        }
        std::unique_ptr<platform::IcmpEcho> echo = factory();
        if (!echo || !echo->isOpen()) {
            emit icmpUnavailable(echo ? echo->errorString() : QString());
            return;
        }
        // The target itself must answer first.
        if (!echo->ping(address, echoTimeoutMs).answered) {
            emit targetNotFound(target);
            return;
        }
        // The hop number is passed to each ping. The loop ends when a reply comes from the target
        // address, at hopLimit, or on cancel.
        for (int hop = 1; hop <= hopLimit && !cancel->load(); ++hop) {
            const platform::EchoReply r = echo->ping(address, echoTimeoutMs, hop, true);
            if (r.answered) {
                ScanHit hit;
                hit.address = platform::FormatIPv4(r.from);
                // A reply marked timeExceeded gets round trip 0, which RoundTripText shows as
                // "<1".
                hit.roundTripMs = r.timeExceeded ? 0 : r.roundTripMs;
                hit.ttl = r.ttl;
                hit.hop = hop;
                hit.name = resolver.reverse ? resolver.reverse(r.from) : QString();
                emit hostFound(hit);
                if (r.from == address)
                    break;
            }
            // progress follows every hop, whether it was answered or not.
            emit progress(hop);
        }
    });
}
