#pragma once

#include <functional>

#include <QStringList>

// Kept apart from the model headers: the plug-in facade and the proxy record of the core's
// groups share a name.

namespace ovra {

// The system-proxy plug-in as the shell calls it ("StartProxy" with the port and the bypass
// list, "StopProxy"). Empty functions: there is no plug-in.
struct SystemProxyCalls
{
    std::function<void(int port, const QStringList &bypassDomain)> startProxy;
    std::function<void()> stopProxy;

    explicit operator bool() const { return startProxy && stopProxy; }
};

// The calls through the process-wide plug-in facade.
SystemProxyCalls pluginSystemProxyCalls();

} // namespace ovra
