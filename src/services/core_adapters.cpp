/*
 * Adapts the program's HTTP request layer and application paths to the interfaces the core link
 * takes. Each method forwards one call and returns its result as a coroutine result, and
 * installServicesIntoCore hands new adapters to the core service and the controller.
 */
#include "services/core_adapters.h"

#include "core/core_controller.h"
#include "core/core_service.h"
#include "services/app_path.h"
#include "services/request.h"

namespace ovra {

QCoro::Task<bool> RequestHelperServiceClient::ping()
{
    co_return co_await request().pingHelper();
}

QCoro::Task<bool> RequestHelperServiceClient::startCore(QString path, QString arg)
{
    co_return co_await request().startCoreByHelper(arg, path);
}

QCoro::Task<bool> RequestHelperServiceClient::stopCore()
{
    co_return co_await request().stopCoreByHelper();
}

QCoro::Task<QString> AppPathCorePaths::homeDirPath()
{
    // The path calls finish at once; the coroutine form only matches the CorePaths interface.
    co_return appPath().homeDirPath();
}

QCoro::Task<QString> AppPathCorePaths::getProfilePath(QString id)
{
    co_return appPath().getProfilePath(id);
}

QCoro::Task<QString> AppPathCorePaths::validateFilePath()
{
    co_return appPath().validateFilePath();
}

void installServicesIntoCore(CoreService &service, CoreController &controller)
{
    service.setHelperService(std::make_shared<RequestHelperServiceClient>());
    controller.setPaths(std::make_shared<AppPathCorePaths>());
}

} // namespace ovra
