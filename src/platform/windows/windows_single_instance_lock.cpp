// The single-instance lock as a locked file (see win_file_lock).

#include "platform/single_instance_lock.h"

#include <QDir>

#include "platform/windows/win_file_lock.h"

namespace ovra {

// Holds the single-instance lock as a Windows file lock on m_path, keeping the handle in m_handle.
// acquire takes the lock once and stores the handle, release gives it back and sets m_handle to
// -1, and the destructor releases.
SingleInstanceLock::SingleInstanceLock(QString path)
    : m_path(std::move(path))
{}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

bool SingleInstanceLock::acquire()
{
    // A second acquire while the lock is held succeeds without opening another handle.
    if (isHeld())
        return true;
    const HANDLE handle = win::acquireFileLock(QDir::toNativeSeparators(m_path).toStdWString());
    // On failure m_handle is left unchanged, so the lock stays not held.
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    m_handle = reinterpret_cast<qintptr>(handle);
    return true;
}

void SingleInstanceLock::release()
{
    if (!isHeld())
        return;
    win::releaseFileLock(reinterpret_cast<HANDLE>(m_handle));
    m_handle = -1;
}

} // namespace ovra
