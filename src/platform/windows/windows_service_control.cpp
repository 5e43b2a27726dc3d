// "sc query" run from the system folder on a worker thread, so a slow service manager never
// blocks the window (see win_shell).

#include "platform/service_control.h"

#include <thread>

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include "platform/windows/win_shell.h"

namespace ovra {
namespace {

class WindowsServiceControl final : public ServiceControl
{
public:
    QCoro::Task<ServiceQuery> query(const QString &service) override
    {
        auto promise = std::make_shared<QPromise<win::ToolResult>>();
        QFuture<win::ToolResult> done = promise->future();
        promise->start();
        std::thread([promise, name = service.toStdWString()] {
            try {
                promise->addResult(win::queryService(name));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        }).detach();
        const win::ToolResult result = co_await done;
        co_return ServiceQuery{int(result.exitCode), QString::fromStdWString(result.output)};
    }
};

} // namespace

std::shared_ptr<ServiceControl> createPlatformServiceControl()
{
    return std::make_shared<WindowsServiceControl>();
}

} // namespace ovra
