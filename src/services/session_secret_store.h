#pragma once

#include <memory>

#include <QHash>

#include "platform/secret_store.h"

namespace ovra {

// The credential store, or this run's memory when the store cannot be used (no credential
// service): the secret then lasts until the program ends and a warning is logged once. Secrets
// never fall back to a file.
class SessionSecretStore : public SecretStore
{
public:
    explicit SessionSecretStore(std::shared_ptr<SecretStore> store);

    QCoro::Task<Result<QString>> read(QString key) override;
    QCoro::Task<Result<bool>> write(QString key, QString value) override;
    QCoro::Task<Result<bool>> remove(QString key) override;

    // Writes to the credential store only: an error when it cannot keep the secret beyond this
    // run (nothing goes to memory then).
    QCoro::Task<Result<bool>> persist(QString key, QString value);
    // A value set during this run that the credential store could not take.
    bool holdsForRun(const QString &key) const { return m_memory.contains(key); }

    bool usesMemory() const { return m_warned; }

private:
    void warn(const QString &message);

    std::shared_ptr<SecretStore> m_store;
    QHash<QString, QString> m_memory;
    bool m_warned = false;
};

} // namespace ovra
