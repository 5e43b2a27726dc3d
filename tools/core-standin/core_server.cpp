#include "core_server.h"

#include <cstdlib>
#include <iostream>

#include <QTimer>

#include <sys/resource.h>

namespace ovra::standin {
namespace {

// Some other type than the one documented for the answer.
json wronglyTyped(const json &data)
{
    // A string becomes a number, a boolean a string, an object an array and an array an object;
    // numbers and null fall through to the text below.
    if (data.is_string())
        return 12345;
    if (data.is_boolean())
        return "true";
    if (data.is_object())
        return json::array({"not", "an", "object"});
    if (data.is_array())
        return json::object({{"not", "a list"}});
    return "wrong type";
}

} // namespace

// The event sink calls m_link, which is declared before m_handlers and so is built first.
CoreServer::CoreServer(quint16 port, const FaultPlan &faults, QObject *parent)
    : QObject(parent)
    , m_faults(faults)
    , m_link(port, faults, this)
    , m_handlers(
          faults,
          [this](const std::string &type, const json &data) { m_link.sendEvent(type, data); }, this)
{
    connect(&m_link, &ClientLink::requestReceived, this, &CoreServer::onRequest);
    connect(&m_link, &ClientLink::connectFailed, this, [this](const QString &error) {
        std::cerr << "KorvenaCore: cannot connect: " << error.toStdString() << std::endl;
        // Exit code 1 only when no connection is left open, so a failed extra connection does not
        // end a core still serving one.
        if (m_link.openConnections() == 0)
            emit finished(1);
    });
    connect(&m_link, &ClientLink::connected, this, [this] {
        if (!m_faults.stderrText.empty())
            std::cerr << m_faults.stderrText << std::flush;
        // The flag stops a later connected signal, the extra connection's own included, from
        // scheduling yet another connection.
        if (m_faults.secondConnection && !m_secondOpened) {
            m_secondOpened = true;
            QTimer::singleShot(scaled(*m_faults.secondConnection), this, [this] { m_link.open(); });
        }
    });
    // The client closing every connection ends the core.
    connect(&m_link, &ClientLink::allClosed, this, [this] { emit finished(0); });
    connect(&m_handlers, &CoreHandlers::shutdownRequested, this,
            [this] { QTimer::singleShot(0, this, [this] { emit finished(0); }); });
    connect(&m_handlers, &CoreHandlers::crashRequested, this, [this] { crash("crash requested"); });
}

void CoreServer::start()
{
    if (m_faults.neverConnect)
        return;
    if (m_faults.connectDelay) {
        QTimer::singleShot(scaled(*m_faults.connectDelay), this, [this] { m_link.open(); });
        return;
    }
    m_link.open();
}

void CoreServer::onRequest(const QPointer<QTcpSocket> &connection, const Request &request)
{
    ++m_requests;
    // The count is raised first, so with a limit of 3 the fourth request aborts before it is
    // handled.
    if (m_faults.crashAfter && m_requests > *m_faults.crashAfter)
        crash("crash after the configured number of requests");
    if (m_faults.crashOn.contains(request.method))
        crash("crash on request");
    m_handlers.handle(request, [this, connection, request](const Answer &answer) {
        deliver(connection, request, answer);
    });
}

void CoreServer::deliver(const QPointer<QTcpSocket> &connection, const Request &request,
                         Answer answer)
{
    if (m_faults.droppedAnswers.contains(request.method))
        return;
    if (m_faults.wrongTypes.contains(request.method))
        answer.data = wronglyTyped(answer.data);
    const auto send = [this, connection, request, answer] {
        m_link.sendResult(connection, request.method, answer.data, request.id, answer.code);
    };
    if (const auto late = m_faults.lateAnswers.forMethod(request.method)) {
        QTimer::singleShot(scaled(*late), this, send);
        return;
    }
    send();
}

void CoreServer::crash(const char *reason)
{
    std::cerr << "KorvenaCore: " << reason << std::endl;
    // An abnormal end, without leaving a core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::abort();
}

} // namespace ovra::standin
