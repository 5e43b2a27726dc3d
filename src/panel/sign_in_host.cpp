/*
 * Adapts GlobalState to SignInHost. Token, login and notifier calls pass straight to the state,
 * and the subscription checks go to ProfileSync's static helpers. Steps that need the application
 * controller look it up again on each call.
 */
#include "panel/sign_in_host.h"

#include <QPointer>

#include "app/app_controller.h"
#include "app/profile_sync.h"
#include "app/global_state.h"

namespace ovra {

GlobalStateSignInHost::GlobalStateSignInHost(GlobalState &state)
    : m_state(state)
{}

void GlobalStateSignInHost::login(const QString &accessToken)
{
    m_state.login(accessToken);
}

std::optional<QString> GlobalStateSignInHost::accessToken() const
{
    return m_state.accessToken;
}

QCoro::Task<void> GlobalStateSignInHost::showReloginPromptIfNeeded(QString message)
{
    // Held in a QPointer, so a controller that has been destroyed reads as null; with none, no
    // prompt is shown and the task completes at once.
    QPointer<AppController> controller = m_state.appController();
    if (!controller)
        co_return;
    auto prompt = controller->profileSync().showReloginPromptIfNeeded(message);
    co_await std::move(prompt);
}

QCoro::Task<bool> GlobalStateSignInHost::autoAddProfileFromURL()
{
    QPointer<AppController> controller = m_state.appController();
    // A missing controller answers false, the same as an add that did not happen.
    if (!controller)
        co_return false;
    auto add = controller->profileSync().autoAddProfileFromURL();
    const bool added = co_await std::move(add);
    co_return added;
}

bool GlobalStateSignInHost::isSubscriptionValid(const AccountSubscription &subscription) const
{
    return ProfileSync::isSubscriptionValid(subscription);
}

bool GlobalStateSignInHost::isTrialSubscription(const AccountSubscription &subscription) const
{
    return ProfileSync::isTrialSubscription(subscription);
}

void GlobalStateSignInHost::toPage(PageLabel label)
{
    // No await follows, so a plain pointer is enough; without a controller the navigation request
    // is dropped.
    if (AppController *controller = m_state.appController())
        controller->toPage(label);
}

void GlobalStateSignInHost::showNotifier(const QString &text)
{
    m_state.showNotifier(text);
}

} // namespace ovra
