#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>

// What the widgets tell assistive technology: the accessibility events as the platform's link
// to it receives them. QAccessible's update handler would hear them only while the platform
// reports an attached screen reader, which an offscreen run never does; the recorder hears
// every event.

namespace ovra::test {

class AccessibilityRecorder
{
public:
    struct Event
    {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QPointer<QObject> object;
        int child = -1;
        // The states a state change names.
        QAccessible::State changedStates;
    };

    // Records from now until destroyed; one recorder at a time.
    AccessibilityRecorder();
    ~AccessibilityRecorder();
    AccessibilityRecorder(const AccessibilityRecorder &) = delete;
    AccessibilityRecorder &operator=(const AccessibilityRecorder &) = delete;

    const QList<Event> &events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    friend class RecordingBridge;
    QList<Event> m_events;
};

} // namespace ovra::test
