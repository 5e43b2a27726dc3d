/*
 * Builds the shell's proxy calls as lambdas forwarding to the proxy() facade, with both set.
 */
#include "ui/shell/system_proxy_calls.h"

#include "services/proxy_plugin.h"

namespace ovra {

SystemProxyCalls pluginSystemProxyCalls()
{
    SystemProxyCalls calls;
    calls.startProxy = [](int port, const QStringList &bypassDomain) {
        proxy().startProxy(port, bypassDomain);
    };
    calls.stopProxy = [] { proxy().stopProxy(); };
    return calls;
}

} // namespace ovra
