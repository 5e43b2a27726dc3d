#pragma once

#include <deque>
#include <map>

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include "faults.h"
#include "protocol.h"

// The connections to the client: the stand-in opens them to the given loopback port, reads
// requests line by line and writes results and events. Writes go through a per-connection
// outbox, so that an answer written in delayed pieces never interleaves with the next one; the
// write faults of the plan (junk, cut, split and invalid UTF-8 lines, line ends) apply here.

namespace ovra::standin {

class ClientLink : public QObject
{
    Q_OBJECT

public:
    ClientLink(quint16 port, const FaultPlan &faults, QObject *parent = nullptr);

    // Opens one more connection; the newest one receives the events.
    void open();

    void sendResult(const QPointer<QTcpSocket> &connection, const std::string &method,
                    const json &data, const std::string &id, int code);
    void sendEvent(const std::string &type, const json &data);

    // Writes an event straight to the newest connection and waits until it has left, for the
    // moments right before the process ends.
    void sendEventNow(const std::string &type, const json &data);

    int openConnections() const { return static_cast<int>(m_outboxes.size()); }

signals:
    void requestReceived(QPointer<QTcpSocket> connection, ovra::standin::Request request);
    void connected();
    void connectFailed(QString error);
    void allClosed();

private:
    struct Piece
    {
        QByteArray bytes;
        Millis pauseAfter{0};
    };
    struct Outbox
    {
        std::deque<Piece> pieces;
        bool pumping = false;
    };

    void attach(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void handleLine(QTcpSocket *socket, const QByteArray &line);
    void enqueue(QTcpSocket *socket, Piece piece);
    void pump(QPointer<QTcpSocket> socket);
    QByteArray lineEnd() const;
    QByteArray faultyLine(const std::string &method, const json &message) const;

    quint16 m_port;
    FaultPlan m_faults;
    QPointer<QTcpSocket> m_newest;
    std::map<QTcpSocket *, Outbox> m_outboxes;
    std::map<QTcpSocket *, LineSplitter> m_splitters;
};

} // namespace ovra::standin
