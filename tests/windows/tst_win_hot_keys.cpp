/*
 * Checks the Windows hot-key layer: the mapping from HID keyboard usages to virtual keys, modifier
 * names to RegisterHotKey flags, refusal of taken or unknown combinations, and the dispatch of
 * WM_HOTKEY to the right handler. To hold a key from another process, the program starts a copy of
 * itself with --hold and an event name. The copy registers Control+Alt+B, signals the event, and
 * sleeps until it is terminated. Messages posted to the HotKeys window run only after pumpMessages
 * drains the thread's queue.
 */
#include "win_test.h"

#include "platform/windows/win_hot_keys.h"

using namespace ovra;
using namespace ovra::win;

namespace {

// HID keyboard usage for B, used beside usage 0x04, which maps to 'A'.
constexpr std::uint32_t kUsageB = 0x05;

std::wstring ownPath()
{
    wchar_t path[MAX_PATH];
    // The returned length counts the characters written, so the string ends at the path rather
    // than at MAX_PATH.
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

void pumpMessages()
{
    MSG message;
    // Drains every queued message and returns when the queue is empty, so a posted WM_HOTKEY
    // reaches the window procedure before the counts are checked.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    // Another program holding Control+Alt+B until it is ended.
    if (argc == 3 && std::wstring(argv[1]) == L"--hold") {
        // Only the right to set the event is requested. With no window, the hot key's messages go
        // to this thread's queue, under id 1.
        const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
        if (!ready || !RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, 'B'))
            return 1;
        // Signalled only after registration succeeds, so the parent's attempt always meets a held
        // key.
        SetEvent(ready);
        Sleep(INFINITE);
        return 0;
    }

    wintest::run("HID usage codes map to virtual keys", [] {
        struct Case
        {
            std::uint32_t usage;
            std::optional<UINT> key;
        };
        // The table covers the ends of each run: letters, digits with '0' after '9', F1 to F12,
        // F13 to F24, arrows, and numpad 0 after 9. A value with 0x0007 in its upper half still
        // maps to 'A', but 0x0008 does not.
        const Case cases[] = {
            {0x04, UINT('A')},    {0x00070004, UINT('A')},
            {0x1D, UINT('Z')},    {0x1E, UINT('1')},
            {0x26, UINT('9')},    {0x27, UINT('0')},
            {0x28, VK_RETURN},    {0x2C, VK_SPACE},
            {0x35, VK_OEM_3},     {0x3A, VK_F1},
            {0x45, VK_F12},       {0x68, VK_F13},
            {0x73, VK_F24},       {0x4F, VK_RIGHT},
            {0x52, VK_UP},        {0x59, VK_NUMPAD1},
            {0x61, VK_NUMPAD9},   {0x62, VK_NUMPAD0},
            {0x00, std::nullopt}, {0x03, std::nullopt},
            {0xE0, std::nullopt}, {0x00080004, std::nullopt},
        };
        for (const Case &c : cases) {
            // On a mismatch the failure names the usage in decimal.
            if (virtualKeyForUsage(c.usage) != c.key)
                wintest::fail(__FILE__, __LINE__, "usage " + std::to_string(c.usage));
        }
    });

    wintest::run("modifier names map to RegisterHotKey flags", [] {
        // Names are matched in lower case only; any unknown or capitalised name makes the whole
        // result falsy.
        CHECK(hotKeyModifiers({L"control", L"alt"}) == UINT(MOD_CONTROL | MOD_ALT));
        CHECK(hotKeyModifiers({L"shift", L"meta"}) == UINT(MOD_SHIFT | MOD_WIN));
        CHECK(!hotKeyModifiers({L"control", L"capsLock"}));
        CHECK(!hotKeyModifiers({L"fn"}));
        CHECK(!hotKeyModifiers({L"Control"}));
    });

    wintest::run("a colliding registration reports failure; freed keys can be taken", [] {
        HotKeys first;
        HotKeys second;
        first.add(0x04, {L"control", L"alt"}, [] {});
        // The same combination is refused whether another object or the same one holds it, and the
        // order of the modifiers does not matter.
        CHECK_THROWS(second.add(0x04, {L"alt", L"control"}, [] {}));
        CHECK_THROWS(first.add(0x04, {L"control", L"alt"}, [] {}));
        second.add(0x04, {L"control", L"shift"}, [] {}); // another combination is free
        first.clear();
        // After clear, the freed combination can be taken by another object.
        second.add(0x04, {L"control", L"alt"}, [] {});
    });

    wintest::run("a key another program holds is refused until that program ends", [] {
        // A manual-reset event, created unsignalled, which the child opens by name.
        const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, L"OvraHotKeyTestReady");
        std::wstring line = L"\"" + ownPath() + L"\" --hold OvraHotKeyTestReady";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        CHECK(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
        // Waits up to 60 seconds for the child to hold the key.
        CHECK_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0);

        HotKeys keys;
        try {
            keys.add(kUsageB, {L"control", L"alt"}, [] {});
            wintest::fail(__FILE__, __LINE__, "registration claimed success");
        } catch (const std::exception &error) {
            // The error text must carry the system error code 1409.
            CHECK(std::string(error.what()).find("1409") != std::string::npos);
        }
        TerminateProcess(process.hProcess, 9);
        // Waiting on the process handle ensures the child has ended, and its key been freed,
        // before the final add.
        WaitForSingleObject(process.hProcess, 60000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        CloseHandle(ready);
        keys.add(kUsageB, {L"control", L"alt"}, [] {});
    });

    wintest::run("unknown keys and modifiers are refused", [] {
        HotKeys keys;
        CHECK_THROWS(keys.add(0x00, {L"control"}, [] {}));
        CHECK_THROWS(keys.add(0x04, {L"fn"}, [] {}));
    });

    wintest::run("a pressed key runs its own handler only", [] {
        HotKeys keys;
        int pressedA = 0;
        int pressedB = 0;
        // add returns the id that WM_HOTKEY carries in wParam.
        const int a = keys.add(0x04, {L"control", L"alt"}, [&] { ++pressedA; });
        keys.add(kUsageB, {L"control", L"alt"}, [&] { ++pressedB; });
        // The posted message imitates a press of combination a; only its handler runs.
        PostMessageW(keys.window(), WM_HOTKEY, WPARAM(a), MAKELPARAM(MOD_CONTROL | MOD_ALT, 'A'));
        pumpMessages();
        CHECK_EQ(pressedA, 1);
        CHECK_EQ(pressedB, 0);
        keys.clear();
        // After clear, the same id in a posted message runs no handler.
        PostMessageW(keys.window(), WM_HOTKEY, WPARAM(a), 0);
        pumpMessages();
        CHECK_EQ(pressedA, 1); // cleared keys no longer fire
    });

    return wintest::result();
}
