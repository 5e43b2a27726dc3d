#pragma once

#include <memory>

#include <QString>
#include <QVariant>

namespace ovra {

// The native side of the "proxy" plug-in channel, which sets and clears the current user's
// system proxy:
//   "StartProxy" with a map {"port": integer, "bypassDomain": list of texts}
//   "StopProxy" with no arguments
// each answering a boolean (or no value). An unknown method or a native failure throws
// PlatformError.
class SystemProxy
{
public:
    virtual ~SystemProxy() = default;
    virtual QVariant invokeMethod(const QString &method, const QVariant &arguments) = 0;
};

// The process-wide native side: the platform's own unless another was installed.
std::shared_ptr<SystemProxy> systemProxy();
void setSystemProxy(std::shared_ptr<SystemProxy> instance);

// Implemented per platform.
std::shared_ptr<SystemProxy> createPlatformSystemProxy();

} // namespace ovra
