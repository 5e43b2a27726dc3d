// There is no one system proxy setting on posix desktops: the requested setting is recorded in
// the state file "system_proxy.json".

#include "platform/system_proxy.h"

#include <QDateTime>
#include <QStringList>

#include "platform/platform_error.h"
#include "platform/posix/state_file.h"

namespace ovra {
namespace {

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
            state["server"] = "127.0.0.1:" + std::to_string(port);
            state["bypass"] = std::move(bypass);
        } else if (method == QLatin1String("StopProxy")) {
            state["enabled"] = false;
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
