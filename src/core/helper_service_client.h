#pragma once

#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

// What the core link needs of the helper service that runs the core with administrator rights.
// The services layer provides the real client; until it is installed the link uses one that
// reports no service, and starts the core itself.

namespace ovra {

class HelperServiceClient
{
public:
    virtual ~HelperServiceClient() = default;

    // True when the service is running and answers its ping as expected.
    virtual QCoro::Task<bool> ping() = 0;
    // Asks the service to start the core executable at `path` with the one argument `arg`;
    // true when the service reports that it did.
    virtual QCoro::Task<bool> startCore(QString path, QString arg) = 0;
    // Asks the service to stop the core; never fails, false when it could not. Each call takes
    // at most a couple of seconds.
    virtual QCoro::Task<bool> stopCore() = 0;
};

// No helper service: every call answers false at once.
class NoHelperService : public HelperServiceClient
{
public:
    QCoro::Task<bool> ping() override;
    QCoro::Task<bool> startCore(QString path, QString arg) override;
    QCoro::Task<bool> stopCore() override;
};

} // namespace ovra
