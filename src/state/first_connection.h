#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/async.h"
#include "common/enum_table.h"
#include "state/first_connection_account.h"
#include "state/login_state.h"
#include "state/setting_notifiers.h"

namespace ovra {

OVRA_ENUM(FirstConnectStage, unauthenticated, syncing, ready)
OVRA_ENUM(SyncPhase, subscription, profile)
OVRA_ENUM(FirstConnectErrorKind, none, networkTransient, authInvalid, subscriptionInvalid,
          profileMalformed)

// Where the road from sign-in to a first stored profile stands. Every derivation is a new state
// that compares equal only to itself (and its copies), so each one reaches the watchers.
struct FirstConnectState
{
    FirstConnectStage stage = FirstConnectStage::unauthenticated;
    // Present exactly while syncing.
    std::optional<SyncPhase> phase;
    FirstConnectErrorKind errorKind = FirstConnectErrorKind::none;
    bool hasError = false;
    int retryCount = 0;

    bool operator==(const FirstConnectState &other) const { return m_identity == other.m_identity; }

private:
    friend class FirstConnectNotifier;
    std::uint64_t m_identity = 0;
};

// The key of the dashboard's start control for a state: "ready-true"/"ready-false" (proxy
// running or not), "login", "sub-invalid", "err-<kind>-<count>" or "prog-<phase>".
QString startControlKey(const FirstConnectState &state, bool running);

// Derives the first-connection state from the login flag, the account's subscription and the
// stored profiles, and runs the one retry of the pending step.
class FirstConnectNotifier : public Observable
{
    Q_OBJECT

public:
    // `nowMs` gives the time for the subscription's expiry (default: the system clock).
    FirstConnectNotifier(LoginStateNotifier &login, Profiles &profiles,
                         FirstConnectAccount &account, QObject *parent = nullptr,
                         std::function<qint64()> nowMs = {});

    const FirstConnectState &value() const { return m_state; }

    // Runs the pending step again; joins a retry that is running. Nothing outside syncing.
    QCoro::Task<> retry();
    // Records a failed download of the subscription's profile.
    void reportProfileFetchFailure();

private:
    FirstConnectState derive();
    void rebuild();
    void recordFailure(FirstConnectErrorKind kind);
    QCoro::Task<> doRetry(SyncPhase phase);
    void applyFetchResult(SubscriptionFetchOutcome result);
    bool usable(const SubscriptionAllowance &subscription) const;

    LoginStateNotifier &m_login;
    Profiles &m_profiles;
    FirstConnectAccount &m_account;
    std::function<qint64()> m_nowMs;
    FirstConnectErrorKind m_lastErrorKind = FirstConnectErrorKind::none;
    int m_retryCount = 0;
    std::optional<Completer<bool>> m_pendingRetry;
    FirstConnectState m_state;
};

} // namespace ovra
