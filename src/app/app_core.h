#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/core_params.h"
#include "core/delay.h"
#include "core/external_provider.h"
#include "model/group.h"
#include "model/proxy_sort.h"
#include "model/traffic.h"

namespace ovra {

class CoreController;

// The core operations the global state and the controller use to connect, start, stop and end
// the core. The program uses the core link's controller; tests use a recording fake.
class AppCore
{
public:
    virtual ~AppCore() = default;

    // A core is connected to the link.
    virtual bool isCompleted() const = 0;
    // Starts the core and waits until it has connected; throws when it does not.
    virtual QCoro::Task<> preload() = 0;
    virtual QCoro::Task<bool> isInit() = 0;
    virtual QCoro::Task<bool> init(int version) = 0;
    virtual QCoro::Task<bool> startListener() = 0;
    virtual QCoro::Task<bool> stopListener() = 0;
    // Sent without waiting.
    virtual void resetTraffic() = 0;
    virtual QCoro::Task<Traffic> getTraffic(bool onlyStatisticsProxy) = 0;
    virtual QCoro::Task<Traffic> getTotalTraffic(bool onlyStatisticsProxy) = 0;
    // Empty on success, else the core's text.
    virtual QCoro::Task<QString> deleteFile(QString path) = 0;
    virtual QCoro::Task<> shutdown() = 0;
    virtual QCoro::Task<> destroy() = 0;
    // The sorted group list; throws when the answer does not read.
    virtual QCoro::Task<QList<Group>> getProxiesGroups(QString testUrl, DelayMap delayMap,
                                                       SelectedMap selectedMap,
                                                       ProxiesSortType sortType) = 0;
    virtual QCoro::Task<QList<ExternalProvider>> getExternalProviders() = 0;
    // None when the core does not know it; throws when the answer does not read.
    virtual QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(QString name) = 0;
    virtual QCoro::Task<QString> changeProxy(ChangeProxyParams params) = 0;
    // Sent without waiting.
    virtual void closeConnections() = 0;
    // Empty on success, else the core's text.
    virtual QCoro::Task<QString> updateConfig(UpdateParams params) = 0;
    // The core's log events on and off; sent without waiting.
    virtual void startLog() = 0;
    virtual void stopLog() = 0;

    // The proxies screen's calls. A core without them (older fakes) fails each call.
    // The delay of the proxy under the URL; -1 when the core gives no answer in time; throws
    // when the answer does not read.
    virtual QCoro::Task<Delay> getDelay(QString url, QString proxyName);
    // Empty on success, else the core's text.
    virtual QCoro::Task<QString> updateExternalProvider(QString name);
    virtual QCoro::Task<QString> sideLoadExternalProvider(QString providerName, QString data);

    // The dashboard's calls, failing the same way when missing.
    // The core's memory in use in bytes; 0 for an empty answer; throws when it does not read.
    virtual QCoro::Task<qint64> getMemory();
    // Asks the core to collect garbage; completes with its answer.
    virtual QCoro::Task<> requestGc();
};

class CoreControllerAppCore : public AppCore
{
public:
    explicit CoreControllerAppCore(CoreController &controller)
        : m_controller(controller)
    {}

    bool isCompleted() const override;
    QCoro::Task<> preload() override;
    QCoro::Task<bool> isInit() override;
    QCoro::Task<bool> init(int version) override;
    QCoro::Task<bool> startListener() override;
    QCoro::Task<bool> stopListener() override;
    void resetTraffic() override;
    QCoro::Task<Traffic> getTraffic(bool onlyStatisticsProxy) override;
    QCoro::Task<Traffic> getTotalTraffic(bool onlyStatisticsProxy) override;
    QCoro::Task<QString> deleteFile(QString path) override;
    QCoro::Task<> shutdown() override;
    QCoro::Task<> destroy() override;
    QCoro::Task<QList<Group>> getProxiesGroups(QString testUrl, DelayMap delayMap,
                                               SelectedMap selectedMap,
                                               ProxiesSortType sortType) override;
    QCoro::Task<QList<ExternalProvider>> getExternalProviders() override;
    QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(QString name) override;
    QCoro::Task<QString> changeProxy(ChangeProxyParams params) override;
    void closeConnections() override;
    QCoro::Task<QString> updateConfig(UpdateParams params) override;
    void startLog() override;
    void stopLog() override;
    QCoro::Task<Delay> getDelay(QString url, QString proxyName) override;
    QCoro::Task<QString> updateExternalProvider(QString name) override;
    QCoro::Task<QString> sideLoadExternalProvider(QString providerName, QString data) override;
    QCoro::Task<qint64> getMemory() override;
    QCoro::Task<> requestGc() override;

private:
    CoreController &m_controller;
};

} // namespace ovra
