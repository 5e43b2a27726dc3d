/*
 * Reads and changes the LAN connection's proxy through WinINet's per-connection option list, and
 * records the port it set under the program's own registry key. startProxy writes ProxyOverride,
 * then the remembered port, then the options through setOptions, which also tells running programs
 * to reload. stopProxy reads that remembered port back and compares it with queryProxySettings
 * before switching to direct, so it undoes only its own setting.
 */
#include "platform/windows/win_system_proxy.h"

#include <wininet.h>

#include "platform/platform_error.h"
#include "platform/windows/win_error.h"
#include "platform/windows/win_registry.h"

namespace ovra::win {
namespace {

// Where the program remembers the port it pointed the proxy at, across runs.
const std::wstring kOwnKey = L"Software\\Ovra";
const std::wstring kOwnPortValue = L"SystemProxyPort";
const std::wstring kInternetSettings =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::wstring serverFor(int port)
{
    return L"127.0.0.1:" + std::to_wstring(port);
}

// Takes ownership of a string WinINet allocated for a query and frees it with GlobalFree after
// copying; null gives an empty string.
std::wstring takeText(wchar_t *text)
{
    if (!text)
        return {};
    std::wstring out(text);
    GlobalFree(text);
    return out;
}

void setOptions(INTERNET_PER_CONN_OPTIONW *options, DWORD count)
{
    INTERNET_PER_CONN_OPTION_LISTW list{};
    list.dwSize = sizeof list;
    list.pszConnection = nullptr; // the LAN settings
    list.dwOptionCount = count;
    list.pOptions = options;
    // Throws before the notifications, so running programs are told only after a successful
    // change.
    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof list))
        throwLastError("cannot change the system proxy");
    // Running programs reread the settings only when told.
    InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
    InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
}

} // namespace

ProxySettings queryProxySettings()
{
    INTERNET_PER_CONN_OPTIONW options[3] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    INTERNET_PER_CONN_OPTION_LISTW list{};
    list.dwSize = sizeof list;
    list.dwOptionCount = 3;
    list.pOptions = options;
    DWORD size = sizeof list;
    // On success WinINet fills each option in place; the two strings it returns are owned here and
    // released by takeText.
    if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size))
        throwLastError("cannot read the system proxy");
    ProxySettings settings;
    settings.flags = options[0].Value.dwValue;
    settings.server = takeText(options[1].Value.pszValue);
    settings.bypass = takeText(options[2].Value.pszValue);
    return settings;
}

void startProxy(int port, const std::vector<std::wstring> &bypass)
{
    // Zero, negative ports and values above 65535 are refused before anything is written.
    if (port <= 0 || port > 65535)
        throw PlatformError("StartProxy: invalid port");
    std::wstring bypassList;
    // Empty entries are dropped and the rest joined with ';': {"localhost", "", "*.lan"} gives
    // "localhost;*.lan".
    for (const std::wstring &entry : bypass) {
        if (entry.empty())
            continue;
        if (!bypassList.empty())
            bypassList += L';';
        bypassList += entry;
    }
    std::wstring server = serverFor(port);

    // WinINet keeps the classic "ProxyOverride" value in step with its own store; written
    // first, it also reaches WinINet builds that store only the server and the switch.
    {
        RegistryKey settings = RegistryKey::create(HKEY_CURRENT_USER, kInternetSettings);
        settings.setString(L"ProxyOverride", bypassList);
    }
    INTERNET_PER_CONN_OPTIONW options[3] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[1].Value.pszValue = server.data();
    options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    options[2].Value.pszValue = bypassList.data();
    // Remembered before the switch, so a failure in between never leaves our proxy unclaimed.
    RegistryKey::create(HKEY_CURRENT_USER, kOwnKey).setDword(kOwnPortValue, DWORD(port));
    setOptions(options, 3);
}

bool stopProxy()
{
    const auto own = RegistryKey::open(HKEY_CURRENT_USER, kOwnKey);
    const std::optional<DWORD> port = own ? own->dword(kOwnPortValue) : std::nullopt;
    if (!port)
        return false;
    const ProxySettings current = queryProxySettings();
    if (!(current.flags & PROXY_TYPE_PROXY) || current.server != serverFor(int(*port)))
        return false;
    INTERNET_PER_CONN_OPTIONW options[1] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    // Only the flags change: the server and bypass list stay stored, and the proxy switch is
    // simply turned off.
    options[0].Value.dwValue = PROXY_TYPE_DIRECT;
    setOptions(options, 1);
    return true;
}

} // namespace ovra::win
