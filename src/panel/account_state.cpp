/*
 * Keeps the account information and the subscription in notifier objects that emit stateChanged
 * only on a real change. Each notifier loads from the preferences cache, refreshes from the user
 * service with the stored access token, and writes the result back to the cache. Each notifier has
 * a generation counter that its clear method bumps. A fetch compares the counter it captured, so
 * results arriving after a sign-out are dropped. After a successful subscription fetch, a
 * reconcile of the proxy profile with the plan starts through the bridge, guided by the last
 * synced plan id.
 */
#include "panel/account_state.h"

#include <QPointer>

#include "common/app_log.h"
#include "panel/panel_app_bridge.h"
#include "panel/panel_keys.h"
#include "common/exception_text.h"
#include "services/preferences.h"

namespace ovra {
namespace {

// Rethrows the stored exception only to inspect its type. Only an ApiException with status 401 or
// 403 counts; every other error, standard or not, gives false.
bool isAuthRejection(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.isAuthRejection();
    } catch (...) {
        return false;
    }
}

// An absent and an empty stored token both mean no usable token, so callers skip the service call.
std::optional<QString> usableToken(const std::optional<QString> &stored)
{
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored;
}

} // namespace

// ---- UserInfo ----

UserInfoState UserInfoState::copyWith(std::optional<UserInfo> userInfo,
                                      std::optional<bool> isLoading, bool clearUserInfo) const
{
    // clearUserInfo wins over a given userInfo: copyWith(info, false, true) empties userInfo yet
    // still sets isLoading to false.
    UserInfoState next = *this;
    if (clearUserInfo)
        next.userInfo.reset();
    else if (userInfo)
        next.userInfo = std::move(userInfo);
    if (isLoading)
        next.isLoading = *isLoading;
    return next;
}

UserInfoNotifier::UserInfoNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{}

void UserInfoNotifier::setState(UserInfoState state)
{
    // Equal states emit nothing, so repeated identical updates do not wake listeners.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> UserInfoNotifier::loadUserInfo()
{
    // The QPointer becomes null if the notifier is deleted while the preferences read is
    // suspended; the state is then left untouched.
    QPointer<UserInfoNotifier> self(this);
    const std::optional<QString> cached =
        co_await m_preferences.getStringByKey(panel_keys::userInfo);
    if (!self || !cached)
        co_return;
    const QByteArray text = cached->toUtf8();
    // Parse errors are not caught here, so a corrupt cache makes the task itself fail.
    const UserInfo info =
        UserInfo::fromJson(Json::parse(text.constData(), text.constData() + text.size()));
    setState(m_state.copyWith(info));
}

QCoro::Task<void> UserInfoNotifier::fetchUserInfo()
{
    QPointer<UserInfoNotifier> self(this);
    // Captured before the first suspension, so a clearUserInfo during the fetch invalidates this
    // result.
    const int generation = m_generation;
    setState(m_state.copyWith(std::nullopt, true));

    std::exception_ptr error;
    try {
        // With no usable token the fetch only toggles isLoading and completes without error.
        const std::optional<QString> token =
            usableToken(co_await m_preferences.getStringByKey(panel_keys::accessToken));
        if (token && self) {
            UserService service;
            const UserInfo info = co_await service.fetchUserInfo(*token);
            // Checked again after the network call. If the notifier was deleted or cleared
            // meanwhile, neither the state nor the cache is written.
            if (self && generation == m_generation) {
                setState(m_state.copyWith(info));
                co_await m_preferences.saveStringByKey(
                    panel_keys::userInfo, QString::fromStdString(info.toJson().dump()));
            }
        }
    } catch (...) {
        // The error is held rather than propagated so isLoading is reset first; it is rethrown
        // afterwards.
        error = std::current_exception();
    }
    if (self)
        setState(m_state.copyWith(std::nullopt, false));
    if (error)
        std::rethrow_exception(error);
}

void UserInfoNotifier::clearUserInfo()
{
    // Bumping the generation makes every fetch already in flight drop its result.
    ++m_generation;
    setState(m_state.copyWith(std::nullopt, std::nullopt, true));
}

// ---- UserSubscribe ----

PlanSyncAction planSyncActionFor(qint64 planId, const std::optional<QString> &lastSynced)
{
    // For planId 7: nothing stored gives record, "7" stored gives none, "5" stored gives resync.
    // planId 0 always gives none.
    if (planId == 0)
        return PlanSyncAction::none;
    if (!lastSynced || lastSynced->isEmpty())
        return PlanSyncAction::record;
    if (*lastSynced == QString::number(planId))
        return PlanSyncAction::none;
    return PlanSyncAction::resync;
}

UserSubscribeNotifier::UserSubscribeNotifier(Preferences &preferences, PanelAppBridge &bridge,
                                             QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_bridge(bridge)
{}

void UserSubscribeNotifier::setState(UserSubscribeState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> UserSubscribeNotifier::loadSubscription()
{
    QPointer<UserSubscribeNotifier> self(this);
    try {
        const std::optional<QString> cached =
            co_await m_preferences.getStringByKey(panel_keys::userSubscribe);
        if (!self || !cached)
            co_return;
        const QByteArray text = cached->toUtf8();
        UserSubscribe subscription =
            UserSubscribe::fromJson(Json::parse(text.constData(), text.constData() + text.size()));
        UserSubscribeState next = m_state;
        next.subscription = std::move(subscription);
        setState(std::move(next));
    } catch (const std::exception &error) {
        appLog(AppLogLevel::warning, QStringLiteral("the cached subscription does not read: %1")
                                         .arg(QString::fromUtf8(error.what())));
    }
}

QCoro::Task<FetchResult> UserSubscribeNotifier::fetchSubscription()
{
    QPointer<UserSubscribeNotifier> self(this);
    // Captured before any suspension; compared after the fetch and again before reconciling.
    const int generation = m_generation;
    {
        UserSubscribeState loading = m_state;
        loading.isLoading = true;
        setState(std::move(loading));
    }

    std::exception_ptr error;
    std::optional<UserSubscribe> fetched;
    bool noToken = false;
    try {
        const std::optional<QString> token =
            usableToken(co_await m_preferences.getStringByKey(panel_keys::accessToken));
        if (!token) {
            noToken = true;
        } else {
            UserService service;
            fetched = co_await service.getSubscriptionInfo(*token);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // If the notifier was destroyed during the fetch, nothing is touched and the result is
    // reported as transient.
    if (!self)
        co_return FetchResultTransient{};

    if (error) {
        // An auth rejection resets to the empty default state, dropping the subscription from
        // memory. Other errors keep the last subscription and only clear isLoading.
        if (isAuthRejection(error)) {
            setState(UserSubscribeState{});
        } else {
            UserSubscribeState next = m_state;
            next.isLoading = false;
            setState(std::move(next));
        }
        appLog(AppLogLevel::warning,
               QStringLiteral("fetching the subscription failed: %1").arg(exceptionText(error)));
        // The failure is classified and returned rather than thrown, which is how the task never
        // fails.
        co_return classifyFetchException(error);
    }
    if (noToken || generation != m_generation) {
        // Without a token, or signed out while the panel answered: nothing enters the state.
        UserSubscribeState next = m_state;
        next.isLoading = false;
        setState(std::move(next));
        if (!noToken)
            appLog(QStringLiteral("a subscription fetched before the sign-out was dropped"));
        // A missing token and a fetch superseded by a sign-out both answer an invalid session with
        // status 401.
        co_return FetchResultAuthInvalid{401};
    }

    // The state is set before the cache write, so a failed write leaves the fresh subscription
    // shown and is only logged.
    setState(UserSubscribeState{false, fetched});
    try {
        co_await m_preferences.saveStringByKey(panel_keys::userSubscribe,
                                               QString::fromStdString(fetched->toJson().dump()));
    } catch (const std::exception &e) {
        appLog(
            AppLogLevel::warning,
            QStringLiteral("caching the subscription failed: %1").arg(QString::fromUtf8(e.what())));
    }
    // The generation is rechecked after the cache write suspension. The reconcile task is started
    // but not awaited, so Ok returns without waiting for profile changes.
    if (self && generation == m_generation)
        reconcileProfileWithPlan(*fetched, generation);
    co_return FetchResultOk{};
}

void UserSubscribeNotifier::clearSubscription()
{
    // isLoading is left as is; a fetch in flight still clears it when it completes.
    ++m_generation;
    UserSubscribeState next = m_state;
    next.subscription.reset();
    setState(std::move(next));
}

QCoro::Task<void> UserSubscribeNotifier::reconcileProfileWithPlan(UserSubscribe subscription,
                                                                  int generation)
{
    // The subscription parameter is taken by value, so the coroutine owns its copy across each
    // suspension.
    QPointer<UserSubscribeNotifier> self(this);
    try {
        const std::optional<QString> lastSynced =
            co_await m_preferences.getStringByKey(panel_keys::lastSyncedPlanId);
        // A sign-out meanwhile must not bring the profile back.
        if (!self || generation != m_generation)
            co_return;
        // record only stores the plan id; resync replaces the subscription profile; none leaves
        // the profile alone.
        switch (planSyncActionFor(subscription.planId, lastSynced)) {
        case PlanSyncAction::record:
            co_await m_bridge.recordSyncedPlanId(subscription.planId);
            break;
        case PlanSyncAction::resync:
            appLog(QStringLiteral("the plan changed to %1; replacing the subscription profile")
                       .arg(subscription.planId));
            co_await m_bridge.replaceProfileFromSubscription(subscription);
            break;
        case PlanSyncAction::none:
            break;
        }
    } catch (const std::exception &error) {
        appLog(AppLogLevel::warning, QStringLiteral("syncing the plan into the profile failed: %1")
                                         .arg(QString::fromUtf8(error.what())));
    }
}

// ---- Profile ----

QString subscriptionLink(const QString &apiBaseUrl, const QString &token)
{
    // Plain concatenation with no encoding or slash handling, so the link must match the stored
    // profile URLs exactly.
    return apiBaseUrl + QStringLiteral("/api/v1/client/subscribe?token=") + token;
}

QCoro::Task<void> ensureSubscriptionProfile(std::optional<UserSubscribe> subscription,
                                            PanelAppBridge &bridge)
{
    // Nothing is added when there is no subscription, it is not valid, or it has no token.
    if (!subscription || !isSubscriptionValid(*subscription) || subscription->token.isEmpty())
        co_return;
    const QString apiBase = bridge.apiBaseUrl();
    if (apiBase.isEmpty())
        co_return;
    const QString link = subscriptionLink(apiBase, subscription->token);
    // Exact string match only; an existing profile with this link stops a second one from being
    // added.
    if (bridge.profileUrls().contains(link))
        co_return;
    // The link built above serves only the duplicate check; it is not passed to the bridge.
    co_await bridge.autoAddProfileFromURL();
}

} // namespace ovra
