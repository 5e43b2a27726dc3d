/*
 * Tracks a signed-in user's progress towards a first stored profile and retries the step that is
 * stuck. FirstConnectNotifier rebuilds its state whenever the login flag, the profiles or the
 * account's subscription signals, and it keeps the last error kind and a retry count between
 * rebuilds. retry() runs doRetry for the current phase, which fetches the subscription or adds a
 * profile from it. applyFetchResult or recordFailure then turns the outcome into a new state.
 * startControlKey maps a state to the dashboard control's key.
 */
#include "state/first_connection.h"

#include <exception>

#include <QDateTime>

namespace ovra {

bool isSubscriptionUsable(const SubscriptionAllowance &subscription, qint64 nowMs)
{
    // A transferEnable of 0 or less means no traffic cap. Otherwise upload plus download must stay
    // below it: 60 + 40 against a cap of 100 is already unusable.
    if (subscription.transferEnable > 0) {
        qint64 used = 0;
        // A sum past 64 bits is more than any allowance.
        if (__builtin_add_overflow(subscription.u, subscription.d, &used) ||
            used >= subscription.transferEnable)
            return false;
    }
    // expiredAt is in seconds, with 0 meaning none, and is scaled to milliseconds. On overflow, a
    // positive value lies beyond any clock time and a negative one lies before it.
    if (subscription.expiredAt != 0) {
        qint64 expiryMs = 0;
        if (__builtin_mul_overflow(subscription.expiredAt, qint64(1000), &expiryMs))
            return subscription.expiredAt > 0;
        if (expiryMs < nowMs)
            return false;
    }
    return true;
}

QString startControlKey(const FirstConnectState &state, bool running)
{
    switch (state.stage) {
    case FirstConnectStage::ready:
        return running ? QStringLiteral("ready-true") : QStringLiteral("ready-false");
    case FirstConnectStage::unauthenticated:
        return QStringLiteral("login");
    case FirstConnectStage::syncing:
        break;
    }
    // Checked before hasError because the invalid-subscription state leaves hasError false.
    if (state.errorKind == FirstConnectErrorKind::subscriptionInvalid)
        return QStringLiteral("sub-invalid");
    if (state.hasError && state.errorKind != FirstConnectErrorKind::none)
        return QStringLiteral("err-%1-%2")
            .arg(QString::fromStdString(enumText(state.errorKind)))
            .arg(state.retryCount);
    return QStringLiteral("prog-") +
           QString::fromStdString(enumText(state.phase.value_or(SyncPhase::subscription)));
}

FirstConnectNotifier::FirstConnectNotifier(LoginStateNotifier &login, Profiles &profiles,
                                           FirstConnectAccount &account, QObject *parent,
                                           std::function<qint64()> nowMs)
    : Observable(parent)
    , m_login(login)
    , m_profiles(profiles)
    , m_account(account)
    , m_nowMs(nowMs ? std::move(nowMs) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // The first state is derived before the connections are made, so value() is valid right away
    // without any signal.
    m_state = derive();
    connect(&login, &Observable::changed, this, &FirstConnectNotifier::rebuild);
    connect(&profiles, &Observable::changed, this, &FirstConnectNotifier::rebuild);
    connect(&account, &FirstConnectAccount::subscriptionChanged, this,
            &FirstConnectNotifier::rebuild);
}

bool FirstConnectNotifier::usable(const SubscriptionAllowance &subscription) const
{
    return isSubscriptionUsable(subscription, m_nowMs());
}

FirstConnectState FirstConnectNotifier::derive()
{
    static std::uint64_t serial = 0;
    FirstConnectState state;
    state.m_identity = ++serial;
    const bool hasRecorded = m_lastErrorKind != FirstConnectErrorKind::none;
    // When signed out, the last error kind is carried, but hasError stays false and no phase is
    // set.
    if (!m_login.value()) {
        state.stage = FirstConnectStage::unauthenticated;
        state.errorKind = m_lastErrorKind;
        return state;
    }
    const std::optional<SubscriptionAllowance> subscription = m_account.subscription();
    state.stage = FirstConnectStage::syncing;
    if (!subscription) {
        state.phase = SyncPhase::subscription;
        state.errorKind = m_lastErrorKind;
        state.hasError = hasRecorded;
        state.retryCount = m_retryCount;
        return state;
    }
    if (m_profiles.value().isEmpty()) {
        state.phase = SyncPhase::profile;
        // An unusable subscription replaces any recorded error with subscriptionInvalid, and the
        // state then carries neither hasError nor the retry count.
        if (usable(*subscription)) {
            state.errorKind = m_lastErrorKind;
            state.hasError = hasRecorded;
            state.retryCount = m_retryCount;
        } else {
            state.errorKind = FirstConnectErrorKind::subscriptionInvalid;
        }
        return state;
    }
    // A stored profile ends the road: earlier failures no longer matter.
    m_lastErrorKind = FirstConnectErrorKind::none;
    m_retryCount = 0;
    state.stage = FirstConnectStage::ready;
    return state;
}

void FirstConnectNotifier::rebuild()
{
    m_state = derive();
    emit changed();
}

void FirstConnectNotifier::recordFailure(FirstConnectErrorKind kind)
{
    m_lastErrorKind = kind;
    // Each failure increments the count, so after two failed retries the key reads err-, then the
    // kind, then -2.
    ++m_retryCount;
    rebuild();
}

void FirstConnectNotifier::reportProfileFetchFailure()
{
    recordFailure(FirstConnectErrorKind::networkTransient);
}

QCoro::Task<> FirstConnectNotifier::retry()
{
    if (m_state.stage != FirstConnectStage::syncing)
        co_return;
    // A second caller waits on the running retry's completer instead of starting another step.
    if (m_pendingRetry) {
        QCoro::Task<bool> running = m_pendingRetry->future();
        co_await running;
        co_return;
    }
    // The phase is taken before the rebuild below, which can replace m_state.
    const std::optional<SyncPhase> phase = m_state.phase;
    if (!phase)
        co_return;
    // The watchers see progress instead of the error while the step runs.
    m_lastErrorKind = FirstConnectErrorKind::none;
    rebuild();

    Completer<bool> completion;
    // Published before the step starts, so callers arriving during the await join it. It is
    // cleared before completing, so a later retry starts afresh.
    m_pendingRetry = completion;
    std::exception_ptr error;
    try {
        QCoro::Task<> step = doRetry(*phase);
        co_await step;
    } catch (...) {
        error = std::current_exception();
    }
    m_pendingRetry.reset();
    // A failure completes the joined callers with the same error and is also rethrown to this
    // caller.
    if (error) {
        completion.completeError(error);
        std::rethrow_exception(error);
    }
    completion.complete(true);
}

QCoro::Task<> FirstConnectNotifier::doRetry(SyncPhase phase)
{
    bool failed = false;
    try {
        if (phase == SyncPhase::profile) {
            const std::optional<SubscriptionAllowance> subscription = m_account.subscription();
            // No failure is recorded here. The rebuild shows subscriptionInvalid, or falls back to
            // the subscription phase when the subscription is gone.
            if (!subscription || !usable(*subscription)) {
                rebuild();
                co_return;
            }
            QCoro::Task<bool> add = m_account.autoAddProfileFromURL();
            const bool added = co_await add;
            // On success the new profile rebuilds the state through the profiles.
            if (!added)
                failed = true;
        } else {
            QCoro::Task<SubscriptionFetchOutcome> fetch = m_account.fetchSubscription();
            const SubscriptionFetchOutcome result = co_await fetch;
            applyFetchResult(result);
        }
    } catch (...) {
        failed = true;
    }
    // Outside the guard: an error while recording reaches the caller of retry().
    if (failed)
        recordFailure(FirstConnectErrorKind::networkTransient);
}

void FirstConnectNotifier::applyFetchResult(SubscriptionFetchOutcome result)
{
    switch (result) {
    // Success clears the error kind but keeps the retry count; every other outcome maps to one
    // error kind and adds a retry.
    case SubscriptionFetchOutcome::ok:
        m_lastErrorKind = FirstConnectErrorKind::none;
        rebuild();
        return;
    case SubscriptionFetchOutcome::authInvalid:
        recordFailure(FirstConnectErrorKind::authInvalid);
        return;
    case SubscriptionFetchOutcome::transient:
        recordFailure(FirstConnectErrorKind::networkTransient);
        return;
    case SubscriptionFetchOutcome::malformed:
        recordFailure(FirstConnectErrorKind::profileMalformed);
        return;
    }
}

} // namespace ovra
