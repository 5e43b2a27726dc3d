/*
 * Reads system facts through Windows calls and the current user's registry: the kernel's major
 * version, the text scale, the accent colour and this process's working set. Each answers a
 * neutral value (0, 1.0 or none) when its source cannot be read.
 */
#include "platform/windows/win_os_facts.h"

#include <windows.h>
#include <psapi.h>

#include "platform/windows/win_registry.h"

namespace ovra::win {

int majorVersion()
{
    // GetVersionEx reports what the manifest asks for; the kernel's own call does not.
    using RtlGetVersion = LONG(WINAPI *)(OSVERSIONINFOW *);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // RtlGetVersion is looked up at run time in the already loaded ntdll.dll; a missing export
    // leaves no function and the answer 0.
    const auto get = ntdll ? reinterpret_cast<RtlGetVersion>(
                                 reinterpret_cast<void *>(GetProcAddress(ntdll, "RtlGetVersion")))
                           : nullptr;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // RtlGetVersion returns 0 on success; any other status answers 0.
    if (!get || get(&info) != 0)
        return 0;
    return int(info.dwMajorVersion);
}

double textScale()
{
    const auto key = RegistryKey::open(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility");
    const auto percent = key ? key->dword(L"TextScaleFactor") : std::nullopt;
    // Settings offers 100 % to 225 %.
    if (!percent || *percent < 100 || *percent > 225)
        return 1.0;
    return *percent / 100.0;
}

std::optional<std::uint32_t> accentColor()
{
    const auto key = RegistryKey::open(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\DWM");
    const auto value = key ? key->dword(L"AccentColor") : std::nullopt;
    if (!value)
        return std::nullopt;
    // Stored as 0xAABBGGRR.
    const std::uint32_t abgr = *value;
    // The mask keeps alpha and green; red moves up and blue moves down. For example 0xFF112233
    // becomes 0xFF332211.
    return (abgr & 0xFF00FF00u) | ((abgr & 0xFFu) << 16) | ((abgr >> 16) & 0xFFu);
}

std::uint64_t residentMemoryBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // On failure the counters are not used and 0 is answered.
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return counters.WorkingSetSize;
}

} // namespace ovra::win
