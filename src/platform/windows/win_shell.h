#pragma once

// Starting other programs: elevated through the shell, or a console tool without a window.

#include <windows.h>

#include <string>
#include <vector>

namespace ovra::win {

// Starts `program` with the command line `arguments` through the shell's "runas" verb (one
// elevation prompt), without waiting for it. Answers the shell's result code: above 32 on
// success; SE_ERR_ACCESSDENIED (5) when the user declines the prompt, SE_ERR_FNF (2) for a
// missing program and so on.
int runas(const std::wstring &program, const std::wstring &arguments);

// Quotes one argument the way the C runtime splits command lines.
std::wstring quoteArgument(const std::wstring &argument);

struct ToolResult
{
    DWORD exitCode = 0;
    std::wstring output;
};

// Runs "sc query <service>" from the system folder without a console window, waits for it and
// captures its standard output. Throws PlatformError when the tool cannot be started.
ToolResult queryService(const std::wstring &service);

// Runs `program` (a full path) with `arguments`, as queryService does.
ToolResult runConsoleTool(const std::wstring &program, const std::vector<std::wstring> &arguments);

} // namespace ovra::win
