/*
 * Turns desktop broadcasts that reach a hidden tool window into calls of the stored callback. The
 * constructor stores `this` in the window's user data, windowProc reads it back for every message,
 * and the destructor clears it before destroying the window. m_ending ties together the query and
 * end messages of one session ending.
 */
#include "platform/windows/win_session_events.h"

#include "platform/windows/win_error.h"

namespace ovra::win {
namespace {

const wchar_t *const kSessionWindowClass = L"OvraSessionEventsWindow";

} // namespace

// RegisterWindowMessageW gives every process the same id for one name, or 0 on failure, which
// windowProc never matches.
SessionEvents::SessionEvents(std::function<void(const std::wstring &)> onEvent, DWORD grace)
    : m_onEvent(std::move(onEvent))
    , m_grace(grace)
    , m_taskbarCreated(RegisterWindowMessageW(L"TaskbarCreated"))
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &SessionEvents::windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kSessionWindowClass;
    RegisterClassExW(&windowClass); // once per process; later calls fail harmlessly
    // Never shown; a tool window stays out of the taskbar and the Alt+Tab list.
    m_window = CreateWindowExW(WS_EX_TOOLWINDOW, kSessionWindowClass, L"Ovra", WS_POPUP, 0, 0, 0, 0,
                               nullptr, nullptr, instance, nullptr);
    if (!m_window)
        throwLastError("cannot create the session window");
    // Until this runs, windowProc finds no object and passes early messages such as WM_CREATE to
    // DefWindowProcW.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

SessionEvents::~SessionEvents()
{
    // Cleared first, so messages sent during destruction reach only DefWindowProcW and not this
    // object.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

void SessionEvents::keepRunning()
{
    // Windows ends the process soon after this message returns: until then (or until the
    // program exits by itself) its own work keeps running here.
    const ULONGLONG deadline = GetTickCount64() + m_grace;
    // Example: a grace of 4000 at tick 10000 gives deadline 14000; each pass waits at most the
    // time left, then dispatches everything queued.
    for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(deadline - now), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

LRESULT CALLBACK SessionEvents::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *self = reinterpret_cast<SessionEvents *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_QUERYENDSESSION:
        // The flag makes the query and the final end message of one ending report only once.
        if (!self->m_ending) {
            self->m_ending = true;
            self->m_onEvent(L"shouldTerminate");
        }
        return TRUE;
    case WM_ENDSESSION:
        if (!wParam) {
            self->m_ending = false; // another program cancelled the ending
            return 0;
        }
        if (!self->m_ending) {
            self->m_ending = true;
            self->m_onEvent(L"shouldTerminate");
        }
        self->keepRunning();
        return 0;
    default:
        if (message == self->m_taskbarCreated && message != 0) {
            self->m_onEvent(L"taskbarCreated");
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace ovra::win
