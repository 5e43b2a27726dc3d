#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "panel/account_records.h"

namespace ovra {

// What the account panel asks of the application core (global state and controller), which sits
// below the panel and cannot see it. The application installs an implementation at start-up;
// tests install a recording fake.
class PanelAppBridge
{
public:
    virtual ~PanelAppBridge() = default;

    // Stops the proxy (AppController.updateStatus(false)); completes when it is stopped.
    virtual QCoro::Task<void> stopProxy() = 0;
    // Signs the user out (GlobalState.logout): clears the in-memory token and flag, removes the
    // sign-out keys and clears the account state (UserInfoNotifier/UserSubscribeNotifier).
    virtual void signOut() = 0;
    // Shows a transient status message (GlobalState.showNotifier).
    virtual void showNotifier(const QString &text) = 0;

    // The panel API base URL the global state holds (GlobalState.apiBaseUrl).
    virtual QString apiBaseUrl() const = 0;
    // The URL of every configured profile that has one.
    virtual QStringList profileUrls() const = 0;

    // The controller's operations on the subscription profile. Each fails when there is no
    // controller yet.
    virtual QCoro::Task<bool> autoAddProfileFromURL() = 0;
    virtual QCoro::Task<bool> replaceProfileFromSubscription(UserSubscribe subscription) = 0;
    virtual QCoro::Task<void> recordSyncedPlanId(qint64 planId) = 0;
};

} // namespace ovra
