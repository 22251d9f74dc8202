/*
 * Sends ICMP echo requests over IPv4 and matches the replies to them, using either an unprivileged
 * datagram ping socket or a raw socket. OpenSocket picks the kind of socket. setUp fixes the
 * 16-bit identifier and the socket options for that kind. send builds and checksums each request,
 * and receive reads one message and parses it according to the mode. ping and pingAll take
 * sequence numbers from nextSequence_ and keep reading until a message with the right sequence and
 * source arrives or time runs out.
 */
#include "platform/icmp_echo.h"

#include <QHash>
#include <QStringList>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr quint8 EchoReplyType = 0;
constexpr quint8 EchoRequestType = 8;
constexpr quint8 TimeExceededType = 11;

using Clock = std::chrono::steady_clock;

// Internet checksum: big-endian 16-bit words are summed, an odd last byte is padded as the high
// byte, carries are folded back in (0x10002 becomes 0x0003) and the result is inverted.
quint16 Checksum(const unsigned char *data, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    if (length % 2)
        sum += quint32(data[length - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

quint16 Read16(const unsigned char *p) { return quint16(p[0] << 8 | p[1]); }

// Milliseconds left until end, clamped at 0 so the value can go straight to poll as a time-out.
int Remaining(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

quint32 ParseIPv4(const QString &text)
{
    in_addr a{};
    if (inet_pton(AF_INET, text.trimmed().toLatin1().constData(), &a) != 1)
        return 0;
    return ntohl(a.s_addr);
}

QString FormatIPv4(quint32 address)
{
    // 0xC0A80001 prints as 192.168.0.1.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

int IcmpEcho::OpenSocket(IcmpMode &mode, QString *error)
{
    QStringList why;
    // None and Unprivileged both try the ping socket first. Only None falls through to a raw
    // socket when that fails, and Raw goes straight to the raw socket.
    if (mode != IcmpMode::Raw) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd >= 0) {
            mode = IcmpMode::Unprivileged;
            return fd;
        }
        why << QStringLiteral("ping socket: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        if (mode == IcmpMode::Unprivileged) {
            if (error)
                *error = why.join(QStringLiteral("; "));
            return -1;
        }
    }
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        mode = IcmpMode::Raw;
        return fd;
    }
    why << QStringLiteral("raw socket: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    if (error)
        *error = why.join(QStringLiteral("; "));
    // error then holds one reason per attempt, joined with "; ".
    mode = IcmpMode::None;
    return -1;
}

IcmpEcho::IcmpEcho(IcmpMode mode) : mode_(mode)
{
    fd_ = OpenSocket(mode_, &error_);
    setUp();
}

IcmpEcho::IcmpEcho(int fd, IcmpMode mode) : fd_(fd), mode_(mode)
{
    setUp();
}

IcmpEcho::~IcmpEcho()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void IcmpEcho::setUp()
{
    if (fd_ < 0)
        return;
    static std::atomic<quint16> counter{0};
    // The shared counter gives several objects in one process different identifiers even though
    // they share a pid; the result is cut to 16 bits.
    identifier_ = quint16(::getpid() * 31 + counter.fetch_add(1));
    const int on = 1;
    if (mode_ == IcmpMode::Unprivileged) {
        // The kernel picks the identifier (the socket's "port") and passes
        // only replies carrying it; bind now to learn it.
        sockaddr_in local{};
        // Binding to address and port 0 lets the kernel choose the port, and the ping socket uses
        // that port as the echo identifier.
        local.sin_family = AF_INET;
        ::bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local);
        socklen_t len = sizeof local;
        if (::getsockname(fd_, reinterpret_cast<sockaddr *>(&local), &len) == 0)
            identifier_ = ntohs(local.sin_port);
        ::setsockopt(fd_, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
        // Routers' "time exceeded" arrive on the error queue.
        ::setsockopt(fd_, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    } else {
        // Only echo replies and time exceeded messages reach the socket.
        icmp_filter filter{};
        // ICMP_FILTER drops the types whose bits are set, so the inverted mask lets only types 0
        // and 11 through.
        filter.data = ~((1u << EchoReplyType) | (1u << TimeExceededType));
        ::setsockopt(fd_, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
}

bool IcmpEcho::send(quint32 address, quint16 sequence, int ttl)
{
    // currentTtl_ starts at -1, so the first send always sets the option; later sends set it only
    // when the TTL changes.
    if (ttl != currentTtl_) {
        ::setsockopt(fd_, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
        currentTtl_ = ttl;
    }
    // 8 bytes of echo header followed by 8 zero bytes of payload. The checksum field is still zero
    // when the checksum is computed, as the algorithm requires.
    unsigned char packet[16] = {};
    packet[0] = EchoRequestType;
    packet[4] = identifier_ >> 8;
    packet[5] = identifier_ & 0xff;
    packet[6] = sequence >> 8;
    packet[7] = sequence & 0xff;
    // 8 bytes of payload: the request's own send time is not needed (we
    // keep it), but some hosts drop empty echoes.
    const quint16 sum = Checksum(packet, sizeof packet);
    packet[2] = sum >> 8;
    packet[3] = sum & 0xff;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    for (;;) {
        const ssize_t n = ::sendto(fd_, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        if (n >= 0)
            return true;
        if (errno == EINTR)
            continue;
        // When the send queue is full, the code sleeps 1 ms (poll with no descriptors only waits)
        // and retries; any other error returns false.
        if (errno == ENOBUFS || errno == EAGAIN) {
            ::poll(nullptr, 0, 1);
            continue;
        }
        return false;
    }
}

bool IcmpEcho::receive(int waitMs, quint16 &sequence, quint32 &source, int &ttl, bool &timeExceeded,
                       quint32 &about)
{
    pollfd p{fd_, POLLIN, 0};
    // A wait of 0 only checks what is already queued. A time-out and a poll error both return
    // false.
    const int ready = ::poll(&p, 1, waitMs);
    if (ready <= 0)
        return false;
    unsigned char buffer[1500];
    unsigned char control[512];
    sockaddr_in from{};
    iovec iov{buffer, sizeof buffer};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    timeExceeded = false;
    ttl = 0;

    // On the ping socket, a router's time exceeded message arrives as a queued error with our own
    // request attached, not as a packet.
    if (mode_ == IcmpMode::Unprivileged && (p.revents & POLLERR)) {
        const ssize_t n = ::recvmsg(fd_, &msg, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (n < 8)
            return false;
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
                continue;
            const auto *ee = reinterpret_cast<const sock_extended_err *>(CMSG_DATA(c));
            // Any other queued error, such as an unreachable report, ends the read without a
            // match.
            if (ee->ee_origin != SO_EE_ORIGIN_ICMP || ee->ee_type != TimeExceededType)
                return false;
            const auto *offender = reinterpret_cast<const sockaddr_in *>(SO_EE_OFFENDER(ee));
            // The queued packet is our own request: its sequence tells which.
            sequence = Read16(buffer + 6);
            source = ntohl(offender->sin_addr.s_addr);
            // The address recvmsg reports for the queued request is its target, and ping compares
            // it with the address it pinged.
            about = ntohl(from.sin_addr.s_addr);
            timeExceeded = true;
            return true;
        }
        return false;
    }

    const ssize_t n = ::recvmsg(fd_, &msg, MSG_DONTWAIT);
    if (n <= 0)
        return false;
    const unsigned char *icmp = buffer;
    ssize_t icmpLength = n;
    // The raw socket delivers the IP header too. Its length is the low nibble of byte 0 times four
    // (0x45 gives 20), the TTL is byte 8 and the source is in bytes 12 to 15.
    if (mode_ == IcmpMode::Raw) {
        if (n < 20)
            return false;
        const int headerLength = (buffer[0] & 0x0f) * 4;
        if (n < headerLength + 8)
            return false;
        ttl = buffer[8];
        source = quint32(buffer[12]) << 24 | quint32(buffer[13]) << 16 | quint32(buffer[14]) << 8 | buffer[15];
        icmp = buffer + headerLength;
        icmpLength = n - headerLength;
    } else {
        if (n < 8)
            return false;
        source = ntohl(from.sin_addr.s_addr);
        // The ping socket strips the IP header. The TTL comes as an IP_TTL control message,
        // enabled by IP_RECVTTL in setUp, and stays 0 when none arrives.
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)
                ttl = *reinterpret_cast<const int *>(CMSG_DATA(c));
    }
    if (icmp[0] == EchoReplyType) {
        // Replies with another identifier belong to other pings and are dropped.
        if (Read16(icmp + 4) != identifier_)
            return false;
        sequence = Read16(icmp + 6);
        about = source;
        return true;
    }
    if (icmp[0] == TimeExceededType && mode_ == IcmpMode::Raw) {
        // The router quotes our request: its IP header, then the echo header.
        if (icmpLength < 8 + 20 + 8)
            return false;
        const unsigned char *inner = icmp + 8;
        const int innerHeader = (inner[0] & 0x0f) * 4;
        // Checks again against the real quoted header length, and that the quoted packet was ICMP.
        if (icmpLength < 8 + innerHeader + 8 || inner[9] != IPPROTO_ICMP)
            return false;
        const unsigned char *quoted = inner + innerHeader;
        if (quoted[0] != EchoRequestType || Read16(quoted + 4) != identifier_)
            return false;
        sequence = Read16(quoted + 6);
        // Bytes 16 to 19 of the quoted IP header are the destination of our request, which ping
        // matches against the pinged address.
        about = quint32(inner[16]) << 24 | quint32(inner[17]) << 16 | quint32(inner[18]) << 8 | inner[19];
        timeExceeded = true;
        return true;
    }
    return false;
}

EchoReply IcmpEcho::ping(quint32 address, int timeoutMs, int ttl, bool acceptTimeExceeded)
{
    EchoReply reply;
    // Address 0, which is also what ParseIPv4 returns for bad text, is never sent; the reply stays
    // unanswered.
    if (fd_ < 0 || address == 0)
        return reply;
    // Sequence numbers wrap from 65535 to 0.
    const quint16 sequence = nextSequence_++;
    const auto start = Clock::now();
    if (!send(address, sequence, ttl))
        return reply;
    const auto end = start + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int left = Remaining(end);
        quint16 seq = 0;
        quint32 source = 0, about = 0;
        int replyTtl = 0;
        bool exceeded = false;
        // Messages that do not belong to this request do not end the wait. The loop keeps reading
        // with whatever time is left and returns unanswered once that reaches 0, so a time-out of
        // 0 checks the queue once.
        if (receive(left, seq, source, replyTtl, exceeded, about)) {
            // Our request, answered by its target (or, in trace mode, by a
            // router that reports the request addressed to that target).
            const bool ours = seq == sequence && (exceeded ? acceptTimeExceeded && about == address
                                                           : source == address);
            if (ours) {
                reply.answered = true;
                reply.from = source;
                reply.ttl = replyTtl;
                reply.timeExceeded = exceeded;
                reply.roundTripMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            Clock::now() - start).count());
                return reply;
            }
        }
        if (Remaining(end) == 0)
            return reply;
    }
}

QList<EchoReply> IcmpEcho::pingAll(const QList<quint32> &addresses, int timeoutMs, int ttl)
{
    // Entries start unanswered. Addresses that are 0, or whose send fails, stay that way and are
    // not waited for.
    QList<EchoReply> replies(addresses.size());
    if (fd_ < 0)
        return replies;
    // Each request gets its own sequence number, so an address listed twice is matched twice,
    // separately.
    QHash<quint16, int> bySequence;
    QList<Clock::time_point> sent(addresses.size());
    int outstanding = 0;
    for (int i = 0; i < addresses.size(); ++i) {
        if (addresses[i] == 0)
            continue;
        const quint16 sequence = nextSequence_++;
        sent[i] = Clock::now();
        if (!send(addresses[i], sequence, ttl))
            continue;
        bySequence.insert(sequence, i);
        ++outstanding;
    }
    // The deadline counts from after the last send, not from the first.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (outstanding > 0) {
        const int left = Remaining(end);
        quint16 seq = 0;
        quint32 source = 0, about = 0;
        int replyTtl = 0;
        bool exceeded = false;
        // Time exceeded messages are ignored here. A reply counts only when its sequence is known,
        // it comes from the address that was asked and that entry is still open, so a duplicate
        // reply is not counted twice.
        if (receive(left, seq, source, replyTtl, exceeded, about) && !exceeded) {
            const auto it = bySequence.constFind(seq);
            if (it != bySequence.constEnd() && addresses[*it] == source && !replies[*it].answered) {
                EchoReply &r = replies[*it];
                r.answered = true;
                r.from = source;
                r.ttl = replyTtl;
                r.roundTripMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        Clock::now() - sent[*it]).count());
                --outstanding;
            }
        }
        if (Remaining(end) == 0)
            break;
    }
    return replies;
}

} // namespace platform
