/*
 * Takes and drops an exclusive lock over a whole file with Windows file locking. The lock lives as
 * long as the returned handle, and releaseFileLock unlocks and closes that handle.
 */
#include "platform/windows/win_file_lock.h"

namespace ovra::win {

HANDLE acquireFileLock(const std::wstring &path)
{
    // Shared open: a second instance must get as far as the lock to be refused by it.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    OVERLAPPED whole{};
    // Offset 0 with MAXDWORD for both length halves covers every byte the file could hold; failing
    // immediately means a held lock returns at once instead of waiting.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    // The file is emptied only after the lock is held, so a refused attempt never truncates the
    // holder's file.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    return file;
}

void releaseFileLock(HANDLE handle)
{
    // An invalid or null handle, as acquireFileLock answers on failure, is ignored.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return;
    OVERLAPPED whole{};
    // Unlocks the same range that was locked before the handle is closed.
    UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(handle);
}

} // namespace ovra::win
