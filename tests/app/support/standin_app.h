#pragma once

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/profile_sync.h"
#include "app/app_core.h"
#include "app/config_generator.h"
#include "app/global_state.h"
#include "app/profile_source.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "fakes/fake_panel.h"
#include "platform/secret_store.h"
#include "services/app_path.h"
#include "services/preferences.h"
#include "services/profile_extension.h"
#include "services/request.h"
#include "state/core_manager.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "support/await_task.h"
#include "support/test_support.h"

#include "app_fakes.h"
#include "recording_core_service.h"

namespace ovra::test {

// The program's pieces over a temporary home, joined as the root view joins them, against the
// stand-in core (KorvenaCore, a child process) with the subscription served by the scripted
// panel. `Service` is the core link: the recording one, or a test's own kind of it.
template <class Service = RecordingCoreService> struct StandinApp
{
    QTemporaryDir home;
    CoreEventManager events;
    Service service{events};
    CoreController controller{service, std::make_shared<HomeDirCorePaths>(home.path())};
    CoreControllerAppCore appCore{controller};
    CoreControllerConfigCore configCore{controller};
    Preferences prefs{home.filePath("shared_preferences.json"),
                      std::make_shared<InMemorySecretStore>()};
    AppPath paths{home.path(), home.path()};
    Request request;
    CoreProfileValidator validator{controller};
    ProfileExtension extension{validator, request, paths};
    ExtensionProfileSource profiles{extension};
    RecordingAppUi ui;
    FakeAppAccount account;
    FakePanel panel;
    Debouncer debouncer;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<AppController> app;
    std::unique_ptr<Notifiers> notifiers;
    std::unique_ptr<DerivedNotifiers> derived;
    std::unique_ptr<CoreManager> manager;

    static QString corePath() { return QDir(binDir()).filePath("KorvenaCore"); }
    static bool coreBuilt() { return QFile::exists(corePath()); }

    explicit StandinApp(AppControllerHooks hooks = {})
    {
        service.setCorePath(corePath());
        controller.setAssetsDir(dataPath(QStringLiteral("../../assets")));
        GlobalStateServices services;
        services.preferences = &prefs;
        services.core = &appCore;
        services.configCore = &configCore;
        services.profileSource = &profiles;
        services.profilesPath = paths.profilesPath();
        services.providersRootPath = paths.getProvidersRootPath();
        services.configFilePath = home.filePath("config.yaml");
        services.settingsFilePath = home.filePath("shared_preferences.json");
        state = std::make_unique<GlobalState>(services);
        awaitTask(state->init());
        state->appState.version = 10;
        app = std::make_unique<AppController>(*state, std::move(hooks), debouncer);
        state->setAppController(app.get());
        notifiers = std::make_unique<Notifiers>(*state);
        derived = std::make_unique<DerivedNotifiers>(*state, notifiers->runtime, notifiers->settings);
        manager = std::make_unique<CoreManager>(*state, *app, events, *derived, notifiers->settings,
                                                debouncer);
    }

    StandinApp(const StandinApp &) = delete;
    StandinApp &operator=(const StandinApp &) = delete;

    ~StandinApp() { stop(); }

    // Ends the core manager and the core process; a fixture built on this one calls it first
    // when its own parts must outlive the core.
    void stop()
    {
        if (!manager)
            return;
        manager.reset();
        awaitTask(service.shutdown());
    }

    // Launch, then the account's subscription becomes the profile and is applied.
    bool launchWithSubscription()
    {
        awaitTask(app->init());
        const int setups = count("setupConfig");
        state->isLoggedIn = true;
        state->apiBaseUrl = panel.baseUrl();
        AccountSubscription subscription;
        subscription.planId = 3;
        subscription.token = FakePanel::kSubscriptionToken;
        account.subscription = subscription;
        if (!awaitTask(app->profileSync().autoAddProfileFromURL()))
            return false;
        // The change of profile applies it.
        return QTest::qWaitFor(
            [&] { return count("setupConfig") > setups && !state->appState.loading; }, 5000);
    }

    int count(const QString &method) const { return service.count(method); }

    QByteArray configYaml() const
    {
        QFile file(home.filePath("config.yaml"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace ovra::test
