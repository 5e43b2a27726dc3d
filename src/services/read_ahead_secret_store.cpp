/*
 * Wraps a credential store so that a key's read can start early on its own thread and be picked up
 * later. readAhead keeps one future per key in m_ahead, and read takes that future once; without
 * one, read asks the wrapped store directly. write and remove drop a pending future, so a later
 * read cannot return a value from before the change.
 */
#include "services/read_ahead_secret_store.h"

#include <exception>

#include <QPromise>
#include <QThread>

#include <qcoro/qcorofuture.h>

#include "platform/keychain_secret_store.h"

namespace ovra {

ReadAheadSecretStore::ReadAheadSecretStore(std::shared_ptr<SecretStore> store)
    : m_store(std::move(store))
{}

void ReadAheadSecretStore::readAhead(const QString &key)
{
    // A second readAhead for a key that is still pending starts no extra thread.
    if (m_ahead.contains(key))
        return;
    auto promise = std::make_shared<QPromise<Result<QString>>>();
    promise->start();
    m_ahead.insert(key, promise->future());
    // The thread holds what it uses, so it may outlive this object; it deletes itself.
    QThread *thread = QThread::create([store = m_store, key, promise] {
        Result<QString> answer;
        try {
            // waitFor runs the store's coroutine to its end on this worker thread; a
            // std::exception becomes an error result instead of leaving the future without a
            // value.
            answer = QCoro::waitFor(store->read(key));
        } catch (const std::exception &error) {
            answer = Result<QString>::error(QString::fromUtf8(error.what()));
        }
        promise->addResult(answer);
        promise->finish();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

QCoro::Task<Result<QString>> ReadAheadSecretStore::read(QString key)
{
    if (!m_ahead.contains(key)) {
        auto asked = m_store->read(key);
        const Result<QString> answer = co_await std::move(asked);
        co_return answer;
    }
    // take removes the entry, so only the first read after readAhead uses the early answer.
    const QFuture<Result<QString>> ahead = m_ahead.take(key);
    const Result<QString> answer = co_await ahead;
    co_return answer;
}

QCoro::Task<Result<bool>> ReadAheadSecretStore::write(QString key, QString value)
{
    m_ahead.remove(key);
    return m_store->write(std::move(key), std::move(value));
}

QCoro::Task<Result<bool>> ReadAheadSecretStore::remove(QString key)
{
    m_ahead.remove(key);
    return m_store->remove(std::move(key));
}

std::shared_ptr<ReadAheadSecretStore> processSecretStore()
{
    static const auto store = std::make_shared<ReadAheadSecretStore>(secretStore());
    return store;
}

} // namespace ovra
