/*
 * Opens loopback TCP connections to the client, splits the bytes each one receives into lines,
 * parses each line into a request and hands it on with a guarded pointer to its connection.
 * Outgoing results and events go into a per-socket queue of pieces that pump drains, stopping on a
 * single-shot timer after any piece that carries a pause. The outbox and splitter maps are both
 * keyed by socket, filled in attach and cleared on disconnect, and presence in the outbox map is
 * what marks a socket as attached. The fault plan decides, per method, the extra lines, cut or
 * marked text, splitting and line end.
 */
#include "client_link.h"

#include <algorithm>

#include <QHostAddress>
#include <QTimer>

#include <iostream>

namespace ovra::standin {
namespace {

// Lines a careless core might write: nothing the client may take for an answer.
std::vector<QByteArray> junkLines(const std::string &method, const std::string &id)
{
    const QByteArray m = QByteArray::fromStdString(method);
    const QByteArray i = QByteArray::fromStdString(id);
    // Each line breaks one rule: empty, blank, not JSON, an array, an unknown method, a nonzero
    // code, a numeric id, no method, or a message event of an unknown type.
    return {
        "",
        "   ",
        "this is not json",
        "[1,2,3]",
        "{\"method\":\"noSuchMethod\",\"data\":1,\"id\":\"" + i + "\",\"code\":0}",
        "{\"method\":\"" + m + "\",\"data\":1,\"id\":\"" + i + "\",\"code\":1}",
        "{\"method\":\"" + m + "\",\"data\":1,\"id\":5,\"code\":0}",
        "{\"data\":1,\"id\":\"" + i + "\"}",
        "{\"method\":\"message\",\"data\":{\"type\":\"nonsense\",\"data\":1},\"id\":\"\"}",
    };
}

} // namespace

ClientLink::ClientLink(quint16 port, const FaultPlan &faults, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_faults(faults)
{}

void ClientLink::open()
{
    auto *socket = new QTcpSocket(this);
    // A socket is attached only once connected; low delay turns off send coalescing, so small
    // split pieces leave promptly.
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        attach(socket);
        emit connected();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
        // Errors on an attached socket are left to the disconnected handler; only a failed connect
        // is reported and freed here.
        if (!m_outboxes.count(socket)) {
            emit connectFailed(socket->errorString());
            socket->deleteLater();
        }
    });
    socket->connectToHost(QHostAddress::LocalHost, m_port);
}

void ClientLink::attach(QTcpSocket *socket)
{
    m_outboxes[socket] = Outbox{};
    m_splitters[socket] = LineSplitter{};
    // Each new connection takes over as the event target; being a QPointer, it turns null when its
    // socket is deleted.
    m_newest = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // Bytes still buffered and a last unterminated line are handled before the maps are
        // erased, because readFrom and the splitter need those entries.
        readFrom(socket);
        if (auto rest = m_splitters[socket].finish())
            handleLine(socket, *rest);
        m_outboxes.erase(socket);
        m_splitters.erase(socket);
        socket->deleteLater();
        if (m_outboxes.empty())
            emit allClosed();
    });
}

void ClientLink::readFrom(QTcpSocket *socket)
{
    auto splitter = m_splitters.find(socket);
    if (splitter == m_splitters.end())
        return;
    for (const QByteArray &line : splitter->second.feed(socket->readAll()))
        handleLine(socket, line);
}

void ClientLink::handleLine(QTcpSocket *socket, const QByteArray &line)
{
    if (line.trimmed().isEmpty())
        return;
    std::string error;
    auto request = parseRequest(line, error);
    if (!request) {
        std::cerr << "KorvenaCore: dropped a request line: " << error << std::endl;
        return;
    }
    // The guarded pointer lets sendResult notice that the connection closed before the answer was
    // ready.
    emit requestReceived(QPointer<QTcpSocket>(socket), *request);
}

QByteArray ClientLink::lineEnd() const
{
    switch (m_faults.lineEnd) {
    case LineEnd::crlf:
        return "\r\n";
    case LineEnd::cr:
        return "\r";
    case LineEnd::lf:
        break;
    }
    return "\n";
}

QByteArray ClientLink::faultyLine(const std::string &method, const json &message) const
{
    if (m_faults.malformedAnswers.contains(method)) {
        const QByteArray whole = encode(message);
        // Only the first half is sent, e.g. 40 bytes become 20, and never fewer than 1 byte.
        return whole.left(std::max<qsizetype>(1, whole.size() / 2));
    }
    if (m_faults.invalidUtf8.contains(method)) {
        json marked = message;
        marked["note"] = "@@bad@@";
        QByteArray text = encode(marked);
        // A lone continuation byte, a truncated sequence and a byte that never occurs in UTF-8.
        text.replace("@@bad@@", QByteArray("\x80 \xc3 \xff", 5));
        return text;
    }
    return encode(message);
}

void ClientLink::sendResult(const QPointer<QTcpSocket> &connection, const std::string &method,
                            const json &data, const std::string &id, int code)
{
    if (!connection || !m_outboxes.count(connection.data()))
        return;
    QTcpSocket *socket = connection.data();
    if (m_faults.junkBefore.contains(method)) {
        for (const QByteArray &junk : junkLines(method, id))
            enqueue(socket, {junk + lineEnd()});
    }
    // The line end is added after the fault, so even a cut answer ends its line.
    const QByteArray line = faultyLine(method, makeResult(method, data, id, code)) + lineEnd();
    if (!m_faults.splitAnswers.contains(method)) {
        enqueue(socket, {line});
        return;
    }
    // Pieces of 1 to 7 bytes with a pause after each, so that they arrive as separate reads
    // and cut through multi-byte characters.
    const Millis pause = scaled(Millis(5));
    qsizetype at = 0;
    int step = 0;
    while (at < line.size()) {
        // The sizes cycle 1, 4, 7, 3, 6, 2, 5 and repeat; mid clips the last piece to what is
        // left, and every piece, the last included, pauses.
        const qsizetype size = 1 + (step++ * 3) % 7;
        enqueue(socket, {line.mid(at, size), pause});
        at += size;
    }
}

void ClientLink::sendEvent(const std::string &type, const json &data)
{
    // Events go only to the newest connection and are dropped when it is gone.
    if (!m_newest || !m_outboxes.count(m_newest.data()))
        return;
    enqueue(m_newest.data(), {encode(makeEvent(type, data)) + lineEnd()});
}

void ClientLink::sendEventNow(const std::string &type, const json &data)
{
    if (!m_newest || !m_outboxes.count(m_newest.data()))
        return;
    // This skips the outbox, so it can overtake pieces still queued there, and blocks for up to
    // 1000 ms.
    m_newest->write(encode(makeEvent(type, data)) + lineEnd());
    m_newest->flush();
    m_newest->waitForBytesWritten(1000);
}

void ClientLink::enqueue(QTcpSocket *socket, Piece piece)
{
    auto &outbox = m_outboxes[socket];
    outbox.pieces.push_back(std::move(piece));
    // While a pump waits on its timer, a new piece just joins the queue and leaves in order when
    // the timer fires.
    if (!outbox.pumping)
        pump(QPointer<QTcpSocket>(socket));
}

void ClientLink::pump(QPointer<QTcpSocket> socket)
{
    // A timer can fire after the socket was deleted or detached; both cases end the pump here.
    if (!socket)
        return;
    auto found = m_outboxes.find(socket.data());
    if (found == m_outboxes.end())
        return;
    Outbox &outbox = found->second;
    outbox.pumping = true;
    while (!outbox.pieces.empty()) {
        Piece piece = std::move(outbox.pieces.front());
        outbox.pieces.pop_front();
        socket->write(piece.bytes);
        if (piece.pauseAfter.count() > 0) {
            // Flushing before the pause makes each piece its own read on the other side; pumping
            // stays true until the queue is empty.
            socket->flush();
            QTimer::singleShot(piece.pauseAfter, this, [this, socket] { pump(socket); });
            return;
        }
    }
    outbox.pumping = false;
}

} // namespace ovra::standin
