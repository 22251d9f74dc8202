#pragma once
// The receiver's factory settings, read from receiver-defaults.ini beside
// the programs (or $KZV_DEFAULTS), so no login is a literal in the code.
#include <QString>

struct ReceiverDefaults
{
    QString login;    // factory login of telnet and FTP
    QString password; // factory password of telnet and FTP
};

// Reads the defaults file; a missing file or key gives empty texts.
ReceiverDefaults LoadReceiverDefaults();
ReceiverDefaults LoadReceiverDefaults(const QString &fileName);
