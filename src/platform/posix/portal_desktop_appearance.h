#pragma once

#include <QDBusConnection>
#include <QDBusVariant>

#include "platform/desktop_appearance.h"

namespace ovra {

// The desktop portal's "color-scheme" setting of "org.freedesktop.appearance" (1 asks for
// dark; 0, no preference, and 2 mean light), read once on the given bus and followed through
// the portal's SettingChanged signal. Without a bus or a portal the desktop counts as light.
class PortalDesktopAppearance final : public DesktopAppearance
{
    Q_OBJECT

public:
    explicit PortalDesktopAppearance(QDBusConnection bus);

    bool isDark() override { return m_dark; }

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void set(bool dark);

    QDBusConnection m_bus;
    bool m_dark = false;
};

// The session bus when the environment names one, else none (a disconnected connection): with
// no address given, the D-Bus library would start a bus of its own.
QDBusConnection desktopSessionBus();

} // namespace ovra
