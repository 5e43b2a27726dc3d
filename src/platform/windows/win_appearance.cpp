/*
 * Reports whether the user chose the dark appearance for programs, read from the personalisation
 * key, and watches for changes. AppearanceEvents reads the starting choice, creates a hidden
 * top-level window whose procedure finds the object through the window's user data, and on each
 * ImmersiveColorSet settings broadcast reads the key again and calls the callback only when the
 * answer changed.
 */
#include "platform/windows/win_appearance.h"

#include <cwchar>

#include "platform/windows/win_error.h"
#include "platform/windows/win_registry.h"

namespace ovra::win {
namespace {

const wchar_t *const kAppearanceWindowClass = L"OvraAppearanceWindow";
const wchar_t *const kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

} // namespace

bool appsUseDarkTheme()
{
    const auto key = RegistryKey::open(HKEY_CURRENT_USER, kPersonalizeKey);
    const auto light = key ? key->dword(L"AppsUseLightTheme") : std::nullopt;
    // Only a stored 0 means dark; a missing key or value, or any other number, answers light.
    return light && *light == 0;
}

AppearanceEvents::AppearanceEvents(std::function<void(bool dark)> onChange)
    : m_onChange(std::move(onChange))
    , m_dark(appsUseDarkTheme())
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &AppearanceEvents::windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kAppearanceWindowClass;
    RegisterClassExW(&windowClass); // once per process; later calls fail harmlessly
    // Message-only windows miss broadcasts: a never shown tool window instead.
    m_window = CreateWindowExW(WS_EX_TOOLWINDOW, kAppearanceWindowClass, L"Ovra", WS_POPUP, 0, 0,
                               0, 0, nullptr, nullptr, instance, nullptr);
    if (!m_window)
        throwLastError("cannot create the appearance window");
    // Set only after creation: messages arriving earlier see no object and go to the default
    // procedure.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

AppearanceEvents::~AppearanceEvents()
{
    // Cleared before destruction so messages sent while the window is destroyed no longer reach
    // this object.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

LRESULT CALLBACK AppearanceEvents::windowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam)
{
    auto *self = reinterpret_cast<AppearanceEvents *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // For WM_SETTINGCHANGE the lParam, when non-null, points to the name of the changed area;
    // other areas and messages fall through to the default procedure.
    if (self && message == WM_SETTINGCHANGE && lParam &&
        std::wcscmp(reinterpret_cast<const wchar_t *>(lParam), L"ImmersiveColorSet") == 0) {
        const bool dark = appsUseDarkTheme();
        if (dark != self->m_dark) {
            self->m_dark = dark;
            self->m_onChange(dark);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace ovra::win
