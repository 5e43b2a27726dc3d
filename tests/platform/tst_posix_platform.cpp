/*
 * Checks the posix versions of the platform services, which record each request in a small JSON
 * state file under a name read back with posix::readStateFile instead of touching the real system.
 * init deletes those files before every test, because some of them add to arrays and the tests
 * check exact counts. Share tests put a script named xdg-open first on PATH to catch what is
 * handed to the desktop, and a scope guard puts PATH back. The last tests measure the process
 * itself: resident memory after touching a large block, and a SIGTERM raised at the process.
 */
#include <csignal>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "platform/elevation.h"
#include "platform/os_facts.h"
#include "platform/platform_error.h"
#include "platform/posix/state_file.h"
#include "platform/process_memory.h"
#include "platform/service_control.h"
#include "platform/system_proxy.h"
#include "platform/user_share.h"
#include "platform/window_events.h"

using namespace ovra;

// The posix stand-ins record what was asked in small JSON files a person can read.
class TestPosixPlatform : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. Elevation requests and shares are added to arrays in their files, so
    // a file left by an earlier test would break the size checks below.
    void init()
    {
        for (const char *name : {"system_proxy", "elevation", "services", "share"})
            QFile::remove(posix::stateFilePath(QString::fromLatin1(name)));
    }

    void systemProxyRecordsStartAndStop()
    {
        auto proxy = createPlatformSystemProxy();
        const QVariantMap args{
            {QStringLiteral("port"), 7890},
            {QStringLiteral("bypassDomain"),
             QVariantList{QStringLiteral("localhost"), QStringLiteral("*.lan")}}};
        QCOMPARE(proxy->invokeMethod(QStringLiteral("StartProxy"), args), QVariant(true));
        auto state = posix::readStateFile(QStringLiteral("system_proxy"));
        QCOMPARE(state["enabled"].get<bool>(), true);
        QCOMPARE(state["server"].get<std::string>(), std::string("127.0.0.1:7890"));
        // Compared as compact JSON text, so the order and spelling of the bypass entries must
        // survive unchanged.
        QCOMPARE(state["bypass"].dump(), std::string(R"(["localhost","*.lan"])"));

        // Stop keeps the file but sets enabled to false and drops the server key.
        QCOMPARE(proxy->invokeMethod(QStringLiteral("StopProxy"), {}), QVariant(true));
        state = posix::readStateFile(QStringLiteral("system_proxy"));
        QCOMPARE(state["enabled"].get<bool>(), false);
        QVERIFY(!state.contains("server"));
    }

    // Another program's (or the user's) setting is left alone: only a setting that still points
    // at the port we set is cleared.
    void systemProxyStopClearsOnlyOurOwnSetting()
    {
        auto proxy = createPlatformSystemProxy();
        // With nothing started, Stop reports false and must not create the state file.
        QCOMPARE(proxy->invokeMethod(QStringLiteral("StopProxy"), {}), QVariant(false));
        QVERIFY(!QFile::exists(posix::stateFilePath(QStringLiteral("system_proxy"))));

        const QVariantMap args{{QStringLiteral("port"), 7890},
                               {QStringLiteral("bypassDomain"), QVariantList()}};
        proxy->invokeMethod(QStringLiteral("StartProxy"), args);
        auto state = posix::readStateFile(QStringLiteral("system_proxy"));
        // Stands in for another party moving the setting to port 8080 after our start.
        state["server"] = "127.0.0.1:8080";
        posix::writeStateFile(QStringLiteral("system_proxy"), state);

        // A fresh instance, as after a restart, still knows which port was ours.
        auto later = createPlatformSystemProxy();
        QCOMPARE(later->invokeMethod(QStringLiteral("StopProxy"), {}), QVariant(false));
        state = posix::readStateFile(QStringLiteral("system_proxy"));
        QCOMPARE(state["enabled"].get<bool>(), true);
        QCOMPARE(state["server"].get<std::string>(), std::string("127.0.0.1:8080"));
    }

    void systemProxyRejectsUnknownMethod()
    {
        auto proxy = createPlatformSystemProxy();
        // An unknown method name throws PlatformError instead of returning an empty value.
        QVERIFY_THROWS_EXCEPTION(PlatformError, proxy->invokeMethod(QStringLiteral("Set"), {}));
    }

    void elevationRecordsEachRequest()
    {
        auto elevation = createPlatformElevation();
        // Each call must return a number above 32. The second call passes a quoted program name
        // with a space and an empty argument string, and both must be recorded as given.
        QVERIFY(elevation->runas(QStringLiteral("cmd.exe"), QStringLiteral("/c sc start X")) > 32);
        QVERIFY(elevation->runas(QStringLiteral("\"a b.exe\""), QString()) > 32);
        const auto state = posix::readStateFile(QStringLiteral("elevation"));
        // Two calls give exactly two entries in order, because init removed any earlier file.
        QCOMPARE(state["requests"].size(), std::size_t(2));
        QCOMPARE(state["requests"][0]["arguments"].get<std::string>(),
                 std::string("/c sc start X"));
        QCOMPARE(state["requests"][1]["program"].get<std::string>(), std::string("\"a b.exe\""));
    }

    // Shared files open in the desktop's file manager, through an opener on the PATH (a script
    // here that writes down what it was given); the share is recorded too.
    void shareRecordsWhatWasHandedOverAndSavesIntoDocuments()
    {
        QTemporaryDir bin;
        const QString opened = bin.filePath(QStringLiteral("opened.txt"));
        const QString script = bin.filePath(QStringLiteral("xdg-open"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The script writes its first argument into opened.txt, so the test can see what the
            // opener was given.
            file.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(opened).toUtf8());
        }
        // Owner read and execute only, which is enough for the shell to run it from PATH.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        // Prepended, so this script is found before any real opener on the system.
        qputenv("PATH", bin.path().toUtf8() + ':' + path);

        auto share = createPlatformUserShare();
        const QString folder = share->desktopDirectory();
        // The folder to save into must be the Documents location and must already exist as a
        // directory.
        QCOMPARE(folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QVERIFY(QFileInfo(folder).isDir());
        share->shareText(QStringLiteral("Join me"), QStringLiteral("VPN Invitation"));
        share->shareFiles({bin.filePath(QStringLiteral("qr_code_1.png"))}, QStringLiteral("My QR"));
        // The opener runs as a separate process, so this waits until its output file has content.
        QTRY_VERIFY(QFileInfo(opened).size() > 0);
        QFile record(opened);
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The opener gets the folder holding the file and not the file. For bin/qr_code_1.png that
        // is bin.path().
        QCOMPARE(QString::fromUtf8(record.readAll()).trimmed(), bin.path());
        const auto state = posix::readStateFile(QStringLiteral("share"));
        QCOMPARE(state["shares"].size(), std::size_t(2));
        // Shares are recorded in call order. The text share's second argument is stored as
        // subject.
        QCOMPARE(state["shares"][0]["subject"].get<std::string>(), std::string("VPN Invitation"));
        QCOMPARE(state["shares"][1]["files"][0].get<std::string>(),
                 bin.filePath(QStringLiteral("qr_code_1.png")).toStdString());
        // For a file share the second argument is stored as text, beside the list of file paths.
        QCOMPARE(state["shares"][1]["text"].get<std::string>(), std::string("My QR"));
    }

    // Without a desktop opener nothing is handed over: the share fails, so the user is told.
    void shareOfFilesFailsWithoutADesktopOpener()
    {
        QTemporaryDir empty;
        const QByteArray path = qgetenv("PATH");
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        // PATH holds only an empty folder, so no opener can be found.
        qputenv("PATH", empty.path().toUtf8());
        auto share = createPlatformUserShare();
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 share->shareFiles({QStringLiteral("/tmp/qr_code_1.png")},
                                                   QStringLiteral("My QR")));
        // The failed share must not be recorded, so the file has no shares key.
        QVERIFY(!posix::readStateFile(QStringLiteral("share")).contains("shares"));
    }

    void serviceControlReadsServiceStates()
    {
        auto control = createPlatformServiceControl();
        ServiceQuery absent =
            QCoro::waitFor(control->query(QStringLiteral("KorvenaHelperService")));
        // With no services state file, a query for a named service reports exit code 1060 instead
        // of 0.
        QCOMPARE(absent.exitCode, 1060);

        // The state file maps service names to state strings, and query puts the state into its
        // output.
        posix::writeStateFile(QStringLiteral("services"),
                              {{"KorvenaHelperService", "RUNNING"}, {"Other", "STOPPED"}});
        ServiceQuery running =
            QCoro::waitFor(control->query(QStringLiteral("KorvenaHelperService")));
        // A known service gives exit code 0 whatever its state; only the output tells running from
        // stopped.
        QCOMPARE(running.exitCode, 0);
        QVERIFY(running.output.contains(QLatin1String("RUNNING")));
        ServiceQuery stopped = QCoro::waitFor(control->query(QStringLiteral("Other")));
        QCOMPARE(stopped.exitCode, 0);
        QVERIFY(!stopped.output.contains(QLatin1String("RUNNING")));
    }

    // The kernel's major version must be read as a positive number.
    void osFactsGiveKernelVersion() { QVERIFY(createPlatformOsFacts()->majorVersion() > 0); }

    void residentMemoryGrowsWithTouchedMemory()
    {
        const qint64 before = residentMemoryBytes();
        QVERIFY(before > 0);
        // 64u << 20 is 67,108,864 bytes. Writing one byte at each 4096-byte step touches 16,384
        // places across the block, so the pages become resident.
        std::vector<char> block(64u << 20);
        for (size_t i = 0; i < block.size(); i += 4096)
            block[i] = char(i / 4096);
        // Asks for at least 48 MiB of growth out of the 64 MiB touched, leaving room for pages
        // that were counted earlier or not at all. On failure it prints the measured growth.
        QVERIFY2(residentMemoryBytes() >= before + (48 << 20),
                 qPrintable(QString::number(residentMemoryBytes() - before)));
        // The block is read after the measurement; block[4096] holds 4096 / 4096 = 1.
        QCOMPARE(block[4096], char(1));
    }

    void terminationSignalBecomesShouldTerminate()
    {
        auto events = createPlatformWindowEvents();
        QStringList received;
        // Records the name of each method call the window events send to the handler.
        events->setMethodCallHandler([&](const QString &method, const QVariant &) {
            received << method;
            return QVariant();
        });
        ::raise(SIGTERM);
        // The signal reaches the handler later through the event loop, so this polls. It must give
        // exactly one shouldTerminate call.
        QTRY_COMPARE(received, QStringList{QStringLiteral("shouldTerminate")});
        // Clears the handler, which captures the local list by reference and would otherwise
        // outlive it.
        events->setMethodCallHandler({});
    }
};

QTEST_GUILESS_MAIN(TestPosixPlatform)
#include "tst_posix_platform.moc"
