#pragma once

#include <memory>

#include "platform/secret_store.h"

namespace ovra {

// The operating system's credential store through QtKeychain (Windows Credential Manager,
// Secret Service on Linux desktops). Where no credential service runs, every operation answers
// an error result whose message starts with kNoCredentialServiceText; callers then keep the secret
// for this run only.
class KeychainSecretStore : public SecretStore
{
public:
    // `service` groups the program's secrets in the credential store.
    explicit KeychainSecretStore(QString service = QStringLiteral("Ovra"));

    QCoro::Task<Result<QString>> read(QString key) override;
    QCoro::Task<Result<bool>> write(QString key, QString value) override;
    QCoro::Task<Result<bool>> remove(QString key) override;

private:
    QString m_service;
};

inline const QString kNoCredentialServiceText =
    QStringLiteral("No credential service is available");

// The process-wide secret store: the credential store unless another was installed.
std::shared_ptr<SecretStore> secretStore();
void setSecretStore(std::shared_ptr<SecretStore> instance);

} // namespace ovra
