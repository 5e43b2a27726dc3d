#include "common/throttler.h"

namespace ovra {

bool Throttler::call(FunctionTag tag, Job job, timing::Millis duration, bool fire)
{
    if (m_timers.has(tag))
        return true;
    if (fire) {
        // The window starts even when the job fails.
        m_timers.start(tag, duration,
                       [this, tag](QTimer *timer) { m_timers.removeIfCurrent(tag, timer); });
        detail::runTagJob("throttled", tag, job);
    } else {
        m_timers.start(tag, duration, [this, tag, job = std::move(job)](QTimer *timer) {
            detail::runTagJob("throttled", tag, job);
            m_timers.removeIfCurrent(tag, timer);
        });
    }
    return false;
}

void Throttler::cancel(FunctionTag tag)
{
    m_timers.remove(tag);
}

Throttler &throttler()
{
    // Never destroyed: its timers live as long as the process.
    static auto *instance = new Throttler;
    return *instance;
}

} // namespace ovra
