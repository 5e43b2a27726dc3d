#include "common/debouncer.h"

namespace ovra {

void Debouncer::call(FunctionTag tag, Job job, timing::Millis duration)
{
    m_timers.remove(tag);
    m_timers.start(tag, duration, [this, tag, job = std::move(job)](QTimer *timer) {
        // The entry goes first, so the job may debounce the same tag again.
        Job run = job;
        m_timers.removeIfCurrent(tag, timer);
        detail::runTagJob("debounced", tag, run);
    });
}

void Debouncer::cancel(FunctionTag tag)
{
    m_timers.remove(tag);
}

Debouncer &debouncer()
{
    // Never destroyed: its timers live as long as the process.
    static auto *instance = new Debouncer;
    return *instance;
}

} // namespace ovra
