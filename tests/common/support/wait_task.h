#pragma once

#include <exception>
#include <optional>

#include <QEventLoop>

#include <qcoro/qcorotask.h>

namespace ovra::test {

namespace detail {
template <class T> struct TaskOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
};

template <class T> QCoro::Task<> runTask(QCoro::Task<T> task, TaskOutcome<T> *outcome)
{
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    outcome->loop.quit();
}
} // namespace detail

// Runs the task to its end in a local event loop and gives its value or throws its error
// (QCoro::waitFor never returns from a task that throws).
template <class T> T waitTask(QCoro::Task<T> task)
{
    detail::TaskOutcome<T> outcome;
    detail::runTask(std::move(task), &outcome);
    if (!outcome.done)
        outcome.loop.exec();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    return std::move(*outcome.value);
}

} // namespace ovra::test
