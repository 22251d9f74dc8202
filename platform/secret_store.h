#pragma once
// Passwords live in the desktop keyring, never in the settings files.
// Without a reachable keyring the programs keep passwords in memory only
// and ask the user at connect.
#include <QHash>
#include <QString>
#include <optional>

class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // false when the store cannot be reached (no keyring, locked, no D-Bus)
    virtual bool available() = 0;
    // nullopt when there is no entry (or the store is unavailable)
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual bool remove(const QString &key) = 0;
    // false when what is written lasts only until the program ends
    virtual bool persistent() { return available(); }
};

// The desktop Secret Service through QtKeychain, under one service name.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("kzv"), int timeoutMs = 10000);
    bool available() override;
    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    bool remove(const QString &key) override;

private:
    QString service_;
    int timeoutMs_;
    std::optional<bool> available_;
};

// Keeps secrets for the life of the program only.
class MemorySecretStore : public SecretStore
{
public:
    bool available() override { return true; }
    bool persistent() override { return false; }
    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    bool remove(const QString &key) override;

private:
    QHash<QString, QString> secrets_;
};

// The keyring when it answers, memory otherwise; `persistent()` tells which.
class SecretStoreWithFallback : public SecretStore
{
public:
    explicit SecretStoreWithFallback(SecretStore &primary) : primary_(primary) {}
    bool persistent() override { return primary_.available(); }
    bool available() override { return true; }
    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    bool remove(const QString &key) override;

private:
    SecretStore &primary_;
    MemorySecretStore memory_;
};

// Key names of the receiver passwords.
namespace SecretKeys {
inline const QString TelnetPassword = QStringLiteral("telnet-password");
inline const QString FtpPassword = QStringLiteral("ftp-password");
} // namespace SecretKeys
