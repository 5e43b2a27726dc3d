#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/enum_table.h"
#include "panel/account_records.h"
#include "panel/fetch_result.h"
#include "panel/panel_services.h"

namespace ovra {

class PanelAppBridge;
class Preferences;

struct UserInfoState
{
    std::optional<UserInfo> userInfo;
    bool isLoading = false;

    bool operator==(const UserInfoState &) const = default;
    // An omitted value keeps the old one; `clearUserInfo` drops the account information.
    UserInfoState copyWith(std::optional<UserInfo> userInfo = std::nullopt,
                           std::optional<bool> isLoading = std::nullopt,
                           bool clearUserInfo = false) const;
};

struct UserSubscribeState
{
    bool isLoading = false;
    std::optional<UserSubscribe> subscription;

    bool operator==(const UserSubscribeState &) const = default;
};

// The account information between panel calls, cached under "user_info".
class UserInfoNotifier : public QObject
{
    Q_OBJECT

public:
    explicit UserInfoNotifier(Preferences &preferences, QObject *parent = nullptr);

    const UserInfoState &state() const { return m_state; }

    // Puts the cached account information into the state; a cache that does not read fails.
    QCoro::Task<void> loadUserInfo();
    // Fetches the account information with the stored access token and caches it. A clear
    // during the fetch drops its result. Failures reach the caller after isLoading is cleared.
    QCoro::Task<void> fetchUserInfo();
    void clearUserInfo();

signals:
    void stateChanged();

private:
    void setState(UserInfoState state);

    Preferences &m_preferences;
    int m_generation = 0;
    UserInfoState m_state;
};

OVRA_ENUM(PlanSyncAction, record, resync, none)

// Plan 0 → none; nothing (or an empty text) synced yet → record; the same plan, in decimal →
// none; otherwise resync.
PlanSyncAction planSyncActionFor(qint64 planId, const std::optional<QString> &lastSynced);

// The subscription between panel calls, cached under "user_subscribe" and kept in step with the
// proxy profile.
class UserSubscribeNotifier : public QObject
{
    Q_OBJECT

public:
    UserSubscribeNotifier(Preferences &preferences, PanelAppBridge &bridge,
                          QObject *parent = nullptr);

    const UserSubscribeState &state() const { return m_state; }

    // Puts the cached subscription into the state; a cache that does not read is ignored.
    QCoro::Task<void> loadSubscription();
    // Fetches the subscription with the stored access token, caches it and reconciles the
    // profile with its plan (not waited for). Never fails. A fetch that completes after
    // clearSubscription (a sign-out) is dropped and answers an invalid session.
    QCoro::Task<FetchResult> fetchSubscription();
    void clearSubscription();

signals:
    void stateChanged();

private:
    void setState(UserSubscribeState state);
    QCoro::Task<void> reconcileProfileWithPlan(UserSubscribe subscription, int generation);

    Preferences &m_preferences;
    PanelAppBridge &m_bridge;
    int m_generation = 0;
    UserSubscribeState m_state;
};

// Adds the subscription's profile when it is usable, has a token, the API base URL is known and
// no profile has exactly its link yet.
QCoro::Task<void> ensureSubscriptionProfile(std::optional<UserSubscribe> subscription,
                                            PanelAppBridge &bridge);

// "<API base>/api/v1/client/subscribe?token=<token>"
QString subscriptionLink(const QString &apiBaseUrl, const QString &token);

} // namespace ovra
