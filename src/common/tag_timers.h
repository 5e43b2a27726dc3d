#pragma once

#include <functional>
#include <map>

#include <QTimer>

#include "common/function_tag.h"
#include "common/timing.h"

namespace ovra::detail {

// One running one-shot timer per tag, shared by the throttler and the debouncer. Timers fire on
// the event loop of the thread that started them.
class TagTimers
{
public:
    TagTimers() = default;
    TagTimers(const TagTimers &) = delete;
    TagTimers &operator=(const TagTimers &) = delete;
    ~TagTimers();

    bool has(FunctionTag tag) const { return m_timers.count(tag) != 0; }

    // Starts a timer for the tag (replacing none: the caller clears the entry first) that calls
    // `onExpiry` with the timer, so the callback can tell whether the entry is still its own.
    QTimer *start(FunctionTag tag, timing::Millis duration,
                  std::function<void(QTimer *timer)> onExpiry);

    // Stops and removes the tag's timer, if any.
    void remove(FunctionTag tag);

    // Removes the tag's entry only while it is still `timer` (a job may have replaced it).
    void removeIfCurrent(FunctionTag tag, QTimer *timer);

private:
    std::map<FunctionTag, QTimer *> m_timers;
};

// Runs a job of the given tag. Jobs run from timers, so a failure must not leave them: it is
// written to the application log.
void runTagJob(const char *helper, FunctionTag tag, const std::function<void()> &job);

} // namespace ovra::detail
