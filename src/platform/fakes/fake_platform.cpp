#include "platform/fakes/fake_platform.h"

#include "platform/platform_error.h"

namespace ovra::fake {

QVariant FakeSystemProxy::invokeMethod(const QString &method, const QVariant &arguments)
{
    calls.push_back({method, arguments});
    if (failure)
        throw PlatformError(failure->toStdString());
    return answer;
}

QVariant FakeWindowEvents::send(const QString &method, const QVariant &arguments)
{
    if (!m_handler)
        return {};
    return m_handler(method, arguments);
}

QCoro::Task<ServiceQuery> FakeServiceControl::query(const QString &service)
{
    queried.push_back(service);
    if (failToStart)
        throw PlatformError("sc: cannot start the service control tool");
    const ServiceQuery answer = answers.front();
    if (answers.size() > 1)
        answers.pop_front();
    co_return answer;
}

ServiceQuery FakeServiceControl::installed(const QString &state)
{
    return ServiceQuery{0, QStringLiteral("SERVICE_NAME: KorvenaHelperService\n"
                                          "        STATE              : 4  %1\n")
                               .arg(state)};
}

ServiceQuery FakeServiceControl::absent()
{
    return ServiceQuery{1060, QStringLiteral("[SC] OpenService FAILED 1060:\n")};
}

int FakeElevation::runas(const QString &program, const QString &arguments)
{
    requests.push_back({program, arguments});
    if (onRequest)
        onRequest();
    return resultCode;
}

} // namespace ovra::fake
