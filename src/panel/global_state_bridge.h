#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "panel/panel_app_bridge.h"

namespace ovra {

class GlobalState;

// The panel's view of the running application: the process-wide global state and the controller
// it holds once the root view has created one.
class GlobalStateBridge : public PanelAppBridge
{
public:
    explicit GlobalStateBridge(GlobalState &state);

    // Stops the proxy through the controller; nothing to stop without one.
    QCoro::Task<void> stopProxy() override;
    // GlobalState.logout, and the user token with it: every sign-out removes both tokens.
    void signOut() override;
    void showNotifier(const QString &text) override;

    QString apiBaseUrl() const override;
    QStringList profileUrls() const override;

    QCoro::Task<bool> autoAddProfileFromURL() override;
    QCoro::Task<bool> replaceProfileFromSubscription(UserSubscribe subscription) override;
    QCoro::Task<void> recordSyncedPlanId(qint64 planId) override;

private:
    GlobalState &m_state;
};

} // namespace ovra
