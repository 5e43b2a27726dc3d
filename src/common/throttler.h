#pragma once

#include <functional>

#include "common/function_tag.h"
#include "common/tag_timers.h"
#include "common/timing.h"

namespace ovra {

// Runs at most one job per tag within a time window and drops the calls that arrive meanwhile.
// Runs on the user-interface event loop. A job's arguments are captured by the job itself.
class Throttler
{
public:
    using Job = std::function<void()>;

    // Returns true when the call was dropped because the tag is busy, false when accepted.
    // With `fire` the job runs at once and the window follows; otherwise the job runs when the
    // window ends (the first call of a burst decides when).
    bool call(FunctionTag tag, Job job, timing::Millis duration = timing::kThrottleDefault,
              bool fire = false);

    // Cancels the tag's window, if any; the tag is idle at once.
    void cancel(FunctionTag tag);

    bool isBusy(FunctionTag tag) const { return m_timers.has(tag); }

private:
    detail::TagTimers m_timers;
};

// The process-wide throttler, created at first use and kept for the life of the process.
Throttler &throttler();

} // namespace ovra
