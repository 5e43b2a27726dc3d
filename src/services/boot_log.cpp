/*
 * Appends time-stamped lines to a start-up log that works before any other logging is set up.
 * bootLog formats the line and picks the path: a test override, the temporary folder on Windows,
 * or the XDG state folder elsewhere. Then, under one process-wide mutex, it creates the folder,
 * empties an oversized file, appends the line and forces it to disk. Every failure is swallowed.
 */
#include "services/boot_log.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ovra {
namespace {

QString &pathOverride()
{
    static QString path;
    return path;
}

std::mutex &writeMutex()
{
    static std::mutex mutex;
    return mutex;
}

#ifndef Q_OS_WIN
// Appends without following a link at the final name; refuses anything but a regular file.
void appendPosix(const QString &path, const QByteArray &line)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd =
        ::open(native.constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return;
    struct stat info
    {
    };
    // fstat runs on the open descriptor, so the checks apply to the very file being written and
    // not to a name that could change in between.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Truncating past the limit keeps the file bounded; with O_APPEND the following write
        // lands at the new end.
        if (info.st_size > kBootLogLimit && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return;
        }
        qsizetype done = 0;
        // write may accept fewer bytes than asked, so the loop continues from where it stopped; an
        // error or a zero result ends it.
        while (done < line.size()) {
            const ssize_t n = ::write(fd, line.constData() + done, line.size() - done);
            if (n <= 0)
                break;
            done += n;
        }
        ::fsync(fd);
    }
    ::close(fd);
}
#endif

} // namespace

QString bootLogPath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
#ifdef Q_OS_WIN
    return QDir::tempPath() + QLatin1Char('\\') + QStringLiteral("ovra_startup.log");
#else
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored in favour of ~/.local/state.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/ovra/ovra_startup.log");
#endif
}

QString bootLogTime(qint64 microsecondsSinceEpoch)
{
    // The division rounds down for times before the epoch. Example: -1 µs gives seconds -1 and
    // micros 999999, not seconds 0 and micros -1.
    const std::time_t seconds = static_cast<std::time_t>(
        microsecondsSinceEpoch >= 0 ? microsecondsSinceEpoch / 1000000
                                    : (microsecondsSinceEpoch - 999999) / 1000000);
    const qint64 micros = microsecondsSinceEpoch - static_cast<qint64>(seconds) * 1000000;
    std::tm local{};
#ifdef Q_OS_WIN
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                     local.tm_sec, static_cast<int>(micros / 1000));
    // Example: 120450 µs prints ".120" and then "450", while 120000 µs stops at ".120".
    if (micros % 1000 != 0)
        text += QString::asprintf("%03d", static_cast<int>(micros % 1000));
    return text;
}

void bootLog(const QString &text)
{
    try {
        const auto now = std::chrono::system_clock::now();
        const qint64 micros =
            std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
        const QByteArray line = (bootLogTime(micros) + QLatin1Char(' ') + text).toUtf8() + '\n';
        const QString path = bootLogPath();
        // The lock covers only the file work, so lines from two threads neither interleave nor
        // race the size check.
        std::lock_guard lock(writeMutex());
        QDir().mkpath(QFileInfo(path).absolutePath());
#ifdef Q_OS_WIN
        QFile file(path);
        // On Windows a link at the log's name is left alone instead of being written through.
        if (QFileInfo(path).isSymLink())
            return;
        if (file.size() > kBootLogLimit)
            file.resize(0);
        if (file.open(QIODevice::Append)) {
            file.write(line);
            file.flush();
            // flush() only empties Qt's buffer; the line must reach the disk.
            if (file.handle() >= 0)
                ::_commit(file.handle());
        }
#else
        appendPosix(path, line);
#endif
    } catch (...) {
        // The start-up log must never take the start-up down.
    }
}

namespace test {
void setBootLogPath(const QString &path)
{
    pathOverride() = path;
}
} // namespace test

} // namespace ovra
