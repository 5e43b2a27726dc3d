/*
 * Backs the panel's application bridge with GlobalState. The base URL and profile URLs are read
 * straight from the state, and proxy and profile work goes to the AppController the state holds.
 * The three profile coroutines need that controller and throw PanelError through controllerOf when
 * there is none yet. stopProxy simply returns in that case.
 */
#include "panel/global_state_bridge.h"

#include <QPointer>

#include "app/app_controller.h"
#include "app/profile_sync.h"
#include "app/global_state.h"
#include "panel/api_exception.h"
#include "panel/panel_keys.h"
#include "services/preferences.h"

namespace ovra {
namespace {

// Used by every call that cannot proceed without a controller; a null controller becomes a
// PanelError instead of a null dereference.
AppController &controllerOf(const GlobalState &state)
{
    AppController *controller = state.appController();
    if (!controller)
        throw PanelError(QStringLiteral("the application controller is not there yet"));
    return *controller;
}

} // namespace

GlobalStateBridge::GlobalStateBridge(GlobalState &state)
    : m_state(state)
{}

QCoro::Task<void> GlobalStateBridge::stopProxy()
{
    // Without a controller there is no proxy to stop, so the task ends at once without an error.
    QPointer<AppController> controller = m_state.appController();
    if (!controller)
        co_return;
    // Passing false to updateStatus is what requests the stop; the bridge's task finishes only
    // after the controller's task does.
    auto stop = controller->updateStatus(false);
    co_await std::move(stop);
}

void GlobalStateBridge::signOut()
{
    // The state's own logout runs first, then the stored user token is cleared.
    m_state.logout();
    // The global state's sign-out leaves the user token; it goes too (started, not waited for,
    // like the other keys).
    m_state.preferences().clearStringByKey(panel_keys::userToken);
}

void GlobalStateBridge::showNotifier(const QString &text)
{
    m_state.showNotifier(text);
}

QString GlobalStateBridge::apiBaseUrl() const
{
    return m_state.apiBaseUrl;
}

QStringList GlobalStateBridge::profileUrls() const
{
    QStringList urls;
    // Profiles with an empty URL are skipped, and the rest keep their configured order.
    for (const Profile &profile : m_state.config.profiles)
        if (!profile.url.isEmpty())
            urls << profile.url;
    return urls;
}

QCoro::Task<bool> GlobalStateBridge::autoAddProfileFromURL()
{
    // Throws PanelError through controllerOf when the root view has not created a controller yet.
    QPointer<AppController> controller = &controllerOf(m_state);
    auto add = controller->profileSync().autoAddProfileFromURL();
    const bool added = co_await std::move(add);
    co_return added;
}

QCoro::Task<bool> GlobalStateBridge::replaceProfileFromSubscription(UserSubscribe subscription)
{
    QPointer<AppController> controller = &controllerOf(m_state);
    // Only the subscription's token and plan id are passed on; its other fields are not used here.
    auto replace = controller->profileSync().replaceProfileFromSubscription(subscription.token,
                                                                            subscription.planId);
    const bool replaced = co_await std::move(replace);
    co_return replaced;
}

QCoro::Task<void> GlobalStateBridge::recordSyncedPlanId(qint64 planId)
{
    QPointer<AppController> controller = &controllerOf(m_state);
    auto record = controller->profileSync().recordSyncedPlanId(planId);
    co_await std::move(record);
}

} // namespace ovra
