#pragma once

#include <functional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/enum_table.h"
#include "model/enums.h"

namespace ovra {

OVRA_ENUM(AuthorizeCode, none, success, error)

inline const QString kHelperServiceName = QStringLiteral("KorvenaHelperService");

// The helper service's installation and check: "sc query" through the service control
// facility, installation through one elevated command shell.
class Windows
{
public:
    // "sc query KorvenaHelperService": not known → none; RUNNING and answering the ping →
    // running; otherwise presence. Throws PlatformError when the tool cannot be started.
    QCoro::Task<WindowsHelperServiceStatus> checkService();
    // Installs (or repairs) the service with one elevation prompt and checks that it runs.
    QCoro::Task<bool> registerService();
    // Starts a program elevated without waiting; logs the result code; true above 32.
    bool runas(const QString &program, const QString &arguments);

    // The command line registerService hands to "cmd.exe" for a service in `status`.
    static QString registerCommandLine(WindowsHelperServiceStatus status,
                                       const QString &helperPath);
};

Windows &windows();

// The small operating-system facade the rest of the program calls.
class System
{
public:
    // The system's major version number (10 on Windows 10 and 11).
    int version() const;
    QCoro::Task<bool> checkIsAdmin();
    QCoro::Task<AuthorizeCode> authorizeCore();
};

System &system();

} // namespace ovra
