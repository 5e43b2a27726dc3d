#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "common/timing.h"

// The one-shot completions of the core link (listener, connection) and the way waiting
// coroutines are resumed: always on a later turn of the event loop, never from inside the code
// that completes, so that a resumed caller cannot change the link under its reader's feet.

namespace ovra {

namespace detail {
// Resumes the coroutine on a later turn of the event loop; all handles queued in one turn are
// resumed together, in order.
void resumeLater(std::coroutine_handle<> handle);
} // namespace detail

template <class T> class OneShot
{
    struct Waiter
    {
        std::coroutine_handle<> handle;
        bool done = false;
        std::optional<T> value;
    };
    struct State
    {
        std::optional<T> value;
        std::vector<std::shared_ptr<Waiter>> waiters;
    };

public:
    class Awaiter
    {
    public:
        Awaiter(std::shared_ptr<State> state, std::optional<timing::Millis> timeout)
            : m_state(std::move(state))
            , m_timeout(timeout)
        {}
        bool await_ready() const noexcept { return m_state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_waiter = std::make_shared<Waiter>();
            m_waiter->handle = handle;
            auto &waiters = m_state->waiters;
            std::erase_if(waiters, [](const auto &w) { return w->done; });
            waiters.push_back(m_waiter);
            if (m_timeout) {
                QTimer::singleShot(*m_timeout, Qt::PreciseTimer, QCoreApplication::instance(),
                                   [waiter = m_waiter] {
                                       if (waiter->done)
                                           return;
                                       waiter->done = true;
                                       waiter->handle.resume();
                                   });
            }
        }
        // Nothing when the time-out passed first.
        std::optional<T> await_resume() const
        {
            return m_waiter ? m_waiter->value : m_state->value;
        }

    private:
        std::shared_ptr<State> m_state;
        std::optional<timing::Millis> m_timeout;
        std::shared_ptr<Waiter> m_waiter;
    };

    OneShot()
        : m_state(std::make_shared<State>())
    {}

    bool isCompleted() const { return m_state->value.has_value(); }
    const std::optional<T> &value() const { return m_state->value; }

    // False when already completed; the waiters resume on a later turn.
    bool complete(T value)
    {
        if (m_state->value)
            return false;
        m_state->value = value;
        for (const auto &waiter : std::exchange(m_state->waiters, {})) {
            if (waiter->done)
                continue;
            waiter->done = true;
            waiter->value = value;
            detail::resumeLater(waiter->handle);
        }
        return true;
    }

    // co_await: the value, or nothing when `timeout` passes first (no limit when none).
    Awaiter wait(std::optional<timing::Millis> timeout = std::nullopt) const
    {
        return Awaiter(m_state, timeout);
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace ovra
