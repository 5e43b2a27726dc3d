/*
 * Holds the application's state and settings and runs the startup sequence. initApp resets the
 * runtime state; init loads the stored config or defaults, runs one-time migrations and restores
 * locale and login. Then the window hook runs, and files of profiles that no longer exist are
 * pruned. Changes are published through notifyChanged. Login and logout keep the preferences and
 * the login signals in step. getSetupState gathers one profile's overwrite, script, rules and DNS
 * settings as the input for a core setup.
 */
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
#include "common/app_log.h"
#include "common/build_info.h"
#include "common/utils.h"
#include "l10n/app_localizations.h"
#include "platform/desktop_appearance.h"
#include "services/boot_log.h"
#include "services/deployment_settings.h"
#include "services/preferences.h"

namespace ovra {
namespace {

// Once this flag is saved as true, the IPv6 migration never runs again.
const QString kIpv6MigratedKey = QStringLiteral("ipv6_defaults_migrated_v1");

// True only when the folder exists and holds at least one entry, hidden and system entries
// included.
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
            // Any entry whose path contains "providers" is left out, so the providers folder is
            // not taken for a profile file.
            if (!info.filePath().contains(QLatin1String("providers")))
                result.push_back(info.filePath());
        }
    }
    const QDir providers(providersRoot);
    if (providers.exists()) {
        // Each provider folder is listed as one entry; its name is later matched against the
        // profile ids.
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
    // init calls packageInfo unconditionally, so a default is always installed.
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
    // Order matters: the window hook gets the config that init loaded, and pruning needs the
    // loaded profile list.
    co_await init();
    if (m_services.initWindow)
        co_await m_services.initWindow(config);
    // The prune task is started and not awaited, so initApp finishes without waiting for the
    // deletions.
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
        // With no stored config, the code is told whether the profiles folder already has files,
        // and defaults are used.
        configForMissingConfigKey(dirHasEntries(m_services.profilesPath));
        stored = Config{};
    }
    config = *stored;
    notifyChanged();
    co_await migrateOldData();

    const auto locale = utils().getLocaleForString(config.appSetting.locale);
    // A locale that does not resolve leaves the name empty.
    localeName = locale ? *config.appSetting.locale : QString();

    const auto token = co_await preferences().getStringByKey(QStringLiteral("access_token"));
    // An empty stored token counts as none.
    if (token && !token->isEmpty())
        accessToken = *token;
    isLoggedIn = co_await preferences().getIsLoggedIn();
    setLoginState(isLoggedIn);
}

QCoro::Task<> GlobalState::migrateOldData()
{
    // The store logs and drops a legacy value that does not read.
    const std::optional<ClashConfig> legacy = co_await preferences().getClashConfig();
    // A legacy core config is moved into the config once, then cleared, so it is not applied again
    // on the next start.
    if (legacy) {
        config.patchClashConfig = *legacy;
        notifyChanged();
        co_await preferences().clearClashConfig();
        co_await preferences().saveConfig(config);
    }
    // Awaited apart from the condition: g++ 12 mis-compiles a co_await inside an if condition.
    const bool migrated = co_await preferences().getBoolByKey(kIpv6MigratedKey);
    // The config is saved before the flag, so if the run stops between the two saves the migration
    // runs again next time.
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
    // Without a profiles path nothing is listed or deleted.
    if (profilesPath.isEmpty())
        co_return;
    // A named future: g++ 12 may destroy a lambda temporary of a co_await expression twice.
    QFuture<QStringList> listing = QtConcurrent::run(
        [profilesPath, providersRoot] { return listProfileEntries(profilesPath, providersRoot); });
    // The directory scan runs on a worker thread; the deletions below are started from this
    // thread.
    const QStringList entries = co_await listing;

    // All deletions are sent at once, then their answers collected.
    std::vector<QCoro::Task<QString>> deletions;
    QStringList paths;
    for (const QString &path : entries) {
        // Matched by name without extension: both a file "abc.yaml" and a provider folder "abc"
        // belong to profile "abc".
        if (liveIds.contains(QFileInfo(path).completeBaseName()))
            continue;
        paths.push_back(path);
        deletions.push_back(core().deleteFile(path));
    }
    // Answers are read in order, so index i matches paths[i]; a non-empty answer is logged with
    // the file name and nothing is retried.
    for (std::size_t i = 0; i < deletions.size(); ++i) {
        const QString answer = co_await std::move(deletions[i]);
        if (!answer.isEmpty())
            appLog(AppLogLevel::warning,
                   QStringLiteral("prune %1: %2")
                       .arg(QFileInfo(paths[qsizetype(i)]).fileName(), answer));
    }
}

void GlobalState::setLoading(bool loading)
{
    // With a sink installed, the loading flag goes only to it and appState is left unchanged.
    if (m_loadingSink) {
        m_loadingSink(loading);
        return;
    }
    appState.loading = loading;
    notifyChanged();
}

bool GlobalState::isStart() const
{
    // A start time in the future counts as not started.
    return startTime && *startTime <= QDateTime::currentDateTime();
}

QString GlobalState::ua() const
{
    // A configured global user agent wins; otherwise one is built from the package version and
    // build number.
    if (config.patchClashConfig.globalUa)
        return *config.patchClashConfig.globalUa;
    return QStringLiteral("Ovra/v%1+%2 Platform/windows")
        .arg(packageInfo.version, packageInfo.buildNumber);
}

QCoro::Task<std::optional<bool>> GlobalState::showMessage(QString message, QString title,
                                                          QString confirmText, bool cancelable)
{
    return appMessages().showMessage(std::move(message), std::move(title), std::move(confirmText),
                                     cancelable);
}

void GlobalState::showNotifier(const QString &text)
{
    appMessages().showNotifier(text);
}

void GlobalState::login(const QString &token)
{
    accessToken = token;
    isLoggedIn = true;
    // Only the logged-in flag is saved here; the token is kept in memory.
    preferences().saveIsLoggedIn(true);
    setLoginState(true);
}

void GlobalState::logout()
{
    accessToken.reset();
    isLoggedIn = false;
    // Every user key is cleared before signedOut is emitted, so its handlers already see a
    // signed-out store.
    for (const char *key :
         {"access_token", "user_token", "user_info", "last_synced_plan_id", "remembered_password", "user_invite"})
        preferences().clearStringByKey(QString::fromLatin1(key));
    preferences().clearIsLoggedIn();
    emit signedOut();
    setLoginState(false);
}

SetupState GlobalState::getSetupState(const std::optional<QString> &profileId) const
{
    // Without a profile, the overwrite defaults apply: no script, no added rules, and no global
    // rule is disabled.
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
                // The first script with the matching id is used; with none, scriptContent stays
                // unset.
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
    // The profile's own added rules come first, then each global rule it does not disable.
    // Example: profile rules [r1], global [g1, g2], g2 disabled, gives [r1, g1].
    state.addedRules = standard.addedRules;
    for (const Rule &rule : config.rules) {
        if (!standard.disabledRuleIds.contains(rule.id))
            state.addedRules.push_back(rule);
    }
    state.overrideDns = config.overrideDns;
    state.dns = config.patchClashConfig.dns;
    return state;
}

AppController *GlobalState::appController() const
{
    return m_appController;
}

void GlobalState::setAppController(AppController *controller)
{
    m_appController = controller;
}

void GlobalState::setLoginState(bool loggedIn)
{
    emit loginStateChanged(loggedIn);
}

} // namespace ovra
