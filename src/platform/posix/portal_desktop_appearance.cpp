#include "platform/posix/portal_desktop_appearance.h"

#include <QDBusMessage>
#include <QFileInfo>

namespace ovra {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
// The portal is started on demand by the bus; a portal that does not answer by then is none.
constexpr int kReadTimeoutMs = 2000;

// "Read" wraps the value in one more variant than "SettingChanged" does.
bool prefersDark(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    return ok && scheme == 1;
}

} // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // The bus looks the slot up by its argument types: until the variant type is registered
    // (nothing else in the program does it first) the connection is refused.
    qRegisterMetaType<QDBusVariant>();
    m_bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"),
                  this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                       kSettingsInterface, QStringLiteral("Read"));
    read << kAppearance << kColorScheme;
    const QDBusMessage reply = m_bus.call(read, QDBus::Block, kReadTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_dark = prefersDark(reply.arguments().constFirst());
}

void PortalDesktopAppearance::onSettingChanged(const QString &group, const QString &key,
                                               const QDBusVariant &value)
{
    if (group == kAppearance && key == kColorScheme)
        set(prefersDark(value.variant()));
}

void PortalDesktopAppearance::set(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}

QDBusConnection desktopSessionBus()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (address.isEmpty() &&
        (runtime.isEmpty() || !QFileInfo(QString::fromLocal8Bit(runtime + "/bus")).exists()))
        return QDBusConnection(QStringLiteral("ovra-no-session-bus"));
    return QDBusConnection::sessionBus();
}

std::shared_ptr<DesktopAppearance> createPlatformDesktopAppearance()
{
    return std::make_shared<PortalDesktopAppearance>(desktopSessionBus());
}

} // namespace ovra
