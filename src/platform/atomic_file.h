#pragma once

#include <functional>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace ovra {

inline constexpr QFileDevice::Permissions kUserOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Replaces the file's content as a whole: the bytes go to a new file in the same folder, which
// is flushed to disk and then renamed over the old one, so a crash mid-write leaves the old
// content. The file gets `permissions` (user-only by default) before it becomes visible; missing
// folders are created user-only. Throws PlatformError with the reason on failure.
void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         QFileDevice::Permissions permissions = kUserOnly);

// Creates the folder and its missing parents; new folders are user-only. Throws PlatformError.
void makeUserDirectory(const QString &path);

namespace test {
// Called with the temporary file's descriptor after half the bytes were written, so a test can
// end the process there and check that the old content survives. Empty in the program.
void setAtomicWriteInterruptHook(std::function<void()> hook);
} // namespace test

} // namespace ovra
