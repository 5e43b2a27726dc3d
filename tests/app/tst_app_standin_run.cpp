#include <csignal>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/types.h>
#include <unistd.h>

#include "support/await_task.h"
#include "support/standin_app.h"
#include "support/test_support.h"

// The running application against the stand-in core (KorvenaCore, a child process) with the
// subscription served by the scripted panel: start and the update loop, stop, TUN switched on
// with the helper service installed, a core that dies, and an exit while the core hangs.

using namespace ovra;
using namespace ovra::test;

namespace {

constexpr double kScale = 0.05;

// The stand-in program whose controller asks the test for the core's authorization.
struct StandinRun : StandinApp<>
{
    QList<AuthorizeCode> authorizeAnswers;
    int authorizeCalls = 0;

    explicit StandinRun(std::function<void(int)> exitProcess = [](int) {})
        : StandinApp(hooks(this, std::move(exitProcess)))
    {}

    static AppControllerHooks hooks(StandinRun *self, std::function<void(int)> exitProcess)
    {
        AppControllerHooks hooks;
        hooks.exitProcess = std::move(exitProcess);
        // Called only once the fixture is whole.
        hooks.authorizeCore = [self]() -> QCoro::Task<AuthorizeCode> {
            ++self->authorizeCalls;
            co_return self->authorizeAnswers.isEmpty() ? AuthorizeCode::none
                                                       : self->authorizeAnswers.takeFirst();
        };
        return hooks;
    }
};

// No such process any more, or only its zombie left for the system to reap.
bool processGone(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

// The child process of the exit test: launch, freeze the core, exit. Prints the core's pid.
int runExitChild()
{
    timing::setScale(kScale);
    StandinRun *app = new StandinRun(std::function<void(int)>());
    awaitTask(app->app->init());
    const qint64 pid = app->service.coreProcessId();
    std::printf("core %lld\n", static_cast<long long>(pid));
    std::fflush(stdout);
    // A core that no longer answers anything.
    ::kill(pid_t(pid), SIGSTOP);
    app->app->handleExit();
    return QCoreApplication::exec();
}

} // namespace

class TstAppStandinRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!StandinRun::coreBuilt())
            QSKIP("the stand-in core is not built");
    }

    void init() { m_scale.emplace(kScale); }
    void cleanup() { m_scale.reset(); }

    void startRunsTheLoopEverySecondAndStopEndsIt()
    {
        StandinRun s;
        QVERIFY(s.launchWithSubscription());
        QCOMPARE(s.state->config.profiles.size(), 1);
        QCOMPARE(*s.state->config.profiles[0].label, QString("Ovra Demo.yaml"));
        QVERIFY(QFile::exists(s.home.filePath("config.yaml")));
        QVERIFY(QFile(s.home.filePath("config.yaml")).size() > 0);

        const qsizetype before = s.service.methods.size();
        awaitTask(s.app->updateStatus(true));
        QCOMPARE(s.service.methods.mid(before, 1), QStringList{"startListener"});
        QVERIFY(QTest::qWaitFor([&] { return s.service.timesOf("getTraffic", before).size() >= 4; },
                                5000));
        const QList<qint64> times = s.service.timesOf("getTraffic", before);
        const qint64 interval = timing::kUpdateLoopInterval.get().count();
        for (qsizetype i = 1; i < times.size(); ++i)
            QVERIFY2(times[i] - times[i - 1] >= interval * 8 / 10,
                     qPrintable(QString("%1 ms apart").arg(times[i] - times[i - 1])));
        QVERIFY(s.state->appState.runTime.has_value());
        QVERIFY(!s.state->appState.traffics.isEmpty());

        const qsizetype stopAt = s.service.methods.size();
        awaitTask(s.app->updateStatus(false));
        QVERIFY(s.service.methods.mid(stopAt).contains("stopListener"));
        QVERIFY(QTest::qWaitFor(
            [&] { return s.service.methods.mid(stopAt).contains("resetTraffic"); }, 2000));
        const qsizetype afterStop = s.service.methods.size();
        QTest::qWait(int(interval * 3));
        QVERIFY(s.service.timesOf("getTraffic", afterStop).isEmpty());
        QVERIFY(!s.state->appState.runTime);
    }

    void tunWithElevationRestartsTheCoreOnce()
    {
        StandinRun s;
        QVERIFY(s.launchWithSubscription());
        const qint64 firstCore = s.service.coreProcessId();
        s.authorizeAnswers = {AuthorizeCode::success, AuthorizeCode::none};
        s.app->groupSelection().updateTun();
        QVERIFY(QTest::qWaitFor([&] { return s.state->appState.realTunEnable; }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return !s.state->appState.loading; }, 5000));
        QTest::qWait(int(timing::kUpdateClashConfigDebounce.get().count() * 3));
        QCOMPARE(s.authorizeCalls, 2);
        // One restart: the link was initialised twice, by two core processes.
        QCOMPARE(s.count("getIsInit"), 2);
        QVERIFY(s.service.coreProcessId() != firstCore);
        QCOMPARE(s.state->appState.coreStatus, CoreStatus::connected);
        QFile yaml(s.home.filePath("config.yaml"));
        QVERIFY(yaml.open(QIODevice::ReadOnly));
        QVERIFY(yaml.readAll().contains("tun:\n  enable: true"));
        QVERIFY(s.ui.notifiers.isEmpty());
    }

    // A plan bought while connected: the new subscription profile takes the old one's place
    // and the running core goes on with it; nothing stops.
    void aNewSubscriptionReplacesTheProfileWhileRunning()
    {
        StandinRun s;
        QVERIFY(s.launchWithSubscription());
        const QString oldId = s.state->config.profiles[0].id;
        const QString oldFile = s.paths.profilesPath() + "/" + oldId + ".yaml";
        QVERIFY(QFile::exists(oldFile));
        awaitTask(s.app->updateStatus(true));
        QVERIFY(s.state->appState.runTime.has_value());

        const qsizetype before = s.service.methods.size();
        const int setups = s.count("setupConfig");
        QVERIFY(awaitTask(s.app->profileSync().replaceProfileFromSubscription(
            FakePanel::kSubscriptionToken, 4)));
        QCOMPARE(s.state->config.profiles.size(), 1);
        const Profile &fresh = s.state->config.profiles[0];
        QVERIFY(fresh.id != oldId);
        QCOMPARE(s.state->config.currentProfileId, std::optional<QString>(fresh.id));
        // The same label: the old profile was gone before the new one was stored.
        QCOMPARE(*fresh.label, QString("Ovra Demo.yaml"));
        QVERIFY(QTest::qWaitFor(
            [&] { return s.count("setupConfig") > setups && !s.state->appState.loading; }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return !QFile::exists(oldFile); }, 5000));
        // The old providers folder is asked of the core; the stop below is answered after it.
        QVERIFY(QTest::qWaitFor([&] { return s.count("deleteFile") > 0; }, 5000));
        QVERIFY(!s.service.methods.mid(before).contains("stopListener"));
        QVERIFY(s.state->appState.runTime.has_value());
        QCOMPARE(s.state->appState.coreStatus, CoreStatus::connected);
        awaitTask(s.app->updateStatus(false));
        // Nothing of this run may be left for the next one to answer.
        QVERIFY(QTest::qWaitFor(
            [&] { return s.service.pending == 0 && !s.state->appState.loading; }, 5000));
    }

    void aKilledCoreIsDisconnectedAndTheNextStartReconnects()
    {
        StandinRun s;
        QVERIFY(s.launchWithSubscription());
        const qint64 pid = s.service.coreProcessId();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(QTest::qWaitFor(
            [&] { return s.state->appState.coreStatus == CoreStatus::disconnected; }, 5000));
        QVERIFY(!s.appCore.isCompleted());

        const qsizetype before = s.service.methods.size();
        awaitTask(s.app->updateStatus(true));
        QCOMPARE(s.state->appState.coreStatus, CoreStatus::connected);
        QVERIFY(s.service.coreProcessId() != pid);
        const QStringList after = s.service.methods.mid(before);
        QVERIFY(after.indexOf("getIsInit") >= 0);
        QVERIFY(after.indexOf("startListener") > after.indexOf("setupConfig"));
        awaitTask(s.app->updateStatus(false));
    }

    void exitEndsTheProcessWhenTheCoreHangs()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OVRA_EXIT_CHILD", "1");
        env.insert("OVRA_TIME_SCALE", QString::number(kScale));
        // The exit ends the process in the middle of its work on purpose (calls still waiting
        // for the frozen core): what they hold goes with the process, and the sanitized build's
        // leak check must not count it.
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", (asan.isEmpty() ? asan : asan + ":") + "detect_leaks=0");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));
        const QByteArray line = child.readLine().trimmed();
        QVERIFY2(line.startsWith("core "), line.constData());
        const pid_t core = pid_t(line.mid(5).toLongLong());
        QElapsedTimer clock;
        clock.start();
        // The forced exit, scaled, and room for a loaded machine.
        QVERIFY(child.waitForFinished(int(timing::kForcedExitDelay.get().count()) + 5000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The frozen core went with it.
        QVERIFY(QTest::qWaitFor([&] { return processGone(core); }, 5000));
    }

private:
    std::optional<ScopedTimeScale> m_scale;
};

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("OVRA_EXIT_CHILD"))
        return runExitChild();
    TstAppStandinRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_standin_run.moc"
