#pragma once

namespace ovra {

// Clears the system proxy through the plug-in. Apart from the boot code because the plug-in's
// facade and the proxy record of the core's groups share a name.
void bootStopSystemProxy();

} // namespace ovra
