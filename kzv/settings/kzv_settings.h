#pragma once
// The kzv.ini settings model: every key with its default, how a load reads
// them (with the version migration and the legacy address key), and how a
// save at exit writes them back under their change marks. The main window
// binds its controls to these values; the add-ons read their subset through
// addon_settings.h. Passwords never go into the file: they live in the
// secret store.
#include <QString>
#include <QStringList>
#include <optional>

class IniFile;
class SecretStore;
struct ReceiverDefaults;

inline const QString AppVersion = QStringLiteral("2.30");
inline const QString DefaultBoxAddress = QStringLiteral("192.168.0.175");

// How many remembered folders the menus hold when written.
constexpr int RememberedFoldersRead = 32;
constexpr int RememberedRemoteFoldersWritten = 30;
constexpr int RememberedLocalFoldersWritten = 31;

struct KzvSettings
{
    // [Network]
    int lanType = 0; // 0 direct cable, 1 switch/hub, any other router
    bool noCheck = false;
    bool ftpHold = true;
    bool httpLogin = false;
    QString corvoIP = DefaultBoxAddress;
    QString routerIP;
    int webPort = 80;
    int svdrpPort = 2001;
    bool useHttpProxy = true;
    QString httpProxy = QStringLiteral("export http_proxy=''");
    bool ftpMoveAllowed = false;
    bool ftpListAll = false;
    int ftpType = 0; // non-zero: active FTP
    QString localIP;
    QString lastPath;  // the home folder when unset
    QString moviePath; // the home folder when unset
    int packetDelayUp = 0;
    int packetDelayDown = 0;

    // [System]
    int language = 0; // 0..7
    bool isUtf8 = false;
    bool modelAuto = true;
    bool saveSize = false;
    int left = 0, top = 0, width = 800, height = 600; // only with saveSize
    int browser = 0; // non-zero: internal web view
    // the receiver paths: read only when automatic paths are off
    QString pathRecordings, pathSettings, pathChannels, pathMovies, pathMusic;
    QString imagePath;
    QString aktBouquetFile;
    bool saveClipboard = false;

    // [Drives]
    bool hdd = true, cf = false, usb = false;

    // [Telnet], [FTP] (passwords from the secret store)
    QString telnetLogin = QStringLiteral("root");
    QString telnetPassword;
    QString telnetFontName = QStringLiteral("Fixedsys");
    QString ftpLogin = QStringLiteral("root");
    QString ftpPassword; // the receiver's factory password when unset

    // [FTPRemember], [LocalRemember]
    QStringList ftpRemember;
    QStringList localRemember;

    // [Texteditor]
    int editorWidth = 800, editorHeight = 600;
};

// What changed since the load: the exit save writes a key group only when
// its mark is set (the rest is written always).
struct KzvSettingsMarks
{
    bool lanSettingsChanged = false;
    bool driveSettingsChanged = false;
    bool connectionOptionsChanged = false;
    bool boxAddressChanged = false;
    bool proxySettingsChanged = false;
    bool modelAutoChanged = false;
    bool browserChanged = false;
    bool ftpRememberChanged = false;
    bool localRememberChanged = false;
    // edit controls whose text the user typed
    bool telnetLoginModified = false, telnetPasswordModified = false;
    bool ftpLoginModified = false, ftpPasswordModified = false;
    bool routerIPModified = false, webPortModified = false, svdrpPortModified = false;
    bool pathRecordingsModified = false, pathSettingsModified = false, pathChannelsModified = false;
    bool pathMoviesModified = false, pathMusicModified = false;
    // entries of the local-address list exist (LocalIP is written then)
    bool localIPListed = false;
};

struct KzvSettingsLoad
{
    KzvSettings settings;
    KzvSettingsMarks marks;       // marks set by the load itself
    bool migrated = false;        // Version differed from AppVersion
    bool secretsPersistent = true; // false: passwords are kept in memory only
};

// Reads kzv.ini in the load order, running the version migration and the
// legacy-address move (both write to the file at once). Clear-text
// passwords found in the file move into `secrets` and leave the file.
KzvSettingsLoad LoadKzvSettings(IniFile &ini, SecretStore &secrets, const ReceiverDefaults &defaults);

// Writes the exit keys in the save order under their marks; clears the
// marks that the save consumes. Returns false when a write failed.
bool SaveKzvSettings(IniFile &ini, SecretStore &secrets, const KzvSettings &settings, KzvSettingsMarks &marks);

// The version number of a Version text, nullopt when it is not a number.
std::optional<double> VersionNumberOf(const QString &version);

// [Settings]: one key per local settings backup, value = its date dd.MM.yyyy.
QStringList SettingsBackupNames(const IniFile &ini);
bool WriteSettingsBackupKey(IniFile &ini, const QString &backupName, const QString &shortDate);
bool DeleteSettingsBackupKey(IniFile &ini, const QString &backupName);
