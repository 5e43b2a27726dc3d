// What the benches that start the built program share: a private home, the demo panel and the
// helper service stand-ins, and the environment that points the program at them (as
// scripts/run.sh does; the program starts the stand-in core itself).
#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace bench {

class ProgramSetup
{
public:
    ProgramSetup() = default;
    ProgramSetup(const ProgramSetup &) = delete;
    ProgramSetup &operator=(const ProgramSetup &) = delete;
    // Stops the stand-ins.
    ~ProgramSetup();

    // Starts the stand-ins from `bin` with `base` (plus the private home) and writes the
    // deployment file. On failure prints why, prefixed with `name`, and returns false.
    bool start(const QDir &bin, const QProcessEnvironment &base, const char *name);

    // The environment to start the program with.
    const QProcessEnvironment &environment() const { return m_env; }
    // The file the program writes once its first frame is painted.
    const QString &firstFrameMarker() const { return m_marker; }

private:
    QTemporaryDir m_home;
    QProcess m_panel;
    QProcess m_helper;
    QProcessEnvironment m_env;
    QString m_marker;
};

} // namespace bench
