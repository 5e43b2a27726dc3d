#pragma once

#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

namespace ovra {

// What the service control tool printed for "sc query <name>".
struct ServiceQuery
{
    int exitCode = 0;
    QString output;

    bool operator==(const ServiceQuery &) const = default;
};

// The service control tool ("sc").
class ServiceControl
{
public:
    virtual ~ServiceControl() = default;
    // Runs "sc query <service>", waits for it and captures its standard output. Throws
    // PlatformError when the tool cannot be started at all.
    virtual QCoro::Task<ServiceQuery> query(const QString &service) = 0;
};

std::shared_ptr<ServiceControl> serviceControl();
void setServiceControl(std::shared_ptr<ServiceControl> instance);

std::shared_ptr<ServiceControl> createPlatformServiceControl();

} // namespace ovra
