/*
 * Batches coroutine resumptions onto the event loop. The first handle queued in a turn posts a
 * single queued call on the application object, and that call resumes every handle gathered until
 * it runs.
 */
#include "core/one_shot.h"

namespace ovra::detail {

namespace {
std::vector<std::coroutine_handle<>> &resumeQueue()
{
    static std::vector<std::coroutine_handle<>> queue;
    return queue;
}
// Set while a flush is posted, so later handles join the same batch instead of posting another
// call.
bool flushPosted = false;
} // namespace

void resumeLater(std::coroutine_handle<> handle)
{
    resumeQueue().push_back(handle);
    if (flushPosted)
        return;
    flushPosted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            flushPosted = false;
            // The queue is swapped out before anything resumes, so handles queued by resumed
            // coroutines go to a fresh queue and a newly posted flush.
            for (const auto handle : std::exchange(resumeQueue(), {}))
                handle.resume();
        },
        Qt::QueuedConnection);
}

} // namespace ovra::detail
