/*
 * Relays calls from the platform's window events to registered listeners. Of the calls it
 * receives, only "shouldTerminate" reaches the listeners; every call answers an empty QVariant.
 */
#include "services/window_ext_manager.h"

#include "platform/window_events.h"

namespace ovra {

WindowExtManager::WindowExtManager()
{
    windowEvents()->setMethodCallHandler([this](const QString &method, const QVariant &arguments) {
        return handleMethodCall(method, arguments);
    });
}

WindowExtManager::~WindowExtManager()
{
    // Clears the handler, whose lambda holds this object, so that no call reaches the object after
    // it is destroyed.
    windowEvents()->setMethodCallHandler({});
}

void WindowExtManager::addListener(WindowExtListener *listener)
{
    // Duplicates are not checked, so a listener added twice is called twice, and removeListener
    // then removes only one entry.
    m_listeners.push_back(listener);
}

void WindowExtManager::removeListener(WindowExtListener *listener)
{
    m_listeners.removeOne(listener);
}

QVariant WindowExtManager::handleMethodCall(const QString &method, const QVariant &)
{
    if (method == QLatin1String("shouldTerminate")) {
        // A copy: a listener must not change the list while the dispatch runs.
        const QList<WindowExtListener *> listeners = m_listeners;
        for (WindowExtListener *listener : listeners)
            listener->onShouldTerminate();
    }
    return QVariant();
}

WindowExtManager &windowExtManager()
{
    static WindowExtManager instance;
    return instance;
}

} // namespace ovra
