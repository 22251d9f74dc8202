/*
 * Stores secrets either in the desktop keyring through QtKeychain, running each asynchronous job
 * to its end in an event-pumping wait, or in an in-memory QHash. SecretStoreWithFallback combines
 * both. Reads try memory first, writes go to the keyring when it is available and fall back to
 * memory, and removes clear both.
 */
#include "platform/secret_store.h"

#include "platform/wait.h"

#include <qt6keychain/keychain.h>

namespace {

// Runs one keychain job to its end, pumping events; false on error or time-out.
bool runJob(QKeychain::Job &job, int timeoutMs, QKeychain::Error *error = nullptr)
{
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, [&finished] { finished = true; });
    // The job lives on the stack, so it must not delete itself once finished. The finished handler
    // is connected before start, so a quick finish is not missed.
    job.setAutoDelete(false);
    job.start();
    platform::PumpingWait wait({[&finished] { return finished; }, nullptr, nullptr, timeoutMs});
    wait.recheckOn(&job, &QKeychain::Job::finished);
    // On time-out, error keeps whatever value the caller set.
    if (wait.run() != platform::WaitResult::Done)
        return false;
    if (error)
        *error = job.error();
    return job.error() == QKeychain::NoError;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : service_(std::move(service)), timeoutMs_(timeoutMs)
{
}

bool KeychainSecretStore::available()
{
    if (!available_) {
        // a read of an entry that need not exist tells whether the service answers
        QKeychain::ReadPasswordJob job(service_);
        job.setKey(QStringLiteral("probe"));
        QKeychain::Error error = QKeychain::OtherError;
        // A missing probe entry still proves the service answered, while a time-out leaves error
        // at OtherError and marks the store unavailable. The answer is cached in available_ for
        // the object's life.
        bool finished = runJob(job, timeoutMs_, &error) || error == QKeychain::EntryNotFound;
        available_ = finished && (error == QKeychain::NoError || error == QKeychain::EntryNotFound);
    }
    return *available_;
}

std::optional<QString> KeychainSecretStore::read(const QString &key)
{
    if (!available())
        return std::nullopt;
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(key);
    if (!runJob(job, timeoutMs_))
        return std::nullopt;
    return job.textData();
}

bool KeychainSecretStore::write(const QString &key, const QString &secret)
{
    if (!available())
        return false;
    QKeychain::WritePasswordJob job(service_);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job, timeoutMs_);
}

bool KeychainSecretStore::remove(const QString &key)
{
    if (!available())
        return false;
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(key);
    QKeychain::Error error = QKeychain::NoError;
    // Deleting an entry that does not exist counts as success.
    return runJob(job, timeoutMs_, &error) || error == QKeychain::EntryNotFound;
}

std::optional<QString> MemorySecretStore::read(const QString &key)
{
    auto it = secrets_.constFind(key);
    if (it == secrets_.constEnd())
        return std::nullopt;
    return *it;
}

bool MemorySecretStore::write(const QString &key, const QString &secret)
{
    secrets_.insert(key, secret);
    return true;
}

bool MemorySecretStore::remove(const QString &key)
{
    secrets_.remove(key);
    return true;
}

std::optional<QString> SecretStoreWithFallback::read(const QString &key)
{
    // Memory is checked first, because a write that fell back to memory holds the newest value for
    // that key.
    if (auto inMemory = memory_.read(key))
        return inMemory;
    return primary_.available() ? primary_.read(key) : std::nullopt;
}

bool SecretStoreWithFallback::write(const QString &key, const QString &secret)
{
    if (primary_.available() && primary_.write(key, secret)) {
        // The memory copy is dropped so that it cannot shadow the newer keyring value in read.
        memory_.remove(key);
        return true;
    }
    return memory_.write(key, secret);
}

bool SecretStoreWithFallback::remove(const QString &key)
{
    memory_.remove(key);
    return primary_.available() ? primary_.remove(key) : true;
}
