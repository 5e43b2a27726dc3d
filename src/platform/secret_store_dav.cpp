/*
 * Moves the WebDAV password between the settings object and the secret store under
 * kDavPasswordKey. Reading fills it in only when the settings lack one; storing writes it or
 * removes the stored one.
 */
#include "platform/secret_store_dav.h"

namespace ovra {

QCoro::Task<std::optional<DAV>> withStoredDavPassword(SecretStore &store, std::optional<DAV> dav)
{
    // Absent settings or a password already present skip the store entirely.
    if (!dav || !dav->password.isEmpty())
        co_return dav;
    const Result<QString> stored = co_await store.read(kDavPasswordKey);
    // A failed read or a success without data leaves the password empty rather than raising.
    if (stored.isSuccess() && stored.data)
        dav->password = *stored.data;
    co_return dav;
}

QCoro::Task<Result<bool>> storeDavPassword(SecretStore &store, std::optional<DAV> dav)
{
    // An empty password removes any stored one, so clearing it in the settings clears the store
    // too.
    if (!dav || dav->password.isEmpty())
        co_return co_await store.remove(kDavPasswordKey);
    co_return co_await store.write(kDavPasswordKey, dav->password);
}

} // namespace ovra
