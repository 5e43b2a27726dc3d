#pragma once

#include <memory>

#include "viewmodel/view_model_context.h"

namespace ovra {

class GlobalState;

// The view models' context over the store, its notifiers and the derived values over them;
// messages go through `messages` (none: the installed AppUi's, appMessages()).
ViewModelContext viewModelContext(GlobalState &store, Notifiers &notifiers,
                                  DerivedNotifiers &derived, Messages *messages = nullptr);

// Owns the derived values over a store, and the store's notifiers unless shared ones are given
// (the program hands in the process-wide ones; tests let this make its own).
class SharedState
{
public:
    explicit SharedState(GlobalState &store, Notifiers *notifiers = nullptr,
                         Messages *messages = nullptr);
    SharedState(const SharedState &) = delete;
    SharedState &operator=(const SharedState &) = delete;
    ~SharedState();

    ViewModelContext context() const;

private:
    GlobalState &m_store;
    std::unique_ptr<Notifiers> m_ownNotifiers;
    Notifiers *m_notifiers;
    std::unique_ptr<DerivedNotifiers> m_derived;
    Messages *m_messages;
};

} // namespace ovra
