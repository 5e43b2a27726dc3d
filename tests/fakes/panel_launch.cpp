/*
 * Points the program's panel lookup at a fake panel, clears the process-wide hooks a launch
 * installs, and builds one full launch in a temporary home directory. The constructor wires the
 * core service, controller and profile services together, then assembles the global state from
 * them. It then creates the app controller, the panel account (registered globally), the notifiers
 * and the derived notifiers, in that order. The panel address is found first, then the account is
 * started and the controller initialised. The destructor waits for pending work, shuts the core
 * down and releases everything in reverse order.
 */
#include "fakes/panel_launch.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "app/app_account.h"
#include "fakes/fake_panel.h"
#include "panel/auth_response_handler.h"
#include "panel/fetch_result.h"
#include "panel/http_service.h"
#include "panel/panel_keys.h"
#include "panel/panel_services.h"
#include "services/deployment_settings.h"
#include "services/http_overrides.h"
#include "support/await_task.h"
#include "support/test_support.h"

namespace ovra::test {

void usePanel(const FakePanel &panel)
{
    // The candidate list is the fake panel's own /config.json, so the address search is answered
    // by this process.
    usePanelAddresses(panel.url(QStringLiteral("/config.json")),
                      QStringLiteral("https://fallback.ovra.test"));
}

void usePanelAddresses(const QString &candidateList, const QString &fallback,
                       const QString &builtIn)
{
    DeploymentSettings settings;
    settings.panelCandidateListUrl = candidateList;
    settings.panelFallbackUrl = fallback;
    settings.panelBaseUrl = builtIn;
    settings.panelWebsiteUrl = QStringLiteral("https://site.ovra.test");
    setDeploymentSettings(settings);
    // Runs after the new settings are stored, so the panel base URL is taken from them rather than
    // kept from an earlier test.
    resetPanelBaseUrl();
    KorvenaHttpOverrides::instance().setAuthHosts({});
}

// Clears every process-wide hook a launch may set, so a later test never calls into objects a
// finished launch has destroyed.
void resetPanel()
{
    resetDeploymentSettings();
    resetPanelBaseUrl();
    HttpService::setBaseUrlObserver({});
    AuthResponseHandler &handler = AuthResponseHandler::instance();
    handler.stopProxyCallback = {};
    handler.clearTokensCallback = {};
    handler.signOutCallback = {};
    handler.noticeCallback = {};
    KorvenaHttpOverrides::instance().setAuthHosts({});
}

namespace {

QString launchCorePath()
{
    // coreBuilt checks this same path, so a test can skip before the constructor tries to start a
    // missing executable.
    return QDir(binDir()).filePath(QStringLiteral("KorvenaCore"));
}

QByteArray launchFileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes rather than an error, as for a profile that
    // was never written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Members are initialised in their declaration order in the header, so each reference passed here
// names a member that already exists.
PanelLaunch::PanelLaunch()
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
    service.setCorePath(launchCorePath());
    controller.setAssetsDir(dataPath(QStringLiteral("../../assets")));
    // Registered globally and cleared last in the destructor, after everything that might show a
    // message is gone.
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
    // The state holds raw pointers to members declared before it, and those members outlive it.
    state = std::make_unique<GlobalState>(services);
    awaitTask(state->init());
    state->appState.version = 10;

    AppControllerHooks hooks;
    // A no-op, so an exit the controller asks for does not end the test process.
    hooks.exitProcess = [](int) {};
    app = std::make_unique<AppController>(*state, hooks, debouncer);
    state->setAppController(app.get());
    account = std::make_unique<PanelAccount>(*state);
    setAppAccount(account.get());
    notifiers = std::make_unique<Notifiers>(*state);
    firstConnect = &account->installInto(*notifiers);
    derived = std::make_unique<DerivedNotifiers>(*state, notifiers->runtime, notifiers->settings);
    // What the shell's core manager does: a change of the setup inputs (a new current profile)
    // has the controller apply the profile again.
    QObject::connect(&derived->needSetup, &Observable::changed, app.get(),
                     [this] { app->handleChangeProfile(); });
    // The panel's address is found first and in real time: the search's limits are meant for a
    // remote network, and the panel here answers from this process's own event loop, which the
    // launch below would keep busy.
    {
        // Scoped to the block, so the earlier time scale comes back before the account and
        // controller start.
        ScopedTimeScale realTime(1.0);
        awaitTask(HttpService::initialize());
    }
    account->startAtLaunch();
    awaitTask(app->init());
}

PanelLaunch::~PanelLaunch()
{
    // Settling first keeps controller work from running while the core shuts down. The global
    // account is cleared before the account object is destroyed.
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

bool PanelLaunch::coreBuilt()
{
    return QFile::exists(launchCorePath());
}

void PanelLaunch::settle()
{
    // Idle for several polls in a row: between two core requests the controller may be waiting
    // for a worker.
    int quiet = 0;
    (void)QTest::qWaitFor(
        [&] {
            // Any loading or pending core request resets the count. Five quiet polls in a row end
            // the wait. After 10000 ms the wait gives up and its result is ignored, so settle
            // returns either way.
            quiet = state->appState.loading || service.pending > 0 ? 0 : quiet + 1;
            return quiet >= 5;
        },
        10000);
}

void PanelLaunch::signInAccount()
{
    AuthService auth;
    // The answer must hold string fields data.token and data.auth_data, or get throws.
    const Json answer = awaitTask(auth.login(FakePanel::kEmail, FakePanel::kPassword));
    const QString userToken = QString::fromStdString(answer["data"]["token"].get<std::string>());
    const QString accessToken =
        QString::fromStdString(answer["data"]["auth_data"].get<std::string>());
    awaitTask(storeSessionTokens(prefs, userToken, accessToken));
    state->login(accessToken);
    awaitTask(account->userInfo().fetchUserInfo());
    // On a mismatch QCOMPARE fails the test and returns from this function.
    QCOMPARE(fetchResultText(awaitTask(account->userSubscribe().fetchSubscription())),
             QStringLiteral("ok"));
}

void PanelLaunch::signIn()
{
    signInAccount();
    awaitTask(account->bridge().autoAddProfileFromURL());
    settle();
}

QByteArray PanelLaunch::coreConfig() const
{
    return launchFileBytes(paths.configFilePath());
}

QByteArray PanelLaunch::currentProfile() const
{
    // With no current profile there is no file to read, so the result is empty.
    if (!state->config.currentProfileId)
        return {};
    return launchFileBytes(paths.getProfilePath(*state->config.currentProfileId));
}

} // namespace ovra::test
