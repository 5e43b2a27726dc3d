/*
 * Wraps the user registry's start-at-login entry for one name and one executable, and registers
 * each URL scheme of kUrlSchemes for a given executable.
 */
#include "services/auto_launch.h"

#include <QCoreApplication>

#include "platform/user_registry.h"
#include "services/deep_link.h"

namespace ovra {

AutoLaunch::AutoLaunch(QString name, QString executable)
    : m_name(std::move(name))
    , m_executable(executable.isEmpty() ? QCoreApplication::applicationFilePath()
                                        : std::move(executable))
{}

bool AutoLaunch::isEnable() const
{
    return userRegistry()->isAutoLaunchEnabled(m_name, m_executable);
}

bool AutoLaunch::enable() const
{
    return userRegistry()->enableAutoLaunch(m_name, m_executable);
}

bool AutoLaunch::disable() const
{
    return userRegistry()->disableAutoLaunch(m_name);
}

void AutoLaunch::updateStatus(bool wanted) const
{
    // The current state is read first, so an entry already in the wanted state is not written
    // again.
    if (isEnable() == wanted)
        return;
    if (wanted)
        enable();
    else
        disable();
}

AutoLaunch &autoLaunch()
{
    static AutoLaunch instance;
    return instance;
}

void registerUrlSchemes(const QString &executable)
{
    for (const QString &scheme : kUrlSchemes)
        userRegistry()->registerUrlScheme(scheme, executable);
}

} // namespace ovra
