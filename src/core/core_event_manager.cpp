#include "core/core_event_manager.h"

#include <algorithm>
#include <exception>

#include <QDateTime>

#include "common/app_log.h"

namespace ovra {

CoreEventManager::CoreEventManager(QObject *parent)
    : QObject(parent)
{}

void CoreEventManager::sendEvent(CoreEvent event)
{
    m_queue.push_back(std::move(event));
    if (!m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(this, &CoreEventManager::flush, Qt::QueuedConnection);
    }
}

void CoreEventManager::addListener(CoreEventListener *listener)
{
    if (listener &&
        std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CoreEventManager::removeListener(CoreEventListener *listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
}

void CoreEventManager::flush()
{
    m_flushPosted = false;
    // Only what was queued before this turn: events sent by a listener wait for the next one.
    std::deque<CoreEvent> batch = std::exchange(m_queue, {});
    // A copy: a listener may (against the rules) remove itself or another one.
    const std::vector<CoreEventListener *> listeners = m_listeners;
    for (const CoreEvent &event : batch)
        dispatch(event, listeners);
}

namespace {

// A log line is stamped with the time it is read (as Log::fromJson does); formatting the local
// time costs more than reading the line, so the text is made once per second.
Log readLog(const Json &data)
{
    static qint64 second = -1;
    static QString stamp;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (now != second) {
        second = now;
        stamp = Log::currentDateTime();
    }
    Log log = readRecord<Log>(data);
    log.dateTime = stamp;
    return log;
}

QString textOf(const Json &data)
{
    if (!data.is_string())
        throwJsonKind("string", data);
    return QString::fromStdString(data.get_ref<const std::string &>());
}

} // namespace

namespace {

// Reads the data as its type asks and calls the listener's operation; throws when the data
// does not read, before the listener is called.
template <class Read, class Call>
void deliver(const CoreEvent &event, CoreEventListener *listener, Read read, Call call)
{
    auto value = read(event.data);
    try {
        call(listener, value);
    } catch (const std::exception &e) {
        appLog(AppLogLevel::error,
               QStringLiteral("Core event listener failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace

void CoreEventManager::dispatch(const CoreEvent &event,
                                const std::vector<CoreEventListener *> &listeners)
{
    for (CoreEventListener *listener : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
            continue;
        // The data is read afresh for each listener; data that does not read ends this event.
        try {
            switch (event.type) {
            case CoreEventType::log:
                deliver(event, listener, &readLog,
                        [](CoreEventListener *l, const Log &v) { l->onLog(v); });
                break;
            case CoreEventType::delay:
                deliver(event, listener, &Delay::fromJson,
                        [](CoreEventListener *l, const Delay &v) { l->onDelay(v); });
                break;
            case CoreEventType::request:
                deliver(event, listener, &TrackerInfo::fromJson,
                        [](CoreEventListener *l, const TrackerInfo &v) { l->onRequest(v); });
                break;
            case CoreEventType::loaded:
                deliver(event, listener, &textOf,
                        [](CoreEventListener *l, const QString &v) { l->onLoaded(v); });
                break;
            case CoreEventType::crash:
                deliver(event, listener, &textOf,
                        [](CoreEventListener *l, const QString &v) { l->onCrash(v); });
                break;
            }
        } catch (const std::exception &e) {
            appLog(AppLogLevel::error, QStringLiteral("Dropped core event %1: %2")
                                           .arg(QString::fromStdString(enumName(event.type)),
                                                QString::fromUtf8(e.what())));
            return;
        }
    }
}

CoreEventManager &coreEventManager()
{
    // Lives as long as the process: the core link hands it events until the very end.
    static CoreEventManager *instance = new CoreEventManager;
    return *instance;
}

} // namespace ovra
