/*
 * Checks that CoreEventManager hands each sent event to every registered listener later, from the
 * event loop, in the order sent. It also checks that each event's data is read by the rules of its
 * type, and that an event whose data does not read is dropped alone. A listener that throws must
 * not keep later listeners from getting the event, and a listener destroyed before delivery must
 * get nothing. RecordingListener is built with the manager and records each event as "type:text".
 */
#include <stdexcept>

#include <QTest>

#include "core/core_event_manager.h"
#include "core/support/scripted_core.h"

using namespace ovra;
using ovra::test::RecordingListener;

namespace {

// Json::parse throws on text that is not JSON, so every event built here holds valid JSON; the
// unreadable cases below are valid JSON of the wrong shape for their type.
CoreEvent coreEvent(CoreEventType type, const char *data)
{
    return CoreEvent{type, Json::parse(data)};
}

class ThrowingListener : public CoreEventListener
{
public:
    // Throws on every loaded event, so the test can see whether one listener's exception reaches
    // the listeners registered after it.
    void onLoaded(const QString &) override { throw std::runtime_error("listener failed"); }
};

} // namespace

class TestCoreEventManager : public QObject
{
    Q_OBJECT

private slots:
    void deliversLaterInOrder();
    void readsEachTypeForItsOperation();
    void unreadableDataEndsOnlyThatEvent();
    void aFailingListenerDoesNotStopTheOthers();
    void removedListenersGetNothing();
};

void TestCoreEventManager::deliversLaterInOrder()
{
    CoreEventManager manager;
    RecordingListener first(manager);
    RecordingListener second(manager);
    manager.sendEvent(coreEvent(CoreEventType::loaded, R"("a")"));
    manager.sendEvent(coreEvent(CoreEventType::crash, R"("socket done")"));
    // Nothing may arrive while sendEvent runs; delivery waits for the event loop, which
    // QTRY_COMPARE spins on the next line.
    QVERIFY(first.events.isEmpty());
    QTRY_COMPARE(first.events, (QStringList{"loaded:a", "crash:socket done"}));
    QCOMPARE(second.events, first.events);
}

void TestCoreEventManager::readsEachTypeForItsOperation()
{
    CoreEventManager manager;
    RecordingListener listener(manager);
    manager.sendEvent(coreEvent(CoreEventType::log, R"({"LogLevel":"error","Payload":"boom"})"));
    // The real value 33.9 comes out as 33 in the record, so the delay reading drops the fraction.
    manager.sendEvent(coreEvent(CoreEventType::delay, R"({"name":"p","url":"u","value":33.9})"));
    manager.sendEvent(
        coreEvent(CoreEventType::request, R"({"id":"c1","start":"2024-05-01T10:00:00Z",
        "metadata":{},"chains":["DIRECT"],"rule":"Match","rulePayload":""})"));
    QTRY_COMPARE(listener.events, (QStringList{"log:boom", "delay:p=33", "request:c1"}));
}

void TestCoreEventManager::unreadableDataEndsOnlyThatEvent()
{
    CoreEventManager manager;
    RecordingListener first(manager);
    RecordingListener second(manager);
    // Each of these three is valid JSON of the wrong kind: a number where loaded wants text, a
    // delay without a name, a log whose data is text rather than an object. Only the crash after
    // them must get through, to both listeners.
    manager.sendEvent(coreEvent(CoreEventType::loaded, "42"));
    manager.sendEvent(coreEvent(CoreEventType::delay, R"({"url":"u"})"));
    manager.sendEvent(coreEvent(CoreEventType::log, R"("just text")"));
    manager.sendEvent(coreEvent(CoreEventType::crash, R"("after")"));
    QTRY_COMPARE(first.events, QStringList{"crash:after"});
    QCOMPARE(second.events, QStringList{"crash:after"});
}

void TestCoreEventManager::aFailingListenerDoesNotStopTheOthers()
{
    CoreEventManager manager;
    ThrowingListener throwing;
    // Registered by hand rather than through RecordingListener, so it is removed by hand at the
    // end, while the local object still exists.
    manager.addListener(&throwing);
    RecordingListener after(manager);
    manager.sendEvent(coreEvent(CoreEventType::loaded, R"("extra")"));
    QTRY_COMPARE(after.events, QStringList{"loaded:extra"});
    manager.removeListener(&throwing);
}

void TestCoreEventManager::removedListenersGetNothing()
{
    CoreEventManager manager;
    RecordingListener kept(manager);
    {
        // This listener is destroyed when the block ends, before the event loop runs; only the
        // listener that outlives the block may record the event.
        RecordingListener gone(manager);
        manager.sendEvent(coreEvent(CoreEventType::loaded, R"("x")"));
    }
    QTRY_COMPARE(kept.events, QStringList{"loaded:x"});
}

QTEST_GUILESS_MAIN(TestCoreEventManager)
#include "tst_core_event_manager.moc"
