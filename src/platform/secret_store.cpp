/*
 * Keeps secrets in a hash owned by the object. Each operation first checks the failure text set by
 * setFailure, so a set failure leaves the stored secrets untouched.
 */
#include "platform/secret_store.h"

namespace ovra {

QCoro::Task<Result<QString>> InMemorySecretStore::read(QString key)
{
    if (!m_failure.isEmpty())
        co_return Result<QString>::error(m_failure);
    const auto it = m_secrets.constFind(key);
    // A missing key is a success without data, not an error, matching the interface's rule.
    if (it == m_secrets.constEnd())
        co_return Result<QString>::success();
    co_return Result<QString>::success(*it);
}

QCoro::Task<Result<bool>> InMemorySecretStore::write(QString key, QString value)
{
    if (!m_failure.isEmpty())
        co_return Result<bool>::error(m_failure);
    m_secrets.insert(key, value);
    co_return Result<bool>::success(true);
}

QCoro::Task<Result<bool>> InMemorySecretStore::remove(QString key)
{
    if (!m_failure.isEmpty())
        co_return Result<bool>::error(m_failure);
    // Removing a key that is absent changes nothing and still reports success.
    m_secrets.remove(key);
    co_return Result<bool>::success(true);
}

} // namespace ovra
