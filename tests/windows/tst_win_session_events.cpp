// Creates a real top-level window (Wine's null display driver draws nothing).

#include "win_test.h"

#include <vector>

#include "platform/windows/win_session_events.h"

using namespace ovra;
using namespace ovra::win;

namespace {

// Counts timer callbacks; it is a global because a timer procedure gets no pointer to caller
// state, so each test that uses it resets it first.
int g_ticks = 0;

// A thread timer with no window is delivered only when this thread dispatches messages, so the
// count rises only while something here pumps them.
void CALLBACK onTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
}

} // namespace

int wmain()
{
    wintest::run("a session ending asks the program to terminate once per ending", [] {
        std::vector<std::wstring> events;
        SessionEvents session([&](const std::wstring &event) { events.push_back(event); }, 0);
        // The query is answered TRUE, which lets the session end, and the first query of an ending
        // produces the one event.
        CHECK_EQ(SendMessageW(session.window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF),
                 LRESULT(TRUE));
        // A second query of the same ending must not add another event.
        SendMessageW(session.window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        CHECK(events == std::vector<std::wstring>{L"shouldTerminate"});

        // Another program cancelled: the next ending asks again.
        SendMessageW(session.window(), WM_ENDSESSION, FALSE, 0);
        // After an ending was cancelled by WM_ENDSESSION with FALSE, the next query counts as a
        // new ending and adds a second event.
        SendMessageW(session.window(), WM_QUERYENDSESSION, 0, 0);
        CHECK_EQ(events.size(), size_t(2));
        SendMessageW(session.window(), WM_ENDSESSION, TRUE, 0);
        CHECK_EQ(events.size(), size_t(2)); // the same ending, already announced
    });

    wintest::run("an ending announced only at its end still asks once", [] {
        std::vector<std::wstring> events;
        SessionEvents session([&](const std::wstring &event) { events.push_back(event); }, 0);
        // No query came first, so the event must come from WM_ENDSESSION with TRUE itself.
        SendMessageW(session.window(), WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
        CHECK(events == std::vector<std::wstring>{L"shouldTerminate"});
    });

    wintest::run("the program's work keeps running while the session ends", [] {
        g_ticks = 0;
        UINT_PTR timer = 0;
        SessionEvents session(
            [&](const std::wstring &) { timer = SetTimer(nullptr, 0, 10, &onTick); }, 1500);
        SendMessageW(session.window(), WM_ENDSESSION, TRUE, 0);
        CHECK(timer != 0);
        CHECK(g_ticks > 0); // the timer fired inside the grace period
        KillTimer(nullptr, timer);
    });

    wintest::run("the taskbar's broadcast reaches the hidden window", [] {
        std::vector<std::wstring> events;
        SessionEvents session([&](const std::wstring &event) { events.push_back(event); }, 0);
        CHECK(!IsWindowVisible(session.window()));
        DWORD_PTR answer = 0;
        // SMTO_ABORTIFHUNG and the 5 s limit keep a hung window elsewhere from stalling the
        // broadcast; the visibility check above shows that a hidden window still receives it.
        SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0,
                            SMTO_ABORTIFHUNG, 5000, &answer);
        CHECK(events == std::vector<std::wstring>{L"taskbarCreated"});
    });

    return wintest::result();
}
