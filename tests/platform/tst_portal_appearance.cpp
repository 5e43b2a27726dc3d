// The desktop's light or dark choice through the desktop portal, against a fake portal on a
// private session bus of our own (dbus-daemon). The fake answers from its own thread, since
// the appearance reads the setting with a blocking call.

#include <atomic>
#include <memory>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "platform/posix/portal_desktop_appearance.h"

using namespace ovra;

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::atomic<uint> scheme{0};
    // An older portal that does not know the setting answers with an error.
    std::atomic<bool> knowsScheme{true};

public slots:
    QDBusVariant Read(const QString &group, const QString &key, const QDBusMessage &message)
    {
        if (!knowsScheme || group != kAppearance || key != kColorScheme) {
            message.setDelayedReply(true);
            QDBusConnection(m_busName).send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                    QStringLiteral("Requested setting not found")));
            return {};
        }
        // The portal's Read wraps the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(scheme))));
    }

public:
    QString m_busName;
};

} // namespace

class TestPortalAppearance : public QObject
{
    Q_OBJECT

private:
    QProcess m_daemon;
    QString m_address;
    QThread m_portalThread;
    FakePortal *m_portal = nullptr;
    int m_connections = 0;
    // Made before anything in the process has used the bus's variant type, as at start-up.
    std::unique_ptr<PortalDesktopAppearance> m_first;

    QDBusConnection portalBus() { return QDBusConnection(QStringLiteral("fake-portal")); }

    QDBusConnection appBus()
    {
        return QDBusConnection::connectToBus(m_address,
                                             QStringLiteral("app-%1").arg(++m_connections));
    }

    void startPortal(uint scheme)
    {
        m_portal->scheme = scheme;
        m_portal->knowsScheme = true;
        QDBusConnection bus = portalBus();
        QVERIFY(bus.registerObject(kPath, m_portal, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(kService));
    }

    void sendChange(const QString &group, const QString &key, uint value)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        QVERIFY(portalBus().send(signal));
    }

private slots:
    void initTestCase()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon is missing: run scripts/setup.sh");
        QVERIFY(m_daemon.waitForReadyRead(10000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
        m_first = std::make_unique<PortalDesktopAppearance>(appBus());
        QVERIFY(QDBusConnection::connectToBus(m_address, QStringLiteral("fake-portal"))
                    .isConnected());
        m_portal = new FakePortal;
        m_portal->m_busName = QStringLiteral("fake-portal");
        m_portal->moveToThread(&m_portalThread);
        m_portalThread.start();
    }

    void cleanup()
    {
        portalBus().unregisterService(kService);
        portalBus().unregisterObject(kPath);
    }

    void cleanupTestCase()
    {
        m_first.reset();
        m_portalThread.quit();
        m_portalThread.wait();
        delete m_portal;
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    void readsTheSchemeAtStart_data()
    {
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("no preference") << 0u << false;
        QTest::newRow("prefers dark") << 1u << true;
        QTest::newRow("prefers light") << 2u << false;
    }
    void readsTheSchemeAtStart()
    {
        QFETCH(uint, scheme);
        QFETCH(bool, dark);
        startPortal(scheme);
        PortalDesktopAppearance appearance(appBus());
        QCOMPARE(appearance.isDark(), dark);
    }

    void followsTheSwitchesOfTheDesktop()
    {
        startPortal(2);
        PortalDesktopAppearance appearance(appBus());
        QSignalSpy changed(&appearance, &DesktopAppearance::changed);
        QVERIFY(!appearance.isDark());

        sendChange(kAppearance, kColorScheme, 1);
        QVERIFY(changed.wait(5000));
        QVERIFY(appearance.isDark());
        // One made before the portal was there follows it too.
        QTRY_VERIFY(m_first->isDark());

        // Other settings, and the same choice again, change nothing; the switch back after them
        // arrives in order, so one more signal means none of them counted.
        sendChange(kAppearance, QStringLiteral("accent-color"), 0);
        sendChange(QStringLiteral("org.gnome.desktop.interface"), kColorScheme, 0);
        sendChange(kAppearance, kColorScheme, 1);
        sendChange(kAppearance, kColorScheme, 0);
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(!appearance.isDark());
        QTest::qWait(50);
        QCOMPARE(changed.count(), 2);
    }

    void withoutAPortalTheDesktopIsLight()
    {
        PortalDesktopAppearance none(appBus());
        QVERIFY(!none.isDark());

        // A portal too old to know the setting.
        startPortal(1);
        m_portal->knowsScheme = false;
        PortalDesktopAppearance old(appBus());
        QVERIFY(!old.isDark());

        // No bus at all.
        PortalDesktopAppearance noBus(QDBusConnection(QStringLiteral("never-connected")));
        QVERIFY(!noBus.isDark());
    }

    void noSessionBusIsStartedForUs()
    {
        // Neither an address nor a bus socket in the runtime folder: the D-Bus library would
        // start a bus of its own.
        QTemporaryDir runtime;
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QVERIFY(!desktopSessionBus().isConnected());
    }
};

QTEST_GUILESS_MAIN(TestPortalAppearance)
#include "tst_portal_appearance.moc"
