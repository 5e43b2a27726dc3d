#include "core/core_paths.h"

#include <QDir>
#include <QStandardPaths>

#include "common/utils.h"

namespace ovra {

HomeDirCorePaths::HomeDirCorePaths(QString home)
    : m_home(std::move(home))
{
    if (m_home.isEmpty())
        m_home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QCoro::Task<QString> HomeDirCorePaths::homeDirPath()
{
    // A copy: QCoro 0.8 moves from an lvalue given to co_return, even a member.
    co_return QString(m_home);
}

QCoro::Task<QString> HomeDirCorePaths::getProfilePath(QString id)
{
    co_return QDir(m_home).filePath(QStringLiteral("profiles/%1.yaml").arg(id));
}

QCoro::Task<QString> HomeDirCorePaths::validateFilePath()
{
    co_return QDir(m_home).filePath(QStringLiteral("temp/validate%1.yaml").arg(utils().id()));
}

} // namespace ovra
