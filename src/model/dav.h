#pragma once

#include <QString>

#include "model/record.h"

namespace ovra {

// WebDAV backup settings. The password is a secret: it is read from JSON (older settings files
// hold it in the clear) but never written there; the settings store keeps it in the secret store.
struct DAV
{
    QString uri;
    QString user;
    QString password;
    QString fileName = QStringLiteral("backup.zip");

    OVRA_RECORD_DECLARE(DAV)
    static auto fields()
    {
        return std::tuple{
            field("uri", &DAV::uri).required(),
            field("user", &DAV::user).required(),
            field("password", &DAV::password).readOnly().hidden(),
            field("fileName", &DAV::fileName),
        };
    }
};

} // namespace ovra
