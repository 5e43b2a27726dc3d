#include "platform/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>

namespace ovra {

SingleInstanceLock::SingleInstanceLock(QString path)
    : m_path(std::move(path))
{}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

bool SingleInstanceLock::acquire()
{
    if (isHeld())
        return true;
    const QByteArray native = QFile::encodeName(m_path);
    // A link planted at the lock's name is refused rather than followed.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Emptied only once held, so a refused second start never touches the holder's file.
    [[maybe_unused]] const int truncated = ::ftruncate(fd, 0);
    m_handle = fd;
    return true;
}

void SingleInstanceLock::release()
{
    if (m_handle < 0)
        return;
    ::flock(static_cast<int>(m_handle), LOCK_UN);
    ::close(static_cast<int>(m_handle));
    m_handle = -1;
}

} // namespace ovra
