#include "platform/windows/win_shell.h"

#include <shellapi.h>

#include "platform/windows/win_error.h"

namespace ovra::win {
namespace {

// The shell's result code for a failure it reports only through the thread's error.
int resultCodeFor(DWORD error)
{
    switch (error) {
    case ERROR_CANCELLED: // the elevation prompt was declined
    case ERROR_ACCESS_DENIED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
        return SE_ERR_PNF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return SE_ERR_OOM;
    case ERROR_NO_ASSOCIATION:
        return SE_ERR_NOASSOC;
    case ERROR_DLL_NOT_FOUND:
        return SE_ERR_DLLNOTFOUND;
    case ERROR_SHARING_VIOLATION:
        return SE_ERR_SHARE;
    default:
        return 0; // out of resources, the shell's catch-all
    }
}

std::wstring systemFolder()
{
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        throwLastError("cannot find the system folder");
    return std::wstring(path, length);
}

} // namespace

int runas(const std::wstring &program, const std::wstring &arguments)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Errors come back as codes instead of message boxes; the call returns once started.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = nullptr;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWNORMAL;
    const BOOL started = ShellExecuteExW(&info);
    const DWORD error = started ? ERROR_SUCCESS : GetLastError();
    const auto code = static_cast<int>(reinterpret_cast<INT_PTR>(info.hInstApp));
    if (started)
        return code > 32 ? code : 42;
    return code > 0 && code <= 32 ? code : resultCodeFor(error);
}

std::wstring quoteArgument(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only before a quote (escaped here) or the closing quote.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

ToolResult runConsoleTool(const std::wstring &program, const std::vector<std::wstring> &arguments)
{
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        throwLastError("cannot create the pipe for a tool's output");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::wstring line = quoteArgument(program);
    for (const std::wstring &argument : arguments)
        line += L' ' + quoteArgument(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = nullptr; // standard output only
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    const DWORD startError = GetLastError();
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        throwError(("cannot start " + toUtf8(program)).c_str(), startError);
    }
    CloseHandle(process.hThread);

    // Read until the tool has ended and its output is drained rather than until the pipe
    // closes: a program another thread starts at the same moment may inherit the write end too.
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const bool ended = WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr))
            break; // closed and empty
        if (available > 0) {
            DWORD read = 0;
            if (!ReadFile(readEnd, buffer,
                          sizeof buffer < available ? DWORD(sizeof buffer) : available, &read,
                          nullptr) ||
                read == 0)
                break;
            bytes.append(buffer, read);
            continue;
        }
        if (ended)
            break;
        WaitForSingleObject(process.hProcess, 10);
    }
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    ToolResult result;
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hProcess);

    // Console tools write in the OEM code page.
    if (!bytes.empty()) {
        const int size =
            MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
        result.output.resize(size_t(size));
        MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), int(bytes.size()), result.output.data(),
                            size);
    }
    return result;
}

ToolResult queryService(const std::wstring &service)
{
    // The full path: a copy of the tool beside the program or in the working folder never runs.
    return runConsoleTool(systemFolder() + L"\\sc.exe", {L"query", service});
}

} // namespace ovra::win
