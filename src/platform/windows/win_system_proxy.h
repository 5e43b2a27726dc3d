#pragma once

// The current user's system proxy (the LAN settings every WinINet and WinHTTP client reads),
// set and cleared through WinINet's per-connection options.

#include <windows.h>

#include <string>
#include <vector>

namespace ovra::win {

// What WinINet reports for the LAN connection: the PROXY_TYPE_* flags, the server and the
// bypass list (entries separated by ';').
struct ProxySettings
{
    DWORD flags = 0;
    std::wstring server;
    std::wstring bypass;
};

ProxySettings queryProxySettings();

// Points the proxy at "127.0.0.1:<port>" with `bypass`, remembers `port` as ours and tells the
// running programs. Throws PlatformError when WinINet refuses.
void startProxy(int port, const std::vector<std::wstring> &bypass);

// Switches back to a direct connection when the proxy still points at the port startProxy set
// last (also after a restart of the program) and answers true; leaves any other proxy alone
// and answers false.
bool stopProxy();

} // namespace ovra::win
