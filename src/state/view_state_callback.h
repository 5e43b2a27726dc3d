#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include <QByteArray>

namespace ovra {

// An operation that view-state records hold and compare. Two callbacks are equal when they are
// copies of one callback, or when both bind the same member function to the same receiver (so a
// page that rebuilds its search state with the same handler keeps an equal state).
template <class... Args> class ViewCallback
{
public:
    ViewCallback() = default;

    // A callback equal only to its own copies.
    explicit ViewCallback(std::function<void(Args...)> fn)
        : m_fn(std::make_shared<std::function<void(Args...)>>(std::move(fn)))
        , m_receiver(m_fn.get())
    {}

    // `receiver->method(args...)`; equal to every callback binding the same pair.
    template <class T>
    ViewCallback(T *receiver, void (T::*method)(Args...))
        : m_fn(std::make_shared<std::function<void(Args...)>>(
              [receiver, method](Args... args) { (receiver->*method)(args...); }))
        , m_receiver(receiver)
        , m_method(reinterpret_cast<const char *>(&method), sizeof(method))
    {}

    explicit operator bool() const { return m_fn && *m_fn; }
    void operator()(Args... args) const
    {
        if (m_fn && *m_fn)
            (*m_fn)(args...);
    }

    friend bool operator==(const ViewCallback &a, const ViewCallback &b)
    {
        return a.m_receiver == b.m_receiver && a.m_method == b.m_method;
    }

private:
    std::shared_ptr<std::function<void(Args...)>> m_fn;
    const void *m_receiver = nullptr;
    QByteArray m_method;
};

} // namespace ovra
