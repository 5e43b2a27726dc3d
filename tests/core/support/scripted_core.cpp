/*
 * Implements the test doubles declared in the header. `ScriptedCore::startCore` opens a TCP
 * connection to the port passed as `arg`. It then splits incoming bytes into newline-ended JSON
 * requests and answers each one on the socket it came from, using the `answerWith` function when
 * one is set and the per-method script otherwise. Replies echo the request's method and id.
 * `LogCapture` swaps the app log sink for its lifetime, and `RecordingListener` registers with the
 * manager on construction and unregisters on destruction, so the manager must outlive it.
 */
#include "core/support/scripted_core.h"

#include <QHostAddress>
#include <QTimer>

namespace ovra::test {

ScriptedCore::ScriptedCore(QObject *parent)
    : QObject(parent)
{}

ScriptedCore::~ScriptedCore()
{
    // Sockets are parented to this object but deleted here. A `QPointer` that is already null
    // yields a null delete, which does nothing.
    for (const auto &socket : m_sockets)
        delete socket.data();
}

QCoro::Task<bool> ScriptedCore::ping()
{
    co_return helperRunning;
}

QCoro::Task<bool> ScriptedCore::startCore(QString, QString arg)
{
    // Counted before any check, so refused starts are counted too.
    ++startRequests;
    // A stopped helper or `startFails` refuses before `neverConnects` is looked at.
    if (!helperRunning || startFails)
        co_return false;
    if (neverConnects)
        co_return true;
    auto *socket = new QTcpSocket(this);
    m_sockets.emplace_back(socket);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // The per-socket buffer keeps a partial line between reads. For example, reading "a\nb"
        // handles "a" and leaves "b" waiting for its '\n'.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            handleLine(socket, line);
        }
    });
    // `arg` carries the port as text; `toUShort` gives 0 when it is not a number.
    socket->connectToHost(QHostAddress::LocalHost, arg.toUShort());
    co_return true;
}

QCoro::Task<bool> ScriptedCore::stopCore()
{
    ++stopRequests;
    // Stopping closes no socket; it only reports whether the helper is running.
    co_return helperRunning;
}

void ScriptedCore::answer(const QString &method, Json data, int code)
{
    // This replaces any earlier script for the method, including a silence or a delay.
    m_scripts[method] = Script{std::move(data), code};
}

void ScriptedCore::silence(const QString &method)
{
    m_scripts[method] = Script{nullptr, 0, true};
}

void ScriptedCore::answerLate(const QString &method, Json data, int delayMs)
{
    m_scripts[method] = Script{std::move(data), 0, false, delayMs};
}

void ScriptedCore::answerWith(std::function<std::optional<Json>(const Json &)> fn)
{
    m_answerWith = std::move(fn);
}

void ScriptedCore::handleLine(QTcpSocket *socket, const QByteArray &line)
{
    // Parsing without exceptions marks a malformed line as discarded. Such a line is dropped and
    // not recorded in `requests`.
    const Json request = Json::parse(line.toStdString(), nullptr, false);
    if (request.is_discarded())
        return;
    requests.push_back(request);
    // A set function overrides every script. When it returns nothing, no reply is sent; when it
    // returns data, the reply has code 0.
    if (m_answerWith) {
        if (const auto data = m_answerWith(request))
            reply(socket, request, Script{*data});
        return;
    }
    const QString method = QString::fromStdString(request.value("method", std::string()));
    const auto it = m_scripts.find(method);
    // An unscripted method gets the default script and is answered at once with null data and code
    // 0.
    const Script script = it == m_scripts.end() ? Script{} : it->second;
    if (script.silent)
        return;
    if (script.delayMs > 0) {
        // The `QPointer` lets a socket closed during the delay turn into a null, which `reply`
        // then skips.
        QTimer::singleShot(script.delayMs, this,
                           [this, s = QPointer<QTcpSocket>(socket), request, script] {
                               reply(s, request, script);
                           });
        return;
    }
    reply(socket, request, script);
}

void ScriptedCore::reply(QPointer<QTcpSocket> socket, const Json &request, const Script &script)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    Json result = Json::object();
    // A request without a method or id gets null echoed back in that field.
    result["method"] = request.value("method", Json());
    result["data"] = script.data;
    result["id"] = request.value("id", Json());
    result["code"] = script.code;
    socket->write(QByteArray::fromStdString(result.dump()) + '\n');
}

void ScriptedCore::sendRaw(const QByteArray &bytes)
{
    if (!m_sockets.empty() && m_sockets.back())
        m_sockets.back()->write(bytes);
}

void ScriptedCore::sendEvent(const QString &type, const Json &data)
{
    Json event = Json::object();
    event["type"] = type.toStdString();
    event["data"] = data;
    Json result = Json::object();
    result["method"] = "message";
    result["data"] = event;
    // Events travel as a "message" reply with an empty id, whose data holds the type and the data.
    result["id"] = "";
    sendRaw(QByteArray::fromStdString(result.dump()) + '\n');
}

void ScriptedCore::closeConnection(int index)
{
    if (m_sockets.empty())
        return;
    // A negative index means the newest connection. An index past the end, or a socket already
    // destroyed, is ignored.
    const std::size_t at = index < 0 ? m_sockets.size() - 1 : std::size_t(index);
    if (at < m_sockets.size() && m_sockets[at])
        m_sockets[at]->disconnectFromHost();
}

QStringList ScriptedCore::methods() const
{
    QStringList out;
    for (const Json &request : requests)
        out << QString::fromStdString(request.value("method", std::string()));
    return out;
}

int ScriptedCore::openConnections() const
{
    int open = 0;
    for (const auto &socket : m_sockets)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

LogCapture::LogCapture()
{
    // The new sink ignores the level and keeps the previous sink, which the destructor puts back.
    m_previous = setAppLogSink([this](AppLogLevel, const QString &line) { lines << line; });
}

LogCapture::~LogCapture()
{
    setAppLogSink(std::move(m_previous));
}

int LogCapture::count(const QString &part) const
{
    int n = 0;
    for (const QString &line : lines)
        if (line.contains(part))
            ++n;
    return n;
}

RecordingListener::RecordingListener(CoreEventManager &manager)
    : m_manager(manager)
{
    m_manager.addListener(this);
}

RecordingListener::~RecordingListener()
{
    m_manager.removeListener(this);
}

void RecordingListener::onLog(const Log &log)
{
    events << QStringLiteral("log:") + log.payload;
}

void RecordingListener::onDelay(const Delay &delay)
{
    // An absent delay value is written as "null", so a row reads "delay:p=88" or "delay:p=null".
    events << QStringLiteral("delay:%1=%2")
                  .arg(delay.name,
                       delay.value ? QString::number(*delay.value) : QStringLiteral("null"));
}

void RecordingListener::onRequest(const TrackerInfo &connection)
{
    events << QStringLiteral("request:") + connection.id;
}

void RecordingListener::onLoaded(const QString &providerName)
{
    events << QStringLiteral("loaded:") + providerName;
}

void RecordingListener::onCrash(const QString &message)
{
    events << QStringLiteral("crash:") + message;
}

int RecordingListener::count(const QString &prefix) const
{
    int n = 0;
    for (const QString &event : events)
        if (event.startsWith(prefix))
            ++n;
    return n;
}

} // namespace ovra::test
