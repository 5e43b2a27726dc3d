/*
 * Builds the program's account path for tests: a recording core service, the core controller,
 * preferences in a temporary home, global state, the app controller, the panel account and its
 * notifiers, wired in the program's order. The members are constructed in the order they are
 * declared, and each one in the initializer list uses only members declared above it.
 * usePurchasePanel() points the panel settings at a FakePanel, and resetPurchasePanel() clears
 * them again. signIn() goes through the sign-in steps and waits for the profile, after which
 * coreConfig() and currentProfile() read what was written.
 */
#pragma once

#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_account.h"
#include "app/app_controller.h"
#include "app/app_core.h"
#include "app/app_ui.h"
#include "app/global_state.h"
#include "app/profile_source.h"
#include "app/support/recording_core_service.h"
#include "common/async.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "fakes/fake_panel.h"
#include "panel/http_service.h"
#include "panel/panel_account.h"
#include "panel/panel_keys.h"
#include "panel/panel_services.h"
#include "platform/secret_store.h"
#include "services/app_path.h"
#include "services/deployment_settings.h"
#include "services/http_overrides.h"
#include "services/preferences.h"
#include "services/profile_extension.h"
#include "services/profile_validator.h"
#include "services/request.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "support/await_task.h"
#include "support/test_support.h"

// One launch of the program's account road over the scripted panel and the stand-in core:
// global state, controller, panel account and notifiers, as the program builds them. Header
// only; used by the purchase pages' tests.

namespace ovra::test {

// Points the panel's deployment values at the fake and forgets any earlier base-URL choice.
inline void usePurchasePanel(const FakePanel &panel)
{
    // Starts from default settings; only the candidate list points at the fake panel, and the
    // other three panel URLs get fixed values.
    DeploymentSettings settings;
    settings.panelCandidateListUrl = panel.url(QStringLiteral("/config.json"));
    settings.panelFallbackUrl = QStringLiteral("https://fallback.ovra.test");
    settings.panelBaseUrl = QStringLiteral("https://builtin.ovra.test");
    settings.panelWebsiteUrl = QStringLiteral("https://site.ovra.test");
    setDeploymentSettings(settings);
    // Without this, a base URL chosen in an earlier test would be reused.
    resetPanelBaseUrl();
    KorvenaHttpOverrides::instance().setAuthHosts({});
}

// Undoes usePurchasePanel() and also drops any observer of base-URL changes.
inline void resetPurchasePanel()
{
    resetDeploymentSettings();
    resetPanelBaseUrl();
    HttpService::setBaseUrlObserver({});
    KorvenaHttpOverrides::instance().setAuthHosts({});
}

// Records each notifier text; messages are answered with an empty optional and re-login prompts
// with false.
class PurchaseLaunchUi : public AppUi
{
public:
    QStringList notifiers;

    QCoro::Task<std::optional<bool>> showMessage(QString, QString, QString, bool) override
    {
        co_return std::optional<bool>();
    }
    void showNotifier(QString text) override { notifiers << text; }
    QCoro::Task<bool> showReloginPrompt(QString) override { co_return false; }
};

struct PurchaseLaunch
{
    PurchaseLaunch()
        : service(events)
        , controller(service, std::make_shared<HomeDirCorePaths>(home.path()))
        , appCore(controller)
        , configCore(controller)
        , prefs(home.filePath(QStringLiteral("shared_preferences.json")), secrets)
        , paths(home.path(), home.filePath(QStringLiteral("downloads")))
        , validator(controller)
        , extension(validator, request, paths)
        , profileSource(extension)
    {
        // The core service starts the KorvenaCore binary from the build's binary folder.
        service.setCorePath(QDir(binDir()).filePath(QStringLiteral("KorvenaCore")));
        controller.setAssetsDir(dataPath(QStringLiteral("../../assets")));
        // Registered globally and removed again at the very end of the destructor.
        setAppUi(&ui);

        GlobalStateServices services;
        services.preferences = &prefs;
        services.core = &appCore;
        services.configCore = &configCore;
        services.profilesPath = paths.profilesPath();
        services.providersRootPath = paths.getProvidersRootPath();
        services.configFilePath = paths.configFilePath();
        services.settingsFilePath = paths.sharedPreferencesPath();
        services.profileSource = &profileSource;
        state = std::make_unique<GlobalState>(services);
        // init() must have finished before version is set, so the value set here is the one that
        // stays.
        awaitTask(state->init());
        state->appState.version = 10;

        AppControllerHooks hooks;
        // A no-op, so nothing the controller does can end the test process.
        hooks.exitProcess = [](int) {};
        app = std::make_unique<AppController>(*state, hooks, debouncer);
        state->setAppController(app.get());
        account = std::make_unique<PanelAccount>(*state);
        setAppAccount(account.get());
        notifiers = std::make_unique<Notifiers>(*state);
        account->installInto(*notifiers);
        derived =
            std::make_unique<DerivedNotifiers>(*state, notifiers->runtime, notifiers->settings);
        // Each change of needSetup makes the controller handle a profile change.
        QObject::connect(&derived->needSetup, &Observable::changed, app.get(),
                         [this] { app->handleChangeProfile(); });
        // The account starts before app->init() runs.
        account->startAtLaunch();
        awaitTask(app->init());
    }

    ~PurchaseLaunch()
    {
        // Profile work is allowed to finish, then the core is shut down, and the global account is
        // cleared before the account itself is destroyed; the owned objects go in reverse order of
        // creation, and the UI goes last.
        settle();
        awaitTask(service.shutdown());
        setAppAccount(nullptr);
        derived.reset();
        notifiers.reset();
        account.reset();
        app.reset();
        state.reset();
        setAppUi(nullptr);
    }

    // Waits until the controller has no profile work under way.
    void settle()
    {
        // Counts polls in a row with no loading; any poll that sees loading resets the count to 0.
        // The result is ignored, so after ten seconds this returns anyway.
        int quiet = 0;
        (void)QTest::qWaitFor(
            [&] {
                quiet = state->appState.loading ? 0 : quiet + 1;
                return quiet >= 5;
            },
            10000);
    }

    // The sign-in page's steps, then the subscription made the profile.
    void signIn()
    {
        AuthService auth;
        // Uses the fake panel's credentials; the answer holds both a user token and an access
        // token, and both are stored.
        const Json answer = awaitTask(auth.login(FakePanel::kEmail, FakePanel::kPassword));
        const QString userToken =
            QString::fromStdString(answer["data"]["token"].get<std::string>());
        const QString accessToken =
            QString::fromStdString(answer["data"]["auth_data"].get<std::string>());
        awaitTask(storeSessionTokens(prefs, userToken, accessToken));
        // The state logs in with the access token, then user info, subscription and the profile
        // are fetched in that order.
        state->login(accessToken);
        awaitTask(account->userInfo().fetchUserInfo());
        awaitTask(account->userSubscribe().fetchSubscription());
        awaitTask(account->bridge().autoAddProfileFromURL());
        settle();
    }

    // The configuration written for the core.
    QByteArray coreConfig() const
    {
        QFile file(paths.configFilePath());
        // Gives an empty array when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QByteArray currentProfile() const
    {
        // With no current profile there is no file to read, so the result is empty.
        if (!state->config.currentProfileId)
            return {};
        QFile file(paths.getProfilePath(*state->config.currentProfileId));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    PurchaseLaunchUi ui;
    QTemporaryDir home;
    // Shared with prefs, which keeps its secrets in memory.
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    CoreEventManager events;
    RecordingCoreService service;
    CoreController controller;
    CoreControllerAppCore appCore;
    CoreControllerConfigCore configCore;
    Preferences prefs;
    AppPath paths;
    Request request;
    CoreProfileValidator validator;
    ProfileExtension extension;
    ExtensionProfileSource profileSource;
    Debouncer debouncer;
    // The five owned objects are created in the constructor body and reset explicitly in the
    // destructor.
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<AppController> app;
    std::unique_ptr<PanelAccount> account;
    std::unique_ptr<Notifiers> notifiers;
    std::unique_ptr<DerivedNotifiers> derived;
};

} // namespace ovra::test
