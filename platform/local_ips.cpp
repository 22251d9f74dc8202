/*
 * Collects the IPv4 addresses of interfaces that are up and not loopback, by walking each
 * interface's address entries. Each address is appended to the optional list and counted whether
 * or not a list was given.
 */
#include "platform/local_ips.h"

#include <QNetworkInterface>

int ListLocalIPs(QStringList *list)
{
    if (list)
        list->clear();
    int count = 0;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback())
                continue;
            if (list)
                list->append(ip.toString());
            ++count;
        }
    }
    return count;
}
