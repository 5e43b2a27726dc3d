#pragma once

// System-wide hot keys through RegisterHotKey, delivered to a message-only window of the thread
// that made them, so they fire in any message loop (menus and dialogs included).

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ovra::win {

// The virtual-key code of a physical key given as its USB HID usage code (keyboard page, with or
// without the page number in the upper half); none for keys Windows cannot register.
std::optional<UINT> virtualKeyForUsage(std::uint32_t usage);

// RegisterHotKey's modifier flags for modifiers named "alt", "control", "shift" or "meta"; none
// for the ones it cannot take ("capsLock", "fn") and unknown names.
std::optional<UINT> hotKeyModifiers(const std::vector<std::wstring> &names);

class HotKeys
{
public:
    // Throws PlatformError when the window cannot be made.
    HotKeys();
    ~HotKeys();
    HotKeys(const HotKeys &) = delete;
    HotKeys &operator=(const HotKeys &) = delete;

    // Registers the key and answers its id; `onKeyDown` runs on this thread when it is pressed.
    // Throws PlatformError when the key cannot be mapped or the system refuses it (another
    // program, or this one, holds the same combination).
    int add(std::uint32_t usage, const std::vector<std::wstring> &modifiers,
            std::function<void()> onKeyDown);
    void clear();

    HWND window() const { return m_window; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    int m_nextId = 1;
    std::map<int, std::function<void()>> m_keys;
};

} // namespace ovra::win
