#pragma once

#include <windows.h>

#include <string>

namespace ovra::win {

// Creates `path` when missing, opens it, locks the whole file exclusively without waiting and
// only then empties it, so a refused attempt never touches the holder's file. Answers the
// holding handle, or INVALID_HANDLE_VALUE when another handle (in any process) holds the lock
// or the file cannot be created or opened. Windows drops the lock when the process ends.
HANDLE acquireFileLock(const std::wstring &path);
void releaseFileLock(HANDLE handle);

} // namespace ovra::win
