/*
 * Reads the kzv.ini values that the two add-ons need into AddonKzvSettings, using only reads of
 * the file and the secret store. Both readers fill logins, address, SVDRP port, FTP mode and
 * language from fixed sections, with receiver defaults as fallbacks, and get passwords through
 * addonPassword. Guidedesk also reads the Telnet login pair, and applies its command-line
 * arguments after the file, so they override it.
 */
#include "kzv/settings/addon_settings.h"

#include "kzv/settings/kzv_settings.h"
#include "platform/ini_file.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"
#include "platform/text_helpers.h"

namespace {

// Passwords come from the secret store; a clear-text key that an older KZV
// left in the file is still honoured (KZV moves it on its next start).
QString addonPassword(const IniFile &ini, SecretStore &secrets, const QString &section, const QString &secretKey,
                      const QString &factory)
{
    // A Password key present in the section wins even when the store also holds one; unlike the
    // main program's loadPassword, this helper never moves the key or deletes it.
    if (ini.valueExists(section, "Password"))
        return ini.readString(section, "Password", factory);
    // With no key in the file and nothing in the store, the receiver's factory password is used.
    return secrets.read(secretKey).value_or(factory);
}

} // namespace

AddonKzvSettings ReadGuidedeskKzvSettings(const IniFile &ini, SecretStore &secrets,
                                          const ReceiverDefaults &defaults, const QStringList &arguments)
{
    AddonKzvSettings s;
    // Recorded so the add-on can tell whether stored passwords outlast this run.
    s.secretsPersistent = secrets.persistent();
    s.ftpLogin = ini.readString("FTP", "Login", defaults.login);
    s.ftpPassword = addonPassword(ini, secrets, "FTP", SecretKeys::FtpPassword, defaults.password);
    s.telnetLogin = ini.readString("Telnet", "Login", defaults.login);
    s.telnetPassword = addonPassword(ini, secrets, "Telnet", SecretKeys::TelnetPassword, defaults.password);
    s.boxAddress = ini.readString("Network", "CorvoIP", DefaultBoxAddress);
    s.boxSvdrpPort = ini.readInteger("Network", "SvdrpPort", 2001);
    s.ftpType = ini.readInteger("Network", "FTPType", 0);
    // FTPType 0 or negative means passive; for example 1 selects active.
    s.ftpPassive = s.ftpType < 1;
    int language = ini.readInteger("System", "Language", 0);
    // Only 0 stays German: negatives and 2..7 all become 1, so KZV language 5 shows English.
    if (language < 0 || language > 1)
        language = 1;
    s.languageIndex = language;
    // Applied after the file reads, so the arguments replace CorvoIP and SvdrpPort.
    if (arguments.size() >= 1)
        s.boxAddress = arguments[0];
    if (arguments.size() >= 2)
        s.boxSvdrpPort = LeadingDigits(arguments[1]);
    return s;
}

AddonKzvSettings ReadTunerviewKzvSettings(const IniFile &ini, SecretStore &secrets, const ReceiverDefaults &defaults)
{
    AddonKzvSettings s;
    s.secretsPersistent = secrets.persistent();
    s.boxAddress = ini.readString("Network", "CorvoIP", DefaultBoxAddress);
    s.boxSvdrpPort = ini.readInteger("Network", "SvdrpPort", 2001);
    s.ftpLogin = ini.readString("FTP", "Login", defaults.login);
    s.ftpPassword = addonPassword(ini, secrets, "FTP", SecretKeys::FtpPassword, defaults.password);
    s.ftpType = ini.readInteger("Network", "FTPType", 0);
    // Same rule as Guidedesk: zero or below is passive.
    s.ftpPassive = s.ftpType <= 0;
    // Unlike Guidedesk, a negative value clamps to 0 (German) here, while 3 clamps to 1.
    s.languageIndex = std::clamp(ini.readInteger("System", "Language", 1), 0, 1);
    return s;
}
