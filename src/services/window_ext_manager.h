#pragma once

#include <QList>
#include <QVariant>

namespace ovra {

class WindowExtListener
{
public:
    virtual ~WindowExtListener() = default;
    virtual void onShouldTerminate() {}
};

// Owns the "window_ext" channel: the native side reports "taskbarCreated" (ignored) and
// "shouldTerminate" (passed to every listener in the order they were added).
class WindowExtManager
{
public:
    // Installs the channel handler on the platform's window events.
    WindowExtManager();
    ~WindowExtManager();

    void addListener(WindowExtListener *listener);
    void removeListener(WindowExtListener *listener);

    // One call from the native side; always answers no value. A listener that throws stops the
    // dispatch to the listeners after it, and the error reaches the native side's caller.
    QVariant handleMethodCall(const QString &method, const QVariant &arguments);

private:
    QList<WindowExtListener *> m_listeners;
};

WindowExtManager &windowExtManager();

} // namespace ovra
