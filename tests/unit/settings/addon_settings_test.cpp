/*
 * Tests how the two add-on programs read their settings from the shared ini file, the secret store
 * and the receiver defaults. Guidedesk also takes the box address and port from command-line
 * arguments, while Tunerview reads its language and FTP mode only from the file.
 */
#include "kzv/settings/addon_settings.h"
#include "platform/ini_file.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace {
// The second field is the factory password, which the guidedesk settings return as the telnet
// password.
const ReceiverDefaults Factory{"root", "mintcap"};
}

TEST(AddonSettings, GuidedeskLanguageAndArguments)
{
    struct Case { const char *language; QStringList args; int index; QString address; int port; };
    // The language index is 0 when Language is missing or 0, and 1 for any other value, negative
    // or not. The first argument replaces the CorvoIP address. The second argument gives the port
    // from its leading digits, so abc gives 0 and 6419x gives 6419. Without a second argument the
    // port stays 2001.
    const Case cases[] = {
        {nullptr, {}, 0, "10.1.1.1", 2001},
        {"0", {"192.168.0.20", "2001", "2"}, 0, "192.168.0.20", 2001},
        {"1", {"h"}, 1, "h", 2001},
        {"3", {"h", "abc"}, 1, "h", 0},
        {"-2", {"h", "6419x"}, 1, "h", 6419},
    };
    for (const auto &c : cases) {
        TempFolder dir;
        QByteArray ini = "[Network]\nCorvoIP=10.1.1.1\n";
        if (c.language)
            ini += QByteArray("[System]\nLanguage=") + c.language + "\n";
        IniFile file(dir.write("kzv.ini", ini));
        MemorySecretStore secrets;
        const auto s = ReadGuidedeskKzvSettings(file, secrets, Factory, c.args);
        EXPECT_EQ(s.languageIndex, c.index) << (c.language ? c.language : "none");
        EXPECT_EQ(s.boxAddress, c.address);
        EXPECT_EQ(s.boxSvdrpPort, c.port);
        EXPECT_EQ(s.telnetPassword, "mintcap") << "the factory password from the defaults file";
    }
}

TEST(AddonSettings, TunerviewLanguageAndFtpMode)
{
    struct Case { const char *ini; int index; bool passive; };
    // Here a missing Language gives index 1 and 0 or a negative value gives 0. Only FTPType=1
    // turns passive mode off, and without CorvoIP the address falls back to a built-in default.
    const Case cases[] = {
        {"", 1, true},
        {"[System]\nLanguage=0\n[Network]\nFTPType=1\n", 0, false},
        {"[System]\nLanguage=5\n[Network]\nFTPType=-1\n", 1, true},
        {"[System]\nLanguage=-3\n", 0, true},
    };
    for (const auto &c : cases) {
        TempFolder dir;
        IniFile file(dir.write("kzv.ini", c.ini));
        MemorySecretStore secrets;
        // The FTP password is taken from the store.
        secrets.write(SecretKeys::FtpPassword, "stored");
        const auto s = ReadTunerviewKzvSettings(file, secrets, Factory);
        EXPECT_EQ(s.languageIndex, c.index) << c.ini;
        EXPECT_EQ(s.ftpPassive, c.passive) << c.ini;
        EXPECT_EQ(s.ftpPassword, "stored");
        EXPECT_EQ(s.boxAddress, "192.168.0.175");
    }
}
