#pragma once

#include <QString>

namespace ovra {

// An exclusive lock on a file, held for the life of the object (the operating system drops it
// when the process ends, so a crashed instance never blocks the next start). The file's content
// is not used.
class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(QString path);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // Creates the file when missing, opens it for writing (emptying it) and locks it without
    // waiting. False when another process (or another lock object) holds it, or the file cannot
    // be created or opened. Answers true again once held.
    bool acquire();
    bool isHeld() const { return m_handle >= 0; }
    // Drops the lock (tests; the program keeps it until it ends).
    void release();

    const QString &path() const { return m_path; }

private:
    QString m_path;
    qintptr m_handle = -1;
};

} // namespace ovra
