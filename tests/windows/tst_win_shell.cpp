/*
 * The same executable is both test driver and helper: with --spawn-sleeper, --sleep or --record it
 * plays a child process and exits instead of running cases. The cases start copies of it through
 * runConsoleTool and runas and then check what those copies left behind. In the pipe case,
 * --spawn-sleeper starts a --sleep grandchild that inherits its handles and outlives it. The
 * grandchild waits on the named event OvraSleeperStop, which the test must create before starting
 * the tool and signal once the result is back. Quoting is checked by splitting with
 * CommandLineToArgvW, and service queries are checked against the text that sc prints.
 */
#include "win_test.h"

#include <shellapi.h>

#include <fstream>
#include <future>

#include "platform/windows/win_shell.h"

using namespace ovra;
using namespace ovra::win;

namespace {

// Path of the running executable, so the tests can start copies of themselves.
std::wstring ownPath()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

// Deletes any leftover file so that a record from an earlier run cannot satisfy the check.
std::wstring tempFile(const wchar_t *name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + name;
    DeleteFileW(path.c_str());
    return path;
}

std::wstring waitForLine(const std::wstring &path)
{
    for (int i = 0; i < 600; ++i) { // the started program is not waited for: poll its record
        std::wifstream in(path.c_str());
        std::wstring line;
        // The file may already exist while still empty, before the writer has flushed, so only a
        // non-empty first line ends the wait.
        if (std::getline(in, line) && !line.empty())
            return line;
        Sleep(100);
    }
    // Returned after about 60 s (600 polls of 100 ms), so a timeout shows up as a readable
    // mismatch.
    return L"<nothing>";
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    // A tool that leaves a child behind holding its output (as "start /b" does) and ends.
    if (argc == 2 && std::wstring(argv[1]) == L"--spawn-sleeper") {
        // The path is quoted so that a path with spaces stays one argument.
        std::wstring line = L"\"" + ownPath() + L"\" --sleep";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // Inheriting handles (TRUE) gives the sleeper this process's standard output, so the pipe
        // stays open after this process ends.
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &process))
            return 1;
        std::printf("spawned\n");
        // The distinct exit code 7, and the printed line (which stdout's text mode writes with
        // \r\n), are what the test compares.
        return 7;
    }
    if (argc == 2 && std::wstring(argv[1]) == L"--sleep") {
        const HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, L"OvraSleeperStop");
        // Waits for the test's signal, bounded at 600 s so that a lost signal still lets the
        // sleeper end.
        WaitForSingleObject(stop, 600000);
        return 0;
    }
    // Started elevated by the test: record the arguments received.
    if (argc >= 3 && std::wstring(argv[1]) == L"--record") {
        // Writes every argument after the file name in brackets on one line, so "a b" is recorded
        // as [a b] and the split is visible.
        std::wofstream out(argv[2]);
        for (int i = 3; i < argc; ++i)
            out << L'[' << argv[i] << L']';
        out << L'\n';
        return 0;
    }

    wintest::run("a tool's output is read to its end even when a child keeps the pipe", [] {
        // Manual-reset and unsignalled, and created before the tool runs, so the sleeper finds it
        // and keeps waiting.
        const HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, L"OvraSleeperStop");
        // Runs on another thread so that wait_for can bound a hang instead of blocking the whole
        // program.
        auto running = std::async(std::launch::async,
                                  [] { return runConsoleTool(ownPath(), {L"--spawn-sleeper"}); });
        const bool returned =
            running.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
        CHECK(returned);
        // Releases the sleeper only after the result was checked, proving the read did not depend
        // on the child ending.
        SetEvent(stop);
        const ToolResult result = running.get();
        CHECK_EQ(result.exitCode, DWORD(7));
        CHECK_EQ(result.output, std::wstring(L"spawned\r\n"));
        CloseHandle(stop);
    });

    wintest::run("runas starts the program with its arguments and answers above 32", [] {
        const std::wstring record = tempFile(L"ovra-runas.txt");
        // The record path is quoted, then "a b" and c follow, so the expected record is [a b][c].
        const int code = runas(ownPath(), L"--record " + quoteArgument(record) + L" \"a b\" c");
        CHECK(code > 32);
        CHECK_EQ(waitForLine(record), std::wstring(L"[a b][c]"));
    });

    wintest::run("runas of a missing program answers the shell's failure code", [] {
        const int code = runas(L"C:\\no\\such\\program.exe", L"");
        CHECK(code >= 0 && code <= 32);
        // Either code is accepted, since a missing file and a missing folder are reported
        // differently.
        CHECK(code == SE_ERR_FNF || code == SE_ERR_PNF);
    });

    wintest::run("arguments survive quoting as the runtime splits them", [] {
        // The cases cover an empty string, an inner quote, trailing backslashes and backslashes
        // before a quote, where doubling rules decide the split.
        const std::wstring cases[] = {
            L"plain",           L"two words",  L"",
            L"quote\"inside",   L"trailing\\", L"C:\\Program Files\\Ovra\\",
            L"back\\\\\"slash", L"tab\there",
        };
        for (const std::wstring &argument : cases) {
            int count = 0;
            const std::wstring line = L"prog " + quoteArgument(argument);
            wchar_t **split = CommandLineToArgvW(line.c_str(), &count);
            // Two means the program name plus exactly one argument; the guard below avoids reading
            // split[1] when the split went wrong.
            CHECK_EQ(count, 2);
            if (count == 2)
                CHECK_EQ(std::wstring(split[1]), argument);
            LocalFree(split);
        }
    });

    wintest::run("sc query reports a known service and its state", [] {
        // PlugPlay is expected to exist and be running; the checks match the text that sc prints.
        const ToolResult result = queryService(L"PlugPlay");
        CHECK_EQ(result.exitCode, DWORD(0));
        CHECK(result.output.find(L"SERVICE_NAME: PlugPlay") != std::wstring::npos);
        CHECK(result.output.find(L"RUNNING") != std::wstring::npos);
    });

    wintest::run("sc query of an unknown service exits with an error", [] {
        // The second name contains spaces, so it must reach sc as a single argument and still
        // fail.
        for (const wchar_t *name : {L"OvraNoSuchService", L"no such service"})
            CHECK(queryService(name).exitCode != 0);
    });

    // An unstartable tool must throw rather than return an exit code.
    wintest::run("a tool that cannot be started throws",
                 [] { CHECK_THROWS(runConsoleTool(L"C:\\no\\such\\tool.exe", {})); });

    return wintest::result();
}
