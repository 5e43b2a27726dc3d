#pragma once

#include <QString>

namespace ovra {

// The application's name, version and build number as the platform reports them.
struct PackageInfo
{
    QString appName;
    QString version;
    QString buildNumber;
};

} // namespace ovra
