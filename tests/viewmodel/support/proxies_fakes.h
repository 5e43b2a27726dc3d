#pragma once

#include <QHash>
#include <QStringList>

#include "app/support/app_fakes.h"
#include "viewmodel/shared_state.h"

namespace ovra::test {

// A core whose delay and provider answers the test scripts. Delay answers may be held until
// released, so a test can look at the store while every request is in flight.
class ProxiesFakeCore : public FakeAppCore
{
public:
    QStringList delayRequests;
    // Proxy name → value answered; absent: 42.
    QHash<QString, std::optional<int>> delayValues;
    // Names whose test fails (the call throws), or is answered for another proxy.
    QStringList failingDelays;
    QStringList junkDelays;
    bool holdDelays = false;
    Completer<bool> delaysReleased;

    QCoro::Task<Delay> getDelay(QString url, QString proxyName) override
    {
        delayRequests << proxyName;
        if (holdDelays) {
            const Completer<bool> gate = delaysReleased;
            auto wait = gate.future();
            co_await std::move(wait);
        }
        if (failingDelays.contains(proxyName))
            throw CoreError("no answer");
        if (junkDelays.contains(proxyName))
            co_return Delay{QStringLiteral("someone-else"), url, 5};
        co_return Delay{proxyName, url, delayValues.value(proxyName, 42)};
    }
    void releaseDelays()
    {
        holdDelays = false;
        delaysReleased.safeCompleter(true);
    }

    // Provider name → answer of an update (empty: success); records the calls.
    QHash<QString, QString> updateAnswers;
    QStringList updateRequests;
    bool holdUpdates = false;
    Completer<bool> updatesReleased;
    QCoro::Task<QString> updateExternalProvider(QString name) override
    {
        updateRequests << name;
        if (holdUpdates) {
            const Completer<bool> gate = updatesReleased;
            auto wait = gate.future();
            co_await std::move(wait);
        }
        co_return QString(updateAnswers.value(name));
    }
    QHash<QString, QString> sideLoadAnswers;
    QList<QPair<QString, QString>> sideLoads;
    QCoro::Task<QString> sideLoadExternalProvider(QString providerName, QString data) override
    {
        sideLoads.append({providerName, data});
        co_return QString(sideLoadAnswers.value(providerName));
    }
};

// A global state over the fake core with a controller and one current profile.
struct ProxiesFixture
{
    AppFixture fx;
    ProxiesFakeCore core;
    RecordingAppUi ui;
    Debouncer debouncer;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<AppController> controller;
    // Made by the first context(); tests that bring their own notifiers never make it.
    std::unique_ptr<SharedState> shared;

    ProxiesFixture()
    {
        GlobalStateServices services = fx.services();
        services.core = &core;
        services.configCore = &core;
        state = std::make_unique<GlobalState>(services);
        controller = std::make_unique<AppController>(*state, AppControllerHooks{}, debouncer);
        state->setAppController(controller.get());
        Profile profile;
        profile.id = QStringLiteral("1");
        state->config.profiles = {profile};
        state->config.currentProfileId = QStringLiteral("1");
        state->config.appSetting.testUrl = QStringLiteral("https://app.test/204");
    }

    // The view models' context over the state, with notifiers of its own.
    ViewModelContext context()
    {
        if (!shared)
            shared = std::make_unique<SharedState>(*state);
        return shared->context();
    }

    std::optional<int> delay(const QString &name, const QString &url) const
    {
        const auto byUrl = state->appState.delayMap.constFind(url);
        if (byUrl == state->appState.delayMap.cend() || !byUrl->contains(name))
            return std::nullopt;
        return byUrl->value(name);
    }
    bool hasDelay(const QString &name, const QString &url) const
    {
        return state->appState.delayMap.value(url).contains(name);
    }
};

inline Group makeGroup(const QString &name, GroupType type, const QStringList &proxies,
                       std::optional<QString> testUrl = std::nullopt)
{
    Group group;
    group.name = name;
    group.type = type;
    group.testUrl = std::move(testUrl);
    for (const QString &proxy : proxies)
        group.all.push_back(Proxy{proxy, QStringLiteral("Shadowsocks"), std::nullopt});
    return group;
}

} // namespace ovra::test
