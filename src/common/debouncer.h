#pragma once

#include <functional>

#include "common/function_tag.h"
#include "common/tag_timers.h"
#include "common/timing.h"

namespace ovra {

// Restarts a tag's countdown on every call and runs only the last call's job once the calls
// have stopped for `duration`. Runs on the user-interface event loop. A job's arguments are
// captured by the job itself.
class Debouncer
{
public:
    using Job = std::function<void()>;

    void call(FunctionTag tag, Job job, timing::Millis duration = timing::kDebounceDefault);

    // Discards the tag's pending job, if any.
    void cancel(FunctionTag tag);

    bool isPending(FunctionTag tag) const { return m_timers.has(tag); }

private:
    detail::TagTimers m_timers;
};

// The process-wide debouncer, created at first use and kept for the life of the process.
Debouncer &debouncer();

} // namespace ovra
