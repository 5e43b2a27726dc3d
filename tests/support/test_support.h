#pragma once

#include <QString>

namespace ovra::test {

// Path of a file under tests/data.
QString dataPath(const QString &relative);

// Reads a fixture file under tests/data as bytes; fails the test when missing.
QByteArray readData(const QString &relative);

// Folder holding the built executables (the program and the stand-ins).
QString binDir();

// Runs every named interval of the program at the given fraction of its real length for the
// life of the object, so tests never wait real seconds.
class ScopedTimeScale
{
public:
    explicit ScopedTimeScale(double scale);
    ~ScopedTimeScale();
    ScopedTimeScale(const ScopedTimeScale &) = delete;
    ScopedTimeScale &operator=(const ScopedTimeScale &) = delete;

private:
    double m_previous;
};

} // namespace ovra::test
