#pragma once

#include <deque>
#include <vector>

#include <QObject>
#include <QString>

#include "core/action.h"
#include "core/delay.h"
#include "model/log.h"
#include "model/tracker_info.h"

namespace ovra {

// Receives the core's events. Each operation is called without waiting for what it starts.
class CoreEventListener
{
public:
    virtual ~CoreEventListener() = default;
    virtual void onLog(const Log &log) { Q_UNUSED(log); }
    virtual void onDelay(const Delay &delay) { Q_UNUSED(delay); }
    virtual void onRequest(const TrackerInfo &connection) { Q_UNUSED(connection); }
    virtual void onLoaded(const QString &providerName) { Q_UNUSED(providerName); }
    virtual void onCrash(const QString &message) { Q_UNUSED(message); }
};

// Hands every core event to the listeners, in the order of registration, on a later turn of the
// event loop than the one that sent it; events keep the order in which they were sent.
class CoreEventManager : public QObject
{
public:
    explicit CoreEventManager(QObject *parent = nullptr);

    void sendEvent(CoreEvent event);
    void addListener(CoreEventListener *listener);
    void removeListener(CoreEventListener *listener);

    // Events waiting for their turn.
    std::size_t queued() const { return m_queue.size(); }

private:
    void flush();
    void dispatch(const CoreEvent &event, const std::vector<CoreEventListener *> &listeners);

    std::deque<CoreEvent> m_queue;
    std::vector<CoreEventListener *> m_listeners;
    bool m_flushPosted = false;
};

// The process-wide event manager, created at first use.
CoreEventManager &coreEventManager();

} // namespace ovra
