#pragma once

#include "state/notifier.h"

namespace ovra {

// The signed-in flag of the global state, observable: signals only when the flag changes.
class LoginStateNotifier : public Observable
{
    Q_OBJECT

public:
    explicit LoginStateNotifier(GlobalState &store, QObject *parent = nullptr);

    bool value() const { return m_value; }

private:
    void set(bool loggedIn);

    bool m_value;
};

} // namespace ovra
