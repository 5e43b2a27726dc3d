#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

#include <QPointer>
#include <QProcess>
#include <QTcpServer>

// moc cannot parse the standard <concepts> header that the records pull in; it needs none of
// these to read the class below.
#ifndef Q_MOC_RUN
#include "core/core_connection.h"
#include "core/core_event_manager.h"
#include "core/core_handler_interface.h"
#include "core/helper_service_client.h"
#include "core/one_shot.h"
#include "core/pending_calls.h"
#endif

// The link to the proxy core: a loopback listener opened at creation, the core started as a
// child process (or by the helper service) with the listener's port as its argument, the one
// connection the core opens back, requests matched to their answers by id, and the core's events
// handed to the event manager.
//
// A connection is accepted only from loopback and only while a core start is pending: from the
// moment the child is spawned or the helper is asked until the first connection (or the connect
// time-out when the helper started the core). Any other connection is closed at once and logged.
// The crash event raised for a connection's end belongs to that connection: the end of one that
// a newer connection has replaced is only logged, so it cannot tear down the current link.

namespace ovra {

// `start` failed: the core executable did not start, or it did not connect in time.
class CoreStartError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What ends the program when the link cannot work at all (no listener, no geodata): by default
// an error log line and exit code 0. Tests replace it; when it returns, the failing operation
// throws CoreStartError instead.
using CoreFatalHandler = std::function<void(const QString &reason)>;
CoreFatalHandler setCoreFatalHandler(CoreFatalHandler handler);
void coreFatal(const QString &reason);

class CoreService : public QObject, public CoreHandlerInterface
{
    Q_OBJECT

public:
    explicit CoreService(CoreEventManager &events = coreEventManager(), QObject *parent = nullptr);
    ~CoreService() override;

    // The core executable: KorvenaCore with the platform's executable extension, beside the
    // application executable, unless set otherwise.
    static QString defaultCorePath();
    QString corePath() const { return m_corePath; }
    void setCorePath(const QString &path) { m_corePath = path; }

    // The helper service used to start the core with administrator rights (none by default).
    void setHelperService(std::shared_ptr<HelperServiceClient> helper);

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // A core connection is attached.
    bool isCompleted() const { return m_connection.isCompleted(); }
    bool isStartPending() const { return m_startPending; }
    std::size_t pendingCallCount() const { return m_pending.size(); }
    // The child process the link started and holds, 0 when none.
    qint64 coreProcessId() const { return m_process ? m_process->processId() : 0; }

    // Starts the core and gives "" once it has connected (or the helper has started it).
    QCoro::Task<QString> preload();
    // Starts the core: through the helper service when it runs, else as a child process, whose
    // connection it then waits for (at most the connect time-out).
    QCoro::Task<> start();
    // Drops the connection, answers every waiting call with nothing, kills the child process
    // and asks the helper service to stop the core. Always true.
    QCoro::Task<bool> shutdown();
    // Shutdown, then the listener is closed.
    QCoro::Task<bool> destroy();

    // Registers and sends one request on the attached connection and waits for the answer.
    QCoro::Task<CoreReply> invoke(ActionMethod method, Json data,
                                  std::optional<timing::Millis> timeout);
    // Writes the line once a connection is attached.
    void sendMessage(const QByteArray &line);
    // Routes one result: an event to the event manager, an answer to its waiting call.
    void handleResult(ActionResult result);

    QCoro::Task<CoreReply> _invoke(ActionMethod method, Json data = nullptr,
                                   std::optional<timing::Millis> timeout = std::nullopt) override;

signals:
    // A core connection was accepted and attached.
    void connectionAttached();
    // A connection was refused (not loopback, or no start pending).
    void connectionRefused();

private:
    void listen();
    void acceptConnections();
    void attach(QTcpSocket *socket);
    void dropConnection();
    void handleLine(QByteArrayView line);
    void raiseCrash(CoreConnection *connection);
    QProcess *spawnCore(const QString &arg);
    void killCore(QProcess *process);

    CoreEventManager &m_events;
    std::shared_ptr<HelperServiceClient> m_helper;
    QString m_corePath;
    QTcpServer m_server;
    OneShot<QPointer<CoreConnection>> m_connection;
    PendingCalls m_pending;
    QPointer<QProcess> m_process;
    bool m_startPending = false;
    quint64 m_startGeneration = 0;
};

// The process-wide core link, created (and its listener opened) at first use.
CoreService &coreService();

} // namespace ovra
