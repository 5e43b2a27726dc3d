/*
 * Tests the Windows helper-service facade against a fake service control tool, a fake elevation
 * prompt and fake OS facts, with the ping going to a loopback stub. checkService combines the
 * tool's answer for KorvenaHelperService with the stub's ping reply. registerService and
 * authorizeCore build one elevated cmd.exe line and then query the tool until the service runs or
 * the checks run out. runas logs every elevation with its result code. initTestCase fixes the
 * port, the expected ping reply and the executable folder for all tests, and ScopedTimeScale
 * shortens the waits between checks.
 */
#include <QTest>

#include "common/app_log.h"
#include "platform/fakes/fake_platform.h"
#include "services/app_path.h"
#include "services/deployment_settings.h"
#include "support/await_task.h"
#include "services/support/stub_server.h"
#include "services/windows_facade.h"
#include "support/test_support.h"

using namespace ovra;
using test::awaitTask;

namespace {
// The reply the helper's ping must give; initTestCase puts it in the deployment settings, and
// pingAnswers serves either it or other text.
const QString kPing =
    QStringLiteral("a83ab743ae7d0d5e4ed18fb39ae8a394a36e26e7af329983fdf8b086e5c7d5cf");
}

// The helper service's check and installation against a fake service control tool and a fake
// elevation prompt; the ping goes to a loopback stub.
class TestWindowsFacade : public QObject
{
    Q_OBJECT

private:
    StubServer m_helper;

    // Status 200 in both cases, so a wrong ping fails on the body's content, not on the
    // connection.
    void pingAnswers(bool right)
    {
        m_helper.reply({200, right ? kPing.toUtf8() : "wrong", {}, false});
    }

private slots:
    void initTestCase()
    {
        DeploymentSettings settings;
        settings.helperPort = m_helper.port();
        settings.helperPingReply = kPing;
        test::setDeploymentSettings(settings);
        // This folder appears in the binPath of the create command that the command-line rows
        // expect.
        test::setExecutableDirPath(QStringLiteral("C:/Program Files/Ovra"));
    }
    void cleanupTestCase()
    {
        test::resetDeploymentSettings();
        test::setExecutableDirPath(QString());
    }

    // Only RUNNING together with the expected ping reply counts as running. A stopped service, or
    // one that answers wrongly, is only present, and the tool failing the query means none.
    void checkService_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("pingRight");
        QTest::addColumn<WindowsHelperServiceStatus>("status");
        QTest::newRow("unknown to sc") << 1060 << "" << true << WindowsHelperServiceStatus::none;
        QTest::newRow("running and answering")
            << 0 << "RUNNING" << true << WindowsHelperServiceStatus::running;
        QTest::newRow("running, wrong ping")
            << 0 << "RUNNING" << false << WindowsHelperServiceStatus::presence;
        QTest::newRow("stopped") << 0 << "STOPPED" << true << WindowsHelperServiceStatus::presence;
    }
    void checkService()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, state);
        QFETCH(bool, pingRight);
        QFETCH(WindowsHelperServiceStatus, status);
        fake::ScopedServiceControl control;
        // Any nonzero code picks the absent answer, whatever its value.
        control->answers = {exitCode == 0 ? fake::FakeServiceControl::installed(state)
                                          : fake::FakeServiceControl::absent()};
        pingAnswers(pingRight);
        QCOMPARE(awaitTask(windows().checkService()), status);
        QCOMPARE(control->queried, QStringList{QStringLiteral("KorvenaHelperService")});
    }

    // The kill and delete steps are joined with a single &, so each runs even if the one before
    // fails, while && runs sc start only after sc create succeeded.
    void commandLines_data()
    {
        QTest::addColumn<WindowsHelperServiceStatus>("status");
        QTest::addColumn<QString>("line");
        const QString create = QStringLiteral("sc create KorvenaHelperService binPath= "
                                              "\"C:/Program Files/Ovra/KorvenaHelperService\" "
                                              "start= auto && sc start KorvenaHelperService");
        QTest::newRow("absent: create and start")
            << WindowsHelperServiceStatus::none << QStringLiteral("/c ") + create;
        QTest::newRow("present: remove first")
            << WindowsHelperServiceStatus::presence
            << QStringLiteral("/c taskkill /F /IM KorvenaHelperService.exe & sc delete "
                              "KorvenaHelperService & ") +
                   create;
    }
    void commandLines()
    {
        QFETCH(WindowsHelperServiceStatus, status);
        QFETCH(QString, line);
        fake::ScopedServiceControl control;
        // A present service is shown as STOPPED, so registration must remove it before creating it
        // again.
        control->answers = {status == WindowsHelperServiceStatus::none
                                ? fake::FakeServiceControl::absent()
                                : fake::FakeServiceControl::installed(QStringLiteral("STOPPED"))};
        fake::ScopedElevation elevation;
        test::ScopedTimeScale fast(0.01);
        // The fake prompt changes nothing, so the service never reports running and registration
        // returns false once its checks are used up.
        QVERIFY(!awaitTask(windows().registerService()));
        QCOMPARE(elevation->requests.size(), 1);
        QCOMPARE(elevation->requests[0].first, QStringLiteral("cmd.exe"));
        QCOMPARE(elevation->requests[0].second, line);
        QCOMPARE(control->queried.size(), 4); // before, then three checks after
    }

    void registerServiceSucceedsOnceRunning()
    {
        fake::ScopedServiceControl control;
        control->answers = {fake::FakeServiceControl::absent()};
        fake::ScopedElevation elevation;
        // Raw pointer to the tool that control owns, captured by the prompt callback; control
        // lives until the end of the test, so the pointer stays valid whenever the callback runs.
        fake::FakeServiceControl *tool = control.get().get();
        elevation->onRequest = [tool] {
            // The checks after the prompt see these answers in turn, so the count is one query
            // before the prompt plus STOPPED and RUNNING, which makes 3.
            tool->answers = {fake::FakeServiceControl::installed(QStringLiteral("STOPPED")),
                             fake::FakeServiceControl::installed(QStringLiteral("RUNNING"))};
        };
        pingAnswers(true);
        test::ScopedTimeScale fast(0.25); // leaves the ping its time on a busy machine
        QVERIFY(awaitTask(windows().registerService()));
        QCOMPARE(control->queried.size(), 3); // stops at the first running check
    }

    void declinedPromptFails()
    {
        fake::ScopedServiceControl control;
        control->answers = {fake::FakeServiceControl::absent()};
        fake::ScopedElevation elevation;
        elevation->resultCode = 5; // the shell's "access denied"
        QStringList lines;
        // The sink captures lines by reference, so the previous sink must be restored before lines
        // goes out of scope; only warnings are kept.
        const AppLogSink previous = setAppLogSink([&lines](AppLogLevel level, const QString &line) {
            if (level == AppLogLevel::warning)
                lines << line;
        });
        test::ScopedTimeScale fast(0.01);
        // With the service absent, authorizeCore asks for elevation, and the declined prompt
        // becomes AuthorizeCode::error plus a warning that names the command and its result code.
        QCOMPARE(awaitTask(system().authorizeCore()), AuthorizeCode::error);
        setAppLogSink(previous);
        QVERIFY(lines.contains(QStringLiteral("[APP] windows runas: cmd.exe /c sc create "
                                              "KorvenaHelperService binPath= \"C:/Program "
                                              "Files/Ovra/KorvenaHelperService\" start= auto && sc "
                                              "start KorvenaHelperService resultCode:5")));
    }

    // The arguments are logged as they are, even when they hold "%1"-like text.
    void runasLogsItsArgumentsVerbatim()
    {
        fake::ScopedElevation elevation;
        // This code is nonzero, yet runas below still returns true; the code shows up only in the
        // log line.
        elevation->resultCode = 42;
        QStringList lines;
        const AppLogSink previous = setAppLogSink([&lines](AppLogLevel level, const QString &line) {
            if (level == AppLogLevel::warning)
                lines << line;
        });
        // The %1 and %3 would be replaced if the log line were built with QString::arg over these
        // arguments; the expected line keeps them as written.
        const bool started = windows().runas(QStringLiteral("\"C:/Ovra/EnableLoopback.exe\""),
                                             QStringLiteral("%1 at 100%3"));
        setAppLogSink(previous);
        QVERIFY(started);
        QCOMPARE(lines, QStringList{QStringLiteral("[APP] windows runas: "
                                                   "\"C:/Ovra/EnableLoopback.exe\" %1 at 100%3 "
                                                   "resultCode:42")});
    }

    void authorizeCore_data()
    {
        QTest::addColumn<bool>("alreadyRunning");
        QTest::addColumn<AuthorizeCode>("code");
        // A service that already runs needs nothing, so the result is AuthorizeCode::none and no
        // prompt is shown; otherwise the prompt installs it and the result is success.
        QTest::newRow("service already runs") << true << AuthorizeCode::none;
        QTest::newRow("installed now") << false << AuthorizeCode::success;
    }
    void authorizeCore()
    {
        QFETCH(bool, alreadyRunning);
        QFETCH(AuthorizeCode, code);
        fake::ScopedServiceControl control;
        control->answers = {alreadyRunning
                                ? fake::FakeServiceControl::installed(QStringLiteral("RUNNING"))
                                : fake::FakeServiceControl::absent()};
        fake::ScopedElevation elevation;
        fake::FakeServiceControl *tool = control.get().get();
        elevation->onRequest = [tool] {
            tool->answers = {fake::FakeServiceControl::installed(QStringLiteral("RUNNING"))};
        };
        pingAnswers(true);
        test::ScopedTimeScale fast(0.25); // leaves the ping its time on a busy machine
        QCOMPARE(awaitTask(system().authorizeCore()), code);
        QCOMPARE(elevation->requests.isEmpty(), alreadyRunning);
    }

    void missingToolReachesTheCaller()
    {
        fake::ScopedServiceControl control;
        // The tool cannot be started at all, and the resulting exception travels through awaitTask
        // to the caller.
        control->failToStart = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(windows().checkService()));
    }

    void versionComesFromTheSystem()
    {
        fake::ScopedOsFacts facts;
        facts->version = 10;
        QCOMPARE(system().version(), 10);
    }
};

QTEST_GUILESS_MAIN(TestWindowsFacade)
#include "tst_windows_facade.moc"
