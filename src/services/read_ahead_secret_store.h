#pragma once

#include <memory>

#include <QFuture>
#include <QHash>

#include "platform/secret_store.h"

namespace ovra {

// A credential store whose reads can be started ahead of need on a worker thread. Reaching the
// store can take a while (a desktop's Secret Service is looked for over the session bus first),
// and the start-up has its own work to do meanwhile. The next read of a key read ahead takes
// that answer instead of asking again; writing or removing the key drops it. Used from one
// thread; only the reads ahead run elsewhere.
class ReadAheadSecretStore : public SecretStore
{
public:
    explicit ReadAheadSecretStore(std::shared_ptr<SecretStore> store);

    void readAhead(const QString &key);

    QCoro::Task<Result<QString>> read(QString key) override;
    QCoro::Task<Result<bool>> write(QString key, QString value) override;
    QCoro::Task<Result<bool>> remove(QString key) override;

private:
    std::shared_ptr<SecretStore> m_store;
    QHash<QString, QFuture<Result<QString>>> m_ahead;
};

// The store the process-wide settings use (the platform's credential store, read ahead on demand).
std::shared_ptr<ReadAheadSecretStore> processSecretStore();

} // namespace ovra
