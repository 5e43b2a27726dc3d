/*
 * Writes, finds and removes the current user's URL scheme handlers and start-at-login entry
 * through RegistryKey. The command strings from urlSchemeCommand and autoLaunchCommand are both
 * what gets written and what the readers compare against, case-insensitively through sameText, so
 * a registration counts as ours only when the executable path matches. Scheme names pass
 * validScheme before they are joined into a key path.
 */
#include "platform/windows/win_user_registry.h"

#include <windows.h>

#include <algorithm>

#include "platform/platform_error.h"
#include "platform/windows/win_error.h"
#include "platform/windows/win_registry.h"

namespace ovra::win {
namespace {

const std::wstring kClasses = L"Software\\Classes\\";
const std::wstring kOpenCommand = L"\\shell\\open\\command";
const std::wstring kRun = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kApproved =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// RFC 3986 scheme characters; anything else (a backslash above all) would reach other keys.
bool validScheme(const std::wstring &scheme)
{
    // Example: "ovra" and "web+ovra" pass; "1ovra", "" and "a\b" fail, the last because a
    // backslash would name a subkey.
    if (scheme.empty() || scheme.size() > 64)
        return false;
    const auto letter = [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    };
    if (!letter(scheme.front()))
        return false;
    return std::all_of(scheme.begin(), scheme.end(), [&](wchar_t c) {
        return letter(c) || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
    });
}

// Ordinal comparison ignoring case, with no locale rules.
bool sameText(const std::wstring &a, const std::wstring &b)
{
    // Paths on Windows compare without regard to case.
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
           CSTR_EQUAL;
}

} // namespace

std::wstring urlSchemeCommand(const std::wstring &executable)
{
    return L"\"" + executable + L"\" \"%1\"";
}

void registerUrlScheme(const std::wstring &scheme, const std::wstring &executable)
{
    if (!validScheme(scheme))
        throw PlatformError("invalid URL scheme: " + toUtf8(scheme));
    // The empty "URL Protocol" value is what marks the class key as a URL scheme for the shell.
    RegistryKey::create(HKEY_CURRENT_USER, kClasses + scheme).setString(L"URL Protocol", L"");
    RegistryKey::create(HKEY_CURRENT_USER, kClasses + scheme + kOpenCommand)
        .setString(L"", urlSchemeCommand(executable));
}

std::vector<std::wstring> registeredUrlSchemes(const std::wstring &executable)
{
    std::vector<std::wstring> schemes;
    const auto classes = RegistryKey::open(HKEY_CURRENT_USER, L"Software\\Classes",
                                           KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
    if (!classes)
        return schemes;
    const std::wstring wanted = urlSchemeCommand(executable);
    for (const std::wstring &name : classes->subKeys()) {
        // Skips names that cannot be schemes, such as file-extension keys starting with a dot.
        if (!validScheme(name))
            continue;
        const auto scheme = RegistryKey::open(HKEY_CURRENT_USER, kClasses + name);
        if (!scheme || !scheme->string(L"URL Protocol"))
            continue;
        const auto command = RegistryKey::open(HKEY_CURRENT_USER, kClasses + name + kOpenCommand);
        const auto text = command ? command->string(L"") : std::nullopt;
        if (text && sameText(*text, wanted))
            schemes.push_back(name);
    }
    // Subkey order from the registry is not relied on; callers get a sorted list.
    std::sort(schemes.begin(), schemes.end());
    return schemes;
}

std::wstring autoLaunchCommand(const std::wstring &executable)
{
    return L"\"" + executable + L"\"";
}

bool isAutoLaunchEnabled(const std::wstring &name, const std::wstring &executable)
{
    const auto run = RegistryKey::open(HKEY_CURRENT_USER, kRun);
    const auto command = run ? run->string(name) : std::nullopt;
    if (!command || !sameText(*command, autoLaunchCommand(executable)))
        return false;
    // Task Manager's switch: an odd first byte means the user turned the entry off.
    const auto approved = RegistryKey::open(HKEY_CURRENT_USER, kApproved);
    const auto record = approved ? approved->binary(name) : std::nullopt;
    // No record, or one under two bytes, counts as on; the record enableAutoLaunch writes starts
    // with 2 (on), while a first byte of 3 reads as off.
    return !record || record->size() < 2 || (record->front() % 2) == 0;
}

bool enableAutoLaunch(const std::wstring &name, const std::wstring &executable)
{
    try {
        RegistryKey::create(HKEY_CURRENT_USER, kRun).setString(name, autoLaunchCommand(executable));
        // Twelve bytes, all zero except the first, whose even value marks the entry as on.
        std::vector<std::uint8_t> record(12, 0);
        record[0] = 2;
        RegistryKey::create(HKEY_CURRENT_USER, kApproved).setBinary(name, record);
    } catch (const PlatformError &) {
        return false;
    }
    return true;
}

bool disableAutoLaunch(const std::wstring &name)
{
    bool removed = true;
    for (const std::wstring &path : {kRun, kApproved}) {
        if (auto key = RegistryKey::open(HKEY_CURRENT_USER, path, KEY_SET_VALUE))
            removed = key->removeValue(name) && removed;
    }
    return removed;
}

} // namespace ovra::win
