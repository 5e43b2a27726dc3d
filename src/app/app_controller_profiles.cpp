// The controller's profiles: adding from a URL with the replacement of older ones, deleting,
// updating, and turning the account's subscription into the profile.

#include <exception>
#include <stdexcept>
#include <utility>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "app/app_controller.h"
#include "app/app_core.h"
#include "app/app_ui.h"
#include "app/global_state.h"
#include "app/profile_source.h"
#include "common/async.h"
#include "common/exception_text.h"
#include "common/utils.h"
#include "l10n/app_localizations.h"
#include "services/deployment_settings.h"
#include "services/preferences.h"

namespace ovra {
namespace {

// Appended to apiBaseUrl to build subscription links; it also marks existing profiles as
// subscription profiles when replacing.
const QString kSubscribePath = QStringLiteral("/api/v1/client/subscribe");
// Preferences key under which the last synced plan id is stored as decimal text.
const QString kLastSyncedPlanIdKey = QStringLiteral("last_synced_plan_id");

// Relogin prompt texts, one per failure cause; the first is used when a caller gives no message.
const QString kReloginDefault = QStringLiteral("未获取到有效订阅配置，请重新登录以同步数据。");
const QString kReloginFetchFailed = QStringLiteral("订阅配置获取失败，请重新登录以同步订阅。");
const QString kReloginNotLoaded = QStringLiteral("订阅信息尚未加载，请重新登录以同步订阅。");
const QString kReloginBadToken = QStringLiteral("订阅信息异常，请重新登录以同步订阅。");
const QString kReloginNoService = QStringLiteral("服务初始化异常，请重新登录以同步订阅。");

} // namespace

std::optional<QString> hostOf(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(QLatin1String("://")))
        return text;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

// Plain concatenation: the token is appended exactly as given.
QString AppController::subscriptionLink(const QString &token) const
{
    return m_state.apiBaseUrl + kSubscribePath + QStringLiteral("?token=") + token;
}

// Calls are shared by exact URL text. A second call with the same URL waits on the first call's
// completer instead of downloading again.
QCoro::Task<bool> AppController::addProfileFormURL(QString url, bool navigate,
                                                   ReplaceScope replace, bool showReloginOnFail)
{
    const auto running = pendingProfileAdds.find(url);
    if (running != pendingProfileAdds.end()) {
        // The running download answers for this call too; its options apply.
        const Completer<bool> shared = running->second;
        auto wait = shared.future();
        const bool result = co_await std::move(wait);
        co_return result;
    }
    // Registered before the download is started, so a call arriving while it runs finds the entry.
    Completer<bool> done;
    pendingProfileAdds.emplace(url, done);
    runDetached(runAddProfile(std::move(url), navigate, replace, showReloginOnFail, done),
                QStringLiteral("runAddProfile"));
    auto wait = done.future();
    const bool result = co_await std::move(wait);
    co_return result;
}

// Exceptions are caught rather than left to escape, so they can be handed to every waiter through
// the completer.
QCoro::Task<> AppController::runAddProfile(QString url, bool navigate, ReplaceScope replace,
                                           bool showReloginOnFail, Completer<bool> done)
{
    QPointer<AppController> self(this);
    std::exception_ptr error;
    bool result = false;
    try {
        result = co_await _doAddProfileFormURL(url, navigate, replace, showReloginOnFail);
    } catch (...) {
        error = std::current_exception();
    }
    // Removed before the waiters resume, so a call made by one of them downloads afresh.
    if (self)
        pendingProfileAdds.erase(url);
    // A failure reaches each awaiting addProfileFormURL call as the same exception.
    if (error)
        done.completeError(error);
    else
        done.complete(result);
}

QCoro::Task<bool> AppController::_doAddProfileFormURL(QString url, bool navigate,
                                                      ReplaceScope replace,
                                                      bool showReloginOnFail)
{
    QPointer<AppController> self(this);
    // navigate also sets needLoading in safeRun, so a navigating add shows loading and reports
    // failure as a status message.
    if (navigate) {
        if (AppUi *ui = appUi())
            ui->popToFirstRoute();
    }
    // When there is no source, the download lambda throws. safeRun reports that and turns it into
    // none, like any failed download.
    ProfileSource *source = m_state.services().profileSource;
    std::function<QCoro::Task<Profile>()> download = [source, url]() -> QCoro::Task<Profile> {
        if (!source)
            throw std::runtime_error("profiles cannot be downloaded");
        auto update = source->update(Profile::normal(url));
        Profile fresh = co_await std::move(update);
        co_return fresh;
    };
    const QString title = appLocalizations.add() + appLocalizations.profile();
    auto run = safeRun<Profile>(download, navigate, true, title);
    const std::optional<Profile> added = co_await std::move(run);
    if (!self)
        co_return false;
    if (navigate)
        toProfiles();
    // On failure, the relogin prompt is offered only when the caller asked for it; the existing
    // profiles are left untouched.
    if (!added) {
        if (showReloginOnFail)
            co_await showReloginPromptIfNeeded(kReloginFetchFailed);
        co_return false;
    }
    // Replaced profiles are deleted one at a time before the new one is added. The added profile's
    // own id is never among them, so refreshing a profile does not delete it.
    const QList<Profile> replaced = _profilesToReplace(*added, m_state.config.profiles, replace);
    for (const Profile &profile : replaced) {
        co_await deleteProfile(profile.id);
        if (!self)
            co_return false;
    }
    // addProfile also makes the new profile the current one.
    addProfile(*added);
    co_return true;
}

// none gives nothing; all gives every other profile. Any other scope replaces subscription
// profiles of the panel host, taken from apiBaseUrl or else the deployment's panel URL. Example:
// adding .../api/v1/client/subscribe?token=B replaces .../subscribe?token=A on the same host but
// keeps a profile from another host.
QList<Profile> AppController::_profilesToReplace(const Profile &added,
                                                 const QList<Profile> &profiles,
                                                 ReplaceScope scope) const
{
    QList<Profile> result;
    if (scope == ReplaceScope::none)
        return result;
    if (scope == ReplaceScope::all) {
        for (const Profile &profile : profiles) {
            if (profile.id != added.id)
                result.push_back(profile);
        }
        return result;
    }
    std::optional<QString> panelHost = hostOf(m_state.apiBaseUrl);
    if (!panelHost)
        panelHost = hostOf(deploymentSettings().panelBaseUrl);
    if (!panelHost)
        return result;
    for (const Profile &profile : profiles) {
        if (profile.id == added.id)
            continue;
        const QUrl url(profile.url, QUrl::StrictMode);
        if (!url.isValid())
            continue;
        // The token in the query is not compared: a new token replaces the old profile.
        if (url.host() == *panelHost && url.path().endsWith(kSubscribePath))
            result.push_back(profile);
    }
    return result;
}

// The id is copied before the profile is moved into setProfile.
void AppController::addProfile(Profile profile)
{
    const QString id = profile.id;
    setProfile(std::move(profile));
    m_state.config.currentProfileId = id;
    m_state.notifyChanged();
}

// Keeps labels unique among other profiles: getOverwriteLabel is applied repeatedly until no other
// id uses the label. An existing id is replaced in place, keeping its position; a new one is
// appended.
void AppController::setProfile(Profile profile)
{
    QList<Profile> &profiles = m_state.config.profiles;
    if (profile.label) {
        auto taken = [&](const QString &label) {
            for (const Profile &other : profiles) {
                if (other.id != profile.id && other.label == label)
                    return true;
            }
            return false;
        };
        while (taken(*profile.label))
            profile.label = utils().getOverwriteLabel(*profile.label);
    }
    // A stored profile is never left marked as updating.
    profile.isUpdating = false;
    bool replaced = false;
    for (Profile &existing : profiles) {
        if (existing.id == profile.id) {
            existing = profile;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        profiles.push_back(std::move(profile));
    m_state.notifyChanged();
}

// When the current profile is deleted, the first remaining one becomes current. If none remain,
// the proxy is stopped, after the change is notified. File cleanup runs detached, so this returns
// without waiting for it.
QCoro::Task<> AppController::deleteProfile(QString id)
{
    QList<Profile> &profiles = m_state.config.profiles;
    profiles.removeIf([&](const Profile &profile) { return profile.id == id; });
    runDetached(clearEffect(id), QStringLiteral("clearEffect"));
    bool stop = false;
    if (m_state.config.currentProfileId == id) {
        if (!profiles.isEmpty()) {
            m_state.config.currentProfileId = profiles.first().id;
        } else {
            m_state.config.currentProfileId.reset();
            stop = true;
        }
    }
    m_state.notifyChanged();
    if (stop)
        runDetached(updateStatus(false), QStringLiteral("updateStatus"));
    co_return;
}

QCoro::Task<> AppController::clearEffect(QString id)
{
    // An id that could leave the profiles folder names nothing of ours.
    if (!isSafeProfileId(id))
        co_return;
    // With no profiles folder, nothing is removed, not even the providers folder.
    const QString profilesPath = m_state.services().profilesPath;
    const QString providersRoot = m_state.services().providersRootPath;
    if (profilesPath.isEmpty())
        co_return;
    const QString file = QDir(profilesPath).filePath(profileFileName(id));
    QPointer<AppController> self(this);
    // A link is removed itself, never what it points to.
    QFuture<void> removal = QtConcurrent::run([file] {
        // Both checks are needed: a link whose target is gone reports not existing but is still a
        // link, and is removed.
        if (QFileInfo(file).exists() || QFileInfo(file).isSymLink())
            QFile::remove(file);
    });
    // The removal runs on a pool thread, so file access does not block the user-interface thread.
    co_await removal;
    if (!self || providersRoot.isEmpty())
        co_return;
    // The core owns the providers folder; its answer is not examined.
    auto deletion = m_state.core().deleteFile(QDir(providersRoot).filePath(id));
    co_await std::move(deletion);
}

// Iterates a copy because deleteProfile removes from the live list on each step.
QCoro::Task<> AppController::deleteAllProfiles()
{
    QPointer<AppController> self(this);
    const QList<Profile> profiles = m_state.config.profiles;
    for (const Profile &profile : profiles) {
        co_await deleteProfile(profile.id);
        if (!self)
            co_return;
    }
}

// Throws when there is no source, so callers such as autoUpdateProfiles must catch.
QCoro::Task<> AppController::updateProfile(Profile profile)
{
    QPointer<AppController> self(this);
    ProfileSource *source = m_state.services().profileSource;
    if (!source)
        throw std::runtime_error("profiles cannot be downloaded");
    auto update = source->update(std::move(profile));
    Profile updated = co_await std::move(update);
    if (!self)
        co_return;
    // A profile deleted while it downloaded stays deleted.
    if (!getProfile(m_state.config.profiles, updated.id))
        co_return;
    updated.isUpdating = false;
    const QString id = updated.id;
    setProfile(std::move(updated));
    // Only the current profile is reapplied, silently and debounced, so several updates in a row
    // lead to one apply.
    if (m_state.config.currentProfileId == id)
        applyProfileDebounce(true);
}

// Iterates a copy of the list. A profile without a last update date is updated at once. Example:
// last update 10:00 with a one-hour duration gives due 11:00. At 11:00 exactly it is skipped,
// because due must be strictly earlier than now. Failures are logged as warnings and the loop goes
// on.
QCoro::Task<> AppController::autoUpdateProfiles()
{
    QPointer<AppController> self(this);
    const QList<Profile> profiles = m_state.config.profiles;
    for (const Profile &profile : profiles) {
        if (!profile.autoUpdate)
            continue;
        if (profile.lastUpdateDate) {
            const QDateTime due =
                profile.lastUpdateDate->toQDateTime().addMSecs(
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        profile.autoUpdateDuration)
                        .count());
            if (!(due < QDateTime::currentDateTime()))
                continue;
        }
        if (profile.url.isEmpty())
            continue;
        try {
            co_await updateProfile(profile);
        } catch (...) {
            appLog(AppLogLevel::warning, exceptionText(std::current_exception()));
        }
        if (!self)
            co_return;
    }
}

// Checks run in order, and each stops the sync. Only a missing subscription, empty token or empty
// API base shows a prompt; an expired or used-up subscription returns false silently.
QCoro::Task<bool> AppController::autoAddProfileFromURL()
{
    QPointer<AppController> self(this);
    if (!m_state.isLoggedIn)
        co_return false;
    AppAccount *account = appAccount();
    const std::optional<AccountSubscription> subscription =
        account ? account->currentSubscription() : std::nullopt;
    if (!subscription) {
        co_await showReloginPromptIfNeeded(kReloginNotLoaded);
        co_return false;
    }
    if (!isSubscriptionValid(*subscription))
        co_return false;
    if (subscription->token.isEmpty()) {
        co_await showReloginPromptIfNeeded(kReloginBadToken);
        co_return false;
    }
    if (m_state.apiBaseUrl.isEmpty()) {
        co_await showReloginPromptIfNeeded(kReloginNoService);
        co_return false;
    }
    // Navigates, replaces only subscription profiles, and prompts for relogin if the download
    // fails.
    const bool added = co_await addProfileFormURL(subscriptionLink(subscription->token), true,
                                                  ReplaceScope::subscriptionOnly, true);
    if (!self)
        co_return added;
    if (added) {
        co_await recordSyncedPlanId(subscription->planId);
    } else {
        // Any exception from the failure report is swallowed, so the result false still reaches
        // the caller.
        try {
            if (AppAccount *current = appAccount())
                current->reportProfileFetchFailure();
        } catch (...) {
        }
    }
    co_return added;
}

// Shared regardless of token. A second call, even with another token or plan, waits for the
// running one and receives its result.
QCoro::Task<bool> AppController::replaceProfileFromSubscription(QString token, qint64 planId)
{
    if (pendingSubscriptionReplace) {
        const Completer<bool> shared = *pendingSubscriptionReplace;
        auto wait = shared.future();
        const bool result = co_await std::move(wait);
        co_return result;
    }
    Completer<bool> done;
    pendingSubscriptionReplace = done;
    runDetached(runReplace(std::move(token), planId, done), QStringLiteral("runReplace"));
    auto wait = done.future();
    const bool result = co_await std::move(wait);
    co_return result;
}

QCoro::Task<> AppController::runReplace(QString token, qint64 planId, Completer<bool> done)
{
    QPointer<AppController> self(this);
    std::exception_ptr error;
    bool result = false;
    try {
        result = co_await addProfileFormURL(subscriptionLink(token), false,
                                            ReplaceScope::subscriptionOnly, false);
        // The plan id is recorded only after a successful add.
        if (result && self)
            co_await recordSyncedPlanId(planId);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        pendingSubscriptionReplace.reset();
    if (error)
        done.completeError(error);
    else
        done.complete(result);
}

QCoro::Task<> AppController::recordSyncedPlanId(qint64 planId)
{
    // A plan id of zero is never recorded.
    if (planId == 0)
        co_return;
    co_await m_state.preferences().saveStringByKey(kLastSyncedPlanIdKey, QString::number(planId));
}

// Traffic check: transferEnable 100, u 60 and d 40 give used 100, which is at least 100, so
// invalid. transferEnable below 1 means no traffic check. expiredAt is in seconds and 0 means no
// expiry. An overflowing expiry counts as valid when positive and invalid when negative.
bool AppController::isSubscriptionValid(const AccountSubscription &subscription,
                                        std::optional<qint64> nowMs)
{
    if (subscription.transferEnable >= 1) {
        qint64 used = 0;
        // A sum past 64 bits is more than any allowance.
        if (__builtin_add_overflow(subscription.u, subscription.d, &used) ||
            used >= subscription.transferEnable)
            return false;
    }
    if (subscription.expiredAt != 0) {
        const qint64 now = nowMs.value_or(QDateTime::currentMSecsSinceEpoch());
        qint64 expiryMs = 0;
        // An expiry too far off to count in milliseconds has not come yet.
        if (__builtin_mul_overflow(subscription.expiredAt, qint64(1000), &expiryMs))
            return subscription.expiredAt > 0;
        if (expiryMs < now)
            return false;
    }
    return true;
}

bool AppController::isTrialSubscription(const AccountSubscription &subscription)
{
    // Lowercasing matters only for the Latin word, so "Trial Plan" matches.
    const QString name = subscription.planName.toLower();
    return name.contains(QStringLiteral("试用")) || name.contains(QStringLiteral("体验")) ||
           name.contains(QLatin1String("trial"));
}

// Shown at most once until resetReloginPrompt. The flag is set before the dialog is awaited, so
// concurrent callers cannot open a second one. It requires a signed-in user and a navigator.
QCoro::Task<> AppController::showReloginPromptIfNeeded(std::optional<QString> message)
{
    AppUi *ui = appUi();
    if (reloginPromptShown || !m_state.isLoggedIn || !ui || !ui->hasNavigator())
        co_return;
    reloginPromptShown = true;
    QPointer<AppController> self(this);
    const bool signInAgain = co_await ui->showReloginPrompt(message.value_or(kReloginDefault));
    if (signInAgain && self)
        toPage(PageLabel::userInfo);
}

void AppController::clearUserSession()
{
    if (AppAccount *account = appAccount())
        account->clearUserSession();
}

// Without the hook, install links are never received. The receiver's guard ignores links that
// arrive after the controller is gone.
void AppController::initLink()
{
    if (!m_hooks.listenInstallConfigLinks)
        return;
    m_hooks.listenInstallConfigLinks([self = QPointer<AppController>(this)](QString url) {
        if (self)
            runDetached(self->handleInstallConfigLink(std::move(url)),
                        QStringLiteral("handleInstallConfigLink"));
    });
}

QCoro::Task<> AppController::handleInstallConfigLink(QString url)
{
    QPointer<AppController> self(this);
    // A link without a readable host still names its source.
    const QString text = appLocalizations.deepLinkImportConfirm(hostOf(url).value_or(url));
    const std::optional<bool> answer =
        co_await m_state.showMessage(text, appLocalizations.importUrl());
    // Anything but an explicit yes, including a dismissed dialog, cancels the import.
    if (answer != true || !self)
        co_return;
    // Added detached with the default options. The result and any failure are left to
    // addProfileFormURL's own reporting.
    runDetached(addProfileFormURL(url), QStringLiteral("addProfileFormURL"));
}

} // namespace ovra
