/*
 * Adds, replaces, updates and removes profiles in the store's configuration and keeps the
 * signed-in account's subscription profile in step with it. Adding from a URL runs
 * addProfileFormURL, then runAddProfile, then _doAddProfileFormURL, which downloads through the
 * services' ProfileSource under the controller's `safeRun`, drops the profiles it replaces and
 * writes the new one with `setProfile`; concurrent adds of one URL share a single `Completer`, and
 * subscription replacements share one pending run. Removing a profile deletes its file on a worker
 * thread and its providers folder through the core, and removing the last profile stops the proxy.
 * The class also handles install links, checks a subscription's allowance and expiry and shows the
 * sign-in prompt.
 */
#include "app/profile_sync.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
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

const QString kSubscribePath = QStringLiteral("/api/v1/client/subscribe");
const QString kLastSyncedPlanIdKey = QStringLiteral("last_synced_plan_id");

} // namespace

// Parented to the controller. The sign-out handler swallows any exception so a failing account
// cleanup cannot leave the signal emission by throwing.
ProfileSync::ProfileSync(GlobalState &state, ListenLinks listenLinks, AppController &owner)
    : QObject(&owner)
    , m_state(state)
    , m_listenLinks(std::move(listenLinks))
    , m_owner(owner)
{
    // The store announces a sign-out; what the account keeps of the session goes here.
    connect(&m_state, &GlobalState::signedOut, this, [this] {
        try {
            clearUserSession();
        } catch (...) {
        }
    });
}

// Empty text gives no host; text without a scheme separator is taken as the host itself; otherwise
// a strict parse must succeed and yield a non-empty host.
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

QString ProfileSync::subscriptionLink(const QString &token) const
{
    // With an empty API base this is only a path; autoAddProfileFromURL refuses that case before
    // calling.
    return m_state.apiBaseUrl + kSubscribePath + QStringLiteral("?token=") + token;
}

QCoro::Task<bool> ProfileSync::addProfileFormURL(QString url, bool navigate, ReplaceScope replace,
                                                 bool showReloginOnFail)
{
    // Calls are shared by the exact URL text, so the same link spelled differently downloads
    // twice.
    const auto running = m_pendingProfileAdds.find(url);
    if (running != m_pendingProfileAdds.end()) {
        // The running download answers for this call too; its options apply.
        const Completer<bool> shared = running->second;
        auto wait = shared.future();
        const bool result = co_await std::move(wait);
        co_return result;
    }
    // Registered before the task starts, so a second call arriving while this one is suspended
    // finds it and waits.
    Completer<bool> done;
    m_pendingProfileAdds.emplace(url, done);
    // The download runs as its own task; this call, like every later caller, only awaits the
    // shared future.
    runDetached(runAddProfile(std::move(url), navigate, replace, showReloginOnFail, done),
                QStringLiteral("runAddProfile"));
    auto wait = done.future();
    const bool result = co_await std::move(wait);
    co_return result;
}

QCoro::Task<> ProfileSync::runAddProfile(QString url, bool navigate, ReplaceScope replace,
                                         bool showReloginOnFail, Completer<bool> done)
{
    QPointer<ProfileSync> self(this);
    // The error is held instead of escaping, so the map entry is removed on failure too and the
    // waiters get the exception through `completeError`.
    std::exception_ptr error;
    bool result = false;
    try {
        result = co_await _doAddProfileFormURL(url, navigate, replace, showReloginOnFail);
    } catch (...) {
        error = std::current_exception();
    }
    // Removed before the waiters resume, so a call made by one of them downloads afresh.
    if (self)
        m_pendingProfileAdds.erase(url);
    if (error)
        done.completeError(error);
    else
        done.complete(result);
}

QCoro::Task<bool> ProfileSync::_doAddProfileFormURL(QString url, bool navigate,
                                                    ReplaceScope replace, bool showReloginOnFail)
{
    QPointer<ProfileSync> self(this);
    if (navigate) {
        if (AppUi *ui = appUi())
            ui->popToFirstRoute();
    }
    ProfileSource *source = m_state.services().profileSource;
    // Without a source the lambda throws inside `safeRun`, so a missing source goes the same way
    // as a failed download.
    std::function<QCoro::Task<Profile>()> download = [source, url]() -> QCoro::Task<Profile> {
        if (!source)
            throw std::runtime_error("profiles cannot be downloaded");
        auto update = source->update(Profile::normal(url));
        Profile fresh = co_await std::move(update);
        co_return fresh;
    };
    const QString title = appLocalizations.add() + appLocalizations.profile();
    auto run = m_owner.safeRun<Profile>(download, navigate, true, title);
    const std::optional<Profile> added = co_await std::move(run);
    if (!self)
        co_return false;
    // The profiles page opens whether or not the download worked.
    if (navigate)
        m_owner.toProfiles();
    // An empty result means `safeRun` gave no profile; the caller then gets false and nothing in
    // the list changes.
    if (!added) {
        if (showReloginOnFail)
            co_await showReloginPromptIfNeeded(
                appLocalizations.appSubscriptionFetchFailedRelogin());
        co_return false;
    }
    // Computed against the list as it stands before any removal.
    const QList<Profile> replaced = _profilesToReplace(*added, m_state.config.profiles, replace);
    // One change: the new profile takes the place of the old ones and becomes current at once,
    // so the list is never empty in between and a running proxy goes on with the new profile
    // instead of being stopped. The old ones leave the list first so the new profile keeps its
    // label.
    QList<Profile> &profiles = m_state.config.profiles;
    for (const Profile &profile : replaced)
        profiles.removeIf([&](const Profile &held) { return held.id == profile.id; });
    // Set before `setProfile`, whose single `notifyChanged` then announces the new id and the new
    // list together.
    m_state.config.currentProfileId = added->id;
    setProfile(*added);
    // Files are deleted only after the list no longer names their profiles; each deletion runs
    // detached and is not awaited.
    for (const Profile &profile : replaced)
        runDetached(clearEffect(profile.id), QStringLiteral("clearEffect"));
    co_return true;
}

QList<Profile> ProfileSync::_profilesToReplace(const Profile &added, const QList<Profile> &profiles,
                                               ReplaceScope scope) const
{
    // `none` replaces nothing and `all` replaces every other profile. Any other scope replaces
    // only panel subscriptions: their host must equal the panel's host, taken from `apiBaseUrl` or
    // else the deployment settings, and their path must end with the subscribe path. With a panel
    // host h, a profile whose URL has host h and that path with any token is replaced; the same
    // path on another host is kept, and without a panel host nothing is replaced.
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
        // A URL that fails the strict parse is never replaced.
        const QUrl url(profile.url, QUrl::StrictMode);
        if (!url.isValid())
            continue;
        // The token in the query is not compared: a new token replaces the old profile.
        if (url.host() == *panelHost && url.path().endsWith(kSubscribePath))
            result.push_back(profile);
    }
    return result;
}

void ProfileSync::addProfile(Profile profile)
{
    // Read before the move empties `profile`.
    const QString id = profile.id;
    setProfile(std::move(profile));
    m_state.config.currentProfileId = id;
    m_state.notifyChanged();
}

void ProfileSync::setProfile(Profile profile)
{
    QList<Profile> &profiles = m_state.config.profiles;
    // The profile's own entry does not count as taken. The loop ends only when `getOverwriteLabel`
    // yields a label no other profile uses.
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
    // A stored profile is never marked as updating.
    profile.isUpdating = false;
    bool replaced = false;
    // Replaced in place by id, keeping its position; a new id is appended at the end.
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

// Removal is synchronous; the task is complete when it is first awaited.
QCoro::Task<> ProfileSync::deleteProfile(QString id)
{
    removeProfile(id);
    co_return;
}

void ProfileSync::removeProfile(const QString &id)
{
    QList<Profile> &profiles = m_state.config.profiles;
    // The current id moves to the first remaining profile; with none left it is cleared and the
    // proxy is stopped.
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
    // Announced before the stop, so the store already shows no current profile while
    // `updateStatus` runs.
    m_state.notifyChanged();
    if (stop)
        runDetached(m_owner.updateStatus(false), QStringLiteral("updateStatus"));
}

QCoro::Task<> ProfileSync::clearEffect(QString id)
{
    // An id that could leave the profiles folder names nothing of ours.
    if (!isSafeProfileId(id))
        co_return;
    // Without a profiles folder there is nothing to delete.
    const QString profilesPath = m_state.services().profilesPath;
    const QString providersRoot = m_state.services().providersRootPath;
    if (profilesPath.isEmpty())
        co_return;
    const QString file = QDir(profilesPath).filePath(profileFileName(id));
    QPointer<ProfileSync> self(this);
    // A link is removed itself, never what it points to.
    QFuture<void> removal = QtConcurrent::run([file] {
        // `exists` follows links, so a dangling link reports false; `isSymLink` still catches it.
        if (QFileInfo(file).exists() || QFileInfo(file).isSymLink())
            QFile::remove(file);
    });
    co_await removal;
    // An empty providers root skips the core's deletion.
    if (!self || providersRoot.isEmpty())
        co_return;
    // The core owns the providers folder; its answer is not examined.
    auto deletion = m_state.core().deleteFile(QDir(providersRoot).filePath(id));
    co_await std::move(deletion);
}

QCoro::Task<> ProfileSync::deleteAllProfiles()
{
    // A copy, because `removeProfile` changes the list while the loop runs.
    const QList<Profile> profiles = m_state.config.profiles;
    for (const Profile &profile : profiles)
        removeProfile(profile.id);
    co_return;
}

// Throws with no profile source. After the download the current profile is applied again through
// the controller's debounce when the updated profile is the current one.
QCoro::Task<> ProfileSync::updateProfile(Profile profile)
{
    QPointer<ProfileSync> self(this);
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
    if (m_state.config.currentProfileId == id)
        m_owner.applyProfileDebounce(true);
}

// Works through a copy of the list, one profile at a time. A profile with a last update is skipped
// until last update plus `autoUpdateDuration` lies strictly before now: updated at T with a
// six-hour duration, it waits until T plus six hours has passed. A profile never updated is due at
// once; one without a URL is skipped.
QCoro::Task<> ProfileSync::autoUpdateProfiles()
{
    QPointer<ProfileSync> self(this);
    const QList<Profile> profiles = m_state.config.profiles;
    for (const Profile &profile : profiles) {
        if (!profile.autoUpdate)
            continue;
        if (profile.lastUpdateDate) {
            const QDateTime due = profile.lastUpdateDate->toQDateTime().addMSecs(
                std::chrono::duration_cast<std::chrono::milliseconds>(profile.autoUpdateDuration)
                    .count());
            if (!(due < QDateTime::currentDateTime()))
                continue;
        }
        if (profile.url.isEmpty())
            continue;
        // A failed update is logged and the next profile is still tried.
        try {
            co_await updateProfile(profile);
        } catch (...) {
            appLog(AppLogLevel::warning, exceptionText(std::current_exception()));
        }
        if (!self)
            co_return;
    }
}

// The checks run in order: not signed in, or a used-up or expired subscription, return false
// without a prompt; no loaded subscription, an empty token or an empty API base show the sign-in
// prompt with the matching text. The add navigates, replaces only panel subscriptions and prompts
// on failure. Success records the plan id; failure is reported to the account, and any error from
// that report is ignored.
QCoro::Task<bool> ProfileSync::autoAddProfileFromURL()
{
    QPointer<ProfileSync> self(this);
    if (!m_state.isLoggedIn)
        co_return false;
    AppAccount *account = appAccount();
    const std::optional<AccountSubscription> subscription =
        account ? account->currentSubscription() : std::nullopt;
    if (!subscription) {
        co_await showReloginPromptIfNeeded(appLocalizations.appSubscriptionNotLoadedRelogin());
        co_return false;
    }
    if (!isSubscriptionValid(*subscription))
        co_return false;
    if (subscription->token.isEmpty()) {
        co_await showReloginPromptIfNeeded(appLocalizations.appSubscriptionInvalidRelogin());
        co_return false;
    }
    if (m_state.apiBaseUrl.isEmpty()) {
        co_await showReloginPromptIfNeeded(appLocalizations.appServiceInitFailedRelogin());
        co_return false;
    }
    const bool added = co_await addProfileFormURL(subscriptionLink(subscription->token), true,
                                                  ReplaceScope::subscriptionOnly, true);
    // If this object is gone, the result is returned without recording the plan id.
    if (!self)
        co_return added;
    if (added) {
        co_await recordSyncedPlanId(subscription->planId);
    } else {
        try {
            if (AppAccount *current = appAccount())
                current->reportProfileFetchFailure();
        } catch (...) {
        }
    }
    co_return added;
}

// Only one replacement runs at a time, whatever its token: a call made while one is pending gets
// that run's result, and its own token and plan id are not used.
QCoro::Task<bool> ProfileSync::replaceProfileFromSubscription(QString token, qint64 planId)
{
    if (m_pendingSubscriptionReplace) {
        const Completer<bool> shared = *m_pendingSubscriptionReplace;
        auto wait = shared.future();
        const bool result = co_await std::move(wait);
        co_return result;
    }
    Completer<bool> done;
    m_pendingSubscriptionReplace = done;
    runDetached(runReplace(std::move(token), planId, done), QStringLiteral("runReplace"));
    auto wait = done.future();
    const bool result = co_await std::move(wait);
    co_return result;
}

// The plan id is recorded only after a successful add; the pending run is cleared before the
// waiters resume, so a call made by one of them starts a new run.
QCoro::Task<> ProfileSync::runReplace(QString token, qint64 planId, Completer<bool> done)
{
    QPointer<ProfileSync> self(this);
    std::exception_ptr error;
    bool result = false;
    try {
        result = co_await addProfileFormURL(subscriptionLink(token), false,
                                            ReplaceScope::subscriptionOnly, false);
        if (result && self)
            co_await recordSyncedPlanId(planId);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        m_pendingSubscriptionReplace.reset();
    if (error)
        done.completeError(error);
    else
        done.complete(result);
}

QCoro::Task<> ProfileSync::recordSyncedPlanId(qint64 planId)
{
    // A plan id of 0 is never recorded.
    if (planId == 0)
        co_return;
    co_await m_state.preferences().saveStringByKey(kLastSyncedPlanIdKey, QString::number(planId));
}

// `transferEnable` of 1 or more is an allowance: with 100, `u` 60 and `d` 40 the sum 100 reaches
// it and the subscription is invalid. A non-zero `expiredAt` is in seconds and compared with now
// in milliseconds; an expiry too large to convert is valid only when positive. Zero in either
// field means no limit of that kind.
bool ProfileSync::isSubscriptionValid(const AccountSubscription &subscription,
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

bool ProfileSync::isTrialSubscription(const AccountSubscription &subscription)
{
    // Lower-cased first, so the English marker matches "Trial" as well as "trial".
    const QString name = subscription.planName.toLower();
    return name.contains(QStringLiteral("试用")) || name.contains(QStringLiteral("体验")) ||
           name.contains(QLatin1String("trial"));
}

QCoro::Task<> ProfileSync::showReloginPromptIfNeeded(std::optional<QString> message)
{
    AppUi *ui = appUi();
    // At most one prompt for the life of this object, since the flag is never cleared; it needs a
    // signed-in user and a user interface with a navigator.
    if (m_reloginPromptShown || !m_state.isLoggedIn || !ui || !ui->hasNavigator())
        co_return;
    // Set before the await, so calls arriving while the prompt is open show no second one.
    m_reloginPromptShown = true;
    QPointer<ProfileSync> self(this);
    // Read when the prompt opens, in the language of that moment.
    const QString text = message ? *message : appLocalizations.appNoValidSubscriptionRelogin();
    const bool signInAgain = co_await ui->showReloginPrompt(text);
    // Agreeing opens the user-info page, provided this object still exists.
    if (signInAgain && self)
        m_owner.toPage(PageLabel::userInfo);
}

void ProfileSync::clearUserSession()
{
    if (AppAccount *account = appAccount())
        account->clearUserSession();
}

void ProfileSync::initLink()
{
    // Without a link listener, links are never handled.
    if (!m_listenLinks)
        return;
    // The `QPointer` drops links that arrive after this object is gone.
    m_listenLinks([self = QPointer<ProfileSync>(this)](QString url) {
        if (self)
            runDetached(self->handleInstallConfigLink(std::move(url)),
                        QStringLiteral("handleInstallConfigLink"));
    });
}

QCoro::Task<> ProfileSync::handleInstallConfigLink(QString url)
{
    QPointer<ProfileSync> self(this);
    // A link without a readable host still names its source.
    const QString text = appLocalizations.deepLinkImportConfirm(hostOf(url).value_or(url));
    const std::optional<bool> answer =
        co_await m_state.showMessage(text, appLocalizations.importUrl());
    // Only an explicit yes goes on; a cancel or a dismissed dialog both stop here.
    if (answer != true || !self)
        co_return;
    // Added with the default options and not awaited, so this handler ends once the download has
    // started.
    runDetached(addProfileFormURL(url), QStringLiteral("addProfileFormURL"));
}

} // namespace ovra
