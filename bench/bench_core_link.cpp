// How many core results per second the link decodes and dispatches: answers matched to their
// waiting calls and events handed to a listener, read from a real loopback connection. The fake
// core writes from its own thread, as the real core does from its own process; everything the
// link does runs on the main thread. Prints
//   core_link_dispatch: N msgs/s
// plus the answers-only and events-only figures.

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include "core/core_service.h"

using namespace ovra;

namespace {

// Poses as the helper service: "starting the core" opens the fake core's end of the link, on
// the fake core's thread.
class ThreadedCore : public HelperServiceClient
{
public:
    // `m_context` is moved to the worker thread, so the socket parented to it below is created and
    // used on that thread only.
    ThreadedCore()
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
    }
    ~ThreadedCore() override
    {
        // The context and its socket belong to the worker thread, so they are deleted there,
        // blocking until done. Only then is the thread stopped.
        QMetaObject::invokeMethod(
            m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QCoro::Task<bool> ping() override { co_return true; }
    // `arg` carries the port the link listens on. The blocking call returns once connectToHost has
    // been issued on the worker thread, not once the connection is up.
    QCoro::Task<bool> startCore(QString, QString arg) override
    {
        const quint16 port = arg.toUShort();
        QMetaObject::invokeMethod(
            m_context,
            [this, port] {
                auto *socket = new QTcpSocket(m_context);
                m_socket = socket;
                // Runs on the worker thread: appends each request chunk under the mutex and counts
                // its newlines, one per request line.
                QObject::connect(socket, &QTcpSocket::readyRead, m_context, [this, socket] {
                    const QByteArray bytes = socket->readAll();
                    std::lock_guard lock(m_mutex);
                    m_requests += bytes;
                    m_requestLines += int(bytes.count('\n'));
                });
                socket->connectToHost(QHostAddress::LocalHost, port);
            },
            Qt::BlockingQueuedConnection);
        co_return true;
    }
    QCoro::Task<bool> stopCore() override { co_return true; }

    // The count is atomic, so the main thread can poll it without taking the mutex.
    int requestLines() const { return m_requestLines.load(); }
    // Hands over the collected bytes and resets the line count under the same lock, so the next
    // measurement counts only its own requests.
    QByteArray takeRequests()
    {
        std::lock_guard lock(m_mutex);
        m_requestLines = 0;
        return std::exchange(m_requests, QByteArray());
    }
    void write(const QByteArray &bytes)
    {
        // Queued to the worker thread without waiting. The bytes are captured by value, so the
        // caller's buffer may go away at once.
        QMetaObject::invokeMethod(m_context, [this, bytes] { m_socket->write(bytes); });
    }

private:
    QThread m_thread;
    QObject *m_context = nullptr;
    QTcpSocket *m_socket = nullptr;
    std::mutex m_mutex;
    QByteArray m_requests;
    std::atomic<int> m_requestLines{0};
};

class CountingListener : public CoreEventListener
{
public:
    void onLog(const Log &) override { ++logs; }
    int logs = 0;
};

// Counts only replies that carry a result, so a failed or empty answer leaves `answered` short and
// the wait times out.
QCoro::Task<> countAnswer(QCoro::Task<CoreReply> call, int *answered)
{
    const CoreReply reply = co_await std::move(call);
    if (reply.result)
        ++*answered;
}

// Pumps the main thread's event loop until `done` holds. It returns false once more than
// `timeoutMs` has passed first.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Answers `answers` waiting calls and sends `events` log events; gives messages per second.
double measure(CoreService &service, ThreadedCore &core, CountingListener &listener, int answers,
               int events)
{
    // Register the calls and collect their request lines (not timed).
    int answered = 0;
    // The tasks are kept in this vector until measure returns, while their answers arrive.
    std::vector<QCoro::Task<>> waiting;
    waiting.reserve(std::size_t(answers));
    for (int i = 0; i < answers; ++i)
        waiting.push_back(countAnswer(service._invoke(ActionMethod::getTraffic, true), &answered));
    // Waits until the fake core has received one request line per call, so every id is known
    // before the answers are built.
    if (!runUntil([&] { return core.requestLines() >= answers; }, 60000))
        return -1;
    const QByteArray requests = core.takeRequests();

    QByteArray stream;
    // About 170 bytes per message, so the stream is not reallocated while it grows.
    stream.reserve(qsizetype(answers + events) * 170);
    const QByteArray event =
        R"({"method":"message","data":{"type":"log","data":{"LogLevel":"info",)"
        R"("Payload":"[TCP] 127.0.0.1:50412 --> example.com:443 match Match )"
        R"(using DIRECT"}},"id":""})"
        "\n";
    qsizetype at = 0;
    int sentEvents = 0;
    for (int i = 0; i < answers; ++i) {
        const qsizetype end = requests.indexOf('\n', at);
        const QByteArray line = requests.mid(at, end - at);
        at = end + 1;
        // The id is the text between `"id":"` and the next quote. Echoing it in the answer is what
        // lets the link match the answer to its waiting call.
        const qsizetype idStart = line.indexOf("\"id\":\"") + 6;
        const QByteArray id = line.mid(idStart, line.indexOf('"', idStart) - idStart);
        stream += R"({"method":"getTraffic","data":"{\"up\":1048576,\"down\":73400320}","id":")" +
                  id +
                  R"(","code":0})"
                  "\n";
        // Events are interleaved one after each answer while they last; any left over are appended
        // after the loop.
        if (sentEvents < events) {
            stream += event;
            ++sentEvents;
        }
    }
    for (; sentEvents < events; ++sentEvents)
        stream += event;

    const int logsBefore = listener.logs;
    QElapsedTimer timer;
    timer.start();
    // The whole stream goes out in one write, and the timer already runs, so the figure includes
    // reading, decoding and dispatch.
    core.write(stream);
    // Done only when every call is answered and the listener has exactly `events` new logs.
    if (!runUntil([&] { return answered == answers && listener.logs - logsBefore == events; },
                  120000))
        return -1;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Messages per second: for example 200,000 messages in 0.5 s gives 400,000.
    return double(answers + events) / seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    CoreEventManager events;
    CoreService service(events);
    auto core = std::make_shared<ThreadedCore>();
    // `service` gets the fake helper, so starting the core connects the fake core's socket.
    service.setHelperService(core);
    CountingListener listener;
    events.addListener(&listener);

    // After preload, the link counts as ready only once the fake core's connection completes.
    QCoro::waitFor(service.preload());
    if (!runUntil([&] { return service.isCompleted(); }, 10000)) {
        std::fprintf(stderr, "the fake core did not connect\n");
        return 1;
    }

    constexpr int kMessages = 200000;
    // The warm-up result is discarded.
    measure(service, *core, listener, 2000, 2000); // warm-up
    const double mixed = measure(service, *core, listener, kMessages / 2, kMessages / 2);
    const double answers = measure(service, *core, listener, kMessages, 0);
    const double onlyEvents = measure(service, *core, listener, 0, kMessages);
    // measure returns -1 when a wait timed out.
    if (mixed < 0 || answers < 0 || onlyEvents < 0) {
        std::fprintf(stderr, "the link did not deliver every message\n");
        return 1;
    }
    std::printf("core_link_dispatch: %.0f msgs/s\n", mixed);
    std::printf("core_link_answers: %.0f msgs/s\n", answers);
    std::printf("core_link_events: %.0f msgs/s\n", onlyEvents);
    return 0;
}
