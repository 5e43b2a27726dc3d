#pragma once

#include <memory>
#include <optional>

#include <QStringList>

namespace ovra {

// The program's side of the "proxy" plug-in (not the proxy record of the core's groups).
class ProxyPlatform
{
public:
    virtual ~ProxyPlatform() = default;
    virtual std::optional<bool> startProxy(int port, const QStringList &bypassDomain) = 0;
    virtual std::optional<bool> stopProxy() = 0;
};

// Talks to the native side over the channel "proxy": "StartProxy" with {"port", "bypassDomain"}
// and "StopProxy". Errors of the native side reach the caller.
class MethodChannelProxy : public ProxyPlatform
{
public:
    std::optional<bool> startProxy(int port, const QStringList &bypassDomain) override;
    std::optional<bool> stopProxy() override;
};

// The facade the system-proxy manager and the exit path call.
class ProxyPlugin
{
public:
    std::optional<bool> startProxy(int port, const QStringList &bypassDomain);
    std::optional<bool> stopProxy();

    // Replaces the implementation (null: the channel again).
    void setPlatform(std::shared_ptr<ProxyPlatform> platform);

private:
    ProxyPlatform &platform();
    std::shared_ptr<ProxyPlatform> m_platform;
};

ProxyPlugin &proxy();

} // namespace ovra
