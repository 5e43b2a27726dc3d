#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>

#include "common/app_log.h"
#include "core/core_event_manager.h"
#include "core/helper_service_client.h"
#include "model/record.h"

namespace ovra::test {

// An in-process core for link tests. It poses as the helper service: asked to start the core,
// it connects to the link's port and then answers requests by script. Each start opens a new
// connection; requests are answered on the connection they came from.
class ScriptedCore : public QObject, public HelperServiceClient
{
public:
    struct Script
    {
        Json data;
        int code = 0;
        bool silent = false;
        int delayMs = 0; // real milliseconds
    };

    explicit ScriptedCore(QObject *parent = nullptr);
    ~ScriptedCore() override;

    QCoro::Task<bool> ping() override;
    QCoro::Task<bool> startCore(QString path, QString arg) override;
    QCoro::Task<bool> stopCore() override;

    // Answers for a method; methods without a script answer null (which no typed call takes).
    void answer(const QString &method, Json data, int code = 0);
    void silence(const QString &method);
    void answerLate(const QString &method, Json data, int delayMs);
    // Answers every request with whatever the function gives (nothing: no answer).
    void answerWith(std::function<std::optional<Json>(const Json &request)> fn);

    // Writes raw bytes on the newest connection.
    void sendRaw(const QByteArray &bytes);
    void sendEvent(const QString &type, const Json &data);
    // Closes the newest connection (or the one at the index).
    void closeConnection(int index = -1);

    bool helperRunning = true;
    // The helper answers its ping but fails to start the core.
    bool startFails = false;
    // The helper reports the core started, but the core never connects.
    bool neverConnects = false;
    int startRequests = 0;
    int stopRequests = 0;
    QList<Json> requests;
    QStringList methods() const;
    int connectionCount() const { return int(m_sockets.size()); }
    int openConnections() const;

private:
    void handleLine(QTcpSocket *socket, const QByteArray &line);
    void reply(QPointer<QTcpSocket> socket, const Json &request, const Script &script);

    std::vector<QPointer<QTcpSocket>> m_sockets;
    std::map<QTcpSocket *, QByteArray> m_buffers;
    std::map<QString, Script> m_scripts;
    std::function<std::optional<Json>(const Json &)> m_answerWith;
};

// Collects the application log lines while alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines;
    int count(const QString &part) const;

private:
    AppLogSink m_previous;
};

// Records every event a listener gets, as "<type>:<text>" (the payload, provider name, crash
// message, delay "<name>=<value>" or connection id).
class RecordingListener : public CoreEventListener
{
public:
    explicit RecordingListener(CoreEventManager &manager);
    ~RecordingListener() override;

    void onLog(const Log &log) override;
    void onDelay(const Delay &delay) override;
    void onRequest(const TrackerInfo &connection) override;
    void onLoaded(const QString &providerName) override;
    void onCrash(const QString &message) override;

    QStringList events;
    int count(const QString &prefix) const;

private:
    CoreEventManager &m_manager;
};

} // namespace ovra::test
