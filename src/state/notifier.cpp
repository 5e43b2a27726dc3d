/*
 * Hooks every notifier to the store's change signal, so sync() runs on each store write.
 */
#include "state/notifier.h"

namespace ovra {

Notifier::Notifier(GlobalState &store, QObject *parent)
    : Observable(parent)
    , m_store(store)
{
    connect(&store, &GlobalState::changed, this, [this] { sync(); });
}

} // namespace ovra
