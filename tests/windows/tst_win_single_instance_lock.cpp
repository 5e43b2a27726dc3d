// A second process of this program plays the second instance.

#include "win_test.h"

#include "platform/windows/win_error.h"
#include "platform/windows/win_file_lock.h"

using namespace ovra;
using namespace ovra::win;

namespace {

// Exit codes of a --try child; both differ from the 0 that secondInstanceTries returns when it
// could not start or wait.
constexpr DWORD kAcquired = 10;
constexpr DWORD kRefused = 20;
// How long a started instance may take: the first start of a Wine session can be slow, and the
// test's own time limit is what ends a hang.
constexpr DWORD kPatience = 240000;

std::wstring ownPath()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

// Starts a copy of this program without inheriting handles, so the child cannot hold the lock
// through a handle of ours. It returns the process handle, which the caller must close, or records
// a failure and returns nullptr.
HANDLE startSelf(const std::wstring &arguments)
{
    std::wstring line = L"\"" + ownPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        const DWORD error = GetLastError();
        wintest::fail(__FILE__, __LINE__,
                      "cannot start the second instance: " + systemMessage(error) + " (" +
                          std::to_string(error) + ")");
        return nullptr;
    }
    // Only the process handle is needed, to wait for the child and read its exit code.
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Runs a second instance that tries the lock once and says how it went.
DWORD secondInstanceTries(const std::wstring &path)
{
    // The path is quoted so that a temp folder with spaces stays one argument.
    const HANDLE process = startSelf(L"--try \"" + path + L"\"");
    if (!process)
        return 0;
    DWORD code = 0;
    // On a timeout the code stays 0 and the child is ended below; after a normal end,
    // TerminateProcess has nothing left to stop.
    if (WaitForSingleObject(process, kPatience) != WAIT_OBJECT_0)
        wintest::fail(__FILE__, __LINE__, "the second instance did not end");
    else
        GetExitCodeProcess(process, &code);
    TerminateProcess(process, 0);
    CloseHandle(process);
    return code;
}

// Opens with every share mode so the open succeeds while the lock holder still has the file open,
// and reports "<missing>" when the file is absent; it reads at most 256 bytes.
std::string contentOf(const std::wstring &path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buffer[256];
    DWORD read = 0;
    // Reading a range another handle has locked fails; the caller checks its own file.
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

std::wstring tempFile(const wchar_t *name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + name;
    DeleteFileW(path.c_str());
    return path;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    // --try takes the lock once, releases it at once, and reports the outcome only through its
    // exit code.
    if (argc == 3 && std::wstring(argv[1]) == L"--try") {
        const HANDLE lock = acquireFileLock(argv[2]);
        const bool held = lock != INVALID_HANDLE_VALUE;
        releaseFileLock(lock);
        return int(held ? kAcquired : kRefused);
    }
    // --hold keeps the lock and signals the named event so the test knows the lock is really held
    // before it checks; it exits with 1 if either step fails.
    if (argc == 4 && std::wstring(argv[1]) == L"--hold") {
        const HANDLE lock = acquireFileLock(argv[2]);
        const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
        if (lock == INVALID_HANDLE_VALUE || !ready)
            return 1;
        SetEvent(ready);
        Sleep(INFINITE); // until the test ends this process
        return 0;
    }

    wintest::run("a second instance finds the lock held and leaves the file alone", [] {
        const std::wstring path = tempFile(L"Korvena-test.lock");
        const HANDLE lock = acquireFileLock(path);
        CHECK(lock != INVALID_HANDLE_VALUE);
        DWORD written = 0;
        // Five bytes written through the lock handle let the test see later whether the refused
        // instance touched the file.
        CHECK(WriteFile(lock, "first", 5, &written, nullptr));

        CHECK_EQ(secondInstanceTries(path), kRefused);
        // A second acquire from the same process must be refused as well.
        CHECK_EQ(acquireFileLock(path), INVALID_HANDLE_VALUE); // another handle, same process
        LARGE_INTEGER size{};
        CHECK(GetFileSizeEx(lock, &size));
        CHECK_EQ(size.QuadPart, 5LL);

        releaseFileLock(lock);
        CHECK_EQ(secondInstanceTries(path), kAcquired);
        // After the release the child got the lock, and the test expects the file to have been
        // truncated by the instance that took it.
        CHECK_EQ(contentOf(path), std::string()); // emptied by the instance that got it
    });

    wintest::run("the lock of an instance that was killed is free again", [] {
        const std::wstring path = tempFile(L"Korvena-crash.lock");
        // Created before the holder starts, since the holder only opens it and exits with 1 if it
        // is missing.
        const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, L"OvraLockTestReady");
        const HANDLE holder = startSelf(L"--hold \"" + path + L"\" OvraLockTestReady");
        if (!holder)
            return;
        CHECK_EQ(WaitForSingleObject(ready, kPatience), WAIT_OBJECT_0);
        CHECK_EQ(acquireFileLock(path), INVALID_HANDLE_VALUE);

        // Killing the holder runs none of its cleanup, so only the system closing its handles can
        // free the lock.
        TerminateProcess(holder, 9);
        // Waits for the holder to end fully before retrying, because its handles are closed as the
        // process ends.
        WaitForSingleObject(holder, kPatience);
        CloseHandle(holder);
        CloseHandle(ready);
        const HANDLE lock = acquireFileLock(path);
        CHECK(lock != INVALID_HANDLE_VALUE);
        releaseFileLock(lock);
    });

    wintest::run("a lock file that cannot be created is refused", [] {
        // The folder does not exist, so creating the file fails; the DeleteFileW inside tempFile
        // simply fails too.
        CHECK_EQ(acquireFileLock(tempFile(L"no-such-folder\\Korvena.lock")), INVALID_HANDLE_VALUE);
    });

    return wintest::result();
}
