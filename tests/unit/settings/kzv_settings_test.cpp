/*
 * Tests loading and saving the main settings. LoadKzvSettings reads the ini file, migrates older
 * versions, moves clear-text passwords into the secret store and returns the settings together
 * with change marks. SaveKzvSettings writes back only the groups whose marks are set, plus a few
 * keys on every save. Passwords leave the file only when the store is persistent. The fixture
 * writes kzv.ini into a temporary folder and rereads single keys through a fresh IniFile, so each
 * check sees what is on disk.
 */
#include "kzv/settings/kzv_settings.h"
#include "platform/ini_file.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace {

const ReceiverDefaults Factory{"root", "mintcap"};

// A persistent in-memory store, standing in for the keyring.
class FakeKeyring : public MemorySecretStore
{
public:
    // Reporting a persistent store lets the loader move passwords out of the file, which a plain
    // MemorySecretStore does not allow.
    bool persistent() override { return true; }
};

struct Fixture
{
    TempFolder dir;
    FakeKeyring secrets;
    QString path() const { return dir.file("kzv.ini"); }
    // Writes the given content as kzv.ini, then loads it with the factory defaults.
    KzvSettingsLoad load(const QByteArray &content)
    {
        dir.write("kzv.ini", content);
        IniFile ini(path());
        return LoadKzvSettings(ini, secrets, Factory);
    }
    QString key(const QString &section, const QString &key) const
    {
        // '<missing>' distinguishes an absent key from an empty value.
        return IniFile(path()).readString(section, key, "<missing>");
    }
};

} // namespace

TEST(KzvSettingsLoad, NewInstallationGetsBothMigrations)
{
    Fixture f;
    IniFile ini(f.path()); // no file yet
    // With no file, the loader applies the login and path defaults and the current version, and
    // writes them to a new file.
    const KzvSettingsLoad load = LoadKzvSettings(ini, f.secrets, Factory);
    EXPECT_TRUE(load.migrated);
    EXPECT_EQ(f.key("Telnet", "Login"), "root");
    EXPECT_EQ(f.key("FTP", "Login"), "root");
    EXPECT_EQ(f.key("Telnet", "Password"), "<missing>") << "passwords never go into the file";
    EXPECT_EQ(f.key("FTP", "Password"), "<missing>");
    // The telnet password starts empty, while FTP gets the factory password from the defaults.
    EXPECT_EQ(load.settings.telnetPassword, "");
    EXPECT_EQ(load.settings.ftpPassword, "mintcap");
    EXPECT_EQ(f.key("System", "ModelAuto"), "1");
    EXPECT_EQ(f.key("System", "PathRecordings"), "/mnt/hd/movie");
    EXPECT_EQ(f.key("System", "PathSettings"), "/etc");
    EXPECT_EQ(f.key("System", "PathChannels"), "/etc/video/channels");
    EXPECT_EQ(f.key("System", "PathMovies"), "/mnt/hd/movies");
    EXPECT_EQ(f.key("System", "PathMusic"), "/mnt/hd/music");
    EXPECT_EQ(f.key("System", "Version"), "2.30");
    EXPECT_EQ(load.settings.corvoIP, "192.168.0.175");
}

TEST(KzvSettingsLoad, MigrationByVersion)
{
    struct Case { const char *version; bool resetsLogins; bool writesPaths; };
    // Version 1.5 resets both logins and the stored telnet password and also rewrites the paths.
    // Version 1.7 only rewrites the paths, and 1.8 or later changes neither.
    const Case cases[] = {
        {"1.5", true, true},   {"1.7", false, true}, {"2.30", false, false},
        {"3.0", false, false}, {"1.8", false, false},
        // damaged: kept, not wiped like a version 0 would be
        {"abc", false, false}, {"", false, false},
    };
    for (const auto &c : cases) {
        Fixture f;
        // A stored telnet password lets the test see whether a login reset clears it too.
        f.secrets.write(SecretKeys::TelnetPassword, "tpw");
        const auto load = f.load(QByteArray("[System]\nVersion=") + c.version +
                                 "\nPathSettings=/mine\n[Telnet]\nLogin=admin\n[FTP]\nLogin=ftpuser\n");
        SCOPED_TRACE(c.version);
        EXPECT_EQ(load.settings.telnetLogin, c.resetsLogins ? "root" : "admin");
        EXPECT_EQ(load.settings.ftpLogin, c.resetsLogins ? "root" : "ftpuser");
        EXPECT_EQ(load.settings.telnetPassword, c.resetsLogins ? "" : "tpw");
        EXPECT_EQ(f.key("System", "PathSettings"), c.writesPaths ? "/etc" : "/mine");
        EXPECT_EQ(f.key("System", "Version"), "2.30") << "Version is always rewritten to the current one";
    }
}

TEST(KzvSettingsLoad, LegacyAddressMovesToCorvoIP)
{
    Fixture f;
    // DreamIP is taken as the address and removed from the file on load. The address mark is set,
    // so the next save writes CorvoIP.
    auto load = f.load("[System]\nVersion=2.30\n[Network]\nDreamIP=10.0.0.5\n");
    EXPECT_EQ(load.settings.corvoIP, "10.0.0.5");
    EXPECT_EQ(f.key("Network", "DreamIP"), "<missing>") << "deleted at once";
    EXPECT_TRUE(load.marks.boxAddressChanged);

    IniFile ini(f.path());
    ASSERT_TRUE(SaveKzvSettings(ini, f.secrets, load.settings, load.marks));
    EXPECT_EQ(f.key("Network", "CorvoIP"), "10.0.0.5");
}

TEST(KzvSettingsLoad, RememberedFolders)
{
    QByteArray remote = "[System]\nVersion=2.30\n[FTPRemember]\n";
    QByteArray local = "[LocalRemember]\n";
    // Each list gets 32 remembered folders, more than either keeps on save.
    for (int n = 1; n <= 32; ++n) {
        remote += "Path" + QByteArray::number(n) + "=/r" + QByteArray::number(n) + "\n";
        local += "Path" + QByteArray::number(n) + "=/l" + QByteArray::number(n) + "\n";
    }
    Fixture f;
    auto load = f.load(remote + local);
    ASSERT_EQ(load.settings.ftpRemember.size(), 32);
    ASSERT_EQ(load.settings.localRemember.size(), 32);
    load.marks.ftpRememberChanged = load.marks.localRememberChanged = true;
    IniFile ini(f.path());
    ASSERT_TRUE(SaveKzvSettings(ini, f.secrets, load.settings, load.marks));
    // Saving keeps the first 30 remote and the first 31 local entries and drops the rest.
    EXPECT_EQ(ini.readSection("FTPRemember").size(), 30);
    EXPECT_EQ(f.key("FTPRemember", "Path30"), "/r30");
    EXPECT_EQ(ini.readSection("LocalRemember").size(), 31);
    EXPECT_EQ(f.key("LocalRemember", "Path31"), "/l31");

    Fixture gap;
    auto withGap = gap.load("[FTPRemember]\nPath1=/a\nPath3=/c\n");
    EXPECT_EQ(withGap.settings.ftpRemember, QStringList{"/a"}) << "a gap ends the list";
}

TEST(KzvSettingsSave, WritesKeysUnderTheirMarks)
{
    Fixture f;
    auto load = f.load("[System]\nVersion=2.30\nSaveSize=0\nLeft=5\n");
    KzvSettings s = load.settings;
    s.lanType = 7;
    s.webPort = 9999;
    s.left = 100;
    s.telnetPassword = "secret";
    // Empty marks mean the user changed nothing, so the LAN type, web port and telnet password are
    // left alone even though s holds new values.
    KzvSettingsMarks marks; // nothing changed by the user
    IniFile ini(f.path());
    ASSERT_TRUE(SaveKzvSettings(ini, f.secrets, s, marks));
    EXPECT_EQ(f.key("Network", "LanType"), "<missing>");
    EXPECT_EQ(f.key("Network", "WebPort"), "<missing>");
    EXPECT_EQ(f.key("System", "Left"), "5") << "geometry neither read nor written without SaveSize";
    EXPECT_EQ(f.key("Network", "PacketDelayUp"), "0") << "written always";
    // Language was not in the file, but this save writes it anyway with the loaded value 0.
    EXPECT_EQ(f.key("System", "Language"), "0");
    EXPECT_FALSE(f.secrets.read(SecretKeys::TelnetPassword).has_value());

    marks.lanSettingsChanged = marks.webPortModified = marks.telnetPasswordModified = true;
    // Setting saveSize lets the geometry through on this second save.
    s.saveSize = true;
    ASSERT_TRUE(SaveKzvSettings(ini, f.secrets, s, marks));
    EXPECT_EQ(f.key("Network", "LanType"), "2") << "any other type is the router";
    EXPECT_EQ(f.key("Network", "WebPort"), "9999");
    EXPECT_EQ(f.key("System", "Left"), "100");
    EXPECT_EQ(f.secrets.read(SecretKeys::TelnetPassword), QString("secret"));
    // The password went only to the store; the raw file must not contain it.
    EXPECT_FALSE(f.dir.read("kzv.ini").contains("secret"));
}

TEST(KzvSettingsLoad, ClearTextPasswordsMoveIntoTheStore)
{
    Fixture f;
    // Version 2.30 triggers no migration, so only the password move is tested.
    auto load = f.load("[System]\nVersion=2.30\n[Telnet]\nPassword=tel pw\n[FTP]\nPassword=ftp pw\n");
    EXPECT_EQ(load.settings.telnetPassword, "tel pw");
    EXPECT_EQ(load.settings.ftpPassword, "ftp pw");
    EXPECT_EQ(f.secrets.read(SecretKeys::FtpPassword), QString("ftp pw"));
    // Both Password keys are removed from the file once the store holds the passwords.
    EXPECT_FALSE(f.dir.read("kzv.ini").contains("pw"));

    // without a lasting store the password is used but stays where it is
    Fixture noKeyring;
    MemorySecretStore memoryOnly;
    noKeyring.dir.write("kzv.ini", "[System]\nVersion=2.30\n[FTP]\nPassword=ftp pw\n");
    IniFile ini(noKeyring.path());
    auto l = LoadKzvSettings(ini, memoryOnly, Factory);
    // secretsPersistent tells the caller that the store will not keep the password.
    EXPECT_FALSE(l.secretsPersistent);
    EXPECT_EQ(l.settings.ftpPassword, "ftp pw");
    EXPECT_EQ(noKeyring.key("FTP", "Password"), "ftp pw");
}

TEST(KzvSettings, BackupKeys)
{
    Fixture f;
    IniFile ini(f.path());
    // Backup names may contain spaces, and the value is stored verbatim.
    ASSERT_TRUE(WriteSettingsBackupKey(ini, "Vor Update", "02.01.2026"));
    ASSERT_TRUE(WriteSettingsBackupKey(ini, "Zweite", "03.01.2026"));
    // Names come back in the order they were written.
    EXPECT_EQ(SettingsBackupNames(ini), (QStringList{"Vor Update", "Zweite"}));
    ASSERT_TRUE(DeleteSettingsBackupKey(ini, "Vor Update"));
    EXPECT_EQ(SettingsBackupNames(ini), QStringList{"Zweite"});
    // An '=' would break the key, so this write is refused like any other invalid ini name.
    EXPECT_FALSE(WriteSettingsBackupKey(ini, "a=b", "x"));
}
