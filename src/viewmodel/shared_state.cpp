/*
 * Assembles the ViewModelContext that every view model gets from the global store, its notifiers
 * and the derived notifiers. SharedState owns whichever of these it had to create itself. The
 * context's callbacks capture the store by reference, so they read its state when called, not when
 * the context is built.
 */
#include "viewmodel/shared_state.h"

#include "app/global_state.h"
#include "app/shell_actions.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"

namespace ovra {

ViewModelContext viewModelContext(GlobalState &store, Notifiers &notifiers,
                                  DerivedNotifiers &derived, Messages *messages)
{
    const GlobalStateServices &services = store.services();
    // Designated initializers must follow the member order declared in ViewModelContext.
    return ViewModelContext{
        .config = store.config,
        .appState = store.appState,
        .packageInfo = store.packageInfo,
        .notifiers = notifiers,
        .derived = derived,
        .messages = messages ? *messages : appMessages(),
        .appController = [&store] { return store.appController(); },
        .core = services.core,
        .isLoggedIn = [&store] { return store.isLoggedIn; },
        .toPage = [&store](PageLabel label) { shell::toPage(store, label); },
        .files = {services.configFilePath, services.settingsFilePath, services.profilesPath},
    };
}

// m_ownNotifiers is declared before m_notifiers, so it is already built when m_notifiers takes its
// pointer. m_derived is built last and uses that pointer.
SharedState::SharedState(GlobalState &store, Notifiers *notifiers, Messages *messages)
    : m_store(store)
    , m_ownNotifiers(notifiers ? nullptr : std::make_unique<Notifiers>(store))
    , m_notifiers(notifiers ? notifiers : m_ownNotifiers.get())
    , m_derived(
          std::make_unique<DerivedNotifiers>(store, m_notifiers->runtime, m_notifiers->settings))
    , m_messages(messages)
{}

SharedState::~SharedState() = default;

ViewModelContext SharedState::context() const
{
    return viewModelContext(m_store, *m_notifiers, *m_derived, m_messages);
}

} // namespace ovra
