/*
 * Stops the system proxy through the proxy plug-in's facade.
 */
#include "ui/shell/boot_proxy.h"

#include "services/proxy_plugin.h"

namespace ovra {

void bootStopSystemProxy()
{
    proxy().stopProxy();
}

} // namespace ovra
