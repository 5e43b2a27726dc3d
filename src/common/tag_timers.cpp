/*
 * Keeps at most one single-shot QTimer per tag in a map that owns the timers. Jobs are wrapped by
 * runTagJob, so an exception is logged instead of escaping the timer's slot. Callers check has,
 * start a timer, and on expiry call removeIfCurrent, so a timer that fires after being replaced
 * cannot remove its successor.
 */
#include "common/tag_timers.h"

#include <exception>

#include "common/app_log.h"

namespace ovra::detail {

TagTimers::~TagTimers()
{
    for (auto &[tag, timer] : m_timers)
        delete timer;
}

QTimer *TagTimers::start(FunctionTag tag, timing::Millis duration,
                         std::function<void(QTimer *timer)> onExpiry)
{
    // The timer has no parent: the map owns it, and either the destructor or remove frees it.
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    // Precise, so a job never runs before its delay has passed.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(duration);
    // Using the timer as the context object ties the connection's lifetime to the timer, so
    // deleting the timer also drops the callback.
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, onExpiry = std::move(onExpiry)] { onExpiry(timer); });
    m_timers[tag] = timer;
    timer->start();
    return timer;
}

void TagTimers::remove(FunctionTag tag)
{
    const auto it = m_timers.find(tag);
    if (it == m_timers.end())
        return;
    QTimer *timer = it->second;
    m_timers.erase(it);
    timer->stop();
    // The timer may be the sender of the signal being handled right now.
    timer->deleteLater();
}

void TagTimers::removeIfCurrent(FunctionTag tag, QTimer *timer)
{
    const auto it = m_timers.find(tag);
    // Comparing pointers keeps an old timer's expiry from removing a newer timer started for the
    // same tag.
    if (it != m_timers.end() && it->second == timer)
        remove(tag);
}

void runTagJob(const char *helper, FunctionTag tag, const std::function<void()> &job)
{
    try {
        job();
    } catch (const std::exception &e) {
        appLog(AppLogLevel::warning,
               QStringLiteral("%1 job %2 failed: %3")
                   .arg(QLatin1String(helper), QString::fromStdString(enumName(tag)),
                        QString::fromUtf8(e.what())));
    } catch (...) {
        appLog(AppLogLevel::warning,
               QStringLiteral("%1 job %2 failed")
                   .arg(QLatin1String(helper), QString::fromStdString(enumName(tag))));
    }
}

} // namespace ovra::detail
