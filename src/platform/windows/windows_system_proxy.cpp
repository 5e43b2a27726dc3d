// The "proxy" channel on Windows: the channel's arguments handed to the WinINet core.

#include "platform/system_proxy.h"

#include <QVariantList>
#include <QVariantMap>

#include "platform/platform_error.h"
#include "platform/windows/win_system_proxy.h"

namespace ovra {
namespace {

// Answers the proxy channel's method calls by name. StartProxy reads an integer "port" and a
// "bypassDomain" list from a map argument and passes them to win::startProxy. StopProxy returns
// win::stopProxy's answer. Any other name throws PlatformError.
class WindowsSystemProxy final : public SystemProxy
{
public:
    QVariant invokeMethod(const QString &method, const QVariant &arguments) override
    {
        if (method == QLatin1String("StartProxy")) {
            const QVariantMap map = arguments.toMap();
            bool ok = false;
            const int port = map.value(QStringLiteral("port")).toInt(&ok);
            // A missing or non-numeric port fails here, before the system proxy is touched; a
            // missing bypassDomain only gives an empty list.
            if (!ok)
                throw PlatformError("StartProxy: invalid port");
            std::vector<std::wstring> bypass;
            for (const QVariant &item : map.value(QStringLiteral("bypassDomain")).toList())
                bypass.push_back(item.toString().toStdWString());
            win::startProxy(port, bypass);
            // StartProxy answers true whenever win::startProxy returns without throwing.
            return true;
        }
        if (method == QLatin1String("StopProxy"))
            return win::stopProxy();
        throw PlatformError(QStringLiteral("No implementation found for method %1 on channel proxy")
                                .arg(method)
                                .toStdString());
    }
};

} // namespace

std::shared_ptr<SystemProxy> createPlatformSystemProxy()
{
    return std::make_shared<WindowsSystemProxy>();
}

} // namespace ovra
