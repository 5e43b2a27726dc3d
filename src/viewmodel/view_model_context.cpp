/*
 * Builds SharedState: it creates its own notifiers only when none are passed in, then creates
 * derived notifiers over their runtime and settings parts.
 */
#include "viewmodel/view_model_context.h"

#include "state/derived_notifiers.h"
#include "state/notifiers.h"

namespace ovra {

SharedState::SharedState(GlobalState &store, Notifiers *notifiers)
    : m_store(store)
    , m_ownNotifiers(notifiers ? nullptr : std::make_unique<Notifiers>(store))
    , m_notifiers(notifiers ? notifiers : m_ownNotifiers.get())
    , m_derived(std::make_unique<DerivedNotifiers>(store, m_notifiers->runtime,
                                                   m_notifiers->settings))
{
}

SharedState::~SharedState() = default;

} // namespace ovra
