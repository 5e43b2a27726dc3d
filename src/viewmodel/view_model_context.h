#pragma once

#include <memory>

namespace ovra {

class DerivedNotifiers;
class GlobalState;
class Notifiers;

// What every view model is made with: the store, its notifiers and the derived values over
// them. The derived values are built once per store and shared by all screens.
struct ViewModelContext
{
    GlobalState &store;
    Notifiers &notifiers;
    DerivedNotifiers &derived;
};

// Owns the derived values over a store, and the store's notifiers unless shared ones are given
// (the program hands in the process-wide ones; tests let this make its own).
class SharedState
{
public:
    explicit SharedState(GlobalState &store, Notifiers *notifiers = nullptr);
    SharedState(const SharedState &) = delete;
    SharedState &operator=(const SharedState &) = delete;
    ~SharedState();

    ViewModelContext context() const { return {m_store, *m_notifiers, *m_derived}; }

private:
    GlobalState &m_store;
    std::unique_ptr<Notifiers> m_ownNotifiers;
    Notifiers *m_notifiers;
    std::unique_ptr<DerivedNotifiers> m_derived;
};

} // namespace ovra
