#pragma once
// The subset of kzv.ini that Guidedesk and Tunerview read (never write).
#include <QString>
#include <QStringList>

class IniFile;
class SecretStore;
struct ReceiverDefaults;

struct AddonKzvSettings
{
    QString boxAddress;
    int boxSvdrpPort = 2001;
    QString ftpLogin, ftpPassword;
    QString telnetLogin, telnetPassword; // Guidedesk only
    int ftpType = 0;
    bool ftpPassive = true;
    int languageIndex = 0; // 0 German, 1 English
    bool secretsPersistent = true;
};

// Guidedesk: argument 1 replaces the address, the leading number of
// argument 2 the SVDRP port; further arguments are ignored. Language:
// default German; every KZV language other than German shows English.
AddonKzvSettings ReadGuidedeskKzvSettings(const IniFile &ini, SecretStore &secrets,
                                          const ReceiverDefaults &defaults, const QStringList &arguments);

// Tunerview: no arguments. Language: default English, clamped to 0..1.
AddonKzvSettings ReadTunerviewKzvSettings(const IniFile &ini, SecretStore &secrets,
                                          const ReceiverDefaults &defaults);
