#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QStringList>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include "app/app_core.h"
#include "app/app_ui.h"
#include "app/config_generator.h"
#include "app/global_state.h"
#include "core/core_controller.h"
#include "platform/secret_store.h"
#include "services/preferences.h"

namespace ovra::test {

// The core as the application sees it; every call is recorded by its method name.
class FakeAppCore : public AppCore, public ConfigCore
{
public:
    QStringList calls;
    bool connected = false;
    bool coreIsInit = false;
    std::optional<QString> preloadError;
    // Set: destroy never completes.
    bool hangDestroy = false;
    Traffic traffic{1, 2};
    Traffic totalTraffic{10, 20};
    QString setupAnswer;
    QHash<QString, QString> deleteAnswers;
    QStringList deleted;
    int initVersion = -1;

    bool isCompleted() const override { return connected; }
    QCoro::Task<> preload() override
    {
        calls << QStringLiteral("preload");
        if (preloadError)
            throw CoreError(preloadError->toStdString());
        connected = true;
        co_return;
    }
    QCoro::Task<bool> isInit() override
    {
        calls << QStringLiteral("getIsInit");
        co_return bool(coreIsInit);
    }
    QCoro::Task<bool> init(int version) override
    {
        calls << QStringLiteral("initClash");
        initVersion = version;
        coreIsInit = true;
        co_return true;
    }
    QCoro::Task<bool> startListener() override
    {
        calls << QStringLiteral("startListener");
        co_return true;
    }
    QCoro::Task<bool> stopListener() override
    {
        calls << QStringLiteral("stopListener");
        co_return true;
    }
    void resetTraffic() override { calls << QStringLiteral("resetTraffic"); }
    QCoro::Task<Traffic> getTraffic(bool) override
    {
        calls << QStringLiteral("getTraffic");
        co_return Traffic(traffic);
    }
    QCoro::Task<Traffic> getTotalTraffic(bool) override
    {
        calls << QStringLiteral("getTotalTraffic");
        co_return Traffic(totalTraffic);
    }
    QCoro::Task<QString> deleteFile(QString path) override
    {
        calls << QStringLiteral("deleteFile");
        deleted << path;
        co_return QString(deleteAnswers.value(path));
    }
    QCoro::Task<> shutdown() override
    {
        calls << QStringLiteral("shutdown");
        connected = false;
        co_return;
    }
    QCoro::Task<> destroy() override
    {
        calls << QStringLiteral("destroy");
        connected = false;
        if (hangDestroy)
            co_await QCoro::sleepFor(std::chrono::hours(1));
    }

    // Answers an empty list this many times before `groups`.
    int emptyGroupAnswers = 0;
    bool groupsFail = false;
    QList<Group> groups;
    QList<ExternalProvider> providers;
    QStringList proxyChanges;

    QCoro::Task<QList<Group>> getProxiesGroups(QString, DelayMap, SelectedMap,
                                               ProxiesSortType) override
    {
        calls << QStringLiteral("getProxies");
        if (groupsFail)
            throw CoreError("bad groups");
        if (emptyGroupAnswers > 0) {
            --emptyGroupAnswers;
            co_return QList<Group>();
        }
        co_return QList<Group>(groups);
    }
    QCoro::Task<QList<ExternalProvider>> getExternalProviders() override
    {
        calls << QStringLiteral("getExternalProviders");
        co_return QList<ExternalProvider>(providers);
    }
    // Name → provider the core knows; a name in `badProviders` gives an unreadable answer.
    QHash<QString, ExternalProvider> knownProviders;
    QStringList badProviders;
    QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(QString name) override
    {
        calls << QStringLiteral("getExternalProvider");
        if (badProviders.contains(name))
            throw CoreError("not a provider");
        if (!knownProviders.contains(name))
            co_return std::optional<ExternalProvider>();
        co_return std::optional<ExternalProvider>(knownProviders.value(name));
    }
    QCoro::Task<QString> changeProxy(ChangeProxyParams params) override
    {
        calls << QStringLiteral("changeProxy");
        proxyChanges << params.groupName + "/" + params.proxyName;
        co_return QString();
    }
    void closeConnections() override { calls << QStringLiteral("closeConnections"); }

    // ConfigCore
    QCoro::Task<Json> getConfig(QString) override
    {
        calls << QStringLiteral("getConfig");
        co_return Json::object({{"proxies", Json::array()}, {"rules", Json::array()}});
    }
    QCoro::Task<QString> setupConfig(SetupParams, std::function<void()> preloadInvoke) override
    {
        calls << QStringLiteral("setupConfig");
        if (preloadInvoke)
            preloadInvoke();
        co_return QString(setupAnswer);
    }

    int count(const QString &method) const { return int(calls.count(method)); }
};

// Records what the application asks of the user interface.
class RecordingAppUi : public AppUi
{
public:
    struct Message
    {
        QString text;
        QString title;
        QString confirmText;
        bool cancelable;
    };
    QList<Message> messages;
    QStringList notifiers;
    std::optional<bool> answer;
    bool navigator = true;
    bool resumed = true;
    int hidden = 0;
    QList<bool> windowVisible;

    RecordingAppUi() { setAppUi(this); }
    ~RecordingAppUi() override { setAppUi(nullptr); }

    QCoro::Task<std::optional<bool>> showMessage(QString message, QString title,
                                                 QString confirmText, bool cancelable) override
    {
        messages.append({message, title, confirmText, cancelable});
        co_return std::optional<bool>(answer);
    }
    void showNotifier(QString text) override { notifiers << text; }
    bool hasNavigator() const override { return navigator; }
    bool isResumed() const override { return resumed; }
    void hideWindow() override { ++hidden; }
    void setWindowVisible(bool visible) override { windowVisible << visible; }
};

// A settings store, profiles folder and fake core in a temporary folder.
struct AppFixture
{
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<Preferences> prefs;
    FakeAppCore core;

    AppFixture() { reopen(); }

    QString settingsPath() const { return dir.filePath(QStringLiteral("shared_preferences.json")); }
    QString profilesPath() const { return dir.filePath(QStringLiteral("profiles")); }

    void reopen(Preferences::Opener opener = &KeyValueStore::open)
    {
        prefs = std::make_unique<Preferences>(settingsPath(), secrets, std::move(opener));
    }

    GlobalStateServices services()
    {
        GlobalStateServices s;
        s.preferences = prefs.get();
        s.core = &core;
        s.configCore = &core;
        s.profilesPath = profilesPath();
        s.providersRootPath = profilesPath() + QStringLiteral("/providers");
        s.configFilePath = dir.filePath(QStringLiteral("config.yaml"));
        s.settingsFilePath = settingsPath();
        s.packageInfo = [] {
            return PackageInfo{QStringLiteral("Ovra"), QStringLiteral("1.2.3"),
                               QStringLiteral("45")};
        };
        return s;
    }
};

} // namespace ovra::test
