#pragma once

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include "model/result.h"

namespace ovra {

// The operating system's per-user protected credential storage (Windows Credential Manager,
// Secret Service), reached through QtKeychain in the program. Backends are asynchronous, so every
// operation is a task; failures come back as error results, never as exceptions.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The secret stored under `key`; a success without data when none is stored.
    virtual QCoro::Task<Result<QString>> read(QString key) = 0;
    // Stores `value` under `key`, replacing any earlier secret.
    virtual QCoro::Task<Result<bool>> write(QString key, QString value) = 0;
    // Removes the secret under `key`; removing a missing key succeeds.
    virtual QCoro::Task<Result<bool>> remove(QString key) = 0;
};

// A store that lives as long as the object: for tests and for systems without a credential
// service.
class InMemorySecretStore : public SecretStore
{
public:
    QCoro::Task<Result<QString>> read(QString key) override;
    QCoro::Task<Result<bool>> write(QString key, QString value) override;
    QCoro::Task<Result<bool>> remove(QString key) override;

    // Makes every following operation fail with `message` (an empty text ends the failure).
    void setFailure(const QString &message) { m_failure = message; }
    // What is stored, for checks.
    const QHash<QString, QString> &secrets() const { return m_secrets; }

private:
    QHash<QString, QString> m_secrets;
    QString m_failure;
};

} // namespace ovra
