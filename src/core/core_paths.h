#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The files the core link reads and writes under the application's home directory. The services
// layer's paths implement this; `HomeDirCorePaths` serves a fixed directory (tests, and the
// program until the real paths are installed).

namespace ovra {

class CorePaths
{
public:
    virtual ~CorePaths() = default;

    // The home directory; fails when it cannot be resolved.
    virtual QCoro::Task<QString> homeDirPath() = 0;
    // <home>/profiles/<id>.yaml
    virtual QCoro::Task<QString> getProfilePath(QString id) = 0;
    // <home>/temp/validate<fresh id>.yaml, a new name on every call.
    virtual QCoro::Task<QString> validateFilePath() = 0;
};

class HomeDirCorePaths : public CorePaths
{
public:
    // The per-user application data directory when `home` is empty.
    explicit HomeDirCorePaths(QString home = {});

    QCoro::Task<QString> homeDirPath() override;
    QCoro::Task<QString> getProfilePath(QString id) override;
    QCoro::Task<QString> validateFilePath() override;

private:
    QString m_home;
};

} // namespace ovra
