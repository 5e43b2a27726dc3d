/*
 * Runs CoreService against ScriptedCore, an in-process core that the service starts through its
 * helper-service interface and that talks to it over a loopback socket. Link wires one event
 * manager, the service, a recording listener and the scripted core together. The tests cover
 * answers matched to calls by id and calls made before the core connects. They also cover
 * time-outs and shutdown, each reported through CallMissing, along with malformed lines, invalid
 * UTF-8 and the core closing, as well as refused strangers, replaced connections and failed
 * starts. Tests that would otherwise wait for long time-outs shrink every wait with
 * ScopedTimeScale.
 */
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "core/core_service.h"
#include "core/support/await_task.h"
#include "core/support/scripted_core.h"
#include "support/test_support.h"

using namespace ovra;
using namespace std::chrono_literals;
using ovra::test::LogCapture;
using ovra::test::RecordingListener;
using ovra::test::ScopedTimeScale;
using ovra::test::ScriptedCore;

namespace {

// A link whose core is the in-process scripted one, started through the "helper".
struct Link
{
    // Members are built in declaration order, so `events` exists before the service and listener
    // that take it. `core` gets its default initializer before this body runs, so setHelperService
    // already receives a live object.
    Link()
        : service(events)
        , listener(events)
    {
        service.setHelperService(core);
    }

    // Awaits preload, then gives the connection up to 5000 ms to complete; a false result means
    // the core never attached in that time.
    bool connect()
    {
        ovra::test::await(service.preload());
        return QTest::qWaitFor([&] { return service.isCompleted(); }, 5000);
    }

    // Goes through _invoke rather than a typed wrapper so the test sees the raw CoreReply,
    // including why an answer is missing; a set `timeout` replaces the service's default wait.
    CoreReply call(ActionMethod method, Json data = nullptr,
                   std::optional<timing::Millis> timeout = std::nullopt)
    {
        return ovra::test::await(service._invoke(method, std::move(data), timeout));
    }

    CoreEventManager events;
    CoreService service;
    RecordingListener listener;
    std::shared_ptr<ScriptedCore> core = std::make_shared<ScriptedCore>();
};

// Builds one answer line with no line terminator; callers add "\n" or "\r\n", or leave it off to
// test an unterminated last line.
QByteArray resultLine(const QString &method, const char *data, const QString &id)
{
    Json result = Json::object();
    result["method"] = method.toStdString();
    result["data"] = Json::parse(data);
    result["id"] = id.toStdString();
    return QByteArray::fromStdString(result.dump());
}

// Runs the task without waiting for it; its value lands in `out`. (A coroutine lambda's
// captures die with the lambda, so parameters carry the target.)
template <class T> QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T> *out)
{
    *out = co_await std::move(task);
}

// Id of the latest request the scripted core received, or an empty string if it had none; callers
// first wait until a request exists, because `last()` needs a non-empty list.
QString lastId(const ScriptedCore &core)
{
    return QString::fromStdString(core.requests.last().value("id", std::string()));
}

} // namespace

class TestCoreService : public QObject
{
    Q_OBJECT

private slots:
    void answersCallsAndRoutesEvents();
    void aCallMadeBeforeTheCoreConnectsIsSentOnceItDoes();
    void aCallWithoutCoreGivesNothingAfterTheWait();
    void aLateAnswerIsIgnoredAndTheEntryCleanedUp();
    void aWronglyTypedAnswerCompletesNothing();
    void shutdownAnswersWaitingCallsAtOnce();
    void linesThatDoNotReadAreLoggedAndDropped();
    void invalidUtf8RaisesACrashAndReadingGoesOn();
    void theLastLineCountsWhenTheCoreCloses();
    void theCoreClosingRaisesOneCrash();
    void strangersAreRefused();
    void theEndOfAReplacedConnectionLeavesTheLinkAlone();
    void aCoreThatCannotStartFailsTheStart();
    void aHelperThatCannotStartTheCoreLeavesItToTheLink();
    void aCoreTheHelperStartedThatNeverConnectsFailsTheStart();
    void listensOnLoopback();
};

void TestCoreService::answersCallsAndRoutesEvents()
{
    Link link;
    link.core->answer("getIsInit", true);
    QVERIFY(link.connect());
    // Connecting made the service ask the helper to start the core exactly once.
    QCOMPARE(link.core->startRequests, 1);

    QVERIFY(ovra::test::await(link.service.isInit()));
    const Json request = link.core->requests.last();
    QVERIFY(request.contains("data"));
    // A call without data still sends a "data" key holding null rather than leaving the key out.
    QVERIFY(request.at("data").is_null());
    QVERIFY(request.at("id").get<std::string>().starts_with("getIsInit#"));

    link.core->sendEvent("loaded", "extra");
    QTRY_COMPARE(link.listener.events, QStringList{"loaded:extra"});
}

void TestCoreService::aCallMadeBeforeTheCoreConnectsIsSentOnceItDoes()
{
    Link link;
    link.core->answer("getMemory", "2048");
    // The task is created but not awaited; the core has no connection yet, so no request may reach
    // it until connect() below.
    QCoro::Task<QString> pending = link.service.getMemory();
    QVERIFY(link.core->requests.isEmpty());
    QVERIFY(link.connect());
    QCOMPARE(ovra::test::await(std::move(pending)), QStringLiteral("2048"));
}

void TestCoreService::aCallWithoutCoreGivesNothingAfterTheWait()
{
    // With every wait scaled down, the call gives up quickly. Because no core ever connects, the
    // reason is notConnected; the time-out is logged once, and no pending entry is left behind.
    const ScopedTimeScale fast(0.002);
    LogCapture log;
    Link link;
    const CoreReply reply = link.call(ActionMethod::getIsInit);
    QVERIFY(!reply.result);
    QCOMPARE(reply.missing, CallMissing::notConnected);
    QCOMPARE(log.count("Invoke pre getIsInit timeout"), 1);
    QCOMPARE(link.service.pendingCallCount(), std::size_t(0));
}

void TestCoreService::aLateAnswerIsIgnoredAndTheEntryCleanedUp()
{
    const ScopedTimeScale fast(0.1); // clean-up 30 ms after the time-out
    Link link;
    // The scripted answer comes 300 ms after the request, long after the 50 ms time-out the call
    // below uses.
    link.core->answerLate("getMemory", "1", 300);
    QVERIFY(link.connect());

    const CoreReply late = link.call(ActionMethod::getMemory, nullptr, 50ms);
    QCOMPARE(late.missing, CallMissing::noAnswer);
    QTRY_COMPARE(link.service.pendingCallCount(), std::size_t(0));

    // The answer arrives after the entry is gone; the next call is unaffected.
    link.core->answer("getMemory", "2");
    QCOMPARE(ovra::test::await(link.service.getMemory()), QStringLiteral("2"));
    // Waits past the late answer's arrival; it must neither complete anything nor raise an event.
    QTest::qWait(350);
    QCOMPARE(link.listener.events, QStringList{});
}

void TestCoreService::aWronglyTypedAnswerCompletesNothing()
{
    Link link;
    // A number where getMemory expects text; such an answer is not accepted, so the call runs out
    // its 100 ms and reports noAnswer.
    link.core->answer("getMemory", 12345);
    QVERIFY(link.connect());
    const CoreReply reply = link.call(ActionMethod::getMemory, nullptr, 100ms);
    QVERIFY(!reply.result);
    QCOMPARE(reply.missing, CallMissing::noAnswer);
}

void TestCoreService::shutdownAnswersWaitingCallsAtOnce()
{
    Link link;
    link.core->silence("getTraffic");
    QVERIFY(link.connect());

    std::optional<CoreReply> reply;
    // `keep` starts the call without blocking the test; `waiting` holds the task while `reply` is
    // filled in when it ends.
    auto waiting = keep(link.service._invoke(ActionMethod::getTraffic, true), &reply);
    QTRY_COMPARE(link.core->requests.size(), 1);
    QCOMPARE(link.service.pendingCallCount(), std::size_t(1));

    // Shutdown answers the waiting call with shutDown at once, detaches the core (isCompleted
    // turns false) and asks the helper to stop it once.
    QVERIFY(ovra::test::await(link.service.shutdown()));
    QTRY_VERIFY(reply);
    QCOMPARE(reply->missing, CallMissing::shutDown);
    QVERIFY(!link.service.isCompleted());
    QCOMPARE(link.core->stopRequests, 1);
    // The entry stays until its clean-up; it no longer takes an answer.
    QCOMPARE(link.service.pendingCallCount(), std::size_t(1));
}

void TestCoreService::linesThatDoNotReadAreLoggedAndDropped()
{
    LogCapture log;
    Link link;
    link.core->silence("getMemory");
    QVERIFY(link.connect());

    std::optional<QString> memory;
    auto waiting = keep(link.service.getMemory(), &memory);
    QTRY_COMPARE(link.core->requests.size(), 1);
    const QString id = lastId(*link.core);
    // Eight lines come before the real answer: an empty line, a blank one, text that is not JSON,
    // a list, an unknown method, an answer with code 1 and the right id, a numeric id, and an
    // event of unknown type. The last line is the real answer, ended by CRLF.
    link.core->sendRaw("\n   \nthis is not json\n[1,2]\n" +
                       resultLine("noSuchMethod", R"("1")", id) + "\n" +
                       R"({"method":"getMemory","data":"1","id":")" + id.toUtf8() +
                       R"(","code":1})" + "\n" + R"({"method":"getMemory","data":"1","id":5})" +
                       "\n" + R"({"method":"message","data":{"type":"nonsense"},"id":""})" + "\n" +
                       resultLine("getMemory", R"("4096")", id) + "\r\n");
    QTRY_VERIFY(memory);
    QCOMPARE(*memory, QStringLiteral("4096"));
    // One failure is logged for each of the eight bad lines; none of them completes the call or
    // reaches the listener.
    QCOMPARE(log.count("Failed to parse core message: "), 8);
    QCOMPARE(link.listener.events, QStringList{});
}

void TestCoreService::invalidUtf8RaisesACrashAndReadingGoesOn()
{
    LogCapture log;
    Link link;
    link.core->answer("getMemory", "7");
    QVERIFY(link.connect());

    // A 0xff byte inside an event line. The test expects one "crash:socket done" event and one
    // logged socket error, after which the next event, the next call and the connection all keep
    // working.
    link.core->sendRaw(R"({"method":"message","data":{"type":"loaded","data":"a)" +
                       QByteArray("\xff") + R"("},"id":""})" + "\n");
    link.core->sendEvent("loaded", "after");
    QTRY_COMPARE(link.listener.events, (QStringList{"crash:socket done", "loaded:after"}));
    QCOMPARE(log.count("Core socket error: "), 1);
    QCOMPARE(ovra::test::await(link.service.getMemory()), QStringLiteral("7"));
    QVERIFY(link.service.isCompleted());
}

void TestCoreService::theLastLineCountsWhenTheCoreCloses()
{
    Link link;
    link.core->silence("getMemory");
    QVERIFY(link.connect());
    std::optional<QString> memory;
    auto waiting = keep(link.service.getMemory(), &memory);
    QTRY_COMPARE(link.core->requests.size(), 1);
    // The answer has no line terminator; when the core closes, the pending tail is still read and
    // completes the call.
    link.core->sendRaw(resultLine("getMemory", R"("99")", lastId(*link.core)));
    link.core->closeConnection();
    QTRY_VERIFY(memory);
    QCOMPARE(*memory, QStringLiteral("99"));
}

void TestCoreService::theCoreClosingRaisesOneCrash()
{
    Link link;
    QVERIFY(link.connect());
    link.core->closeConnection();
    QTRY_COMPARE(link.listener.events, QStringList{"crash:socket done"});
    // Waits a little longer to be sure the closed socket does not raise a second crash.
    QTest::qWait(100);
    QCOMPARE(link.listener.events, QStringList{"crash:socket done"});
    // The crash handler decides about the link; until then it stays attached.
    QVERIFY(link.service.isCompleted());
}

void TestCoreService::strangersAreRefused()
{
    LogCapture log;
    Link link;
    // Counts emissions of connectionRefused, which fires for each incoming connection that is not
    // the core's.
    QSignalSpy refused(&link.service, &CoreService::connectionRefused);

    // Before any start.
    QTcpSocket early;
    // A connection before any start is refused and closed, and it does not count as the core
    // attaching.
    early.connectToHost(QHostAddress::LocalHost, link.service.port());
    QTRY_COMPARE(refused.size(), 1);
    QTRY_COMPARE(early.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!link.service.isCompleted());

    link.core->answer("getIsInit", true);
    QVERIFY(link.connect());
    QVERIFY(!link.service.isStartPending());

    // While the core is connected.
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, link.service.port());
    QTRY_COMPARE(refused.size(), 2);
    QTRY_COMPARE(stranger.state(), QAbstractSocket::UnconnectedState);
    // Both refusals are logged with the peer address, which is loopback here.
    QCOMPARE(log.count("Refused a core link connection from 127.0.0.1"), 2);

    // The core's own connection is unharmed by the stranger: calls still answer and no crash event
    // was raised.
    QVERIFY(ovra::test::await(link.service.isInit()));
    QCOMPARE(link.listener.count("crash"), 0);
}

void TestCoreService::theEndOfAReplacedConnectionLeavesTheLinkAlone()
{
    LogCapture log;
    Link link;
    link.core->answer("getIsInit", true);
    QVERIFY(link.connect());

    // A second start (the helper's core holds no handle of ours): a newer connection.
    QSignalSpy attached(&link.service, &CoreService::connectionAttached);
    // A second preload makes the scripted core open a new connection, which the service attaches
    // in place of the first.
    ovra::test::await(link.service.preload());
    QTRY_COMPARE(attached.size(), 1);
    // The first core sees its end of the link closed and closes; that end is only logged.
    QTRY_COMPARE(link.core->openConnections(), 1);
    QTRY_COMPARE(log.count("A replaced core connection ended"), 1);
    // Gives the old connection's end time to be handled; it must only be logged, with no crash
    // event.
    QTest::qWait(50);
    QCOMPARE(link.listener.count("crash"), 0);
    QVERIFY(link.service.isCompleted());
    QVERIFY(ovra::test::await(link.service.isInit()));

    // Shut down, the current connection's end is the link's crash again.
    QVERIFY(ovra::test::await(link.service.shutdown()));
    QTRY_COMPARE(link.listener.events, QStringList{"crash:socket done"});
}

void TestCoreService::aCoreThatCannotStartFailsTheStart()
{
    Link link;
    // With no helper running and a core path that does not exist, start fails with a message, the
    // helper is never asked to start anything, and no start stays pending.
    link.core->helperRunning = false;
    link.service.setCorePath(QStringLiteral("/nonexistent/KorvenaCore"));
    QVERIFY(!ovra::test::failureOf(link.service.start()).isEmpty());
    QCOMPARE(link.core->startRequests, 0);
    QVERIFY(!link.service.isStartPending());
}

void TestCoreService::aHelperThatCannotStartTheCoreLeavesItToTheLink()
{
    Link link;
    // The helper is asked once and fails; the service then tries the executable itself, and that
    // error, which names the path, is what start reports.
    link.core->startFails = true;
    link.service.setCorePath(QStringLiteral("/nonexistent/KorvenaCore"));
    // The helper was asked, then the link tried to start the executable itself.
    QVERIFY(ovra::test::failureOf(link.service.start()).contains(QStringLiteral("nonexistent")));
    QCOMPARE(link.core->startRequests, 1);
    QVERIFY(!link.service.isStartPending());
}

void TestCoreService::aCoreTheHelperStartedThatNeverConnectsFailsTheStart()
{
    // The helper starts a core that never connects; the scaled connection wait expires, start
    // fails with the time-out text, and the message is logged once.
    const ScopedTimeScale fast(0.002);
    LogCapture log;
    Link link;
    link.core->neverConnects = true;
    QCOMPARE(ovra::test::failureOf(link.service.start()),
             QStringLiteral("Core socket connection timeout"));
    QCOMPARE(log.count("Core socket connection timeout"), 1);
    // The helper's core is stopped; a later start asks the helper again.
    QCOMPARE(link.core->stopRequests, 1);
    QVERIFY(!link.service.isStartPending());
    // Once the scripted core is allowed to connect, a new start goes through the helper again, for
    // a total of two start requests.
    link.core->neverConnects = false;
    QVERIFY(link.connect());
    QCOMPARE(link.core->startRequests, 2);
}

void TestCoreService::listensOnLoopback()
{
    CoreEventManager events;
    CoreService service(events);
    // The service listens as soon as it is built; a second service gets its own port, so several
    // can run side by side.
    QVERIFY(service.isListening());
    QVERIFY(service.port() > 0);
    CoreService other(events);
    QVERIFY(other.port() != service.port());
    // The default core path ends in the core executable's file name.
    QVERIFY(CoreService::defaultCorePath().endsWith(QStringLiteral("/KorvenaCore")));
}

QTEST_GUILESS_MAIN(TestCoreService)
#include "tst_core_service.moc"
