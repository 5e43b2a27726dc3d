// Creates a real top-level window (Wine's null display driver draws nothing) and broadcasts
// the setting change the way Windows does when the user switches between light and dark.

#include "win_test.h"

#include <vector>

#include "platform/windows/win_appearance.h"
#include "platform/windows/win_registry.h"

using namespace ovra;
using namespace ovra::win;

namespace {

// Path of the current user's key that holds AppsUseLightTheme.
const wchar_t *const kPersonalize =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// SendMessageTimeoutW is synchronous, so by the time it returns the test's window has handled the
// change and isDark can be checked at once. The area string travels in lParam; SMTO_ABORTIFHUNG
// skips windows that are hung, and the reply is ignored.
void broadcast(const wchar_t *area)
{
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area),
                        SMTO_ABORTIFHUNG, 5000, &answer);
}

} // namespace

int wmain()
{
    // A missing value reads as light, 0 reads as dark and 1 reads as light.
    wintest::run("the registry value decides, a missing one is light", [] {
        RegistryKey key = RegistryKey::create(HKEY_CURRENT_USER, kPersonalize);
        key.removeValue(L"AppsUseLightTheme");
        CHECK(!appsUseDarkTheme());
        key.setDword(L"AppsUseLightTheme", 0);
        CHECK(appsUseDarkTheme());
        key.setDword(L"AppsUseLightTheme", 1);
        CHECK(!appsUseDarkTheme());
    });

    wintest::run("the colour-set broadcast reports each switch once", [] {
        RegistryKey key = RegistryKey::create(HKEY_CURRENT_USER, kPersonalize);
        key.setDword(L"AppsUseLightTheme", 0);
        std::vector<bool> seen;
        // The callback is not called on construction, so seen records only switches.
        AppearanceEvents events([&](bool dark) { seen.push_back(dark); });
        CHECK(events.isDark());

        key.setDword(L"AppsUseLightTheme", 1);
        broadcast(L"ImmersiveColorSet");
        CHECK(!events.isDark());
        // With the value unchanged, this broadcast adds nothing to seen.
        broadcast(L"ImmersiveColorSet"); // nothing changed since
        key.setDword(L"AppsUseLightTheme", 0);
        broadcast(L"ImmersiveColorSet");
        // Two real switches give exactly two reports, in order.
        CHECK(seen == (std::vector<bool>{false, true}));
        CHECK(events.isDark());
    });

    wintest::run("other setting changes are not read as a switch", [] {
        RegistryKey key = RegistryKey::create(HKEY_CURRENT_USER, kPersonalize);
        key.setDword(L"AppsUseLightTheme", 1);
        std::vector<bool> seen;
        AppearanceEvents events([&](bool dark) { seen.push_back(dark); });
        key.setDword(L"AppsUseLightTheme", 0);
        // The value now says dark, but neither an Environment broadcast nor a message with no area
        // string sends a report or updates isDark.
        broadcast(L"Environment");
        SendMessageW(events.window(), WM_SETTINGCHANGE, 0, 0);
        CHECK(seen.empty());
        CHECK(!events.isDark());
        // Removes the value so it is left missing afterwards.
        key.removeValue(L"AppsUseLightTheme");
    });

    return wintest::result();
}
