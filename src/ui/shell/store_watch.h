#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QObject>

#include "app/global_state.h"

namespace ovra {

// A listener on a value computed from the global state: called with the previous and the new
// value whenever a store change gives a value unequal to the last one. `immediate` also calls
// it once at creation, with no previous value.
template <class T> class StoreWatch : public QObject
{
public:
    using Listener = std::function<void(const std::optional<T> &previous, const T &next)>;

    StoreWatch(GlobalState &store, std::function<T()> read, Listener listener, bool immediate,
               QObject *parent = nullptr)
        : QObject(parent)
        , m_read(std::move(read))
        , m_listener(std::move(listener))
        , m_value(m_read())
    {
        connect(&store, &GlobalState::changed, this, &StoreWatch::check);
        if (immediate)
            m_listener(std::nullopt, m_value);
    }

    const T &value() const { return m_value; }

    void check()
    {
        T next = m_read();
        if (next == m_value)
            return;
        std::optional<T> previous(std::move(m_value));
        m_value = std::move(next);
        m_listener(previous, m_value);
    }

private:
    std::function<T()> m_read;
    Listener m_listener;
    T m_value;
};

} // namespace ovra
