/*
 * Plays the client's side of a line-based JSON protocol against a spawned core process. The
 * constructor listens on a localhost port the system picks, and start() passes that port as the
 * core's only argument. Each accepted connection gets its own Reader, which splits the incoming
 * bytes into lines. takeLine() records every raw line, then files each valid result either as an
 * answer keyed by its id or, when the id is empty, as an event. send() writes only on the newest
 * connection, and the wait methods spin the event loop through QTest::qWaitFor, so new lines are
 * read only while a test waits.
 */
#include "core_peer.h"

#include <set>

#include <QHostAddress>
#include <QProcessEnvironment>
#include <QTest>

#include "support/test_support.h"

namespace ovra::test {
namespace {

// Exact, case-sensitive lookup in a fixed set of method names; a result line naming any other
// method is ignored.
bool isActionMethod(const std::string &name)
{
    static const std::set<std::string> names{"message",
                                             "initClash",
                                             "getIsInit",
                                             "forceGc",
                                             "shutdown",
                                             "validateConfig",
                                             "updateConfig",
                                             "getConfig",
                                             "getProxies",
                                             "changeProxy",
                                             "getTraffic",
                                             "getTotalTraffic",
                                             "resetTraffic",
                                             "asyncTestDelay",
                                             "getConnections",
                                             "closeConnections",
                                             "resetConnections",
                                             "closeConnection",
                                             "getExternalProviders",
                                             "getExternalProvider",
                                             "updateGeoData",
                                             "updateExternalProvider",
                                             "sideLoadExternalProvider",
                                             "startLog",
                                             "stopLog",
                                             "startListener",
                                             "stopListener",
                                             "getCountryCode",
                                             "getMemory",
                                             "crash",
                                             "setupConfig",
                                             "deleteFile",
                                             "setState",
                                             "startTun",
                                             "stopTun",
                                             "getRunTime",
                                             "updateDns",
                                             "getAndroidVpnOptions",
                                             "getCurrentProfileName"};
    return names.count(name) > 0;
}

// The client's reading rules for a result line.
bool isValidResult(const json &message)
{
    if (!message.is_object())
        return false;
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string() || !isActionMethod(*method))
        return false;
    const auto code = message.find("code");
    // An absent or null code passes, as do 0 and -1; a line with code 1, for example, is dropped
    // as if it never came.
    if (code != message.end() && !code->is_null() && *code != 0 && *code != -1)
        return false;
    const auto id = message.find("id");
    // An empty id still passes here; takeLine treats such a line as an event.
    return id != message.end() && id->is_string();
}

} // namespace

CorePeer::CorePeer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // The newest connection is the one the tests talk to.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_socket = socket;
            ++m_connections;
            // Each socket gets its own buffer, so a half line on an old connection is never joined
            // with bytes from a newer one.
            m_readers[socket] = {};
            connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket] { readAvailable(socket); });
        }
    });
}

CorePeer::~CorePeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // A core still running when the peer is destroyed is killed and given at most kWaitMs to
        // end.
        m_process.waitForFinished(kWaitMs);
    }
}

bool CorePeer::start(const QMap<QString, QString> &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This is inserted before the caller's map, so a caller's own OVRA_TIME_SCALE replaces it;
    // answerFaults passes 1 for its split case.
    env.insert("OVRA_TIME_SCALE", "0.01");
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(binDir() + "/KorvenaCore", {QString::number(port())});
    // Success means only that the process launched; the connection is awaited separately by
    // waitConnected.
    return m_process.waitForStarted(kWaitMs);
}

bool CorePeer::waitConnected(int ms)
{
    // QPointer becomes null when the socket is destroyed, so this reports a connection that is
    // still held, not merely one that was ever made.
    return QTest::qWaitFor([this] { return !m_socket.isNull(); }, ms);
}

QString CorePeer::send(const QString &method, const json &data)
{
    // The id is the method plus a per-peer counter; if getMemory is the third request, its id is
    // "getMemory#3". An id is never empty, so an answer is never mistaken for an event.
    const QString id = method + "#" + QString::number(++m_sequence);
    json request = json::object();
    request["method"] = method.toStdString();
    request["data"] = data;
    request["id"] = id.toStdString();
    // With no connection nothing is written, but the id is still returned, so a later waitAnswer
    // simply times out.
    if (m_socket) {
        m_socket->write(QByteArray::fromStdString(request.dump()) + "\n");
        // Out now: a test may block on the process next, without running the event loop.
        m_socket->flush();
    }
    return id;
}

std::optional<json> CorePeer::waitAnswer(const QString &id, int ms)
{
    if (!QTest::qWaitFor([&] { return m_answers.count(id) > 0; }, ms))
        return std::nullopt;
    // Answers are kept, not consumed, so the same id can be waited on again.
    return m_answers.at(id);
}

json CorePeer::call(const QString &method, const json &data)
{
    const auto answer = waitAnswer(send(method, data));
    // A timeout becomes JSON null, which callers tell apart from an answer with is_object().
    return answer ? *answer : json(nullptr);
}

std::optional<json> CorePeer::waitEvent(const QString &type, int ms)
{
    // The counter is kept per type and starts at zero on first use. It advances only when an event
    // is returned, so each event is handed out once, in arrival order.
    std::size_t &taken = m_eventsTaken[type];
    const bool arrived = QTest::qWaitFor([&] { return eventsOf(type).size() > taken; }, ms);
    if (!arrived)
        return std::nullopt;
    // The index counts only events of this type. After two log events have been taken, for
    // example, this returns the third.
    return eventsOf(type).at(taken++);
}

std::vector<json> CorePeer::eventsOf(const QString &type) const
{
    std::vector<json> out;
    for (const auto &event : m_events) {
        // m_events holds the data of lines with an empty id, so each entry is expected to carry
        // its own type and data fields; a missing data field yields null.
        if (event.value("type", "") == type.toStdString())
            out.push_back(event.value("data", json()));
    }
    return out;
}

bool CorePeer::waitFinished(int ms)
{
    // A process that has already ended counts as finished at once, because waitForFinished returns
    // false when nothing is running.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
}

void CorePeer::closeConnection()
{
    // Only the newest connection is closed; older sockets stay open and are still read.
    if (m_socket)
        m_socket->disconnectFromHost();
}

void CorePeer::readAvailable(QTcpSocket *socket)
{
    Reader &reader = m_readers[socket];
    const QByteArray bytes = socket->readAll();
    // m_reads counts readyRead deliveries, which lets a test see an answer arrive in pieces;
    // m_received keeps the bytes from every connection.
    ++m_reads;
    m_received += bytes;
    // CR, LF and CR LF each end one line. A CR sets afterCr, so an LF right after it is skipped,
    // even when it comes in the next read. For example, "a\r\nb\n" gives the lines "a" and "b".
    for (const char c : bytes) {
        if (reader.afterCr) {
            reader.afterCr = false;
            if (c == '\n')
                continue;
        }
        if (c == '\n' || c == '\r') {
            // Empty lines are passed on too, so rawLines counts blank lines.
            takeLine(reader.buffer);
            reader.buffer.clear();
            reader.afterCr = c == '\r';
            continue;
        }
        reader.buffer.append(c);
    }
}

void CorePeer::takeLine(const QByteArray &line)
{
    m_rawLines.push_back(line);
    const QByteArray text = line.trimmed();
    // The parse runs without exceptions: broken JSON becomes a discarded value instead of
    // throwing.
    const json message = json::parse(text.begin(), text.end(), nullptr, false);
    // The raw line was recorded before this check, so ignored lines still appear in rawLines.
    if (message.is_discarded() || !isValidResult(message))
        return;
    const QString id = QString::fromStdString(message["id"].get<std::string>());
    // An empty id marks an event, whose data is queued. For any other id only the first answer is
    // kept, and a later duplicate is ignored.
    if (id.isEmpty())
        m_events.push_back(message.value("data", json()));
    else if (!m_answers.count(id))
        m_answers[id] = message;
}

} // namespace ovra::test
