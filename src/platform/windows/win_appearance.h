#pragma once

// The user's choice between the light and the dark appearance for programs, and its changes.

#include <windows.h>

#include <functional>

namespace ovra::win {

// "AppsUseLightTheme" of the user's personalisation settings: 0 asks for dark; a missing value
// (older systems) means light.
bool appsUseDarkTheme();

// Follows the choice through a hidden top-level window: Windows broadcasts WM_SETTINGCHANGE
// with "ImmersiveColorSet" when the user switches. `onChange` runs on the creating thread with
// the new choice, only when it differs from the one seen last.
class AppearanceEvents
{
public:
    // Throws PlatformError when the window cannot be made.
    explicit AppearanceEvents(std::function<void(bool dark)> onChange);
    ~AppearanceEvents();
    AppearanceEvents(const AppearanceEvents &) = delete;
    AppearanceEvents &operator=(const AppearanceEvents &) = delete;

    bool isDark() const { return m_dark; }
    HWND window() const { return m_window; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::function<void(bool)> m_onChange;
    bool m_dark = false;
    HWND m_window = nullptr;
};

} // namespace ovra::win
