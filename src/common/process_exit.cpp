/*
 * Waits for the global thread pool's queued work, unless it is running on a pool thread, then
 * exits.
 */
#include "common/process_exit.h"

#include <cstdlib>

#include <QThread>
#include <QThreadPool>

namespace ovra {

void exitProcessNow(int code)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool && !pool->contains(QThread::currentThread()))
        pool->waitForDone();
    std::exit(code);
}

} // namespace ovra
