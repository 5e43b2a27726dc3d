// One instance per home folder: the lock, the hand-over of a later start's links over the local
// socket, and deep-link parsing.
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/fakes/fake_platform.h"
#include "platform/platform_error.h"
#include "services/auto_launch.h"
#include "services/deep_link.h"
#include "services/single_instance.h"
#include "support/test_support.h"

using namespace ovra;

// Each test starts from a fresh temporary home made by init, so no lock file or socket name is
// shared between tests.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString lockPath() const { return m_home->filePath("Korvena.lock"); }

private slots:
    // QtTest runs this before each test function; a folder that cannot be created fails the test
    // here, not later on a bad path.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
    }

    // Two objects share the same home and lock. The first acquire takes the lock and becomes
    // primary, and the second fails to acquire, so it sends its links to the first over the local
    // socket instead.
    void secondStartHandsOverItsLinks()
    {
        SingleInstance first(m_home->path(), lockPath());
        QVERIFY(first.acquire());
        QVERIFY(first.isPrimary());
        QSignalSpy received(&first, &SingleInstance::linkReceived);

        SingleInstance second(m_home->path(), lockPath());
        QVERIFY(!second.acquire());
        QVERIFY(!second.isPrimary());
        const QStringList links{"ovra://install-config?url=https%3A%2F%2Fexample.com%2Fsub",
                                "clashmeta://install-config?url=http%3A%2F%2F127.0.0.1%2Fa"};
        // The second start blocks on its socket; the first answers from this event loop.
        auto handed = QtConcurrent::run([&second, links] { return second.handOver(links); });
        // QTRY_VERIFY processes events between polls, and that is when the primary accepts the
        // connection and reads the links; the test thread must not block on the future directly.
        QTRY_VERIFY(handed.isFinished());
        QVERIFY(handed.result());
        // One linkReceived per link, with the link text as its first argument, in the list's
        // order.
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0][0].toString(), links[0]);
        QCOMPARE(received[1][0].toString(), links[1]);
        QVERIFY(first.isPrimary()); // unaffected
    }

    // An empty list has nothing to send, so the hand-over reports success without any instance
    // holding the lock or listening.
    void nothingToHandOverNeedsNoRunningInstance()
    {
        SingleInstance second(m_home->path(), lockPath());
        QVERIFY(second.handOver({}));
    }

    void handOverWithoutRunningInstanceFails()
    {
        // Time runs at a scale of 0.01 in this scope, so the hand-over's waits for a listener that
        // never appears end quickly.
        test::ScopedTimeScale fast(0.01);
        SingleInstance lone(m_home->path(), lockPath());
        QVERIFY(!lone.handOver({"ovra://install-config?url=https%3A%2F%2Fa.b"}));
    }

    // The socket is keyed by the home folder: another home has its own instance.
    void otherHomeIsAnotherInstance()
    {
        QTemporaryDir otherHome;
        SingleInstance first(m_home->path(), lockPath());
        SingleInstance other(otherHome.path(), otherHome.filePath("Korvena.lock"));
        QVERIFY(first.acquire());
        // Both succeed: the lock files sit in different folders and the server names differ, so
        // neither object sees the other.
        QVERIFY(other.acquire());
        QVERIFY(SingleInstance::serverName(m_home->path()) !=
                SingleInstance::serverName(otherHome.path()));
    }

    // A peer that never ends its line is cut off instead of growing the buffer.
    void overlongLineIsDropped()
    {
        SingleInstance first(m_home->path(), lockPath());
        QVERIFY(first.acquire());
        QSignalSpy received(&first, &SingleInstance::linkReceived);
        // A raw socket talks to the primary directly, bypassing handOver, so the test can send
        // data that handOver itself would not send.
        QLocalSocket peer;
        peer.connectToServer(SingleInstance::serverName(m_home->path()));
        QVERIFY(peer.waitForConnected(2000));
        // Ten bytes more than kMaxLinkLength with no line end; the primary must disconnect instead
        // of buffering on.
        peer.write(QByteArray(SingleInstance::kMaxLinkLength + 10, 'a'));
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);
    }

    // An address comes out only for host install-config, matched without case, and only when the
    // url parameter percent-decodes to an http or https address with a host, in whatever case its
    // scheme was written.
    void installConfigAddress_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address"); // empty: none

        QTest::newRow("https") << "ovra://install-config?url=https%3A%2F%2Fexample.com%2Fs%3Ft%3D1"
                               << "https://example.com/s?t=1";
        QTest::newRow("http") << "clashmeta://install-config?url=http://127.0.0.1:8080/p"
                              << "http://127.0.0.1:8080/p";
        QTest::newRow("upper-case scheme")
            << "korvena://install-config?url=HTTPS%3A%2F%2Fexample.com%2F"
            << "HTTPS://example.com/";
        // %20 decodes to a blank and %2B to a literal plus, so the plus inside the address is not
        // read as a space.
        QTest::newRow("blank in the path")
            << "ovra://install-config?url=https%3A%2F%2Fexample.com%2Fmy%20sub%3Fname%3Da%2Bb"
            << "https://example.com/my sub?name=a+b";
        QTest::newRow("no url") << "ovra://install-config?name=x"
                                << "";
        QTest::newRow("other host") << "ovra://install?url=https%3A%2F%2Fexample.com"
                                    << "";
        QTest::newRow("host case") << "ovra://Install-Config?url=https%3A%2F%2Fexample.com"
                                   << "https://example.com";
        QTest::newRow("file") << "ovra://install-config?url=file%3A%2F%2F%2Fetc%2Fpasswd"
                              << "";
        QTest::newRow("javascript") << "ovra://install-config?url=javascript%3Aalert(1)"
                                    << "";
        QTest::newRow("no host") << "ovra://install-config?url=https%3A%2F%2F"
                                 << "";
        QTest::newRow("empty") << "ovra://install-config?url="
                               << "";
    }

    void installConfigAddress()
    {
        QFETCH(QString, link);
        QFETCH(QString, address);
        const auto found = ovra::installConfigAddress(QUrl(link));
        // A missing address becomes an empty string, so it matches the empty cells of the address
        // column.
        QCOMPARE(found.value_or(QString()), address);
    }

    // Links delivered before any listener exists are held. initAppLinksListen replays them at
    // once, later links go straight through, and after destroy nothing more reaches the callback.
    void linksWaitForTheListener()
    {
        LinkManager manager;
        QStringList imported;
        manager.deliver("ovra://install-config?url=https%3A%2F%2Fa.example%2Fsub");
        manager.deliver("ovra://open?x=1");
        QVERIFY(imported.isEmpty());
        manager.initAppLinksListen([&imported](QString url) { imported << url; });
        QCOMPARE(imported, QStringList{"https://a.example/sub"});
        manager.deliver("ovra://install-config?url=https%3A%2F%2Fb.example%2Fsub");
        QCOMPARE(imported.size(), 2);
        manager.destroy();
        manager.deliver("ovra://install-config?url=https%3A%2F%2Fc.example%2Fsub");
        QCOMPARE(imported.size(), 2);
    }

    // Only arguments with one of the app's link schemes are kept, matched without case and
    // returned as written, in their original order; the program path, the option and the https
    // address are dropped.
    void schemeLinksAmongArguments()
    {
        QCOMPARE(schemeLinksOf({"/usr/bin/ovra", "--verbose", "OVRA://install-config?url=x",
                                "https://example.com", "clashmeta://x"}),
                 QStringList({"OVRA://install-config?url=x", "clashmeta://x"}));
    }

    void schemesRegisteredInOrder()
    {
        fake::ScopedUserRegistry registry;
        registerUrlSchemes("/opt/ovra/ovra");
        QCOMPARE(registry->registrations, QStringList({"ovra", "clashmeta", "korvena"}));
        // Setting failure makes the fake registry refuse, and registerUrlSchemes passes that on as
        // a PlatformError.
        registry->failure = "access denied";
        QVERIFY_THROWS_EXCEPTION(PlatformError, registerUrlSchemes("/opt/ovra/ovra"));
    }

    // updateStatus(true) calls enable only when auto-launch is not already on. The fake approval
    // set to false counts as off, so the third call enables again.
    void autoLaunchUpdateStatus()
    {
        fake::ScopedUserRegistry registry;
        AutoLaunch launch("Ovra", "/opt/ovra/ovra");
        launch.updateStatus(true);
        QCOMPARE(registry->enableCalls, 1);
        launch.updateStatus(true); // already on
        QCOMPARE(registry->enableCalls, 1);
        registry->autoLaunchApproved["Ovra"] = false; // the desktop switched it off
        launch.updateStatus(true);
        QCOMPARE(registry->enableCalls, 2);
        launch.updateStatus(false);
        QCOMPARE(registry->disableCalls, 1);
        QVERIFY(!launch.isEnable());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
