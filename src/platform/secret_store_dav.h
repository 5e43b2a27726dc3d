#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "model/dav.h"
#include "model/result.h"
#include "platform/secret_store.h"

// The WebDAV password lives in the secret store; the settings file holds the rest of the DAV
// settings. The settings store calls these around reading and writing the configuration.

namespace ovra {

// The secret-store key of the WebDAV password.
inline const QString kDavPasswordKey = QStringLiteral("ovra/dav_password");

// The settings with the stored password filled in when they hold none (a password still found
// in an older settings file wins). A failing store leaves the password empty.
QCoro::Task<std::optional<DAV>> withStoredDavPassword(SecretStore &store, std::optional<DAV> dav);

// Stores the password of `dav`, or removes the stored one when there are no settings or no
// password.
QCoro::Task<Result<bool>> storeDavPassword(SecretStore &store, std::optional<DAV> dav);

} // namespace ovra
