#pragma once

// The desktop's notices to the program, through a hidden top-level window (message-only
// windows miss broadcasts): the session ending and Explorer's taskbar being (re)created.

#include <windows.h>

#include <functional>
#include <string>

namespace ovra::win {

class SessionEvents
{
public:
    // `onEvent` runs on the creating thread with "shouldTerminate" once when the session starts
    // to end (again after an ending was cancelled) and with "taskbarCreated" whenever the
    // taskbar appears. When the ending is final the window keeps dispatching messages for up to
    // `grace` milliseconds, so the program's orderly exit can run before Windows ends it.
    // Throws PlatformError when the window cannot be made.
    explicit SessionEvents(std::function<void(const std::wstring &)> onEvent, DWORD grace = 4000);
    ~SessionEvents();
    SessionEvents(const SessionEvents &) = delete;
    SessionEvents &operator=(const SessionEvents &) = delete;

    HWND window() const { return m_window; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void keepRunning();

    std::function<void(const std::wstring &)> m_onEvent;
    DWORD m_grace;
    UINT m_taskbarCreated = 0;
    bool m_ending = false;
    HWND m_window = nullptr;
};

} // namespace ovra::win
