// URL schemes and start at login in the current user's registry hive (see win_user_registry).

#include "platform/user_registry.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/windows/win_user_registry.h"

namespace ovra {
namespace {

// Forwards URL-scheme and start-at-login calls to the win registry helpers. Each name is turned
// into a wide string first, and each executable path into its backslash form.
std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

class WindowsUserRegistry final : public UserRegistry
{
public:
    void registerUrlScheme(const QString &scheme, const QString &executable) override
    {
        win::registerUrlScheme(scheme.toStdWString(), nativePath(executable));
    }

    QStringList registeredUrlSchemes() override
    {
        QStringList schemes;
        // The listing only asks about schemes registered for the running executable, whatever path
        // was given to registerUrlScheme.
        for (const std::wstring &scheme :
             win::registeredUrlSchemes(nativePath(QCoreApplication::applicationFilePath())))
            schemes << QString::fromStdWString(scheme);
        return schemes;
    }

    bool isAutoLaunchEnabled(const QString &name, const QString &executable) override
    {
        return win::isAutoLaunchEnabled(name.toStdWString(), nativePath(executable));
    }

    bool enableAutoLaunch(const QString &name, const QString &executable) override
    {
        return win::enableAutoLaunch(name.toStdWString(), nativePath(executable));
    }

    // Removal goes by name alone; no executable is compared.
    bool disableAutoLaunch(const QString &name) override
    {
        return win::disableAutoLaunch(name.toStdWString());
    }
};

} // namespace

std::shared_ptr<UserRegistry> createPlatformUserRegistry()
{
    return std::make_shared<WindowsUserRegistry>();
}

} // namespace ovra
