#include <cstdlib>

#include <QCoreApplication>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>
#include <QThread>

#include "core/core_service.h"
#include "services/http_overrides.h"
#include "services/support/stub_server.h"

using namespace ovra;

namespace {

constexpr char kExitDuringMergeArg[] = "--exit-during-merge";

// The child: the trusted roots start loading on a worker, this thread uses the TLS back end at
// the same time, and after `delayMs` a fatal core error ends the process while the worker may
// still be reading the system's roots.
int exitDuringRootsMerge(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int delayMs = std::atoi(argv[2]);
    KorvenaHttpOverrides::create({StubServer::testRootPath()});
    KorvenaHttpOverrides::instance().loadTrustedRoots();
    (void)QSslConfiguration::defaultConfiguration();
    (void)QSslCertificate::fromPath(StubServer::testRootPath());
    QThread::msleep(delayMs);
    coreFatal(QStringLiteral("end of the child"));
    return 3; // not reached
}

} // namespace

class TestTrustedRootsExit : public QObject
{
    Q_OBJECT

private slots:
    // A fatal error ends the process at once; the roots' worker, started at the first frame,
    // may still be inside the TLS library then. The process must still end cleanly with the
    // fatal error's code, wherever the worker is: each child ends at another moment of the
    // load, from before the library is set up to after the merge.
    void fatalExitDuringTheRootsLoadEndsCleanly()
    {
        for (int delayMs = 0; delayMs <= 360; delayMs += 40) {
            QProcess child;
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The executable runs the case its environment names (argv[0] is the case's name).
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("OVRA_TEST_CASE"), QCoreApplication::applicationName());
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kExitDuringMergeArg), QString::number(delayMs)});
            QVERIFY(child.waitForStarted(10000));
            QVERIFY2(child.waitForFinished(60000), qPrintable(QString::number(delayMs)));
            const QString report = QStringLiteral("after %1 ms: status %2, code %3, output %4")
                                       .arg(delayMs)
                                       .arg(int(child.exitStatus()))
                                       .arg(child.exitCode())
                                       .arg(QString::fromLocal8Bit(child.readAll()));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     qPrintable(report));
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], kExitDuringMergeArg) == 0)
        return exitDuringRootsMerge(argc, argv);
    QCoreApplication app(argc, argv);
    TestTrustedRootsExit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_trusted_roots_exit.moc"
