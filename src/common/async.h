#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "common/timing.h"

// Small asynchronous building blocks: a one-shot completion that coroutines await, retrying a
// task, and a time-out that gives a fallback value instead of failing.

namespace ovra {

// A one-shot completion: `future()` gives a task that finishes once the completer is completed
// with a value or an error. Copies share the same completion.
template <class T> class Completer
{
    struct State
    {
        std::optional<T> value;
        std::exception_ptr error;
        bool completed = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

    // Not an aggregate, and awaited by name: g++ 12 destroys a braced aggregate temporary in a
    // co_await expression twice, which here would drop the state's reference count early.
    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<State> s)
            : state(std::move(s))
        {}
        bool await_ready() const noexcept { return state->completed; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return *state->value;
        }

    private:
        std::shared_ptr<State> state;
    };

public:
    Completer()
        : m_state(std::make_shared<State>())
    {}

    bool isCompleted() const { return m_state->completed; }

    // Completing twice is a programming error.
    void complete(T value)
    {
        if (m_state->completed)
            throw std::logic_error("Future already completed");
        m_state->value.emplace(std::move(value));
        release();
    }

    void completeError(std::exception_ptr error)
    {
        if (m_state->completed)
            throw std::logic_error("Future already completed");
        m_state->error = std::move(error);
        release();
    }

    // Completes with the value unless already completed; never raises.
    void safeCompleter(T value)
    {
        if (!m_state->completed)
            complete(std::move(value));
    }

    void safeCompleteError(std::exception_ptr error)
    {
        if (!m_state->completed)
            completeError(std::move(error));
    }

    QCoro::Task<T> future() const { return wait(m_state); }

private:
    static QCoro::Task<T> wait(std::shared_ptr<State> state)
    {
        Awaiter awaiter(std::move(state));
        T value = co_await awaiter;
        co_return value;
    }

    void release()
    {
        m_state->completed = true;
        // Keep the state alive while waiters run: one of them may drop the last completer.
        const std::shared_ptr<State> keep = m_state;
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(keep->waiters, {});
        for (auto handle : waiters)
            handle.resume();
    }

    std::shared_ptr<State> m_state;
};

// The failure of `retry` after three results that all asked for another attempt.
class RetryError : public std::runtime_error
{
public:
    RetryError()
        : std::runtime_error("retry error")
    {}
};

namespace detail {
template <class> struct TaskValue;
template <class T> struct TaskValue<QCoro::Task<T>>
{
    using type = T;
};
} // namespace detail

// Up to three attempts of `task`, without pause, until `shouldRetry` accepts the result. An
// error of `task` ends the call at once.
template <class TaskFn, class ShouldRetry,
          class T = typename detail::TaskValue<std::invoke_result_t<TaskFn>>::type>
QCoro::Task<T> retry(TaskFn task, ShouldRetry shouldRetry)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        T result = co_await task();
        if (!shouldRetry(std::as_const(result)))
            co_return result;
    }
    throw RetryError();
}

struct FutureExt
{
    // The future's own value when it completes within the limit (180 s when none is given);
    // otherwise, at the limit, the value `onTimeout` gives (a value-initialised T when there is
    // no `onTimeout`). The time-out is not an error; errors of the future pass through.
    // `onCleanup` runs once, 300 ms after the limit, whether or not the future was in time.
    template <class T>
    static QCoro::Task<T>
    withTimeout(QCoro::Task<T> future, std::optional<timing::Millis> timeout = std::nullopt,
                std::function<T()> onTimeout = {}, std::function<void()> onCleanup = {})
    {
        const timing::Millis limit = timeout ? *timeout : timing::kDefaultTimeout.get();
        Completer<T> result;

        QTimer::singleShot(limit + timing::kTimeoutCleanupGrace.get(), Qt::PreciseTimer,
                           [onCleanup = std::move(onCleanup)] {
                               if (onCleanup)
                                   onCleanup();
                           });

        // On the heap: the time-out may resume this coroutine from the timer's own signal, and
        // the timer must outlive that emission.
        auto *limitTimer = new QTimer;
        limitTimer->setSingleShot(true);
        limitTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(limitTimer, &QTimer::timeout, [result, onTimeout]() mutable {
            if (result.isCompleted())
                return;
            try {
                result.safeCompleter(onTimeout ? onTimeout() : T{});
            } catch (...) {
                result.safeCompleteError(std::current_exception());
            }
        });
        limitTimer->start(limit);

        watch(std::move(future), result);
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await result.future());
        } catch (...) {
            error = std::current_exception();
        }
        limitTimer->stop();
        limitTimer->deleteLater();
        if (error)
            std::rethrow_exception(error);
        co_return std::move(*value);
    }

private:
    template <class T> static QCoro::Task<> watch(QCoro::Task<T> future, Completer<T> result)
    {
        try {
            T value = co_await std::move(future);
            result.safeCompleter(std::move(value));
        } catch (...) {
            result.safeCompleteError(std::current_exception());
        }
    }
};

namespace detail {
void logDetachedFailure(const std::exception_ptr &error, const QString &what);

template <class T> QCoro::Task<> runLogged(QCoro::Task<T> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logDetachedFailure(std::current_exception(), what);
    }
}
} // namespace detail

// Runs a task nobody waits for (its value, if any, is dropped). An error it ends with is logged
// at warning level, with `what`, the operation's name, instead of being lost with the task.
template <class T> void runDetached(QCoro::Task<T> task, QString what)
{
    detail::runLogged(std::move(task), std::move(what));
}

} // namespace ovra
