/*
 * Writes each log line to the debug output and to a replaceable sink that is kept under a mutex.
 */
#include "common/app_log.h"

#include <mutex>

#include <QDebug>

namespace ovra {

namespace {

std::mutex &sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

AppLogSink &sinkStore()
{
    static AppLogSink sink;
    return sink;
}

} // namespace

void appLog(AppLogLevel level, const QString &text)
{
    const QString line = QStringLiteral("[APP] ") + text;
    qDebug().noquote() << line;
    AppLogSink sink;
    {
        std::lock_guard lock(sinkMutex());
        // The sink is copied under the lock and called outside it, so a sink that logs or replaces
        // the sink does not deadlock.
        sink = sinkStore();
    }
    if (!sink)
        return;
    // A failing sink must not take the caller down: logging never raises.
    try {
        sink(level, line);
    } catch (...) {
    }
}

AppLogSink setAppLogSink(AppLogSink sink)
{
    std::lock_guard lock(sinkMutex());
    AppLogSink previous = std::move(sinkStore());
    sinkStore() = std::move(sink);
    return previous;
}

} // namespace ovra
