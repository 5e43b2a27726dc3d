/*
 * Runs the link to the core: a loopback TCP listener opened in the constructor, a start that
 * launches the core through the helper service or as a child process with the listener's port as
 * its only argument, and the one accepted connection, kept in a one-shot completion that calls and
 * starts wait on. Each line read is parsed into a result. Results without an id are ignored, those
 * with an empty id are events for the event manager, and the rest answer calls registered in
 * m_pending. A start generation counter and QPointer guards let a start or call that resumes after
 * a shutdown or destruction leave newer state alone.
 */
#include "core/core_service.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QStringDecoder>

#include "common/app_log.h"
#include "common/process_exit.h"
#include "core/json_reader.h"

namespace ovra {

namespace {

// A function-local static, so it exists before any static CoreService needs it; it stays empty
// until setCoreFatalHandler installs one.
CoreFatalHandler &fatalHandler()
{
    static CoreFatalHandler handler;
    return handler;
}

constexpr int kListenAttempts = 3;

} // namespace

// Returns the previous handler, so a test can put it back afterwards.
CoreFatalHandler setCoreFatalHandler(CoreFatalHandler handler)
{
    return std::exchange(fatalHandler(), std::move(handler));
}

void coreFatal(const QString &reason)
{
    // An installed handler replaces the exit entirely and control returns to the caller: listen
    // then returns with no listener, and start later throws.
    if (const CoreFatalHandler &handler = fatalHandler()) {
        handler(reason);
        return;
    }
    appLog(AppLogLevel::error, reason);
    exitProcessNow(0);
}

CoreService::CoreService(CoreEventManager &events, QObject *parent)
    : QObject(parent)
    , m_events(events)
    , m_helper(std::make_shared<NoHelperService>())
    , m_corePath(defaultCorePath())
{
    connect(&m_server, &QTcpServer::newConnection, this, &CoreService::acceptConnections);
    listen();
}

CoreService::~CoreService()
{
    // The core we started, and any we killed that has not ended yet.
    m_process = nullptr;
    // Disconnected from this first, so a dying process's signals (stderr logging, start handlers)
    // no longer reach a half-destroyed service; each running one is killed and given up to 1000 ms
    // to end.
    for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

QString CoreService::defaultCorePath()
{
#ifdef Q_OS_WIN
    const QString extension = QStringLiteral(".exe");
#else
    const QString extension;
#endif
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("KorvenaCore") + extension);
}

void CoreService::setHelperService(std::shared_ptr<HelperServiceClient> helper)
{
    // m_helper is never null, because start calls ping on it without a check.
    m_helper = helper ? std::move(helper) : std::make_shared<NoHelperService>();
}

void CoreService::listen()
{
    // The system picks a free port; a failed attempt is simply tried again, without pause.
    for (int attempt = 0; attempt < kListenAttempts; ++attempt) {
        // Port 0 lets the system choose; start reads the bound port back through serverPort and
        // passes it to the core.
        if (m_server.listen(QHostAddress::LocalHost, 0))
            return;
    }
    // Reached after three failed attempts; when a test handler returns, the constructor finishes
    // with no listener.
    coreFatal(
        QStringLiteral("Cannot open the core link's listener: %1").arg(m_server.errorString()));
}

void CoreService::acceptConnections()
{
    // One signal may cover several queued connections, so the loop drains them all.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // A socket is refused when no start is waiting for a core or when its peer is not
        // loopback; it is aborted and deleted, never attached.
        if (!m_startPending || !socket->peerAddress().isLoopback()) {
            appLog(AppLogLevel::warning,
                   QStringLiteral("Refused a core link connection from %1:%2 (%3)")
                       .arg(socket->peerAddress().toString())
                       .arg(socket->peerPort())
                       .arg(m_startPending ? QStringLiteral("not loopback")
                                           : QStringLiteral("no core start pending")));
            socket->abort();
            socket->deleteLater();
            emit connectionRefused();
            continue;
        }
        // Cleared on the first accepted connection, so a second one during the same start is
        // refused.
        m_startPending = false;
        attach(socket);
    }
}

void CoreService::attach(QTcpSocket *socket)
{
    // Any older connection is dropped first, so at most one connection is current.
    dropConnection();
    auto *connection = new CoreConnection(socket, this);
    // Each line is routed; a socket error is logged and raised as a crash; the connection's end
    // raises a crash and deletes the connection unless it is still the current one.
    connection->setHandlers({
        [this](QByteArrayView line) { handleLine(line); },
        [this, connection](const QString &error) {
            appLog(AppLogLevel::error, QStringLiteral("Core socket error: ") + error);
            raiseCrash(connection);
        },
        [this, connection] {
            raiseCrash(connection);
            const auto &current = m_connection.value();
            if (!current || current->data() != connection)
                connection->deleteLater();
        },
    });
    // Completing the one-shot wakes every call and start waiting for a connection.
    m_connection.complete(QPointer<CoreConnection>(connection));
    emit connectionAttached();
}

void CoreService::dropConnection()
{
    // Nothing to drop while no connection is attached.
    if (!m_connection.isCompleted())
        return;
    const QPointer<CoreConnection> old = *m_connection.value();
    // A fresh uncompleted one-shot makes later calls wait for the next connection.
    m_connection = OneShot<QPointer<CoreConnection>>();
    if (!old)
        return;
    // Answers already on their way are still read; the core's end of it raises the crash.
    old->closeSending();
    // An old connection that has not ended yet is deleted later by its own end handler, which
    // finds it is no longer current.
    if (old->hasEnded())
        old->deleteLater();
}

void CoreService::raiseCrash(CoreConnection *connection)
{
    const auto &current = m_connection.value();
    // Example: connection A is replaced by B; when A ends, the current one is B, so only an info
    // line is written. After a drop there is no current connection, and the crash event is sent.
    if (current && current->data() != connection) {
        appLog(AppLogLevel::info,
               QStringLiteral("A replaced core connection ended; the current link stays"));
        return;
    }
    m_events.sendEvent(CoreEvent{CoreEventType::crash, "socket done"});
}

void CoreService::handleLine(QByteArrayView line)
{
    const QByteArrayView text = trimLine(line);
    try {
        // A line that is not valid JSON or not a result is logged and skipped; the connection
        // stays open.
        handleResult(ActionResult::fromJson(readJson(text)));
    } catch (const std::exception &e) {
        appLog(AppLogLevel::error,
               QStringLiteral("Failed to parse core message: ") + QString::fromUtf8(e.what()));
    }
}

void CoreService::handleResult(ActionResult result)
{
    if (!result.id)
        return;
    // An empty id marks an event pushed by the core, not an answer.
    if (result.id->isEmpty()) {
        try {
            m_events.sendEvent(CoreEvent::fromJson(std::move(result.data)));
        } catch (const std::exception &e) {
            appLog(AppLogLevel::error,
                   QStringLiteral("Failed to parse core message: ") + QString::fromUtf8(e.what()));
        }
        return;
    }
    const QString id = *result.id;
    // Any other id answers the call that invoke registered under it.
    m_pending.complete(id, std::move(result));
}

QCoro::Task<CoreReply> CoreService::_invoke(ActionMethod method, Json data,
                                            std::optional<timing::Millis> timeout)
{
    // Waits only while no connection is attached; an attached one goes straight to invoke.
    if (!m_connection.isCompleted()) {
        QPointer<CoreService> self(this);
        const auto connection = co_await m_connection.wait(timing::kCoreConnectionWait.get());
        // The service was destroyed during the wait, so the call answers with shutDown without
        // touching any member.
        if (!self)
            co_return CoreReply::missingBecause(CallMissing::shutDown);
        if (!connection) {
            appLog(AppLogLevel::error,
                   QStringLiteral("Invoke pre %1 timeout TimeoutException: no core connection "
                                  "after %2 ms")
                       .arg(QString::fromStdString(enumName(method)))
                       .arg(timing::kCoreConnectionWait.nominal().count()));
            co_return CoreReply::missingBecause(CallMissing::notConnected);
        }
    }
    co_return co_await invoke(method, std::move(data), timeout);
}

QCoro::Task<CoreReply> CoreService::invoke(ActionMethod method, Json data,
                                           std::optional<timing::Millis> timeout)
{
    const QString id = makeRequestId(method);
    // The call is registered before the line is written, so its answer has a waiting entry to
    // complete; without a given time-out, kDefaultTimeout applies.
    auto call = m_pending.add(id, method, timeout.value_or(timing::kDefaultTimeout.get()));
    sendMessage(Action{method, std::move(data), id}.toLine());
    co_return co_await PendingCalls::wait(std::move(call));
}

namespace {

// Holds its own copy of the one-shot and waits with no limit; if the connection was deleted before
// the write, the line is dropped.
QCoro::Task<> writeWhenAttached(OneShot<QPointer<CoreConnection>> completion, QByteArray line)
{
    const auto connection = co_await completion.wait();
    if (connection && *connection)
        (*connection)->writeLine(line);
}

} // namespace

void CoreService::sendMessage(const QByteArray &line)
{
    // A value is present once a connection is attached; its QPointer is empty when that connection
    // was already deleted, and the line is then dropped.
    if (const auto &connection = m_connection.value()) {
        if (*connection)
            (*connection)->writeLine(line);
        return;
    }
    writeWhenAttached(m_connection, line);
}

QCoro::Task<QString> CoreService::preload()
{
    // A failed start throws out of preload as well; only success gives the empty text.
    co_await start();
    co_return QString();
}

QProcess *CoreService::spawnCore(const QString &arg)
{
    auto *process = new QProcess(this);
    process->setProgram(m_corePath);
    process->setArguments({arg});
    // The core's standard output is discarded; only standard error is logged.
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardError, this, [process] {
        const QByteArray chunk = process->readAllStandardError();
        // A new stateless decoder for each chunk; a chunk that fails UTF-8 decoding, or holds only
        // whitespace, is not logged.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = QString(decoder.decode(chunk)).trimmed();
        if (decoder.hasError() || text.isEmpty())
            return;
        appLog(AppLogLevel::warning, text);
    });
    return process;
}

void CoreService::killCore(QProcess *process)
{
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // A running process deletes itself once it finishes; one that is not running is deleted on a
    // later turn of the event loop.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

QCoro::Task<> CoreService::start()
{
    QPointer<CoreService> self(this);
    // A held child is shut down first, which also drops the connection and ends the waiting calls.
    if (m_process) {
        co_await shutdown();
        if (!self)
            co_return;
    }
    if (!m_server.isListening())
        throw CoreStartError("the core link has no listener");
    const QString arg = QString::number(m_server.serverPort());
    // Every start and every shutdown bumps the generation; a start that resumes to a different
    // number leaves m_startPending to the newer one.
    const quint64 generation = ++m_startGeneration;

    m_startPending = true;
    // Copied, so a setHelperService during the awaits cannot destroy the client in the middle of a
    // call.
    const std::shared_ptr<HelperServiceClient> helper = m_helper;
    if (co_await helper->ping()) {
        if (!self)
            co_return;
        const bool started = co_await helper->startCore(m_corePath, arg);
        if (!self)
            co_return;
        if (started) {
            // The service's core gets the same time to connect as a child of ours; one that
            // never connects fails the start, or every call would wait for it in turn.
            const auto connection = co_await m_connection.wait(timing::kCoreConnectTimeout.get());
            if (!self)
                co_return;
            if (connection)
                co_return;
            appLog(AppLogLevel::error, QStringLiteral("Core socket connection timeout"));
            // Example: this start took generation 3 and a shutdown bumped it to 4 in the meantime;
            // the start returns quietly, neither stopping the core nor throwing.
            if (m_startGeneration != generation)
                co_return;
            m_startPending = false;
            co_await helper->stopCore();
            throw CoreStartError("Core socket connection timeout");
        }
    }
    // Reached when the helper does not answer the ping or does not start the core; the child
    // process is used instead.
    if (!self)
        co_return;

    QProcess *process = spawnCore(arg);
    m_process = process;
    m_startPending = true;
    OneShot<bool> launched;
    // The copies of launched share one completion: started completes it with true, FailedToStart
    // with false, and other process errors leave it waiting.
    connect(process, &QProcess::started, this, [launched]() mutable { launched.complete(true); });
    connect(process, &QProcess::errorOccurred, this,
            [launched](QProcess::ProcessError error) mutable {
                if (error == QProcess::FailedToStart)
                    launched.complete(false);
            });
    process->start();
    // Waits with no time-out; a missing value counts as a failed start.
    const bool started = (co_await launched.wait()).value_or(false);
    if (!self)
        co_return;
    if (!started) {
        const QString error =
            QStringLiteral("Cannot start the core %1: %2").arg(m_corePath, process->errorString());
        // m_process and m_startPending are cleared only while they still belong to this start,
        // since a newer start may own them by now.
        if (m_process == process)
            m_process = nullptr;
        if (m_startGeneration == generation)
            m_startPending = false;
        killCore(process);
        throw CoreStartError(error.toStdString());
    }

    const auto connection = co_await m_connection.wait(timing::kCoreConnectTimeout.get());
    if (!self)
        co_return;
    if (!connection) {
        appLog(AppLogLevel::error, QStringLiteral("Core socket connection timeout"));
        // The child is killed only while it is still held; a shutdown in between has already taken
        // it and killed it.
        if (m_process == process) {
            m_process = nullptr;
            killCore(process);
        }
        if (m_startGeneration == generation)
            m_startPending = false;
        throw CoreStartError("Core socket connection timeout");
    }
}

QCoro::Task<bool> CoreService::shutdown()
{
    // The connection is dropped before every waiting call is ended with no answer; then new
    // connections are refused and running starts are invalidated.
    dropConnection();
    m_pending.endAll();
    m_startPending = false;
    ++m_startGeneration;
    // Taken now: a start that runs while the helper is asked must keep its own child.
    if (QProcess *process = m_process.data()) {
        m_process = nullptr;
        killCore(process);
    }
    const std::shared_ptr<HelperServiceClient> helper = m_helper;
    // The helper is asked to stop the core on every shutdown, even when the core was our own
    // child.
    co_await helper->stopCore();
    co_return true;
}

QCoro::Task<bool> CoreService::destroy()
{
    QPointer<CoreService> self(this);
    co_await shutdown();
    // The listener is closed only if the service still exists after the shutdown's await.
    if (self)
        m_server.close();
    co_return true;
}

CoreService &coreService()
{
    // Lives as long as the process; `destroy` closes it at exit.
    static CoreService *instance = new CoreService;
    return *instance;
}

} // namespace ovra
