#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "core/core_params.h"
#include "core/core_paths.h"
#include "core/core_service.h"
#include "core/delay.h"
#include "core/external_provider.h"
#include "model/group.h"
#include "model/proxy_sort.h"
#include "model/traffic.h"

// The typed face of the core link that the rest of the program uses: one operation per request,
// answers decoded into records (the large ones on background workers), the geodata copied into
// the home directory before the core is initialised, and profile content checked by the core.

namespace ovra {

// The core answered with an error (its message is the text), or its answer did not read.
class CoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class CoreController
{
public:
    explicit CoreController(CoreService &service, std::shared_ptr<CorePaths> paths =
                                                      std::make_shared<HomeDirCorePaths>());

    CoreService &service() const { return m_service; }
    void setPaths(std::shared_ptr<CorePaths> paths);

    // The folder whose "data" subfolder holds the geodata files shipped with the program;
    // "assets" beside the application executable unless set otherwise.
    static QString defaultAssetsDir();
    QString assetsDir() const { return m_assetsDir; }
    void setAssetsDir(const QString &dir) { m_assetsDir = dir; }
    // In the order they are copied.
    static const QStringList &geodataFiles();

    // Copies the geodata, then initialises the core with the home directory and the version.
    QCoro::Task<bool> init(int version);
    QCoro::Task<bool> isInit();
    QCoro::Task<QString> preload();
    bool isCompleted() const;
    QCoro::Task<> shutdown();
    QCoro::Task<> destroy();

    // The profile's configuration as the core parses it; the core's error is thrown as
    // CoreError with its text. An empty map when the core does not answer.
    QCoro::Task<Json> getConfig(QString profileId);
    // The sorted group list: "GLOBAL" first, then the groups it lists. Fails when the answer is
    // not empty and lacks "GLOBAL" or its list, or an entry does not read as a group.
    QCoro::Task<QList<Group>> getProxiesGroups(QString defaultTestUrl, DelayMap delayMap,
                                               SelectedMap selectedMap, ProxiesSortType sortType);
    QCoro::Task<QList<ExternalProvider>> getExternalProviders();
    QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(QString name);
    QCoro::Task<QString> updateExternalProvider(QString name);
    QCoro::Task<QString> sideLoadExternalProvider(QString providerName, QString data);
    // `preloadInvoke`, when given, runs once right after the operation has begun, before the
    // request is written and whether or not the core ever answers.
    QCoro::Task<QString> setupConfig(SetupParams params, std::function<void()> preloadInvoke = {});
    QCoro::Task<QString> updateConfig(UpdateParams params);
    QCoro::Task<QString> changeProxy(ChangeProxyParams params);
    QCoro::Task<Traffic> getTraffic(bool onlyStatisticsProxy);
    QCoro::Task<Traffic> getTotalTraffic(bool onlyStatisticsProxy);
    void resetTraffic();
    // A delay of -1 when the core does not answer in time.
    QCoro::Task<Delay> getDelay(QString url, QString proxyName);
    void closeConnections();
    QCoro::Task<bool> startListener();
    QCoro::Task<bool> stopListener();
    void startLog();
    void stopLog();
    // The core's memory in use, in bytes; 0 when it does not answer.
    QCoro::Task<qint64> getMemory();
    QCoro::Task<> requestGc();
    QCoro::Task<QString> deleteFile(QString path);
    // Writes the bytes to a fresh file under the home directory's "temp" folder, has the core
    // check it, deletes it and gives the core's text ("" when valid).
    QCoro::Task<QString> validateConfigFromBytes(QByteArray bytes);
    // Copies each geodata file missing from the home directory out of the assets; a file that
    // cannot be provided ends the program.
    QCoro::Task<> initGeo();

private:
    CoreService &m_service;
    std::shared_ptr<CorePaths> m_paths;
    QString m_assetsDir;
};

// Builds the sorted group list from the core's proxies answer (runs on a background worker).
QList<Group> buildGroups(Json proxies, const QString &defaultTestUrl, const DelayMap &delayMap,
                         const SelectedMap &selectedMap, ProxiesSortType sortType);

// The process-wide controller over the process-wide core link, created at first use.
CoreController &coreController();

} // namespace ovra
