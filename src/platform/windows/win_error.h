#pragma once

// Shared by the Qt-free Windows cores: text conversion and errors that carry the system's own
// message.

#include <windows.h>

#include <string>
#include <string_view>

namespace ovra::win {

std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);

// The system's message for an error code, without the trailing line break.
std::string systemMessage(DWORD code);

// Throws PlatformError "<what>: <system message> (<code>)".
[[noreturn]] void throwError(const char *what, DWORD code);
[[noreturn]] void throwLastError(const char *what);

} // namespace ovra::win
