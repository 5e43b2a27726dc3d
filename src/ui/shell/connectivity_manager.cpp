/*
 * Relays the source's changed signal, with the list of active connection kinds, to a stored
 * reaction, and cuts that connection explicitly in the destructor.
 */
#include "ui/shell/connectivity_manager.h"

#include "app/app_controller.h"
#include "app/app_core.h"
#include "app/global_state.h"
#include "app/shell_actions.h"

namespace ovra {

ConnectivityManager::ConnectivityManager(std::shared_ptr<Connectivity> source, Reaction reaction,
                                         QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_reaction(std::move(reaction))
{
    // With no source nothing is connected, so the reaction never runs.
    if (m_source) {
        m_connection = connect(m_source.get(), &Connectivity::changed, this,
                               [this](const QList<ConnectivityKind> &kinds) {
                                   // An empty reaction is allowed; the change is then ignored.
                                   if (m_reaction)
                                       m_reaction(kinds);
                               });
    }
}

ConnectivityManager::~ConnectivityManager()
{
    disconnect(m_connection);
}

ConnectivityManager::Reaction ConnectivityManager::defaultReaction(GlobalState &state)
{
    // The state is captured by reference, so it must outlive every manager holding this reaction.
    return [&state](const QList<ConnectivityKind> &kinds) {
        if (!kinds.contains(ConnectivityKind::vpn))
            state.core().closeConnections();
        shell::updateLocalIp(state);
        if (AppController *controller = state.appController())
            controller->addCheckIpNumDebounce();
    };
}

} // namespace ovra
