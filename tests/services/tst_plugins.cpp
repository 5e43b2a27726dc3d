/*
 * Covers plugin channels through fakes of their native side: the proxy channel that starts and
 * stops the system proxy, the window-events channel that WindowExtManager forwards to its
 * listeners, and the file Picker. It also covers the static interface helpers of
 * NetworkInterfaceExt. Each fake::Scoped object installs a fake for one test's scope and either
 * records the calls made to it or lets the test send events, so each test sets up its own.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/fakes/fake_platform.h"
#include "platform/platform_error.h"
#include "services/app_path.h"
#include "services/network_interface_ext.h"
#include "services/picker.h"
#include "services/proxy_plugin.h"
#include "support/await_task.h"
#include "services/window_ext_manager.h"

using namespace ovra;
using test::awaitTask;

namespace {

// Listener that appends its name to a shared log when told to terminate, so tests can see which
// listeners ran and in what order; with fail set, it throws after logging.
class RecordingListener : public WindowExtListener
{
public:
    RecordingListener(QStringList &log, QString name, bool fail = false)
        : m_log(log)
        , m_name(std::move(name))
        , m_fail(fail)
    {}
    void onShouldTerminate() override
    {
        m_log << m_name;
        if (m_fail)
            throw std::runtime_error("listener failed");
    }

private:
    // Held by reference, so the log must outlive the listener.
    QStringList &m_log;
    QString m_name;
    bool m_fail;
};

} // namespace

// The "proxy" and "window_ext" channel contracts, the interface tests and the file picker.
class TestPlugins : public QObject
{
    Q_OBJECT

private slots:
    void startProxySendsPortAndBypassList_data()
    {
        QTest::addColumn<QStringList>("bypass");
        QTest::newRow("two patterns") << QStringList{"localhost", "*.lan"};
        QTest::newRow("empty list still sent") << QStringList{};
    }
    void startProxySendsPortAndBypassList()
    {
        QFETCH(QStringList, bypass);
        fake::ScopedSystemProxy native;
        // A single StartProxy call carries exactly the keys port and bypassDomain, and the bypass
        // list is sent as a list even when it is empty.
        QCOMPARE(proxy().startProxy(7890, bypass), std::optional<bool>(true));
        QCOMPARE(native->calls.size(), 1);
        QCOMPARE(native->calls[0].method, QStringLiteral("StartProxy"));
        const QVariantMap args = native->calls[0].arguments.toMap();
        QCOMPARE(args.keys(), (QStringList{"bypassDomain", "port"}));
        QCOMPARE(args.value("port").toInt(), 7890);
        QCOMPARE(args.value("bypassDomain").typeId(), QMetaType::QVariantList);
        QCOMPARE(args.value("bypassDomain").toStringList(), bypass);
    }

    void stopProxyAndItsAnswers()
    {
        fake::ScopedSystemProxy native;
        // An invalid QVariant answer maps to an empty optional and a false answer to false, so "no
        // answer" stays distinct from "refused".
        native->answer = QVariant();
        QCOMPARE(proxy().stopProxy(), std::optional<bool>());
        QCOMPARE(native->calls[0].method, QStringLiteral("StopProxy"));
        native->answer = false;
        QCOMPARE(proxy().stopProxy(), std::optional<bool>(false));
    }

    void nativeErrorReachesTheCaller()
    {
        fake::ScopedSystemProxy native;
        native->failure = QStringLiteral("no native side");
        // A failure on the native side reaches the caller as a thrown PlatformError rather than as
        // an empty answer.
        QVERIFY_THROWS_EXCEPTION(PlatformError, proxy().startProxy(7890, {}));
    }

    void shouldTerminateReachesListenersInOrder()
    {
        fake::ScopedWindowEvents native;
        WindowExtManager manager;
        // Constructing the manager is what registers the handler with the native side.
        QVERIFY(native->hasHandler());
        QStringList log;
        RecordingListener first(log, "first"), second(log, "second");
        // Sent before any listener is added, to show that dispatching to an empty list does
        // nothing.
        native->send(QStringLiteral("shouldTerminate")); // no listener: nothing happens
        manager.addListener(&first);
        manager.addListener(&second);
        // Event names other than shouldTerminate do not reach the listeners.
        native->send(QStringLiteral("taskbarCreated"));
        native->send(QStringLiteral("somethingElse"));
        QCOMPARE(log, QStringList{});
        // The handler answers shouldTerminate with an invalid QVariant and calls the listeners in
        // the order they were added.
        QVERIFY(!native->send(QStringLiteral("shouldTerminate")).isValid());
        QCOMPARE(log, (QStringList{"first", "second"}));
        manager.removeListener(&first);
        log.clear();
        native->send(QStringLiteral("shouldTerminate"));
        QCOMPARE(log, QStringList{"second"});
    }

    void failingListenerStopsTheDispatch()
    {
        fake::ScopedWindowEvents native;
        WindowExtManager manager;
        QStringList log;
        RecordingListener failing(log, "failing", true), after(log, "after");
        manager.addListener(&failing);
        manager.addListener(&after);
        // The exception propagates out of send, and the listener added after the failing one is
        // never called.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 native->send(QStringLiteral("shouldTerminate")));
        QCOMPARE(log, QStringList{"failing"});
    }

    void isWifi_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wifi");
        // Expected values per name: eth0, en0, "WLAN 2" and Wi-Fi count as wifi, while eth1 and
        // Ethernet do not.
        QTest::newRow("Ethernet") << "Ethernet" << false;
        QTest::newRow("eth0") << "eth0" << true;
        QTest::newRow("en0") << "en0" << true;
        QTest::newRow("WLAN in capitals") << "WLAN 2" << true;
        QTest::newRow("Wi-Fi") << "Wi-Fi" << true;
        QTest::newRow("eth1") << "eth1" << false;
    }
    void isWifi()
    {
        QFETCH(QString, name);
        QFETCH(bool, wifi);
        QCOMPARE(NetworkInterfaceExt::isWifi(name), wifi);
    }

    void includesIPv4()
    {
        // True when at least one address is IPv4; a list holding only an IPv6 link-local address
        // gives false.
        QVERIFY(!NetworkInterfaceExt::includesIPv4({QHostAddress(QStringLiteral("fe80::1"))}));
        QVERIFY(NetworkInterfaceExt::includesIPv4(
            {QHostAddress(QStringLiteral("fe80::1")), QHostAddress(QStringLiteral("10.0.0.2"))}));
    }

    void pickerReadsTheChosenFile()
    {
        QTemporaryDir downloads;
        // AppPath is given the temporary directory for both paths, and the dialog is expected to
        // be opened there.
        test::setAppPath(std::make_shared<AppPath>(downloads.path(), downloads.path()));
        const QString path = downloads.filePath(QStringLiteral("nodes.yaml"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("proxies: []\n");
        }
        QString startedIn;
        Picker picker;
        // The injected dialog records its start directory and returns the file's path; the picker
        // then reads the file itself, giving the name, size 12 for the 12 bytes of "proxies:
        // []\n", and the contents.
        picker.setDialog([&startedIn, path](QString start) -> QCoro::Task<std::optional<QString>> {
            startedIn = start;
            co_return path;
        });
        const auto picked = awaitTask(picker.pickerFile());
        QVERIFY(picked.has_value());
        QCOMPARE(startedIn, downloads.path());
        QCOMPARE(picked->name, QStringLiteral("nodes.yaml"));
        QCOMPARE(picked->size, qint64(12));
        QCOMPARE(picked->bytes, QByteArray("proxies: []\n"));

        // A dialog that returns nullopt makes pickerFile return an empty optional as well.
        picker.setDialog(
            [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        QVERIFY(!awaitTask(picker.pickerFile()).has_value());
        // Clears the AppPath override so that later tests do not see the temporary directory.
        test::setAppPath(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestPlugins)
#include "tst_plugins.moc"
