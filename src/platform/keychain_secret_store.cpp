/*
 * Keeps secrets in the system credential store through QtKeychain jobs, each wrapped in a
 * coroutine. Every operation creates its job under a JobPtr, sets the key, and awaits run. It then
 * maps the job's error code to a Result, with jobErrorText giving the message. A lazily filled
 * slot holds the process-wide store, which setSecretStore can replace.
 */
#include "platform/keychain_secret_store.h"

#include <memory>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include "platform/platform_slot.h"

namespace ovra {
namespace {

// The job is deleted through the event loop rather than on the spot, so the job survives until its
// finished emission and any queued events are done.
struct JobDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
using JobPtr = std::unique_ptr<QKeychain::Job, JobDeleter>;

// Starts the job and waits for it; some backends finish inside start().
QCoro::Task<void> run(QKeychain::Job &job)
{
    // Ownership stays with JobPtr; an auto-deleting job would also delete itself after finishing.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a plain-text file in place of the credential store
    // Some backends emit finished during start(). Waiting for the signal afterwards would then
    // never resume, so the flag skips the wait.
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    if (!finished)
        co_await qCoro(&job, &QKeychain::Job::finished);
}

// The three "no service" cases share the prefix kNoCredentialServiceText, which callers use to
// fall back to keeping the secret for this run only.
QString jobErrorText(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return kNoCredentialServiceText + QStringLiteral(": ") + job.errorString();
    case QKeychain::OtherError:
        // Secret Service without a session bus or a running daemon reports this.
        return kNoCredentialServiceText + QStringLiteral(": ") + job.errorString();
    default:
        return job.errorString();
    }
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{}

QCoro::Task<Result<QString>> KeychainSecretStore::read(QString key)
{
    JobPtr job(new QKeychain::ReadPasswordJob(m_service));
    auto *readJob = static_cast<QKeychain::ReadPasswordJob *>(job.get());
    readJob->setKey(key);
    co_await run(*job);
    if (job->error() == QKeychain::NoError)
        co_return Result<QString>::success(readJob->textData());
    // A missing entry is a success without a value, not an error.
    if (job->error() == QKeychain::EntryNotFound)
        co_return Result<QString>::success();
    co_return Result<QString>::error(jobErrorText(*job));
}

QCoro::Task<Result<bool>> KeychainSecretStore::write(QString key, QString value)
{
    JobPtr job(new QKeychain::WritePasswordJob(m_service));
    auto *writeJob = static_cast<QKeychain::WritePasswordJob *>(job.get());
    writeJob->setKey(key);
    writeJob->setTextData(value);
    co_await run(*job);
    if (job->error() == QKeychain::NoError)
        co_return Result<bool>::success(true);
    co_return Result<bool>::error(jobErrorText(*job));
}

QCoro::Task<Result<bool>> KeychainSecretStore::remove(QString key)
{
    JobPtr job(new QKeychain::DeletePasswordJob(m_service));
    static_cast<QKeychain::DeletePasswordJob *>(job.get())->setKey(key);
    co_await run(*job);
    // A missing entry also counts as removed, so deleting the same key twice succeeds.
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        co_return Result<bool>::success(true);
    co_return Result<bool>::error(jobErrorText(*job));
}

namespace {
// The default store uses the constructor's default service name.
detail::PlatformSlot<SecretStore> &secretStoreSlot()
{
    static detail::PlatformSlot<SecretStore> slot(
        [] { return std::make_shared<KeychainSecretStore>(); });
    return slot;
}
} // namespace

std::shared_ptr<SecretStore> secretStore()
{
    return secretStoreSlot().get();
}

void setSecretStore(std::shared_ptr<SecretStore> instance)
{
    secretStoreSlot().set(std::move(instance));
}

} // namespace ovra
