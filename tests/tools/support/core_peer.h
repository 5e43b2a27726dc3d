#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

// The client's side of the core protocol, as small as the stand-in tests need: listens on a
// port the system picks, starts KorvenaCore with it, and collects the lines the core writes.

namespace ovra::test {

using json = nlohmann::ordered_json;

// Upper bound for anything the tests wait for; normally reached in milliseconds.
inline constexpr int kWaitMs = 10000;

class CorePeer : public QObject
{
    Q_OBJECT

public:
    CorePeer();
    ~CorePeer() override;

    quint16 port() const { return m_server.serverPort(); }

    // Starts the core with the extra environment; OVRA_TIME_SCALE is 0.01 unless given.
    bool start(const QMap<QString, QString> &environment = {});
    bool waitConnected(int ms = kWaitMs);
    int connections() const { return m_connections; }
    QProcess &process() { return m_process; }
    QTcpServer &server() { return m_server; }

    // Sends a request on the newest connection and answers its id. Lines are read from every
    // connection, as the client keeps reading an older one until the core closes it.
    QString send(const QString &method, const json &data = nullptr);
    // The answer to an id, once it has come.
    std::optional<json> waitAnswer(const QString &id, int ms = kWaitMs);
    // Sends a request and waits for its answer; a null object when none came.
    json call(const QString &method, const json &data = nullptr);
    // The data of the next event of the type not yet taken.
    std::optional<json> waitEvent(const QString &type, int ms = kWaitMs);
    std::vector<json> eventsOf(const QString &type) const;

    bool hasAnswer(const QString &id) const { return m_answers.count(id) > 0; }
    const std::vector<QByteArray> &rawLines() const { return m_rawLines; }
    int reads() const { return m_reads; }
    const QByteArray &received() const { return m_received; }
    bool waitFinished(int ms = kWaitMs);
    void closeConnection();

private:
    struct Reader
    {
        QByteArray buffer;
        bool afterCr = false;
    };

    void readAvailable(QTcpSocket *socket);
    void takeLine(const QByteArray &line);

    QTcpServer m_server;
    QProcess m_process;
    QPointer<QTcpSocket> m_socket;
    std::map<QTcpSocket *, Reader> m_readers;
    QByteArray m_received;
    int m_reads = 0;
    int m_connections = 0;
    int m_sequence = 0;
    std::vector<QByteArray> m_rawLines;
    std::map<QString, json> m_answers;
    std::vector<json> m_events;
    std::map<QString, std::size_t> m_eventsTaken;
};

} // namespace ovra::test
