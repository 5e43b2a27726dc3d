/*
 * Falls back to in-memory values for this run when the wrapped credential store fails. A failed
 * write keeps the value in m_memory and still reports success, and reads look in memory first. A
 * later successful write or persist clears the memory copy.
 */
#include "services/session_secret_store.h"

#include "services/common_print.h"

namespace ovra {

SessionSecretStore::SessionSecretStore(std::shared_ptr<SecretStore> store)
    : m_store(std::move(store))
{}

void SessionSecretStore::warn(const QString &message)
{
    if (m_warned)
        return;
    m_warned = true;
    // The message names the store's failure, never a key's value.
    commonPrint().log(
        QStringLiteral("secret store unavailable, secrets kept for this run only: %1").arg(message),
        LogLevel::warning);
}

QCoro::Task<Result<QString>> SessionSecretStore::read(QString key)
{
    // A memory value hides the store's value, even if the store works again.
    if (const auto it = m_memory.constFind(key); it != m_memory.constEnd())
        co_return Result<QString>::success(*it);
    Result<QString> stored = co_await m_store->read(key);
    if (stored.isError()) {
        warn(stored.message);
        // A failing store reads as success without a value, so callers treat the key as unset
        // rather than as an error.
        co_return Result<QString>::success();
    }
    co_return stored;
}

QCoro::Task<Result<bool>> SessionSecretStore::write(QString key, QString value)
{
    const Result<bool> written = co_await m_store->write(key, value);
    if (written.isSuccess()) {
        m_memory.remove(key);
        co_return written;
    }
    warn(written.message);
    m_memory.insert(key, value);
    co_return Result<bool>::success(true);
}

QCoro::Task<Result<bool>> SessionSecretStore::persist(QString key, QString value)
{
    const Result<bool> written = co_await m_store->write(key, value);
    if (written.isSuccess())
        m_memory.remove(key);
    co_return written;
}

QCoro::Task<Result<bool>> SessionSecretStore::remove(QString key)
{
    m_memory.remove(key);
    const Result<bool> removed = co_await m_store->remove(key);
    if (removed.isError())
        warn(removed.message);
    // Reports success even when the store fails, since the memory copy is already gone.
    co_return Result<bool>::success(true);
}

} // namespace ovra
