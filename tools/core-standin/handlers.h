#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QNetworkAccessManager>
#include <QObject>

#include "activity.h"
#include "core_state.h"
#include "faults.h"
#include "protocol.h"

// The stand-in core's answer to every request method. Each handler answers through its reply,
// at once or later; texts are error texts ("" for success) where the client expects them.

namespace ovra::standin {

struct Answer
{
    json data;
    int code = 0;
};
using Reply = std::function<void(const Answer &)>;
using EventSink = std::function<void(const std::string &type, const json &data)>;

class CoreHandlers : public QObject
{
    Q_OBJECT

public:
    CoreHandlers(const FaultPlan &faults, EventSink events, QObject *parent = nullptr);

    void handle(const Request &request, const Reply &reply);

signals:
    // After the answer to "shutdown" has been handed over.
    void shutdownRequested();
    // "crash": the process is to end abnormally without an answer.
    void crashRequested();

private:
    using Handler = std::function<void(const json &data, const Reply &reply)>;

    void addCoreHandlers();
    void addRuntimeHandlers();
    void addProviderHandlers();

    std::string setupConfig(const json &params);
    void testDelay(const json &params, const Reply &reply);
    void updateProvider(const std::string &name, const Reply &reply);
    std::string sideLoadProvider(const json &params);
    void providerLoaded(const std::string &name);
    void log(const std::string &level, const std::string &payload);
    void followMode();

    FaultPlan m_faults;
    EventSink m_events;
    CoreState m_state;
    Activity m_activity;
    QNetworkAccessManager m_network;
    bool m_logging = false;
    std::map<std::string, Handler> m_handlers;
};

// Request data that the client sends as JSON text; an object is taken as it is.
std::optional<json> jsonText(const json &data);

} // namespace ovra::standin
