// There is no one system proxy setting on posix desktops: the requested setting is recorded in
// the state file "system_proxy.json". "ownPort" remembers the port the program last set, across
// runs, so that "StopProxy" clears only a setting that still points at our own mixed port and
// leaves one that another program (or the user) made alone.

#include "platform/system_proxy.h"

#include <QDateTime>
#include <QStringList>

#include "platform/platform_error.h"
#include "platform/posix/state_file.h"

namespace ovra {
namespace {

std::string serverOf(int port)
{
    return "127.0.0.1:" + std::to_string(port);
}

bool pointsAtOwnPort(const nlohmann::ordered_json &state)
{
    const auto enabled = state.find("enabled");
    const auto server = state.find("server");
    const auto own = state.find("ownPort");
    if (enabled == state.end() || !enabled->is_boolean() || !enabled->get<bool>() ||
        server == state.end() || !server->is_string() || own == state.end() ||
        !own->is_number_integer())
        return false;
    return server->get<std::string>() == serverOf(own->get<int>());
}

class PosixSystemProxy final : public SystemProxy
{
public:
    QVariant invokeMethod(const QString &method, const QVariant &arguments) override
    {
        nlohmann::ordered_json state = nlohmann::ordered_json::object();
        if (method == QLatin1String("StartProxy")) {
            const QVariantMap map = arguments.toMap();
            bool ok = false;
            const int port = map.value(QStringLiteral("port")).toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                throw PlatformError("StartProxy: invalid port");
            nlohmann::ordered_json bypass = nlohmann::ordered_json::array();
            for (const QVariant &item : map.value(QStringLiteral("bypassDomain")).toList())
                bypass.push_back(item.toString().toStdString());
            state["enabled"] = true;
            state["server"] = serverOf(port);
            state["bypass"] = std::move(bypass);
            state["ownPort"] = port;
        } else if (method == QLatin1String("StopProxy")) {
            const auto current = posix::readStateFile(QStringLiteral("system_proxy"));
            if (!pointsAtOwnPort(current))
                return false;
            state["enabled"] = false;
            state["ownPort"] = current["ownPort"];
        } else {
            throw PlatformError(
                QStringLiteral("No implementation found for method %1 on channel proxy")
                    .arg(method)
                    .toStdString());
        }
        state["changedAt"] = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
        posix::writeStateFile(QStringLiteral("system_proxy"), state);
        return true;
    }
};

} // namespace

std::shared_ptr<SystemProxy> createPlatformSystemProxy()
{
    return std::make_shared<PosixSystemProxy>();
}

} // namespace ovra
