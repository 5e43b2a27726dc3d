#pragma once

#include <memory>

#include "state/first_connection.h"
#include "state/login_state.h"
#include "state/runtime_notifiers.h"
#include "state/setting_notifiers.h"

namespace ovra {

// Every notifier over one store. The program keeps one for the process (made by the boot code);
// tests make their own over a fresh GlobalState.
class Notifiers
{
public:
    explicit Notifiers(GlobalState &store);
    Notifiers(const Notifiers &) = delete;
    Notifiers &operator=(const Notifiers &) = delete;
    ~Notifiers();

    GlobalState &store() const { return m_store; }

    RuntimeNotifiers runtime;
    SettingNotifiers settings;
    LoginStateNotifier login;
    // The signed-in flag as the store holds it, heard on a store write.
    StoreMemberNotifier<&GlobalState::isLoggedIn> loggedIn;

    // Makes the first-connection state over the account; once, by the layer that owns the
    // account, which removes it again before the account goes.
    FirstConnectNotifier &installAccount(FirstConnectAccount &account);
    // Drops the first-connection state made over `account`, if it is the installed one.
    void removeAccount(const FirstConnectAccount &account);
    // None until an account is installed.
    FirstConnectNotifier *firstConnect() const { return m_firstConnect.get(); }

private:
    GlobalState &m_store;
    std::unique_ptr<FirstConnectNotifier> m_firstConnect;
    const FirstConnectAccount *m_account = nullptr;
};

} // namespace ovra
