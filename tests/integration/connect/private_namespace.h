#pragma once
// ICMP sockets opened in a network namespace of their own (loopback only),
// made by a short-lived thread, so nothing changes in the namespace the
// tests run in. `silent`: the namespace ignores echo requests, so every
// address in it stays silent. `allowPingSocket`: the unprivileged ping
// socket is permitted there for every group.
#include "platform/icmp_echo.h"

#include <QString>
#include <memory>

std::unique_ptr<platform::IcmpEcho> EchoInPrivateNamespace(bool silent, platform::IcmpMode mode,
                                                           bool allowPingSocket = false, QString *error = nullptr);
