// The recorder listens as an accessibility bridge, a plugin built into the test program. The
// plugin macros take their form where <QtPlugin> is first included, so the static form is asked
// for before any include; by its name this file comes first in the unity batch of the folder's
// support files.
#define QT_STATICPLUGIN
#include <QtPlugin>

#include "accessibility_recorder.h"

#include <QAccessibleBridgePlugin>

namespace ovra::test {

namespace {
AccessibilityRecorder *g_recorder = nullptr;
} // namespace

AccessibilityRecorder::AccessibilityRecorder()
{
    Q_ASSERT(!g_recorder);
    g_recorder = this;
}

AccessibilityRecorder::~AccessibilityRecorder()
{
    g_recorder = nullptr;
}

class RecordingBridge : public QAccessibleBridge
{
public:
    void setRootObject(QAccessibleInterface *) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent *event) override
    {
        if (!g_recorder)
            return;
        AccessibilityRecorder::Event recorded;
        recorded.type = event->type();
        recorded.object = event->object();
        recorded.child = event->child();
        if (event->type() == QAccessible::StateChanged)
            recorded.changedStates =
                static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
        g_recorder->m_events.push_back(recorded);
    }
};

} // namespace ovra::test

class OvraAccessibilityRecorderPlugin : public QAccessibleBridgePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QAccessibleBridgeFactoryInterface" FILE
                          "accessibility_recorder.json")

public:
    QAccessibleBridge *create(const QString &) override { return new ovra::test::RecordingBridge; }
};

#include "accessibility_recorder.moc"

Q_IMPORT_PLUGIN(OvraAccessibilityRecorderPlugin)
#undef QT_STATICPLUGIN
