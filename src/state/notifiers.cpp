/*
 * Builds the notifier set over one store and manages the single first-connection state, which
 * exists only between installAccount and removeAccount for the same account.
 */
#include "state/notifiers.h"

#include <stdexcept>

namespace ovra {

Notifiers::Notifiers(GlobalState &store)
    : runtime(store)
    , settings(store)
    , login(store)
    , loggedIn(store)
    , m_store(store)
{}

Notifiers::~Notifiers() = default;

FirstConnectNotifier &Notifiers::installAccount(FirstConnectAccount &account)
{
    // A second install throws rather than replacing state that others may still hold.
    if (m_firstConnect)
        throw std::logic_error("the first-connection state already has an account");
    m_firstConnect =
        std::make_unique<FirstConnectNotifier>(login, settings.profiles, account, nullptr);
    m_account = &account;
    return *m_firstConnect;
}

void Notifiers::removeAccount(const FirstConnectAccount &account)
{
    // Removing with any other account, or when none is installed, does nothing.
    if (m_account != &account)
        return;
    m_firstConnect.reset();
    m_account = nullptr;
}

} // namespace ovra
