#pragma once

#include "core/core_paths.h"
#include "core/helper_service_client.h"

namespace ovra {

class CoreController;
class CoreService;

// The core link's view of the helper service: the helper calls of the HTTP layer.
class RequestHelperServiceClient : public HelperServiceClient
{
public:
    QCoro::Task<bool> ping() override;
    QCoro::Task<bool> startCore(QString path, QString arg) override;
    QCoro::Task<bool> stopCore() override;
};

// The core link's files under the application paths.
class AppPathCorePaths : public CorePaths
{
public:
    QCoro::Task<QString> homeDirPath() override;
    QCoro::Task<QString> getProfilePath(QString id) override;
    QCoro::Task<QString> validateFilePath() override;
};

// Gives the core link the real helper client and paths; the start-up calls it once.
void installServicesIntoCore(CoreService &service, CoreController &controller);

} // namespace ovra
