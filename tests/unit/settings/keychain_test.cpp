// The real desktop keyring. scripts/test runs the suite inside a D-Bus
// session with an unlocked keyring and sets KZV_REQUIRE_KEYRING, so there
// the keyring must answer; a bare run elsewhere skips.
#include "kzv/settings/kzv_settings.h"
#include "platform/ini_file.h"
#include "platform/receiver_defaults.h"
#include "platform/secret_store.h"
#include "temp_folder.h"

#include <QUuid>
#include <gtest/gtest.h>

TEST(Keychain, RoundTripAndClearTextMigration)
{
    const QString service = "kzv-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainSecretStore keyring(service);
    if (!keyring.available()) {
        if (qEnvironmentVariableIsSet("KZV_REQUIRE_KEYRING"))
            FAIL() << "the keyring of the test session does not answer";
        GTEST_SKIP() << "no keyring in this session";
    }
    EXPECT_FALSE(keyring.read("absent").has_value());
    ASSERT_TRUE(keyring.write("k", "pässwörd with 'quotes'"));
    EXPECT_EQ(keyring.read("k"), QString("pässwörd with 'quotes'"));
    ASSERT_TRUE(keyring.remove("k"));
    EXPECT_FALSE(keyring.read("k").has_value());

    TempFolder dir;
    dir.write("kzv.ini", "[System]\nVersion=2.30\n[FTP]\nLogin=root\nPassword=from file\n");
    IniFile ini(dir.file("kzv.ini"));
    const auto load = LoadKzvSettings(ini, keyring, ReceiverDefaults{"root", "mintcap"});
    EXPECT_EQ(load.settings.ftpPassword, "from file");
    EXPECT_FALSE(dir.read("kzv.ini").contains("from file"));
    EXPECT_EQ(KeychainSecretStore(service).read(SecretKeys::FtpPassword), QString("from file"));
    keyring.remove(SecretKeys::FtpPassword);
    keyring.remove(SecretKeys::TelnetPassword);
}
