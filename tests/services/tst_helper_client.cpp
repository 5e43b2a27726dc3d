/*
 * Exercises the client calls that ping the helper service and ask it to start and stop the core.
 * They run first against a real helper process, launched once for the whole run, and then against
 * StubServer instances that give answers the helper never sends. Each test points the process-wide
 * deployment settings at a port through pointAt, and init resets that to the launched helper
 * before every test, so a test that repoints at a stub or a second helper affects only itself.
 * initTestCase must succeed first, because every helper-backed test uses its port; cleanupTestCase
 * restores the settings and executable directory and kills the process.
 */
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include "common/timing.h"
#include "services/app_path.h"
#include "services/deployment_settings.h"
#include "services/request.h"
#include "support/await_task.h"
#include "services/support/stub_server.h"
#include "support/test_support.h"

using namespace ovra;
using test::awaitTask;

namespace {
// Default ping value given both to the launched helper and to the client settings; the two
// failing-ping tests derive their mismatching values from it.
const QString kPing =
    QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
}

// The helper calls against the stand-in helper service, and against stubs for the answers the
// stand-in never gives.
class TestHelperClient : public QObject
{
    Q_OBJECT

private:
    // Helper process shared by all tests: started in initTestCase and killed in cleanupTestCase.
    QProcess m_helper;
    // Port the helper reported in its output; 0 means it did not start, which fails initTestCase.
    int m_port = 0;

    // Starts the stand-in with the given ping answer; answers its port.
    int startHelper(QProcess &process, const QString &ping)
    {
        // Copies the current environment and adds the helper's settings on top; port 0 lets the
        // helper pick a free port, which is why the real port is read back from its output below.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OVRA_HELPER_PORT"), QStringLiteral("0"));
        env.insert(QStringLiteral("OVRA_HELPER_PING"), ping);
        env.insert(QStringLiteral("OVRA_HELPER_WATCH_PARENT"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(test::binDir() + QStringLiteral("/KorvenaHelperService"), {});
        // A process that fails to start within 5 s gives 0, the same value as a missing listening
        // line, so callers only need to check port > 0.
        if (!process.waitForStarted(5000))
            return 0;
        static const QRegularExpression listening(
            QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Polls in 100 ms slices for at most 5 s; if nothing matches by then, 0 is returned and
        // the process is left as it is.
        while (clock.elapsed() < 5000) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(out));
            if (match.hasMatch())
                return match.captured(1).toInt();
        }
        return 0;
    }
    // Builds a fresh default DeploymentSettings with only the helper port and ping reply set, and
    // installs it as the settings request() reads.
    void pointAt(int port, const QString &ping = kPing)
    {
        DeploymentSettings settings;
        settings.helperPort = port;
        settings.helperPingReply = ping;
        test::setDeploymentSettings(settings);
    }

private slots:
    void initTestCase()
    {
        m_port = startHelper(m_helper, kPing);
        QVERIFY2(m_port > 0, "the stand-in helper service did not start");
        // The stand-in starts only the core that lies beside it.
        test::setExecutableDirPath(test::binDir());
    }
    // Runs before each test and undoes any repointing at a stub or a second helper done by the
    // previous one.
    void init() { pointAt(m_port); }
    void cleanupTestCase()
    {
        test::resetDeploymentSettings();
        test::setExecutableDirPath(QString());
        m_helper.kill();
        m_helper.waitForFinished(5000);
    }

    void pingMatchesExactly() { QVERIFY(awaitTask(request().pingHelper())); }

    // The launched helper still answers kPing while the client now expects a value that differs in
    // its last character, so the mismatch comes from the client's configured reply.
    void pingWithAnotherValueFails()
    {
        QString other = kPing;
        other[63] = QLatin1Char('e');
        pointAt(m_port, other);
        QVERIFY(!awaitTask(request().pingHelper()));
    }

    void pingWithTrailingNewlineFails()
    {
        QProcess helper;
        // A separate helper is needed because the ping answer is fixed at launch through the
        // environment; a reply that differs only by a trailing newline must still be rejected.
        const int port = startHelper(helper, kPing + QLatin1Char('\n'));
        QVERIFY(port > 0);
        pointAt(port);
        QVERIFY(!awaitTask(request().pingHelper()));
        helper.kill();
        helper.waitForFinished(5000);
    }

    void startAndStopTheCore()
    {
        // The listening port number is passed as the start argument, and a connection arriving on
        // it is what shows the core really started.
        QTcpServer coreLink; // where the started core connects back
        QVERIFY(coreLink.listen(QHostAddress::LocalHost));
        QVERIFY(awaitTask(request().startCoreByHelper(QString::number(coreLink.serverPort()))));
        // The core may connect while the answer to the start is still on its way.
        QVERIFY(coreLink.hasPendingConnections() || coreLink.waitForNewConnection(10000));
        QVERIFY(awaitTask(request().stopCoreByHelper()));
    }

    void refusedStartIsFalse()
    {
        // The stand-in refuses an argument that is not a port number (403).
        QVERIFY(!awaitTask(request().startCoreByHelper(QStringLiteral("--evil"))));
    }

    // The stub answers 200 with no body, which counts as success; the recorded request then pins
    // the wire format: a POST to /start whose JSON gives the core path and the argument, sent with
    // the browser user agent.
    void startSendsPathAndArgAsJson()
    {
        StubServer stub;
        stub.reply({200, {}, {}, false});
        pointAt(stub.port());
        QVERIFY(awaitTask(request().startCoreByHelper(QStringLiteral("41234"))));
        const auto &seen = stub.seen().constLast();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.path, QStringLiteral("/start"));
        QCOMPARE(seen.body,
                 (QStringLiteral("{\"path\":\"%1\",\"arg\":\"41234\"}").arg(AppPath::corePath()))
                     .toUtf8());
        QCOMPARE(seen.userAgent, kBrowserUserAgent.toUtf8());
    }

    void nonEmptyAnswerIsFalse_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("start") << "start";
        QTest::newRow("stop") << "stop";
    }
    // A 200 status is not enough on its own: a non-empty body such as "already running" makes both
    // start and stop report false.
    void nonEmptyAnswerIsFalse()
    {
        QFETCH(QString, call);
        StubServer stub;
        stub.reply({200, "already running", {}, false});
        pointAt(stub.port());
        const bool ok = call == QLatin1String("start")
                            ? awaitTask(request().startCoreByHelper(QStringLiteral("1")))
                            : awaitTask(request().stopCoreByHelper());
        QVERIFY(!ok);
    }

    // A service that accepts but never answers costs one time limit (2 s, scaled here).
    void silentServiceTimesOut()
    {
        test::ScopedTimeScale fast(0.05); // 2 s → 100 ms
        StubServer stub;
        stub.reply({200, {}, {}, true});
        pointAt(stub.port());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!awaitTask(request().pingHelper()));
        QVERIFY(!awaitTask(request().stopCoreByHelper()));
        // Two calls each wait one scaled limit, so with 100 ms per call at least 180 ms must pass
        // (200 ms minus 20 ms of slack); staying below the unscaled limit shows the scale was
        // applied.
        QVERIFY(clock.elapsed() >= 2 * timing::kHelperCallTimeout.ms() - 20);
        QVERIFY(clock.elapsed() < timing::kHelperCallTimeout.nominal().count());
    }

    void nothingListeningIsFalse()
    {
        // Binds an ephemeral port and then closes it, so the ping most likely meets a refused
        // connection rather than a silent peer.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const int port = probe.serverPort();
        probe.close();
        pointAt(port);
        QVERIFY(!awaitTask(request().pingHelper()));
    }
};

QTEST_GUILESS_MAIN(TestHelperClient)
#include "tst_helper_client.moc"
