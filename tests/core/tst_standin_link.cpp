/*
 * Runs the core executable built beside the tests as a child process and drives it through
 * CoreController and CoreService over their socket link, both normally and while environment
 * variables make it misbehave. Each test gets fresh objects from init(): an event manager shared
 * by the service and a RecordingListener, a service pointed at the executable, and a controller
 * rooted in a temporary home. init() also installs a fatal handler that records reasons.
 * startCore() launches the core and waits for it to connect. ScopedEnv must be in scope before
 * startCore(), because the child copies the environment when it starts. cleanup() shuts the link
 * down and fails the test if any fatal reason was recorded.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "common/timing.h"
#include "core/core_controller.h"
#include "core/support/await_task.h"
#include "core/support/scripted_core.h"
#include "support/test_support.h"

// The link driving the real stand-in core (KorvenaCore, built beside the tests' executables),
// started as a child process, with and without the faults it can be told to commit.

using namespace ovra;
using namespace std::chrono_literals;
using ovra::test::await;
using ovra::test::failureOf;
using ovra::test::LogCapture;
using ovra::test::RecordingListener;
using ovra::test::ScopedTimeScale;

namespace {

// Environment variables for the core started next; restored afterwards.
class ScopedEnv
{
public:
    // Saves each variable's previous state before overwriting it, so the destructor can put the
    // environment back exactly as it was.
    ScopedEnv(std::initializer_list<std::pair<QByteArray, QByteArray>> vars)
    {
        for (const auto &[name, value] : vars) {
            // An empty optional means the variable was unset, as opposed to set to an empty value;
            // this is what lets the destructor unset it again rather than leave it empty.
            m_saved.append({name, qEnvironmentVariableIsSet(name.constData())
                                      ? std::optional<QByteArray>(qgetenv(name.constData()))
                                      : std::nullopt});
            qputenv(name.constData(), value);
        }
    }
    // Copying is deleted so that the saved values are restored by one object only.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    ~ScopedEnv()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

private:
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// Builds a profile with three proxies: "live" points at the listening m_liveProxy, "dead" at a
// port nobody listens on, and "far" at a remote host. It also has a select group "Proxy" whose
// options include the url-test group "Auto".
QByteArray profile(quint16 livePort, quint16 deadPort)
{
    return QStringLiteral(
               "mode: rule\n"
               "proxies:\n"
               "  - {name: live, type: ss, server: 127.0.0.1, port: %1, cipher: "
               "aes-128-gcm, password: x}\n"
               "  - {name: dead, type: trojan, server: 127.0.0.1, port: %2, password: x}\n"
               "  - {name: far, type: vmess, server: node.example.net, port: 443, uuid: x}\n"
               "proxy-groups:\n"
               "  - {name: Proxy, type: select, proxies: [Auto, live, dead, far, DIRECT]}\n"
               "  - {name: Auto, type: url-test, proxies: [dead, live]}\n"
               "rules:\n"
               "  - MATCH,Proxy\n")
        .arg(livePort)
        .arg(deadPort)
        .toUtf8();
}

// QVERIFY fails the test but returns only from this helper, so the caller carries on after a
// failed write.
void writeStandinFile(const QString &path, const QByteArray &bytes)
{
    // Creates missing parent directories, such as "profiles/", in the fresh temporary home.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns a copy of the first group whose name matches, or nullopt when none does.
std::optional<Group> groupNamed(const QList<Group> &groups, const QString &name)
{
    for (const Group &group : groups)
        if (group.name == name)
            return group;
    return std::nullopt;
}

// Signal 0 checks whether the pid exists without delivering anything. A zombie still exists, so
// this becomes true only after the child has been reaped.
bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0;
}

// Used as the test URL for group listings and delay checks throughout.
constexpr auto kTestUrl = "http://127.0.0.1:9/generate_204";

} // namespace

class TestStandinLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void drivesTheCoreFromStartToShutdown();
    void faultyAnswers_data();
    void faultyAnswers();
    void aLateAnswerIsIgnored();
    void aSilentCoreGivesTheDefaults();
    void strangersAndTheCoresSecondConnectionAreRefused();
    void aCoreThatNeverConnectsIsKilled();
    void aCrashWhileConnectedIsReportedOnce();
    void startingAgainReplacesTheCoreWeStarted();

private:
    // Starts the stand-in (with the faults set in the environment) and waits for its connection.
    bool startCore();

    // Recreated in init() for every test, so each core sees an empty home and none of the files an
    // earlier test wrote.
    std::unique_ptr<QTemporaryDir> m_home;
    // Referenced by m_service and m_listener, so it is created before them and reset after them.
    std::unique_ptr<CoreEventManager> m_events;
    std::unique_ptr<CoreService> m_service;
    std::unique_ptr<CoreController> m_controller;
    std::unique_ptr<RecordingListener> m_listener;
    // The handler that was active before init(), put back in cleanup().
    CoreFatalHandler m_previousFatal;
    // Holds every fatal reason reported during a test; cleanup() requires it to be empty.
    QStringList m_fatal;
    // Keeps listening for the whole test case, so connections to the "live" proxy port are
    // accepted.
    QTcpServer m_liveProxy;
    // Port of a server that stopped listening at the end of initTestCase().
    quint16 m_deadPort = 0;
};

void TestStandinLink::initTestCase()
{
    // Read the scale now, before tests put OVRA_TIME_SCALE into the environment for the core.
    timing::scale();
    // Fails the whole test case at once when the executable is missing, instead of failing every
    // test separately.
    QVERIFY2(QFile::exists(QDir(ovra::test::binDir()).filePath("KorvenaCore")),
             "the stand-in core is not built");
    QVERIFY(m_liveProxy.listen(QHostAddress::LocalHost, 0));
    // The server is local, so its destructor closes it when initTestCase() returns and leaves
    // m_deadPort refusing connections.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    m_deadPort = closed.serverPort();
}

void TestStandinLink::init()
{
    // Built in dependency order: the service and the listener take m_events by reference, and the
    // controller takes the service.
    m_home = std::make_unique<QTemporaryDir>();
    m_events = std::make_unique<CoreEventManager>();
    m_service = std::make_unique<CoreService>(*m_events);
    m_service->setCorePath(QDir(ovra::test::binDir()).filePath("KorvenaCore"));
    m_controller = std::make_unique<CoreController>(
        *m_service, std::make_shared<HomeDirCorePaths>(m_home->path()));
    m_controller->setAssetsDir(ovra::test::dataPath(QStringLiteral("../../assets")));
    m_listener = std::make_unique<RecordingListener>(*m_events);
    m_fatal.clear();
    m_previousFatal = setCoreFatalHandler([this](const QString &reason) { m_fatal << reason; });
}

// The service is shut down while every object still exists. Resetting then runs in reverse
// creation order, so m_events goes last. The handler is restored before the check, so a fatal
// reason reported during shutdown still fails this test.
void TestStandinLink::cleanup()
{
    if (m_service)
        await(m_service->shutdown());
    m_listener.reset();
    m_controller.reset();
    m_service.reset();
    m_events.reset();
    setCoreFatalHandler(m_previousFatal);
    QCOMPARE(m_fatal, QStringList{});
}

bool TestStandinLink::startCore()
{
    // failureOf gives an empty string when preload() succeeds and the exception text otherwise.
    // isCompleted() then confirms that the link is actually up.
    const QString failure = failureOf(m_controller->preload());
    if (!failure.isEmpty()) {
        qWarning() << "start failed:" << failure;
        return false;
    }
    return m_service->isCompleted();
}

void TestStandinLink::drivesTheCoreFromStartToShutdown()
{
    // The test process runs its timeouts at 0.2 of normal, while OVRA_TIME_SCALE sets 0.1 for the
    // child.
    const ScopedTimeScale scale(0.2);
    const ScopedEnv env({{"OVRA_TIME_SCALE", "0.1"}});
    QVERIFY(startCore());
    const qint64 pid = m_service->coreProcessId();
    QVERIFY(pid > 0);

    // A new core reports itself uninitialized until init() has run.
    QVERIFY(!await(m_controller->isInit()));
    QVERIFY(await(m_controller->init(10)));
    // init() must have placed every geodata file in the home directory.
    for (const QString &name : CoreController::geodataFiles())
        QVERIFY2(QFile::exists(m_home->filePath(name)), qPrintable(name));
    QVERIFY(await(m_controller->isInit()));

    const QByteArray yaml = profile(m_liveProxy.serverPort(), m_deadPort);
    writeStandinFile(m_home->filePath("profiles/p1.yaml"), yaml);
    const Json config = await(m_controller->getConfig(QStringLiteral("p1")));
    QCOMPARE(int(config.at("proxies").size()), 3);
    QCOMPARE(QString::fromStdString(config.at("mode").get<std::string>()), QStringLiteral("rule"));
    // Asking for a profile that does not exist makes the call throw, so failureOf returns a
    // message.
    QVERIFY(!failureOf(m_controller->getConfig(QStringLiteral("missing"))).isEmpty());

    QCOMPARE(await(m_controller->validateConfigFromBytes(yaml)), QString());
    // An unterminated flow sequence must produce a non-empty validation error.
    QVERIFY(!await(m_controller->validateConfigFromBytes("proxy-groups: [{name: G}")).isEmpty());

    writeStandinFile(m_home->filePath("config.yaml"), yaml);
    SetupParams setup;
    // "far" is chosen in "Proxy", and the group listing below must show it as the current choice.
    setup.selectedMap.insert(QStringLiteral("Proxy"), QStringLiteral("far"));
    setup.testUrl = QString::fromLatin1(kTestUrl);
    QCOMPARE(await(m_controller->setupConfig(setup)), QString());

    QList<Group> groups = await(m_controller->getProxiesGroups(
        QString::fromLatin1(kTestUrl), {}, setup.selectedMap, ProxiesSortType::none));
    QVERIFY(!groups.isEmpty());
    // The first group in the listing must be "GLOBAL", ahead of the profile's own groups.
    QCOMPARE(groups.first().name, QStringLiteral("GLOBAL"));
    QVERIFY(groupNamed(groups, "Auto"));
    QCOMPARE(groupNamed(groups, "Proxy")->now, std::optional<QString>("far"));

    QCOMPARE(await(m_controller->changeProxy({"Proxy", "live"})), QString());
    groups = await(m_controller->getProxiesGroups(QString::fromLatin1(kTestUrl), {}, {},
                                                  ProxiesSortType::none));
    QCOMPARE(groupNamed(groups, "Proxy")->now, std::optional<QString>("live"));
    QVERIFY(!await(m_controller->changeProxy({"Proxy", "nowhere"})).isEmpty());

    QVERIFY(await(m_controller->startListener()));
    const Traffic first = await(m_controller->getTotalTraffic(false));
    // Polls for up to 5000 ms until the total traffic goes beyond the first snapshot taken after
    // the listener started.
    QTRY_VERIFY_WITH_TIMEOUT(await(m_controller->getTotalTraffic(false)).speed() > first.speed(),
                             5000);
    const Traffic speed = await(m_controller->getTraffic(false));
    QVERIFY(speed.up >= 0 && speed.down >= 0);

    const Delay live = await(m_controller->getDelay(QString::fromLatin1(kTestUrl), "live"));
    QCOMPARE(live.name, QStringLiteral("live"));
    // The live proxy's port accepts connections, so its delay must be a real, non-negative value.
    QVERIFY2(live.value && *live.value >= 0, qPrintable(live.toString()));
    const Delay dead = await(m_controller->getDelay(QString::fromLatin1(kTestUrl), "dead"));
    // The dead port refuses connections, so the delay comes back negative.
    QVERIFY2(dead.value && *dead.value < 0, qPrintable(dead.toString()));
    // The delay check must also have produced exactly one "delay:live=" event on the listener.
    QTRY_VERIFY(m_listener->count("delay:live=") == 1);

    const QString doomed = m_home->filePath("profiles/p1.yaml");
    QCOMPARE(await(m_controller->deleteFile(doomed)), QString());
    QVERIFY(!QFile::exists(doomed));
    // A path outside the home directory must be refused with an error, not deleted.
    QVERIFY(!await(m_controller->deleteFile(QStringLiteral("/etc/hostname"))).isEmpty());

    QVERIFY(await(m_controller->stopListener()));
    await(m_controller->shutdown());
    // After shutdown the service is no longer completed, reports pid 0, and the old child process
    // eventually goes away.
    QVERIFY(!m_service->isCompleted());
    QCOMPARE(m_service->coreProcessId(), qint64(0));
    QTRY_VERIFY(processGone(pid));
}

void TestStandinLink::faultyAnswers_data()
{
    // Each row names one fault variable and its value for the core, plus what getMemory and the
    // listener should show.
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("memory"); // what getMemory gives: "0" for the default, else any
    QTest::addColumn<int>("crashes");
    QTest::addColumn<int>("parseFailures"); // at least

    QTest::newRow("split into small reads")
        << QByteArray("OVRA_CORE_SPLIT") << QByteArray("getMemory") << "any" << 0 << 0;
    QTest::newRow("crlf line ends")
        << QByteArray("OVRA_CORE_LINE_END") << QByteArray("crlf") << "any" << 0 << 0;
    QTest::newRow("lone cr line ends")
        << QByteArray("OVRA_CORE_LINE_END") << QByteArray("cr") << "any" << 0 << 0;
    QTest::newRow("junk before the answer")
        << QByteArray("OVRA_CORE_JUNK") << QByteArray("getMemory") << "any" << 0 << 7;
    QTest::newRow("answer cut in half")
        << QByteArray("OVRA_CORE_MALFORMED") << QByteArray("getMemory") << "0" << 0 << 1;
    QTest::newRow("wrongly typed answer")
        << QByteArray("OVRA_CORE_WRONG_TYPE") << QByteArray("getMemory") << "0" << 0 << 0;
    QTest::newRow("invalid utf-8")
        << QByteArray("OVRA_CORE_BAD_UTF8") << QByteArray("getMemory") << "0" << 1 << 0;
}

void TestStandinLink::faultyAnswers()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, memory);
    QFETCH(int, crashes);
    QFETCH(int, parseFailures);

    LogCapture log;
    const ScopedTimeScale scale(0.2);
    const ScopedEnv env({{"OVRA_TIME_SCALE", "0.1"}, {variable, value}});
    QVERIFY(startCore());

    qint64 bytes = 0;
    {
        const ScopedTimeScale fast(0.005); // a missing answer is given up after 0.9 s
        bytes = await(m_controller->getMemory());
    }
    // "0" means getMemory must fall back to its default; "any" means it must return a positive
    // value.
    if (memory == QStringLiteral("0"))
        QCOMPARE(bytes, qint64(0));
    else
        QVERIFY(bytes > 0);
    QVERIFY2(log.count("Failed to parse core message: ") >= parseFailures,
             qPrintable(log.lines.join(u'\n')));

    // Reading goes on: the next answer arrives as usual.
    QVERIFY(!await(m_controller->isInit()));
    // Gives any crash event time to reach the listener before the events are counted.
    QTest::qWait(50);
    QCOMPARE(m_listener->count("crash"), crashes);
}

void TestStandinLink::aLateAnswerIsIgnored()
{
    LogCapture log;
    const ScopedTimeScale scale(0.2);
    const ScopedEnv env({{"OVRA_CORE_DELAY", "asyncTestDelay:600"}});
    QVERIFY(startCore());
    QVERIFY(await(m_controller->init(10)));
    writeStandinFile(m_home->filePath("config.yaml"), profile(m_liveProxy.serverPort(), m_deadPort));
    QCOMPARE(await(m_controller->setupConfig({})), QString());

    // The number of pending calls is recorded first, so that the timed-out call's entry can be
    // seen to go away.
    const std::size_t before = m_service->pendingCallCount();
    const ScopedTimeScale fast(0.02); // the 6 s delay test gives up after 120 ms
    const Delay delay = await(m_controller->getDelay(QString::fromLatin1(kTestUrl), "live"));
    // A timed-out delay check reports -1.
    QCOMPARE(delay.value, std::optional<int>(-1));
    QTRY_COMPARE(m_service->pendingCallCount(), before);

    // The answer arrives after the entry is gone and changes nothing.
    QTest::qWait(700);
    QCOMPARE(log.count("Failed to parse core message"), 0);
    QCOMPARE(m_listener->count("crash"), 0);
    QVERIFY(await(m_controller->isInit()));
}

void TestStandinLink::aSilentCoreGivesTheDefaults()
{
    const ScopedTimeScale scale(0.2);
    // The core is told to drop every call, so each controller method below runs into its timeout.
    const ScopedEnv env({{"OVRA_CORE_DROP", "*"}});
    QVERIFY(startCore());

    const ScopedTimeScale fast(0.001); // 180 s become 180 ms
    CoreController &c = *m_controller;
    QVERIFY(!await(c.isInit()));
    QVERIFY(!await(c.startListener()));
    QCOMPARE(await(c.getTraffic(true)), Traffic{});
    QCOMPARE(await(c.getMemory()), qint64(0));
    // On timeout, getDelay returns name "p", URL "u" and value -1.
    QCOMPARE(await(c.getDelay(QStringLiteral("u"), QStringLiteral("p"))), (Delay{"p", "u", -1}));
    QVERIFY(await(c.getProxiesGroups({}, {}, {}, ProxiesSortType::none)).isEmpty());
    QCOMPARE(QString::fromStdString(await(c.getConfig(QStringLiteral("p1"))).dump()),
             QStringLiteral("{}"));
    QVERIFY(!await(c.getExternalProvider(QStringLiteral("x"))));

    const QString late = QStringLiteral(": the core did not answer in time");
    // Each call that reports an error names itself in the timeout message. validateConfigFromBytes
    // uses the name "validateConfig".
    QCOMPARE(await(c.updateConfig({})), "updateConfig" + late);
    QCOMPARE(await(c.setupConfig({})), "setupConfig" + late);
    QCOMPARE(await(c.changeProxy({"G", "p"})), "changeProxy" + late);
    QCOMPARE(await(c.deleteFile(m_home->filePath("x"))), "deleteFile" + late);
    QCOMPARE(await(c.updateExternalProvider("x")), "updateExternalProvider" + late);
    QCOMPARE(await(c.sideLoadExternalProvider("x", "y")), "sideLoadExternalProvider" + late);
    QCOMPARE(await(c.validateConfigFromBytes("mode: rule\n")), "validateConfig" + late);
    // Calls that time out must leave nothing behind in the home's "temp" directory.
    QVERIFY(QDir(m_home->filePath("temp")).isEmpty());
}

void TestStandinLink::strangersAndTheCoresSecondConnectionAreRefused()
{
    LogCapture log;
    const ScopedTimeScale scale(0.2);
    const ScopedEnv env({{"OVRA_CORE_SECOND_CONNECTION", "20"}});
    QSignalSpy refused(m_service.get(), &CoreService::connectionRefused);
    QVERIFY(startCore());
    // The first refusal comes from the core's own second connection; its first connection stays in
    // use.
    QTRY_COMPARE(refused.size(), 1);

    QTcpSocket stranger;
    // Any connection to the link port other than the core's first is refused and closed.
    stranger.connectToHost(QHostAddress::LocalHost, m_service->port());
    QTRY_COMPARE(refused.size(), 2);
    QTRY_COMPARE(stranger.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(log.count("Refused a core link connection"), 2);

    // Both refusals leave the original link working.
    QVERIFY(await(m_controller->init(10)));
    QVERIFY(await(m_controller->isInit()));
    QCOMPARE(m_listener->count("crash"), 0);
}

void TestStandinLink::aCoreThatNeverConnectsIsKilled()
{
    LogCapture log;
    const ScopedTimeScale scale(0.02); // 30 s become 600 ms
    const ScopedEnv env({{"OVRA_CORE_NEVER_CONNECT", "1"}});
    std::optional<QString> failure;
    // The coroutine is started without being awaited, so the test can watch the pid while
    // preload() is still pending. Pointers are passed as parameters because the coroutine frame
    // keeps parameters, whereas lambda captures would not outlive the temporary lambda.
    auto starting = [](CoreController *c, std::optional<QString> *out) -> QCoro::Task<> {
        try {
            co_await c->preload();
            *out = QString();
        } catch (const std::exception &e) {
            *out = QString::fromUtf8(e.what());
        }
    }(m_controller.get(), &failure);
    // Waits until the child has been spawned, before the connection timeout can clear the pid.
    QTRY_VERIFY(m_service->coreProcessId() > 0);
    const qint64 pid = m_service->coreProcessId();
    QTRY_VERIFY(failure);
    QCOMPARE(*failure, QStringLiteral("Core socket connection timeout"));
    QCOMPARE(log.count("Core socket connection timeout"), 1);
    // After the timeout, the child is killed, the pid is cleared, and no start is left pending.
    QCOMPARE(m_service->coreProcessId(), qint64(0));
    QVERIFY(!m_service->isStartPending());
    QTRY_VERIFY(processGone(pid));
}

void TestStandinLink::aCrashWhileConnectedIsReportedOnce()
{
    const ScopedTimeScale scale(0.2);
    // The core crashes when asked for forceGc, which requestGc() below sends.
    const ScopedEnv env({{"OVRA_CORE_CRASH_ON", "forceGc"}});
    QVERIFY(startCore());
    const qint64 pid = m_service->coreProcessId();

    const ScopedTimeScale fast(0.002);
    await(m_controller->requestGc());
    // The crash must appear as exactly one "crash:socket done" event.
    QTRY_COMPARE(m_listener->count("crash:socket done"), 1);
    QTRY_VERIFY(processGone(pid));
    QTest::qWait(100);
    // What the crash handler then does: the link is shut down, and nothing more is reported.
    await(m_controller->shutdown());
    QTest::qWait(100);
    // The shutdown after the crash must add no further event.
    QCOMPARE(m_listener->events, QStringList{"crash:socket done"});
}

void TestStandinLink::startingAgainReplacesTheCoreWeStarted()
{
    const ScopedTimeScale scale(0.2);
    QVERIFY(startCore());
    const qint64 first = m_service->coreProcessId();
    // A second startCore() must replace the running child with a new one, and the first process
    // must exit.
    QVERIFY(startCore());
    const qint64 second = m_service->coreProcessId();
    QVERIFY(second > 0 && second != first);
    QTRY_VERIFY(processGone(first));
    // The replacement core starts uninitialized and accepts init() again.
    QVERIFY(!await(m_controller->isInit()));
    QVERIFY(await(m_controller->init(10)));
    QVERIFY(await(m_controller->isInit()));
}

// Uses QCoreApplication, since these tests need no GUI.
QTEST_GUILESS_MAIN(TestStandinLink)
#include "tst_standin_link.moc"
