#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "app/app_account.h"
#include "model/enums.h"

namespace ovra {

class GlobalState;

// What a sign-in asks of the running application once the panel has accepted the account. The
// program hands in the global state's; tests a recording one.
class SignInHost
{
public:
    virtual ~SignInHost() = default;

    // GlobalState.login: the state now holds the access token and the signed-in flag.
    virtual void login(const QString &accessToken) = 0;
    // The access token the state holds (none while signed out).
    virtual std::optional<QString> accessToken() const = 0;
    // Asks the user once to sign in again; completes when the prompt is closed.
    virtual QCoro::Task<void> showReloginPromptIfNeeded(QString message) = 0;
    // Turns the account's subscription into the proxy profile.
    virtual QCoro::Task<bool> autoAddProfileFromURL() = 0;
    virtual bool isSubscriptionValid(const AccountSubscription &subscription) const = 0;
    virtual bool isTrialSubscription(const AccountSubscription &subscription) const = 0;
    // Switches the main navigation.
    virtual void toPage(PageLabel label) = 0;
    // A transient message of the application.
    virtual void showNotifier(const QString &text) = 0;
};

// The global state and its controller. Steps that need the controller do nothing (or answer
// false) while there is none.
class GlobalStateSignInHost : public SignInHost
{
public:
    explicit GlobalStateSignInHost(GlobalState &state);

    void login(const QString &accessToken) override;
    std::optional<QString> accessToken() const override;
    QCoro::Task<void> showReloginPromptIfNeeded(QString message) override;
    QCoro::Task<bool> autoAddProfileFromURL() override;
    bool isSubscriptionValid(const AccountSubscription &subscription) const override;
    bool isTrialSubscription(const AccountSubscription &subscription) const override;
    void toPage(PageLabel label) override;
    void showNotifier(const QString &text) override;

private:
    GlobalState &m_state;
};

} // namespace ovra
