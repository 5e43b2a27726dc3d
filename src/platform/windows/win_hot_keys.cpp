/*
 * Registers system-wide hot keys and calls a handler per key. A physical key arrives as a HID
 * usage code and modifier names; virtualKeyForUsage and hotKeyModifiers turn them into what
 * RegisterHotKey accepts, and add registers the pair on a message-only window under a fresh id.
 * windowProc receives WM_HOTKEY with that id and finds the handler in m_keys through the object
 * pointer stored in the window's user data. clear unregisters every id, and the destructor calls
 * it before destroying the window.
 */
#include "platform/windows/win_hot_keys.h"

#include "platform/platform_error.h"
#include "platform/windows/win_error.h"

namespace ovra::win {
namespace {

const wchar_t *const kHotKeyWindowClass = L"OvraHotKeyWindow";

// HID usage page 7 (keyboard) to virtual keys, for the usages that have no arithmetic rule.
struct UsageKey
{
    // Usage code with the page removed.
    std::uint32_t usage;
    UINT key;
};
// Searched linearly only after the arithmetic ranges below fail; a usage in neither answers none.
constexpr UsageKey kUsageKeys[] = {
    {0x28, VK_RETURN},   {0x29, VK_ESCAPE},    {0x2A, VK_BACK},       {0x2B, VK_TAB},
    {0x2C, VK_SPACE},    {0x2D, VK_OEM_MINUS}, {0x2E, VK_OEM_PLUS},   {0x2F, VK_OEM_4},
    {0x30, VK_OEM_6},    {0x31, VK_OEM_5},     {0x33, VK_OEM_1},      {0x34, VK_OEM_7},
    {0x35, VK_OEM_3},    {0x36, VK_OEM_COMMA}, {0x37, VK_OEM_PERIOD}, {0x38, VK_OEM_2},
    {0x39, VK_CAPITAL},  {0x46, VK_SNAPSHOT},  {0x47, VK_SCROLL},     {0x48, VK_PAUSE},
    {0x49, VK_INSERT},   {0x4A, VK_HOME},      {0x4B, VK_PRIOR},      {0x4C, VK_DELETE},
    {0x4D, VK_END},      {0x4E, VK_NEXT},      {0x4F, VK_RIGHT},      {0x50, VK_LEFT},
    {0x51, VK_DOWN},     {0x52, VK_UP},        {0x53, VK_NUMLOCK},    {0x54, VK_DIVIDE},
    {0x55, VK_MULTIPLY}, {0x56, VK_SUBTRACT},  {0x57, VK_ADD},        {0x58, VK_RETURN},
    {0x62, VK_NUMPAD0},  {0x63, VK_DECIMAL},   {0x64, VK_OEM_102},    {0x65, VK_APPS},
};

} // namespace

std::optional<UINT> virtualKeyForUsage(std::uint32_t usage)
{
    // The code may carry the keyboard page in its upper half (0x00070004 for A).
    if ((usage >> 16) == 0x7)
        usage &= 0xFFFF;
    // For example 0x06 gives 'A' + 2, the C key, and 0x3B below gives VK_F1 + 1, the F2 key.
    if (usage >= 0x04 && usage <= 0x1D) // a..z
        return UINT('A' + (usage - 0x04));
    if (usage >= 0x1E && usage <= 0x26) // 1..9
        return UINT('1' + (usage - 0x1E));
    if (usage == 0x27)
        return UINT('0');
    if (usage >= 0x3A && usage <= 0x45) // F1..F12
        return UINT(VK_F1 + (usage - 0x3A));
    if (usage >= 0x59 && usage <= 0x61) // keypad 1..9
        return UINT(VK_NUMPAD1 + (usage - 0x59));
    if (usage >= 0x68 && usage <= 0x73) // F13..F24
        return UINT(VK_F13 + (usage - 0x68));
    for (const UsageKey &entry : kUsageKeys) {
        if (entry.usage == usage)
            return entry.key;
    }
    return std::nullopt;
}

// An empty list gives 0, a key without modifiers; a repeated name sets the same bit again, which
// is harmless.
std::optional<UINT> hotKeyModifiers(const std::vector<std::wstring> &names)
{
    UINT flags = 0;
    for (const std::wstring &name : names) {
        if (name == L"alt")
            flags |= MOD_ALT;
        else if (name == L"control")
            flags |= MOD_CONTROL;
        else if (name == L"shift")
            flags |= MOD_SHIFT;
        else if (name == L"meta")
            flags |= MOD_WIN;
        else
            return std::nullopt;
    }
    return flags;
}

HotKeys::HotKeys()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &HotKeys::windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHotKeyWindowClass;
    // Registered once per process; a second registration fails harmlessly.
    RegisterClassExW(&windowClass);
    // HWND_MESSAGE as the parent makes a message-only window, which still receives the WM_HOTKEY
    // messages posted to it.
    m_window = CreateWindowExW(0, kHotKeyWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                               nullptr);
    if (!m_window)
        throwLastError("cannot create the hot key window");
    // windowProc finds this object through the user data; messages before this line see no object
    // and are only marked handled.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HotKeys::~HotKeys()
{
    // Unregistering needs the window, so it happens before the window is destroyed.
    clear();
    DestroyWindow(m_window);
}

int HotKeys::add(std::uint32_t usage, const std::vector<std::wstring> &modifiers,
                 std::function<void()> onKeyDown)
{
    const std::optional<UINT> key = virtualKeyForUsage(usage);
    if (!key)
        throw PlatformError("hot key: no Windows key for usage " + std::to_string(usage));
    const std::optional<UINT> flags = hotKeyModifiers(modifiers);
    if (!flags)
        throw PlatformError("hot key: a modifier Windows cannot register");
    // The id is consumed before registration, so an id whose registration failed is never used
    // again; ids are not reused after clear either.
    const int id = m_nextId++;
    // Held keys fire once, not at the keyboard's repeat rate.
    if (!RegisterHotKey(m_window, id, *flags | MOD_NOREPEAT, *key))
        throwLastError("hot key");
    // Stored only after the system accepted the key, so m_keys holds only registered ids.
    m_keys[id] = std::move(onKeyDown);
    return id;
}

void HotKeys::clear()
{
    // Each unregistration result is ignored and the map is emptied regardless.
    for (const auto &entry : m_keys)
        UnregisterHotKey(m_window, entry.first);
    m_keys.clear();
}

LRESULT CALLBACK HotKeys::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HOTKEY) {
        auto *self = reinterpret_cast<HotKeys *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self) {
            // For WM_HOTKEY the wParam is the id given to RegisterHotKey; an unknown id or empty
            // handler is skipped.
            const auto found = self->m_keys.find(int(wParam));
            if (found != self->m_keys.end() && found->second) {
                // A copy: the handler may change the registrations.
                const std::function<void()> handler = found->second;
                handler();
            }
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace ovra::win
