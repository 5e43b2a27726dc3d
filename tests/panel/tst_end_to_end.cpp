#include <QTest>

#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/app_account.h"
#include "app/app_controller.h"
#include "app/app_core.h"
#include "app/app_ui.h"
#include "app/config_generator.h"
#include "app/global_state.h"
#include "app/profile_source.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "fakes/fake_panel.h"
#include "l10n/app_localizations.h"
#include "panel/account_state.h"
#include "panel/auth_response_handler.h"
#include "panel/http_service.h"
#include "panel/panel_account.h"
#include "panel/panel_keys.h"
#include "panel/panel_services.h"
#include "panel/support/panel_test.h"
#include "platform/secret_store.h"
#include "services/app_path.h"
#include "services/preferences.h"
#include "services/profile_extension.h"
#include "services/profile_validator.h"
#include "services/request.h"
#include "state/derived_notifiers.h"
#include "state/first_connection.h"
#include "state/notifiers.h"
#include "support/test_support.h"

// The road a new user walks, over the real application core: sign in against the scripted
// panel, the subscription is fetched, its link becomes a profile downloaded from the panel, and
// the application core has the stand-in core (KorvenaCore, built beside the tests) load it.

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

namespace {

// The core link, noting the method of every request it sends.
class RecordingCoreService : public CoreService
{
public:
    using CoreService::CoreService;
    QStringList methods;
    // Requests sent and not answered yet.
    int pending = 0;

    QCoro::Task<CoreReply> _invoke(ActionMethod method, Json data,
                                   std::optional<timing::Millis> timeout) override
    {
        methods << QString::fromStdString(std::string(enumName(method)));
        ++pending;
        auto call = CoreService::_invoke(method, std::move(data), timeout);
        try {
            CoreReply reply = co_await std::move(call);
            --pending;
            co_return reply;
        } catch (...) {
            --pending;
            throw;
        }
    }
};

class RecordingUi : public AppUi
{
public:
    QStringList notifiers;
    QStringList prompts;

    QCoro::Task<std::optional<bool>> showMessage(QString, QString, QString, bool) override
    {
        co_return std::optional<bool>();
    }
    void showNotifier(QString text) override { notifiers << text; }
    QCoro::Task<bool> showReloginPrompt(QString message) override
    {
        prompts << message;
        co_return false;
    }
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList groupNames(const AppState &state)
{
    QStringList names;
    for (const Group &group : state.groups)
        names << group.name;
    return names;
}

// Everything of one launch, in the order the program builds it.
struct Launch
{
    Launch()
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
        service.setCorePath(QDir(binDir()).filePath(QStringLiteral("KorvenaCore")));
        controller.setAssetsDir(dataPath(QStringLiteral("../../assets")));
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
        awaitTask(state->init());
        state->appState.version = 10;

        AppControllerHooks hooks;
        hooks.exitProcess = [](int) {};
        app = std::make_unique<AppController>(*state, hooks, debouncer);
        state->setAppController(app.get());
        account = std::make_unique<PanelAccount>(*state);
        setAppAccount(account.get());
        notifiers = std::make_unique<Notifiers>(*state);
        firstConnect = &account->installInto(*notifiers);
        derived =
            std::make_unique<DerivedNotifiers>(*state, notifiers->runtime, notifiers->settings);
        // What the shell's core manager does: a change of the setup inputs (a new current
        // profile) has the controller apply the profile again.
        QObject::connect(&derived->needSetup, &Observable::changed, app.get(),
                         [this] { app->handleChangeProfile(); });
        account->startAtLaunch();
        awaitTask(app->init());
    }

    ~Launch()
    {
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

    // Waits for the profile application in progress: the controller's work must not outlive
    // the state it writes to.
    void settle()
    {
        // Idle for several polls in a row: between two core requests the controller may be
        // waiting for a worker.
        int quiet = 0;
        QTest::qWaitFor(
            [&] {
                quiet = state->appState.loading || service.pending > 0 ? 0 : quiet + 1;
                return quiet >= 5;
            },
            10000);
    }

    // The sign-in page's steps: the answer's tokens stored, the state signed in, the account
    // information and then the subscription fetched.
    void signIn()
    {
        AuthService auth;
        const Json answer = awaitTask(auth.login(FakePanel::kEmail, FakePanel::kPassword));
        const QString userToken =
            QString::fromStdString(answer["data"]["token"].get<std::string>());
        const QString accessToken =
            QString::fromStdString(answer["data"]["auth_data"].get<std::string>());
        awaitTask(storeSessionTokens(prefs, userToken, accessToken));
        state->login(accessToken);
        awaitTask(account->userInfo().fetchUserInfo());
        QCOMPARE(fetchResultText(awaitTask(account->userSubscribe().fetchSubscription())),
                 QStringLiteral("ok"));
    }

    RecordingUi ui;
    QTemporaryDir home;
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
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<AppController> app;
    std::unique_ptr<PanelAccount> account;
    std::unique_ptr<Notifiers> notifiers;
    FirstConnectNotifier *firstConnect = nullptr;
    std::unique_ptr<DerivedNotifiers> derived;
};

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakePanel> m_panel;

private slots:
    void initTestCase()
    {
        if (!QFile::exists(QDir(binDir()).filePath(QStringLiteral("KorvenaCore"))))
            QSKIP("the stand-in core is not built");
    }
    void init()
    {
        m_panel = std::make_unique<FakePanel>();
        usePanel(*m_panel);
    }
    void cleanup()
    {
        resetPanel();
        m_panel.reset();
    }

    void signInTurnsTheSubscriptionIntoTheRunningProfile()
    {
        ScopedTimeScale scale(0.05);
        Launch launch;
        GlobalState &state = *launch.state;
        QVERIFY(state.config.profiles.isEmpty());
        QCOMPARE(state.appState.coreStatus, CoreStatus::connected);
        QCOMPARE(launch.firstConnect->value().stage, FirstConnectStage::unauthenticated);

        launch.signIn();
        QCOMPARE(state.apiBaseUrl, m_panel->baseUrl());
        const std::optional<UserSubscribe> subscription =
            launch.account->userSubscribe().state().subscription;
        QVERIFY(subscription);
        QCOMPARE(subscription->token, FakePanel::kSubscriptionToken);

        launch.service.methods.clear();
        QVERIFY(awaitTask(launch.account->bridge().autoAddProfileFromURL()));

        // The profile is the subscription link, downloaded from the panel and made current.
        const QString link = subscriptionLink(m_panel->baseUrl(), FakePanel::kSubscriptionToken);
        QCOMPARE(state.config.profiles.size(), 1);
        const Profile profile = state.config.profiles.first();
        QCOMPARE(profile.url, link);
        QCOMPARE(state.config.currentProfileId, std::optional<QString>(profile.id));
        QCOMPARE(readFile(launch.paths.getProfilePath(profile.id)), m_panel->subscriptionYaml);
        QCOMPARE(m_panel->requestsTo(QStringLiteral("/api/v1/client/subscribe")).size(), 1);
        QCOMPARE(awaitTask(launch.prefs.getStringByKey(panel_keys::lastSyncedPlanId)),
                 std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(launch.firstConnect->value().stage, FirstConnectStage::ready);

        // The application core applies it: the stand-in loads the generated configuration and
        // reports the subscription's groups.
        QTRY_VERIFY2(groupNames(state.appState).contains(QStringLiteral("Proxy")),
                     qPrintable(launch.service.methods.join(u' ') + QStringLiteral(" | ") +
                                groupNames(state.appState).join(u' ')));
        QVERIFY(launch.service.methods.contains(QStringLiteral("setupConfig")));
        const QByteArray config = readFile(launch.paths.configFilePath());
        QVERIFY(config.contains("Demo Loopback A"));
        QVERIFY(config.contains("MATCH,Proxy"));

        // The sign-in's requests, in order, and the tokens nowhere in the settings file.
        QStringList paths;
        for (const FakePanel::Request &request : m_panel->log())
            paths << request.path;
        QCOMPARE(paths, (QStringList{"/config.json", "/api/v1/guest/comm/config",
                                     "/api/v1/passport/auth/login", "/api/v1/user/info",
                                     "/api/v1/user/getSubscribe", "/api/v1/client/subscribe"}));
        const QByteArray settings = readFile(launch.paths.sharedPreferencesPath());
        QVERIFY(!settings.contains(FakePanel::kAccessToken.toUtf8()));
        QVERIFY(!settings.contains(FakePanel::kUserToken.toUtf8()));

        // A profile holding the link already: nothing is downloaded again.
        awaitTask(ensureSubscriptionProfile(subscription, launch.account->bridge()));
        QCOMPARE(m_panel->requestsTo(QStringLiteral("/api/v1/client/subscribe")).size(), 1);
    }

    void aChangedPlanReplacesTheSubscriptionProfile()
    {
        ScopedTimeScale scale(0.05);
        Launch launch;
        GlobalState &state = *launch.state;
        launch.signIn();
        QVERIFY(awaitTask(launch.account->bridge().autoAddProfileFromURL()));
        const QString firstId = state.config.profiles.first().id;
        launch.settle();

        m_panel->subscription["plan_id"] = 2;
        m_panel->subscriptionYaml.replace("Demo Loopback B", "Demo Loopback C");
        QCOMPARE(fetchResultText(awaitTask(launch.account->userSubscribe().fetchSubscription())),
                 QStringLiteral("ok"));
        // The reconciliation runs after the fetch; the new plan is recorded once it is in.
        QTRY_COMPARE(awaitTask(launch.prefs.getStringByKey(panel_keys::lastSyncedPlanId)),
                     std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(m_panel->requestsTo(QStringLiteral("/api/v1/client/subscribe")).size(), 2);
        QCOMPARE(state.config.profiles.size(), 1);
        const Profile replaced = state.config.profiles.first();
        QVERIFY(replaced.id != firstId);
        QCOMPARE(state.config.currentProfileId, std::optional<QString>(replaced.id));
        QVERIFY(readFile(launch.paths.getProfilePath(replaced.id)).contains("Demo Loopback C"));
        QTRY_VERIFY(readFile(launch.paths.configFilePath()).contains("Demo Loopback C"));
        launch.settle();
    }

    void aRejectedTokenEndsTheRunningSession()
    {
        ScopedTimeScale scale(0.05);
        Launch launch;
        GlobalState &state = *launch.state;
        launch.signIn();
        QVERIFY(awaitTask(launch.account->bridge().autoAddProfileFromURL()));
        launch.settle();
        awaitTask(launch.app->updateStatus(true));
        QVERIFY(state.appState.runTime);

        m_panel->setRoute("GET", QStringLiteral("/api/v1/user/getSubscribe"),
                          Reply::failure(401, QStringLiteral("Session expired")));
        launch.service.methods.clear();
        launch.ui.notifiers.clear();
        QCOMPARE(fetchResultText(awaitTask(launch.account->userSubscribe().fetchSubscription())),
                 QStringLiteral("authInvalid(401)"));

        QTRY_VERIFY(!state.isLoggedIn);
        QVERIFY(!state.accessToken);
        QVERIFY(!state.appState.runTime);
        QVERIFY(launch.service.methods.contains(QStringLiteral("stopListener")));
        QVERIFY(launch.secrets->secrets().isEmpty());
        QVERIFY(!launch.account->userSubscribe().state().subscription);
        QVERIFY(!launch.account->userInfo().state().userInfo);
        QCOMPARE(launch.firstConnect->value().stage, FirstConnectStage::unauthenticated);
        QCOMPARE(launch.ui.notifiers, QStringList{appLocalizations.sessionExpiredNotice()});
        // The profile stays; only a sign-out from the user centre deletes profiles.
        QCOMPARE(state.config.profiles.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
