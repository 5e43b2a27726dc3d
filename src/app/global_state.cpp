#include "app/global_state.h"

#include <exception>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "app/app_controller.h"
#include "app/app_core.h"
#include "app/app_ui.h"
#include "app/profile_source.h"
#include "app/profile_sync.h"
#include "common/app_log.h"
#include "common/build_info.h"
#include "common/utils.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "platform/desktop_appearance.h"
#include "services/app_path.h"
#include "services/boot_log.h"
#include "services/deployment_settings.h"
#include "common/exception_text.h"
#include "services/preferences.h"
#include "services/profile_extension.h"
#include "services/request.h"

namespace ovra {
namespace {

const QString kIpv6MigratedKey = QStringLiteral("ipv6_defaults_migrated_v1");

bool dirHasEntries(const QString &path)
{
    const QDir dir(path);
    return dir.exists() &&
           !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                .isEmpty();
}

// Runs on a worker: the profile files (not the providers root) and the provider folders.
QStringList listProfileEntries(const QString &profilesPath, const QString &providersRoot)
{
    QStringList result;
    const auto filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    const QDir profiles(profilesPath);
    if (profiles.exists()) {
        for (const QFileInfo &info : profiles.entryInfoList(filters, QDir::Name)) {
            if (!info.filePath().contains(QLatin1String("providers")))
                result.push_back(info.filePath());
        }
    }
    const QDir providers(providersRoot);
    if (providers.exists()) {
        for (const QFileInfo &info : providers.entryInfoList(filters, QDir::Name))
            result.push_back(info.filePath());
    }
    return result;
}

PackageInfo platformPackageInfo()
{
    return {QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
            QString::fromLatin1(buildNumber())};
}

} // namespace

PlatformBrightness platformBrightness()
{
    const std::shared_ptr<DesktopAppearance> appearance = desktopAppearance();
    return appearance && appearance->isDark() ? PlatformBrightness::dark
                                              : PlatformBrightness::light;
}

QString expectedHelperReplyValue()
{
    return deploymentSettings().helperPingReply;
}

GlobalState::GlobalState(GlobalStateServices services, QObject *parent)
    : QObject(parent)
    , apiBaseUrl(deploymentSettings().panelBaseUrl)
    , m_services(std::move(services))
{
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, [this] { startUpdateTasks(); });
    if (!m_services.packageInfo)
        m_services.packageInfo = &platformPackageInfo;
}

GlobalState::~GlobalState() = default;

QCoro::Task<> GlobalState::initApp(int version)
{
    expectedHelperReply = expectedHelperReplyValue();
    AppState state;
    state.version = version;
    state.brightness = platformBrightness();
    appState = state;
    notifyChanged();
    co_await init();
    if (m_services.initWindow)
        co_await m_services.initWindow(config);
    pruneOrphanedProfiles();
}

QCoro::Task<> GlobalState::init()
{
    packageInfo = m_services.packageInfo();
    qDebug().noquote() << QStringLiteral("packageInfo: %1 %2+%3")
                              .arg(packageInfo.appName, packageInfo.version,
                                   packageInfo.buildNumber);
    std::optional<Config> stored = co_await preferences().getConfig();
    if (!stored) {
        configForMissingConfigKey(dirHasEntries(m_services.profilesPath));
        stored = Config{};
    }
    config = *stored;
    notifyChanged();
    co_await migrateOldData();

    const auto locale = utils().getLocaleForString(config.appSetting.locale);
    localeName = locale ? *config.appSetting.locale : QString();

    const auto token = co_await preferences().getStringByKey(QStringLiteral("access_token"));
    if (token && !token->isEmpty())
        accessToken = *token;
    isLoggedIn = co_await preferences().getIsLoggedIn();
    setLoginState(isLoggedIn);
}

QCoro::Task<> GlobalState::migrateOldData()
{
    // The store logs and drops a legacy value that does not read.
    const std::optional<ClashConfig> legacy = co_await preferences().getClashConfig();
    if (legacy) {
        config.patchClashConfig = *legacy;
        notifyChanged();
        co_await preferences().clearClashConfig();
        co_await preferences().saveConfig(config);
    }
    // Awaited apart from the condition: g++ 12 mis-compiles a co_await inside an if condition.
    const bool migrated = co_await preferences().getBoolByKey(kIpv6MigratedKey);
    if (!migrated) {
        config = applyIpv6EnabledMigration(config);
        notifyChanged();
        co_await preferences().saveConfig(config);
        co_await preferences().saveBoolByKey(kIpv6MigratedKey, true);
    }
}

QCoro::Task<> GlobalState::pruneOrphanedProfiles()
{
    QSet<QString> liveIds;
    for (const Profile &profile : config.profiles)
        liveIds.insert(profile.id);
    const QString profilesPath = m_services.profilesPath;
    const QString providersRoot = m_services.providersRootPath;
    if (profilesPath.isEmpty())
        co_return;
    // A named future: g++ 12 may destroy a lambda temporary of a co_await expression twice.
    QFuture<QStringList> listing = QtConcurrent::run(
        [profilesPath, providersRoot] { return listProfileEntries(profilesPath, providersRoot); });
    const QStringList entries = co_await listing;

    // All deletions are sent at once, then their answers collected.
    std::vector<QCoro::Task<QString>> deletions;
    QStringList paths;
    for (const QString &path : entries) {
        if (liveIds.contains(QFileInfo(path).completeBaseName()))
            continue;
        paths.push_back(path);
        deletions.push_back(core().deleteFile(path));
    }
    for (std::size_t i = 0; i < deletions.size(); ++i) {
        const QString answer = co_await std::move(deletions[i]);
        if (!answer.isEmpty())
            appLog(AppLogLevel::warning,
                   QStringLiteral("prune %1: %2")
                       .arg(QFileInfo(paths[qsizetype(i)]).fileName(), answer));
    }
}

QCoro::Task<> GlobalState::handleStart(std::optional<QList<UpdateTask>> tasks)
{
    if (!startTime)
        startTime = QDateTime::currentDateTime();
    QPointer<GlobalState> self(this);
    co_await core().startListener();
    if (self)
        startUpdateTasks(std::move(tasks));
}

QCoro::Task<> GlobalState::handleStop()
{
    startTime.reset();
    QPointer<GlobalState> self(this);
    co_await core().stopListener();
    if (self)
        stopUpdateTasks();
}

void GlobalState::startUpdateTasks(std::optional<QList<UpdateTask>> tasks)
{
    if (m_passRunning) {
        // A start that follows a stop during the pass keeps the loop going after it.
        m_loopActive = true;
        if (tasks)
            m_pendingTasks = std::move(tasks);
        return;
    }
    if (m_updateTimer.isActive())
        return;
    if (tasks)
        m_updateTasks = std::move(*tasks);
    if (m_updateTasks.isEmpty())
        return;
    m_loopActive = true;
    runPass();
}

QCoro::Task<> GlobalState::runPass()
{
    m_passRunning = true;
    QPointer<GlobalState> self(this);
    co_await executorUpdateTask();
    if (!self)
        co_return;
    m_passRunning = false;
    if (m_pendingTasks) {
        m_updateTasks = std::move(*m_pendingTasks);
        m_pendingTasks.reset();
    }
    if (m_loopActive && !m_updateTasks.isEmpty())
        m_updateTimer.start(timing::kUpdateLoopInterval.get());
}

void GlobalState::setLoading(bool loading)
{
    if (m_loadingSink) {
        m_loadingSink(loading);
        return;
    }
    appState.loading = loading;
    notifyChanged();
}

void GlobalState::stopUpdateTasks()
{
    m_updateTimer.stop();
    m_loopActive = false;
    m_pendingTasks.reset();
}

QCoro::Task<> GlobalState::executorUpdateTask()
{
    // A copy: the pass runs the list it started with.
    const QList<UpdateTask> tasks = m_updateTasks;
    for (const UpdateTask &task : tasks) {
        try {
            co_await task();
        } catch (...) {
            appLog(
                AppLogLevel::warning,
                QStringLiteral("update task failed: %1").arg(exceptionText(std::current_exception())));
        }
    }
}

bool GlobalState::isStart() const
{
    return startTime && *startTime <= QDateTime::currentDateTime();
}

QString GlobalState::ua() const
{
    if (config.patchClashConfig.globalUa)
        return *config.patchClashConfig.globalUa;
    return QStringLiteral("Ovra/v%1+%2 Platform/windows")
        .arg(packageInfo.version, packageInfo.buildNumber);
}

QCoro::Task<std::optional<bool>> GlobalState::showMessage(QString message, QString title,
                                                          QString confirmText, bool cancelable)
{
    AppUi *ui = appUi();
    if (!ui)
        co_return std::nullopt;
    if (title.isEmpty())
        title = appLocalizations.tip();
    if (confirmText.isEmpty())
        confirmText = appLocalizations.confirm();
    co_return co_await ui->showMessage(std::move(message), std::move(title), std::move(confirmText),
                                       cancelable);
}

void GlobalState::showNotifier(const QString &text)
{
    AppUi *ui = appUi();
    if (text.isEmpty() || !ui || !ui->hasNavigator())
        return;
    ui->showNotifier(text);
}

void GlobalState::login(const QString &token)
{
    accessToken = token;
    isLoggedIn = true;
    preferences().saveIsLoggedIn(true);
    setLoginState(true);
}

void GlobalState::logout()
{
    accessToken.reset();
    isLoggedIn = false;
    for (const char *key :
         {"access_token", "user_token", "user_info", "last_synced_plan_id", "remembered_password", "user_invite"})
        preferences().clearStringByKey(QString::fromLatin1(key));
    preferences().clearIsLoggedIn();
    if (m_appController) {
        try {
            m_appController->profileSync().clearUserSession();
        } catch (...) {
        }
    }
    setLoginState(false);
}

SetupState GlobalState::getSetupState(const std::optional<QString> &profileId) const
{
    const std::optional<Profile> profile = getProfile(config.profiles, profileId);
    SetupState state;
    state.profileId = profileId;
    StandardOverwrite standard;
    if (profile) {
        const Overwrite &overwrite = profile->overwrite;
        standard = overwrite.standardOverwrite;
        state.overwriteType = overwrite.type;
        if (overwrite.scriptOverwrite.scriptId) {
            for (const Script &script : config.scripts) {
                if (script.id == *overwrite.scriptOverwrite.scriptId) {
                    state.scriptContent = script.content;
                    break;
                }
            }
        }
        if (profile->lastUpdateDate)
            state.profileLastUpdateDate =
                profile->lastUpdateDate->toQDateTime().toMSecsSinceEpoch();
    }
    state.addedRules = standard.addedRules;
    for (const Rule &rule : config.rules) {
        if (!standard.disabledRuleIds.contains(rule.id))
            state.addedRules.push_back(rule);
    }
    state.overrideDns = config.overrideDns;
    state.dns = config.patchClashConfig.dns;
    return state;
}

QCoro::Task<QString> GlobalState::setupConfig(ClashConfig patch, SetupState setupState,
                                              std::function<void()> preloadInvoke)
{
    if (!m_services.configCore)
        throw std::runtime_error("no core to set up");
    ConfigGeneratorInputs inputs;
    inputs.packageUserAgent = ua();
    inputs.routeMode = config.networkProps.routeMode;
    inputs.appendSystemDns = config.networkProps.appendSystemDns;
    inputs.profilesPath = m_services.profilesPath;
    inputs.configFilePath = m_services.configFilePath;
    ConfigGenerator generator(*m_services.configCore);
    // Read once the file is written, so a selection made meanwhile is sent.
    std::function<SetupParams()> setupParams = [self = QPointer<GlobalState>(this)]() {
        SetupParams params;
        if (!self)
            return params;
        if (const auto profile = currentProfile(self->config))
            params.selectedMap = profile->selectedMap;
        params.testUrl = self->config.appSetting.testUrl;
        return params;
    };
    co_return co_await generator.setupConfig(std::move(patch), std::move(setupState),
                                             std::move(inputs), std::move(setupParams),
                                             std::move(preloadInvoke));
}

void GlobalState::setAppController(AppController *controller)
{
    m_appController = controller;
    m_hasAppController = true;
}

void GlobalState::setLoginState(bool loggedIn)
{
    emit loginStateChanged(loggedIn);
}

GlobalState &globalState()
{
    static CoreControllerAppCore core(coreController());
    static CoreControllerConfigCore configCore(coreController());
    static CoreProfileValidator validator(coreController());
    static ProfileExtension extension(validator, request(), appPath());
    static ExtensionProfileSource profileSource(extension);
    static GlobalState *state = [] {
        GlobalStateServices services;
        services.preferences = &ovra::preferences();
        services.core = &core;
        services.configCore = &configCore;
        services.profileSource = &profileSource;
        services.profilesPath = appPath().profilesPath();
        services.providersRootPath = appPath().getProvidersRootPath();
        services.configFilePath = appPath().configFilePath();
        services.settingsFilePath = appPath().sharedPreferencesPath();
        auto *created = new GlobalState(std::move(services));
        // Profile downloads carry the program's user agent, or the user's own.
        request().setUserAgentSource([created] { return created->ua(); });
        return created;
    }();
    return *state;
}

} // namespace ovra
