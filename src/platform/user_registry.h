#pragma once

#include <memory>

#include <QString>
#include <QStringList>

namespace ovra {

// The per-user registrations that outlive the program: URL-scheme handlers and the start-at-login
// entry. Windows keeps them in the current user's registry hive; XDG desktops in desktop entries
// (one scheme handler per scheme under $XDG_DATA_HOME/applications, made the default in
// $XDG_CONFIG_HOME/mimeapps.list, and an entry under $XDG_CONFIG_HOME/autostart).
class UserRegistry
{
public:
    virtual ~UserRegistry() = default;

    // Makes `executable` (given the URL as its one argument) the handler of `scheme`, replacing
    // what is there. Throws PlatformError when the entry cannot be written.
    virtual void registerUrlScheme(const QString &scheme, const QString &executable) = 0;
    // The schemes with a handler entry of this program, sorted.
    virtual QStringList registeredUrlSchemes() = 0;

    // Whether the start-at-login entry `name` runs exactly `executable` and is not switched off.
    virtual bool isAutoLaunchEnabled(const QString &name, const QString &executable) = 0;
    // Writes the entry (and marks it approved); false when it cannot be written.
    virtual bool enableAutoLaunch(const QString &name, const QString &executable) = 0;
    // Removes the entry; removing a missing entry succeeds.
    virtual bool disableAutoLaunch(const QString &name) = 0;
};

std::shared_ptr<UserRegistry> userRegistry();
void setUserRegistry(std::shared_ptr<UserRegistry> instance);

std::shared_ptr<UserRegistry> createPlatformUserRegistry();

} // namespace ovra
