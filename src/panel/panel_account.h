#pragma once

#include <optional>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "app/app_account.h"
#include "panel/account_state.h"
#include "panel/global_state_bridge.h"
#include "panel/orders_holder.h"
#include "panel/purchase_context.h"
#include "state/first_connection_account.h"

namespace ovra {

class AccountSession;
class FirstConnectNotifier;
class GlobalState;
class Notifiers;

// The account panel joined to the application: the bridge over the global state, the two
// account notifiers, and what the global state installs at start-up (the session end, the
// chosen API base URL, the purchase pages' token). It is also the account that the application
// core (`AppAccount`) and the first-connection state (`FirstConnectAccount`) ask. One per
// process, created once the global state is initialised; the global state must outlive it.
class PanelAccount : public FirstConnectAccount, public AppAccount
{
    Q_OBJECT

public:
    explicit PanelAccount(GlobalState &state, QObject *parent = nullptr);
    // Takes back what it installed in the process-wide panel parts.
    ~PanelAccount() override;

    PanelAppBridge &bridge() { return m_bridge; }
    UserInfoNotifier &userInfo() { return m_userInfo; }
    UserSubscribeNotifier &userSubscribe() { return m_userSubscribe; }
    // The orders held for the run; dropped at every sign-out.
    OrdersHolder &orders() { return m_orders; }
    // What the purchase pages work with.
    PurchaseContext purchaseContext();
    // What the account pages read and ask of the application; lives as long as this account.
    AccountSession &session() { return *m_session; }

    // What the root view starts at launch, without waiting: the base-URL choice and the cached
    // subscription.
    void startAtLaunch();
    // Makes this the account of the notifiers' first-connection state (once per notifiers); the
    // state goes with this account.
    FirstConnectNotifier &installInto(Notifiers &notifiers);

    // FirstConnectAccount
    std::optional<SubscriptionAllowance> subscription() const override;
    QCoro::Task<SubscriptionFetchOutcome> fetchSubscription() override;
    QCoro::Task<bool> autoAddProfileFromURL() override;

    // AppAccount
    std::optional<AccountSubscription> currentSubscription() const override;
    void clearUserSession() override;
    void reportProfileFetchFailure() override;
    std::optional<UpdateRelease> windowsRelease(const Json &manifest) const override;

private:
    GlobalState &m_state;
    GlobalStateBridge m_bridge;
    UserInfoNotifier m_userInfo;
    UserSubscribeNotifier m_userSubscribe;
    OrdersHolder m_orders;
    AccountSession *m_session = nullptr;
    std::optional<UserSubscribe> m_announced;
    QPointer<FirstConnectNotifier> m_firstConnect;
    Notifiers *m_notifiers = nullptr;
};

// The subscription as the application core reads it.
AccountSubscription accountSubscription(const UserSubscribe &subscription);

} // namespace ovra
