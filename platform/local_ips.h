#pragma once
// The PC's own IPv4 addresses.
#include <QStringList>

// Appends the PC's IPv4 addresses in dotted form to `list` (cleared first
// when given), loopback excluded, in interface order; returns their number.
int ListLocalIPs(QStringList *list = nullptr);
