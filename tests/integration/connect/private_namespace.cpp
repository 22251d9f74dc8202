/*
 * Builds an IcmpEcho whose socket belongs to a fresh network namespace. A short-lived thread
 * unshares its network namespace, brings loopback up, optionally writes two sysctls there, and
 * opens the socket. The caller joins that thread and wraps the descriptor. Any failing step leaves
 * fd at -1 and a reason in why, which the caller receives as a null result and the error text.
 */
#include "private_namespace.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Succeeds only if the file opens for writing and the whole value is written in one call; a short
// write counts as failure.
bool WriteProc(const char *path, const char *value)
{
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::WriteOnly) && f.write(value) == qint64(strlen(value));
}

bool LoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq ifr{};
    strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags of lo are read first, so that setting IFF_UP keeps every other flag as it
    // was.
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

std::unique_ptr<platform::IcmpEcho> EchoInPrivateNamespace(bool silent, platform::IcmpMode mode,
                                                           bool allowPingSocket, QString *error)
{
    int fd = -1;
    QString why;
    // unshare() moves only the calling thread; the thread ends, the socket
    // keeps its namespace alive.
    std::thread maker([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            why = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        if (!LoopbackUp()) {
            why = QStringLiteral("loopback not up");
            return;
        }
        if (silent && !WriteProc("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1")) {
            why = QStringLiteral("cannot silence echo");
            return;
        }
        if (allowPingSocket && !WriteProc("/proc/sys/net/ipv4/ping_group_range", "0 2147483647")) {
            why = QStringLiteral("cannot allow the ping socket");
            return;
        }
        // The mode goes through a local that is copied back afterwards, so any change OpenSocket
        // makes to it reaches the returned IcmpEcho.
        platform::IcmpMode m = mode;
        fd = platform::IcmpEcho::OpenSocket(m, &why);
        mode = m;
    });
    // join() orders the thread's writes to fd, why and mode before the reads below; error receives
    // why even when the socket opened.
    maker.join();
    if (error)
        *error = why;
    if (fd < 0)
        return nullptr;
    return std::make_unique<platform::IcmpEcho>(fd, mode);
}
