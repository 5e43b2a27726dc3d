/*
 * Each AppCore call is forwarded to the CoreController the adapter was built with, and the
 * controller's task or value is handed straight back. The base class gives the proxies screen's
 * and dashboard's calls default bodies that throw CoreError. A subclass that does not override
 * them therefore fails each call through its task. CoreControllerAppCore overrides all five, so in
 * the program every call reaches the controller. The adapter holds the controller by reference, so
 * the controller must outlive it.
 */
#include "app/app_core.h"

#include "core/core_controller.h"

namespace ovra {

bool CoreControllerAppCore::isCompleted() const
{
    return m_controller.isCompleted();
}

QCoro::Task<> CoreControllerAppCore::preload()
{
    // preload is the only forwarder that awaits inside its own coroutine. The others return the
    // controller's task object directly and add no coroutine frame of their own.
    co_await m_controller.preload();
}

QCoro::Task<bool> CoreControllerAppCore::isInit()
{
    // The controller's task is returned as is, so this function is not itself a coroutine. Any
    // exception comes from the controller's task.
    return m_controller.isInit();
}

QCoro::Task<bool> CoreControllerAppCore::init(int version)
{
    return m_controller.init(version);
}

QCoro::Task<bool> CoreControllerAppCore::startListener()
{
    return m_controller.startListener();
}

QCoro::Task<bool> CoreControllerAppCore::stopListener()
{
    return m_controller.stopListener();
}

// Synchronous and returns nothing, so the caller gets no result or error back from it.
void CoreControllerAppCore::resetTraffic()
{
    m_controller.resetTraffic();
}

QCoro::Task<Traffic> CoreControllerAppCore::getTraffic(bool onlyStatisticsProxy)
{
    return m_controller.getTraffic(onlyStatisticsProxy);
}

QCoro::Task<Traffic> CoreControllerAppCore::getTotalTraffic(bool onlyStatisticsProxy)
{
    return m_controller.getTotalTraffic(onlyStatisticsProxy);
}

QCoro::Task<QString> CoreControllerAppCore::deleteFile(QString path)
{
    return m_controller.deleteFile(std::move(path));
}

QCoro::Task<> CoreControllerAppCore::shutdown()
{
    return m_controller.shutdown();
}

QCoro::Task<> CoreControllerAppCore::destroy()
{
    return m_controller.destroy();
}

QCoro::Task<QList<Group>> CoreControllerAppCore::getProxiesGroups(QString testUrl,
                                                                  DelayMap delayMap,
                                                                  SelectedMap selectedMap,
                                                                  ProxiesSortType sortType)
{
    return m_controller.getProxiesGroups(std::move(testUrl), std::move(delayMap),
                                         std::move(selectedMap), sortType);
}

QCoro::Task<QList<ExternalProvider>> CoreControllerAppCore::getExternalProviders()
{
    return m_controller.getExternalProviders();
}

QCoro::Task<std::optional<ExternalProvider>>
CoreControllerAppCore::getExternalProvider(QString name)
{
    return m_controller.getExternalProvider(std::move(name));
}

QCoro::Task<QString> CoreControllerAppCore::changeProxy(ChangeProxyParams params)
{
    return m_controller.changeProxy(std::move(params));
}

void CoreControllerAppCore::closeConnections()
{
    m_controller.closeConnections();
}

QCoro::Task<QString> CoreControllerAppCore::updateConfig(UpdateParams params)
{
    return m_controller.updateConfig(std::move(params));
}

void CoreControllerAppCore::startLog()
{
    m_controller.startLog();
}

void CoreControllerAppCore::stopLog()
{
    m_controller.stopLog();
}

QCoro::Task<Delay> CoreControllerAppCore::getDelay(QString url, QString proxyName)
{
    return m_controller.getDelay(std::move(url), std::move(proxyName));
}

QCoro::Task<QString> CoreControllerAppCore::updateExternalProvider(QString name)
{
    return m_controller.updateExternalProvider(std::move(name));
}

QCoro::Task<QString> CoreControllerAppCore::sideLoadExternalProvider(QString providerName,
                                                                     QString data)
{
    return m_controller.sideLoadExternalProvider(std::move(providerName), std::move(data));
}

QCoro::Task<qint64> CoreControllerAppCore::getMemory()
{
    return m_controller.getMemory();
}

QCoro::Task<> CoreControllerAppCore::requestGc()
{
    return m_controller.requestGc();
}

// Used only by a subclass that does not override getDelay.
QCoro::Task<Delay> AppCore::getDelay(QString, QString)
{
    // The throw sits inside a coroutine body, so it is caught into the task and reaches the caller
    // when the task is awaited, not at the call itself.
    throw CoreError("getDelay is not available");
    // Never reached. The co_return is what makes this function a coroutine, so the throw above
    // lands in the task rather than escaping the call.
    co_return Delay{};
}

QCoro::Task<QString> AppCore::updateExternalProvider(QString)
{
    throw CoreError("updateExternalProvider is not available");
    co_return QString();
}

QCoro::Task<QString> AppCore::sideLoadExternalProvider(QString, QString)
{
    throw CoreError("sideLoadExternalProvider is not available");
    co_return QString();
}

QCoro::Task<qint64> AppCore::getMemory()
{
    throw CoreError("getMemory is not available");
    // The co_return has the same purpose as in getDelay: it turns the body into a coroutine, so
    // the error travels through the task.
    co_return 0;
}

QCoro::Task<> AppCore::requestGc()
{
    throw CoreError("requestGc is not available");
    // The plain co_return makes a valueless task coroutine, so the error is delivered on await.
    co_return;
}

} // namespace ovra
