/*
 * Loads and saves the main program's kzv.ini settings. LoadKzvSettings reads the keys in numbered
 * groups, moves clear-text passwords into the secret store, and runs the version migration and the
 * DreamIP move, which write to the file during the load. It returns the settings with the marks it
 * set itself. SaveKzvSettings writes some groups always and others only under their marks, folding
 * every result into one flag so that a failed write does not stop the later ones. The PathKeys
 * table ties each receiver path key to its field, its mark and its migration value, so migration
 * and save walk the same list.
 */
#include "kzv/settings/kzv_settings.h"

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"

namespace {

const QString Network = QStringLiteral("Network");
const QString System = QStringLiteral("System");
const QString Drives = QStringLiteral("Drives");
const QString Telnet = QStringLiteral("Telnet");
const QString Ftp = QStringLiteral("FTP");
const QString FtpRemember = QStringLiteral("FTPRemember");
const QString LocalRemember = QStringLiteral("LocalRemember");
const QString SettingsSection = QStringLiteral("Settings");
const QString Texteditor = QStringLiteral("Texteditor");

// The receiver paths that the migration below 1.8 writes (older layout).
struct PathKey
{
    const char *key;
    // Member pointer into KzvSettings; the save reads it as s.*p.field.
    QString KzvSettings::*field;
    // Member pointer into KzvSettingsMarks; the save writes the key only when this mark is set.
    bool KzvSettingsMarks::*modified;
    // Value written by the migration for versions below 1.8.
    const char *migrated;
};
const PathKey PathKeys[] = {
    {"PathRecordings", &KzvSettings::pathRecordings, &KzvSettingsMarks::pathRecordingsModified, "/mnt/hd/movie"},
    {"PathSettings", &KzvSettings::pathSettings, &KzvSettingsMarks::pathSettingsModified, "/etc"},
    {"PathChannels", &KzvSettings::pathChannels, &KzvSettingsMarks::pathChannelsModified, "/etc/video/channels"},
    {"PathMovies", &KzvSettings::pathMovies, &KzvSettingsMarks::pathMoviesModified, "/mnt/hd/movies"},
    {"PathMusic", &KzvSettings::pathMusic, &KzvSettingsMarks::pathMusicModified, "/mnt/hd/music"},
};

// Windows-era folders ("c:\") stand for the home folder on this system.
QString localFolderOrHome(const QString &folder)
{
    // True for a letter followed by a colon, such as "c:\temp" or "D:"; "/home/x" is false.
    const bool windowsDrive = folder.size() >= 2 && folder[1] == ':' && folder[0].isLetter();
    // The || binds before ?:, so an empty value or a drive path gives HomeFolder(), and anything
    // else is kept.
    return folder.isEmpty() || windowsDrive ? HomeFolder() : folder;
}

QStringList readRememberedFolders(const IniFile &ini, const QString &section)
{
    QStringList folders;
    // Reads Path1 upwards, at most 32 keys; with Path1, Path2, an empty Path3 and a Path4, only
    // two folders are returned.
    for (int n = 1; n <= RememberedFoldersRead; ++n) {
        const QString value = ini.readString(section, QStringLiteral("Path%1").arg(n), QString());
        if (value.isEmpty())
            break; // a gap ends the list
        folders << value;
    }
    return folders;
}

bool writeRememberedFolders(IniFile &ini, const QString &section, const QStringList &folders, int limit)
{
    // Erasing first removes higher-numbered keys left by an earlier, longer list; the erase result
    // also counts toward ok.
    bool ok = ini.eraseSection(section);
    // Renumbers from Path1 and stops at limit; 40 folders with limit 30 give Path1..Path30.
    for (int i = 0; i < folders.size() && i < limit; ++i)
        ok &= ini.writeString(section, QStringLiteral("Path%1").arg(i + 1), folders[i]);
    return ok;
}

// A password: from the secret store; a clear-text key found in the file is
// moved there first (and leaves the file once the store keeps it for good).
QString loadPassword(IniFile &ini, SecretStore &secrets, const QString &section, const QString &secretKey,
                     const QString &defaultValue)
{
    if (ini.valueExists(section, "Password")) {
        const QString clearText = ini.readString(section, "Password", QString());
        // The key leaves the file only when the store accepted it and keeps it across runs; with a
        // memory-only store, the file stays the password's lasting copy.
        if (secrets.write(secretKey, clearText) && secrets.persistent())
            ini.deleteKey(section, "Password");
        // The clear text is returned whether or not the store write succeeded.
        return clearText;
    }
    // Telnet passes an empty default and FTP the receiver's factory password.
    return secrets.read(secretKey).value_or(defaultValue);
}

} // namespace

std::optional<double> VersionNumberOf(const QString &version)
{
    bool ok = false;
    // Surrounding spaces are ignored: " 1.7 " gives 1.7, and "abc" gives nullopt.
    const double v = version.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

KzvSettingsLoad LoadKzvSettings(IniFile &ini, SecretStore &secrets, const ReceiverDefaults &defaults)
{
    KzvSettingsLoad result;
    KzvSettings &s = result.settings;
    KzvSettingsMarks &m = result.marks;
    result.secretsPersistent = secrets.persistent();

    // 1-4
    s.lanType = ini.readInteger(Network, "LanType", 0);
    // Out-of-range values are pulled to the ends: 9 gives 7, and -1 gives 0.
    s.language = std::clamp(ini.readInteger(System, "Language", 0), 0, 7);
    s.noCheck = ini.readBool(Network, "NoCheck", false);
    s.ftpHold = ini.readBool(Network, "FTPHold", true);
    s.httpLogin = ini.readBool(Network, "HTTPLogin", false);
    // Drive flags are stored as integers; any non-zero value counts as on.
    s.hdd = ini.readInteger(Drives, "HDD", 1) != 0;
    s.cf = ini.readInteger(Drives, "CF", 0) != 0;
    s.usb = ini.readInteger(Drives, "USB", 0) != 0;

    // 5: logins
    s.telnetLogin = ini.readString(Telnet, "Login", "root");
    s.telnetPassword = loadPassword(ini, secrets, Telnet, SecretKeys::TelnetPassword, QString());
    s.ftpLogin = ini.readString(Ftp, "Login", "root");
    s.ftpPassword = loadPassword(ini, secrets, Ftp, SecretKeys::FtpPassword, defaults.password);

    // 6
    s.corvoIP = ini.readString(Network, "CorvoIP", DefaultBoxAddress);
    s.ftpMoveAllowed = ini.readBool(Network, "FTPMoveAllowed", false);
    s.useHttpProxy = ini.readBool(Network, "UseHTTPProxy", true);
    // The struct's initial value serves as the default.
    s.httpProxy = ini.readString(Network, "HTTPProxy", s.httpProxy);
    m.proxySettingsChanged = false;

    // 7: the version migration. A Version that is present but not a number
    // is a damaged key, not an old installation: it must not wipe the
    // user's logins and paths, so it only gets the current version.
    const QString version = ini.readString(System, "Version", "0.0");
    // Any text other than AppVersion sets migrated; a missing key reads as "0.0", so both
    // migration blocks below run.
    if (version != AppVersion) {
        result.migrated = true;
        const std::optional<double> number = VersionNumberOf(version);
        // Runs after group 5, so it overrides the logins and passwords just loaded, in memory, in
        // the file and in the store.
        if (number && *number < 1.6) {
            s.telnetLogin = "root";
            s.telnetPassword.clear();
            s.ftpLogin = "root";
            s.ftpPassword = defaults.password;
            ini.writeString(Telnet, "Login", s.telnetLogin);
            ini.writeString(Ftp, "Login", s.ftpLogin);
            ini.deleteKey(Telnet, "Password");
            ini.deleteKey(Ftp, "Password");
            // the defaults apply once the stored passwords are gone
            secrets.remove(SecretKeys::TelnetPassword);
            secrets.remove(SecretKeys::FtpPassword);
        }
        // Also true below 1.6; "1.7" runs only this block. Only the file is changed here:
        // ModelAuto is read into s only later, after this write.
        if (number && *number < 1.8) {
            ini.writeBool(System, "ModelAuto", true);
            for (const PathKey &p : PathKeys)
                ini.writeString(System, p.key, p.migrated);
        }
        // Written after either block, and also for a non-numeric Version, so the migration does
        // not repeat on the next load.
        ini.writeString(System, "Version", AppVersion);
    }

    // 8
    s.isUtf8 = ini.readBool(System, "IsUTF8", false);
    s.ftpListAll = ini.readBool(Network, "FTPListAll", false);

    // 9: the address key of older versions moves to CorvoIP at exit
    const QString legacyAddress = ini.readString(Network, "DreamIP", QString());
    // A non-empty DreamIP replaces CorvoIP in memory, and the key is deleted at once; the save
    // writes the value to CorvoIP.
    if (!legacyAddress.isEmpty()) {
        s.corvoIP = legacyAddress;
        ini.deleteKey(Network, "DreamIP");
    }
    // the address edit is always filled by the program, so it is always written
    m.boxAddressChanged = true;

    // 10
    s.routerIP = ini.readString(Network, "RouterIP", QString());
    s.webPort = ini.readInteger(Network, "WebPort", 80);
    s.svdrpPort = ini.readInteger(Network, "SvdrpPort", 2001);
    s.packetDelayUp = ini.readInteger(Network, "PacketDelayUp", 0);
    s.packetDelayDown = ini.readInteger(Network, "PacketDelayDown", 0);
    s.ftpType = ini.readInteger(Network, "FTPType", 0);

    // 11-16
    s.localIP = ini.readString(Network, "LocalIP", QString());
    s.ftpRemember = readRememberedFolders(ini, FtpRemember);
    s.localRemember = readRememberedFolders(ini, LocalRemember);
    s.telnetFontName = ini.readString(Telnet, "FontName", "Fixedsys");
    // For example "c:\temp" or an unset key becomes the home folder.
    s.lastPath = localFolderOrHome(ini.readString(Network, "LastPath", QString()));
    s.moviePath = localFolderOrHome(ini.readString(Network, "MoviePath", QString()));
    s.modelAuto = ini.readBool(System, "ModelAuto", true);
    s.saveSize = ini.readBool(System, "SaveSize", false);
    // Without SaveSize, the geometry keeps the struct values 0, 0, 800, 600.
    if (s.saveSize) {
        s.left = ini.readInteger(System, "Left", 0);
        s.top = ini.readInteger(System, "Top", 0);
        s.width = ini.readInteger(System, "Width", 800);
        s.height = ini.readInteger(System, "Height", 600);
    }
    s.browser = ini.readInteger(System, "Browser", 0);

    // keys that other pages read at their own time, for their convenience
    s.imagePath = ini.readString(System, "ImagePath", QString());
    s.aktBouquetFile = ini.readString(System, "AktBouquetFile", QString());
    s.saveClipboard = ini.readBool(System, "SaveClipboard", false);
    s.editorWidth = ini.readInteger(Texteditor, "Width", 800);
    s.editorHeight = ini.readInteger(Texteditor, "Height", 600);
    return result;
}

bool SaveKzvSettings(IniFile &ini, SecretStore &secrets, const KzvSettings &s, KzvSettingsMarks &m)
{
    // Each write is combined with &=, so later writes still run after a failure, and the result
    // reports whether any failed.
    bool ok = true;
    // 1
    ok &= ini.writeString(Network, "LastPath", s.lastPath);
    ok &= ini.writeString(Network, "MoviePath", s.moviePath);
    ok &= ini.writeInteger(Network, "PacketDelayUp", s.packetDelayUp);
    ok &= ini.writeInteger(Network, "PacketDelayDown", s.packetDelayDown);
    // 2-4
    if (m.lanSettingsChanged) {
        // Any lanType other than 0 or 1 is stored as 2; for example 5 gives 2.
        ok &= ini.writeInteger(Network, "LanType", s.lanType == 0 || s.lanType == 1 ? s.lanType : 2);
        ok &= ini.writeBool(Network, "NoCheck", s.noCheck);
    }
    if (m.driveSettingsChanged) {
        ok &= ini.writeBool(Drives, "HDD", s.hdd);
        ok &= ini.writeBool(Drives, "CF", s.cf);
        ok &= ini.writeBool(Drives, "USB", s.usb);
    }
    if (m.connectionOptionsChanged) {
        ok &= ini.writeBool(Network, "FTPHold", s.ftpHold);
        ok &= ini.writeBool(Network, "HTTPLogin", s.httpLogin);
    }
    // 5: logins to the file, passwords to the secret store
    if (m.telnetLoginModified)
        ok &= ini.writeString(Telnet, "Login", s.telnetLogin);
    // Passwords go only to the secret store, never into the file.
    if (m.telnetPasswordModified)
        ok &= secrets.write(SecretKeys::TelnetPassword, s.telnetPassword);
    if (m.ftpLoginModified)
        ok &= ini.writeString(Ftp, "Login", s.ftpLogin);
    if (m.ftpPasswordModified)
        ok &= secrets.write(SecretKeys::FtpPassword, s.ftpPassword);
    // 6
    if (m.boxAddressChanged)
        ok &= ini.writeString(Network, "CorvoIP", s.corvoIP);
    if (m.routerIPModified)
        ok &= ini.writeString(Network, "RouterIP", s.routerIP);
    if (m.localIPListed)
        ok &= ini.writeString(Network, "LocalIP", s.localIP);
    if (m.webPortModified)
        ok &= ini.writeInteger(Network, "WebPort", s.webPort);
    if (m.svdrpPortModified)
        ok &= ini.writeInteger(Network, "SvdrpPort", s.svdrpPort);
    // 7
    if (m.proxySettingsChanged) {
        ok &= ini.writeBool(Network, "UseHTTPProxy", s.useHttpProxy);
        ok &= ini.writeString(Network, "HTTPProxy", s.httpProxy);
        // This is the only mark the save clears; the others keep their values.
        m.proxySettingsChanged = false;
    }
    // 8
    if (m.modelAutoChanged)
        ok &= ini.writeBool(System, "ModelAuto", s.modelAuto);
    // Each path key is written from its field only under its own mark.
    for (const PathKey &p : PathKeys)
        if (m.*p.modified)
            ok &= ini.writeString(System, p.key, s.*p.field);
    // 9
    if (m.browserChanged)
        ok &= ini.writeInteger(System, "Browser", s.browser != 0 ? 1 : 0);
    // 10
    ok &= ini.writeBool(System, "IsUTF8", s.isUtf8);
    ok &= ini.writeInteger(System, "Language", s.language);
    ok &= ini.writeBool(System, "SaveSize", s.saveSize);
    if (s.saveSize) {
        ok &= ini.writeInteger(System, "Left", s.left);
        ok &= ini.writeInteger(System, "Top", s.top);
        ok &= ini.writeInteger(System, "Height", s.height);
        ok &= ini.writeInteger(System, "Width", s.width);
    }
    // 11-12
    if (m.ftpRememberChanged)
        ok &= writeRememberedFolders(ini, FtpRemember, s.ftpRemember, RememberedRemoteFoldersWritten);
    if (m.localRememberChanged)
        ok &= writeRememberedFolders(ini, LocalRemember, s.localRemember, RememberedLocalFoldersWritten);
    return ok;
}

// The key names of [Settings] are the backup names.
QStringList SettingsBackupNames(const IniFile &ini)
{
    return ini.readSection(SettingsSection);
}

bool WriteSettingsBackupKey(IniFile &ini, const QString &backupName, const QString &shortDate)
{
    return ini.writeString(SettingsSection, backupName, shortDate);
}

bool DeleteSettingsBackupKey(IniFile &ini, const QString &backupName)
{
    return ini.deleteKey(SettingsSection, backupName);
}
