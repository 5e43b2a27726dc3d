/*
 * Builds every path the program uses from three folders: the app-data home, the downloads folder
 * and the executable's folder. The first two are resolved lazily from QStandardPaths. Paths under
 * home go through home(), which resolves the folder once, throws PathError when it is missing or
 * cannot be created, and makes sure it exists on every call. appPath() creates the process-wide
 * instance on first use. The test hooks can replace that instance and the executable folder.
 */
#include "services/app_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "common/utils.h"
#include "model/profile.h"
#include "platform/atomic_file.h"

namespace ovra {
namespace {

std::shared_ptr<AppPath> &instance()
{
    // Function-local statics exist from their first call, whatever order other files' statics are
    // initialised in.
    static std::shared_ptr<AppPath> paths;
    return paths;
}

QString &executableDirOverride()
{
    static QString dir;
    return dir;
}

// Joined with the platform's separator: the paths also go to other programs (the service's
// "binPath=", the helper's start request, the core), which expect native paths on Windows.
QString join(const QString &dir, const QString &name)
{
    return QDir::toNativeSeparators(QDir::cleanPath(dir + QLatin1Char('/') + name));
}

} // namespace

AppPath::AppPath() = default;

// Given folders count as already resolved, so the platform is never asked; an empty optional makes
// every path built on that folder fail.
AppPath::AppPath(std::optional<QString> home, std::optional<QString> downloads)
    : m_home(std::move(home))
    , m_downloads(std::move(downloads))
    , m_resolvedHome(true)
    , m_resolvedDownloads(true)
{}

QString AppPath::home() const
{
    // The platform is asked once. An empty answer leaves m_home unset, so later calls throw
    // without asking again.
    if (!m_resolvedHome) {
        m_resolvedHome = true;
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!dir.isEmpty())
            m_home = dir;
    }
    if (!m_home || m_home->isEmpty())
        throw PathError("the application data folder is not available");
    try {
        // This runs on every call, so a folder removed while the program runs is created again;
        // its failure is rethrown as a PathError.
        makeUserDirectory(*m_home);
    } catch (const std::exception &error) {
        throw PathError(error.what());
    }
    return *m_home;
}

QString AppPath::downloads() const
{
    if (!m_resolvedDownloads) {
        m_resolvedDownloads = true;
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (!dir.isEmpty())
            m_downloads = dir;
    }
    if (!m_downloads || m_downloads->isEmpty())
        throw PathError("the downloads folder is not available");
    return *m_downloads;
}

QString AppPath::homeDirPath() const
{
    return home();
}

QString AppPath::profilesPath() const
{
    return join(home(), QStringLiteral("profiles"));
}

QString AppPath::getProfilePath(const QString &id) const
{
    return join(profilesPath(), profileFileName(id));
}

QString AppPath::getProvidersRootPath() const
{
    return join(profilesPath(), QStringLiteral("providers"));
}

QString AppPath::getProvidersDirPath(const QString &id) const
{
    return join(getProvidersRootPath(), checkedProfileId(id));
}

QString AppPath::configFilePath() const
{
    return join(home(), QStringLiteral("config.yaml"));
}

QString AppPath::validateFilePath() const
{
    return join(home(), QStringLiteral("temp/validate%1.yaml").arg(utils().id()));
}

QString AppPath::lockFilePath() const
{
    return join(home(), QStringLiteral("Korvena.lock"));
}

QString AppPath::sharedPreferencesPath() const
{
    return join(home(), QStringLiteral("shared_preferences.json"));
}

QString AppPath::downloadDirPath() const
{
    return downloads();
}

QString AppPath::executableDirPath()
{
    // A non-empty override from test::setExecutableDirPath wins over the running executable's
    // folder.
    if (!executableDirOverride().isEmpty())
        return executableDirOverride();
    return QCoreApplication::applicationDirPath();
}

QString AppPath::executableExtension()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

QString AppPath::corePath()
{
    // Example on Windows: the executable folder "C:/App" gives "C:\App\KorvenaCore.exe".
    return join(executableDirPath(), QStringLiteral("KorvenaCore") + executableExtension());
}

QString AppPath::helperPath()
{
    return join(executableDirPath(),
                QStringLiteral("KorvenaHelperService") + executableExtension());
}

AppPath &appPath()
{
    // The instance is created lazily, so after test::setAppPath(nullptr) the next call builds a
    // fresh instance backed by the platform's folders.
    if (!instance())
        instance() = std::make_shared<AppPath>();
    return *instance();
}

namespace test {
void setAppPath(std::shared_ptr<AppPath> paths)
{
    instance() = std::move(paths);
}
void setExecutableDirPath(const QString &dir)
{
    executableDirOverride() = dir;
}
} // namespace test

} // namespace ovra
