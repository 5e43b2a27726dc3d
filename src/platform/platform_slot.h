#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace ovra::detail {

// The process-wide instance of one platform facility: the platform's own implementation,
// created on first use, unless one was installed (a test fake, or a wrapper).
template <class T> class PlatformSlot
{
public:
    explicit PlatformSlot(std::function<std::shared_ptr<T>()> create)
        : m_create(std::move(create))
    {}

    std::shared_ptr<T> get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_instance)
            m_instance = m_create();
        return m_instance;
    }

    // Installs `instance`; null goes back to the platform's own on next use.
    void set(std::shared_ptr<T> instance)
    {
        std::lock_guard lock(m_mutex);
        m_instance = std::move(instance);
    }

private:
    std::mutex m_mutex;
    std::function<std::shared_ptr<T>()> m_create;
    std::shared_ptr<T> m_instance;
};

} // namespace ovra::detail
