/*
 * Mirrors the store's signed-in flag: the store's login-state signal feeds set(), which records
 * the flag and signals only when it actually changes.
 */
#include "state/login_state.h"

namespace ovra {

LoginStateNotifier::LoginStateNotifier(GlobalState &store, QObject *parent)
    : Observable(parent)
    , m_value(store.isLoggedIn)
{
    connect(&store, &GlobalState::loginStateChanged, this, &LoginStateNotifier::set);
}

void LoginStateNotifier::set(bool loggedIn)
{
    if (loggedIn == m_value)
        return;
    m_value = loggedIn;
    emit changed();
}

} // namespace ovra
