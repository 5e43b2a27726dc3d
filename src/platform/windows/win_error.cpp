/*
 * Converts between UTF-16 and UTF-8 and builds PlatformError texts from Windows error codes. Both
 * conversions ask for the output size first, then convert into a buffer of that size. throwError
 * formats the code's system text into the message; throwLastError reads the calling thread's last
 * error.
 */
#include "platform/windows/win_error.h"

#include "platform/platform_error.h"

namespace ovra::win {

std::string toUtf8(std::wstring_view text)
{
    // Empty input returns early without calling the converter.
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::wstring fromUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

std::string systemMessage(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // When FormatMessageW fails it returns length 0 and the text stays empty, which becomes
    // "error" below.
    std::wstring text(buffer ? buffer : L"", length);
    if (buffer)
        LocalFree(buffer);
    // The system text ends with a line break, which is trimmed so the code can follow it on the
    // same line.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text.empty() ? "error" : toUtf8(text);
}

void throwError(const char *what, DWORD code)
{
    throw PlatformError(std::string(what) + ": " + systemMessage(code) + " (" +
                        std::to_string(code) + ")");
}

void throwLastError(const char *what)
{
    // GetLastError must be read right after the failing call, before another call on this thread
    // replaces it.
    throwError(what, GetLastError());
}

} // namespace ovra::win
