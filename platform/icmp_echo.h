#pragma once
// ICMP echo (ping) for IPv4 without any helper program. The unprivileged
// ping socket (SOCK_DGRAM / IPPROTO_ICMP) is used where the system allows it
// for our group (net.ipv4.ping_group_range); otherwise a raw socket, which
// needs root or CAP_NET_RAW. Replies count only when identifier, sequence and
// source match the request, so stray replies of other pings never answer ours.
//
// The calls block for at most their time-out: use them off the GUI thread.
// One IcmpEcho object is used by one thread at a time.
#include <QList>
#include <QString>
#include <cstdint>

namespace platform {

enum class IcmpMode { None, Unprivileged, Raw };

struct EchoReply
{
    bool answered = false;
    quint32 from = 0;      // IPv4 address that answered (host byte order)
    int roundTripMs = 0;
    int ttl = 0;           // TTL of the reply; 0 when the system does not tell
    bool timeExceeded = false;  // a router on the way answered (trace route)
};

class IcmpEcho
{
public:
    // Opens the unprivileged socket, or a raw one when that is refused;
    // `mode` other than None forces one kind.
    explicit IcmpEcho(IcmpMode mode = IcmpMode::None);
    // Takes over an ICMP socket opened elsewhere (another network namespace).
    IcmpEcho(int fd, IcmpMode mode);
    ~IcmpEcho();
    IcmpEcho(const IcmpEcho &) = delete;
    IcmpEcho &operator=(const IcmpEcho &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    IcmpMode mode() const { return mode_; }
    // Why the socket could not be opened.
    QString errorString() const { return error_; }

    // One echo request to `address` (host byte order) with the given TTL;
    // waits up to `timeoutMs` for its reply. With `acceptTimeExceeded` a
    // "time exceeded" message of a router about this request also counts.
    EchoReply ping(quint32 address, int timeoutMs, int ttl = 64, bool acceptTimeExceeded = false);

    // Many at once: sends one request to every address, then collects the
    // replies until all answered or `timeoutMs` passed since the last send.
    // The result has one entry per address, in the same order.
    QList<EchoReply> pingAll(const QList<quint32> &addresses, int timeoutMs, int ttl = 64);

    // Opens an ICMP socket of the given kind (or the best one for None);
    // -1 and `error` set when not permitted.
    static int OpenSocket(IcmpMode &mode, QString *error = nullptr);

private:
    void setUp();
    bool send(quint32 address, quint16 sequence, int ttl);
    // Reads one message; true when it is a reply (or, when accepted, a time
    // exceeded message) to one of our requests: sequence and source set.
    bool receive(int waitMs, quint16 &sequence, quint32 &source, int &ttl, bool &timeExceeded,
                 quint32 &about);

    int fd_ = -1;
    IcmpMode mode_ = IcmpMode::None;
    QString error_;
    quint16 identifier_ = 0;
    quint16 nextSequence_ = 1;
    int currentTtl_ = -1;
};

// Dotted text <-> address in host byte order; 0 for text that is no
// dotted IPv4 address.
quint32 ParseIPv4(const QString &text);
QString FormatIPv4(quint32 address);

} // namespace platform
