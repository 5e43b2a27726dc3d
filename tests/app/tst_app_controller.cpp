/*
 * Tests the app controller's start-up, start and stop, exit paths, error reporting and debounced
 * preference saving, using fakes in place of the core, the UI and the process hooks. Each test
 * builds a ControllerFixture: a GlobalState over the fake services, loaded through init unless
 * told not to, with app version 10, and an AppController whose hooks record exit codes and
 * system-proxy stops. Tests run controller coroutines to completion with awaitTask. They then
 * check the fake core's ordered call list, the global state and what the recording UI was asked to
 * show. Checks on work that finishes after a call returns use QTRY_ macros or qWait.
 */
#include <QFile>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "app/app_controller.h"
#include "app/global_state.h"
#include "common/app_log.h"
#include "support/app_fakes.h"
#include "support/await_task.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;

namespace {

// A controller over a global state with fakes, set up as the root view leaves it.
struct ControllerFixture
{
    // Supplies the services and the fake core whose recorded calls, counts and switches the tests
    // read and set.
    AppFixture fx;
    RecordingAppUi ui;
    Debouncer debouncer;
    // Exit codes passed to the exitProcess hook, in call order; tests compare its size to prove an
    // exit happens at most once.
    QList<int> exits;
    int systemProxyStops = 0;
    // Declared before controller, so reverse-order member destruction drops the controller first,
    // while the state it was given by reference still exists.
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<AppController> controller;

    // Passing false skips state->init(), so the settings store is never read.
    explicit ControllerFixture(bool loadSettings = true)
    {
        state = std::make_unique<GlobalState>(fx.services());
        if (loadSettings)
            awaitTask(state->init());
        // Set after init so launchWithAutoRunOff can expect exactly this value to reach the core
        // as initVersion.
        state->appState.version = 10;
        makeController();
    }

    // Called again by tests that need different hooks or a new state; an empty fetchManifest is
    // passed through to the hooks as an empty std::function.
    void makeController(std::function<QCoro::Task<std::optional<Json>>()> fetchManifest = {})
    {
        AppControllerHooks hooks;
        hooks.fetchUpdateManifest = std::move(fetchManifest);
        // Recording the code instead of ending the process lets the test keep running and count
        // how many exits were requested.
        hooks.exitProcess = [this](int code) { exits << code; };
        // Finishes at once, so an exit path that waits on this step is never held up by it.
        hooks.stopSystemProxy = [this]() -> QCoro::Task<> {
            ++systemProxyStops;
            co_return;
        };
        controller = std::make_unique<AppController>(*state, hooks, debouncer);
        state->setAppController(controller.get());
    }

    // Gives the config one profile with id "1" and makes it current.
    void addCurrentProfile()
    {
        Profile profile;
        profile.id = "1";
        state->config.profiles = {profile};
        state->config.currentProfileId = "1";
    }
};

} // namespace

class TstAppController : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_scale.emplace(0.01); }
    void cleanup() { m_scale.reset(); }

    void launchWithAutoRunOff()
    {
        ControllerFixture c;
        c.addCurrentProfile();
        awaitTask(c.controller->init());
        // No groups yet: the group list is read three times before it is left empty.
        QCOMPARE(c.fx.core.calls,
                 (QStringList{"preload", "getIsInit", "initClash", "getConfig", "setupConfig",
                              "getProxies", "getProxies", "getProxies", "getExternalProviders",
                              "stopListener", "resetTraffic"}));
        QCOMPARE(c.fx.core.initVersion, 10);
        QVERIFY(c.state->appState.isInit);
        QCOMPARE(c.state->appState.coreStatus, CoreStatus::connected);
        QVERIFY(!c.state->appState.runTime);
        QVERIFY(!c.state->startTime);
        QVERIFY(c.state->lastSetupState.has_value());
        // QTRY because the IP check count rises only after init has returned.
        QTRY_COMPARE(c.state->appState.checkIpNum, 1);
        QCOMPARE(c.ui.windowVisible, QList<bool>{true});
    }

    // An update server that is slow to answer does not keep the window hidden.
    void windowShowsWhileTheUpdateCheckWaits()
    {
        ControllerFixture c;
        c.addCurrentProfile();
        // An hour-long single-shot timer never fires during the test on its own, so the fetch
        // coroutine stays suspended until start(0) re-arms it to fire on the next event-loop pass.
        QTimer answer; // the answer comes when the test restarts it with no delay
        answer.setSingleShot(true);
        answer.start(std::chrono::hours(1));
        int fetches = 0;
        c.makeController([&answer, &fetches]() -> QCoro::Task<std::optional<Json>> {
            ++fetches;
            co_await qCoro(answer).waitForTimeout();
            co_return std::nullopt;
        });
        auto init = c.controller->init();
        // Once the fetch has begun and is still waiting, the window is already shown and the core
        // has had no calls, so window showing does not wait for the fetch while core start-up
        // does.
        QTRY_COMPARE(fetches, 1);
        QCOMPARE(c.ui.windowVisible, QList<bool>{true});
        QVERIFY(c.fx.core.calls.isEmpty());
        answer.start(0);
        awaitTask(std::move(init));
        QVERIFY(c.state->appState.isInit);
        QCOMPARE(c.ui.windowVisible, QList<bool>{true});
    }

    // autoRun with silentLaunch records one hidden window, starts the proxy, polls traffic at
    // least twice and runs setupConfig exactly once.
    void launchWithAutoRunOnAppliesOnce()
    {
        ControllerFixture c;
        c.addCurrentProfile();
        c.state->config.appSetting.autoRun = true;
        c.state->config.appSetting.silentLaunch = true;
        awaitTask(c.controller->init());
        QCOMPARE(c.ui.windowVisible, QList<bool>{false});
        QVERIFY(c.state->isStart());
        QTRY_VERIFY(c.state->appState.runTime.has_value());
        QTRY_VERIFY(c.fx.core.count("getTotalTraffic") >= 2);
        QCOMPARE(c.state->appState.totalTraffic, c.fx.core.totalTraffic);
        // Gives any second setupConfig time to happen before the count is checked.
        QTest::qWait(30);
        QCOMPARE(c.fx.core.count("setupConfig"), 1);
        // Stops the run before the fixture is destroyed.
        awaitTask(c.controller->updateStatus(false));
    }

    void failedSetupIsTriedAgainOnStart()
    {
        ControllerFixture c;
        c.addCurrentProfile();
        // A non-empty answer makes the fake setup fail with this text, which the user is then
        // shown as a notifier.
        c.fx.core.setupAnswer = "bad config";
        awaitTask(c.controller->init());
        QVERIFY(!c.state->lastSetupState);
        QCOMPARE(c.ui.notifiers, QStringList{"bad config"});

        c.fx.core.setupAnswer.clear();
        // Starting retries the failed setup, so setupConfig is counted a second time and a setup
        // state is recorded.
        awaitTask(c.controller->updateStatus(true));
        QTRY_COMPARE(c.fx.core.count("setupConfig"), 2);
        QTRY_VERIFY(c.state->lastSetupState.has_value());
        awaitTask(c.controller->updateStatus(false));
    }

    void updateStartToggles()
    {
        ControllerFixture c;
        c.addCurrentProfile();
        awaitTask(c.controller->init());
        // The first call starts a run and the second stops it, clearing the start time, the
        // samples and the totals.
        c.controller->updateStart();
        QTRY_VERIFY(c.state->appState.runTime.has_value());
        c.controller->updateStart();
        QTRY_VERIFY(!c.state->appState.runTime.has_value());
        QVERIFY(!c.state->startTime);
        QVERIFY(c.state->appState.traffics.isEmpty());
        QCOMPARE(c.state->appState.totalTraffic, Traffic{});
    }

    // A traffic answer still on its way when the proxy stops is dropped: the stop's empty
    // samples and zero totals stay.
    void trafficAnswerAfterStopIsDropped()
    {
        ControllerFixture c;
        c.addCurrentProfile();
        awaitTask(c.controller->init());
        // Keeps each getTraffic answer pending until releaseTraffic is called.
        c.fx.core.holdTraffic = true;
        awaitTask(c.controller->updateStatus(true));
        QTRY_VERIFY(c.fx.core.count("getTraffic") >= 1);
        // The stop task is kept rather than awaited, so the held traffic answer can be released
        // after the stop has cleared startTime.
        auto stop = c.controller->updateStatus(false);
        QTRY_VERIFY(!c.state->startTime);
        c.fx.core.releaseTraffic();
        awaitTask(std::move(stop));
        // Lets the late traffic answer be handled before the state is checked.
        QTest::qWait(30);
        QVERIFY(!c.state->appState.runTime.has_value());
        QVERIFY(c.state->appState.traffics.isEmpty());
        QCOMPARE(c.state->appState.totalTraffic, Traffic{});
    }

    // The sampling timer is stopped only after the listener is: a tick in between (no run any
    // more) must not add a sample to the emptied chart.
    void trafficTickWithoutARunAddsNothing()
    {
        ControllerFixture c;
        c.addCurrentProfile();
        awaitTask(c.controller->init());
        QVERIFY(!c.state->startTime);
        // Cleared so that only calls made by updateTraffic are looked at.
        c.fx.core.calls.clear();
        awaitTask(c.controller->updateTraffic());
        QVERIFY(c.state->appState.traffics.isEmpty());
        QVERIFY(!c.fx.core.calls.contains("getTraffic"));
    }

    void startAfterCrashReconnects()
    {
        ControllerFixture c;
        c.addCurrentProfile();
        awaitTask(c.controller->init());
        // The fake reports itself unconnected, as after a crash.
        c.fx.core.connected = false; // the crash handler shut the link down
        c.fx.core.calls.clear();
        awaitTask(c.controller->updateStatus(true));
        // A start on an unconnected core reconnects first: preload and getIsInit lead the call
        // list, then the listener starts.
        QCOMPARE(c.fx.core.calls.mid(0, 2), (QStringList{"preload", "getIsInit"}));
        QVERIFY(c.state->coreRestarting);
        QVERIFY(c.fx.core.calls.contains("startListener"));
        QCOMPARE(c.state->appState.coreStatus, CoreStatus::connected);
        awaitTask(c.controller->updateStatus(false));
    }

    void coreThatNeverConnectsEndsStartUp()
    {
        ControllerFixture c;
        // Makes preload fail with this text, so init throws CoreError before any getIsInit call.
        c.fx.core.preloadError = "core did not connect";
        QVERIFY_THROWS_EXCEPTION(CoreError, awaitTask(c.controller->init()));
        // The status control offers the restart, and the user reads why.
        QCOMPARE(c.state->appState.coreStatus, CoreStatus::disconnected);
        QCOMPARE(c.ui.notifiers, QStringList{"core did not connect"});
        QVERIFY(!c.state->appState.isInit);
        QVERIFY(!c.fx.core.calls.contains("getIsInit"));

        // A restart that fails again says so again.
        QVERIFY_THROWS_EXCEPTION(CoreError, awaitTask(c.controller->restartCore()));
        QCOMPARE(c.state->appState.coreStatus, CoreStatus::disconnected);
        QCOMPARE(c.ui.notifiers.size(), 2);

        // The next start connects again.
        c.fx.core.preloadError.reset();
        awaitTask(c.controller->updateStatus(true));
        // One preload each from init, restartCore and this start.
        QCOMPARE(c.fx.core.count("preload"), 3);
        QCOMPARE(c.state->appState.coreStatus, CoreStatus::connected);
        QVERIFY(c.state->appState.isInit);
        awaitTask(c.controller->updateStatus(false));
    }

    void backOrExit_data()
    {
        QTest::addColumn<bool>("backBlock");
        QTest::addColumn<bool>("minimizeOnExit");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("exits");

        // A back block stops both hiding and exiting; otherwise minimizeOnExit hides the window
        // once, and with neither set the app exits once, stopping the system proxy and destroying
        // the core.
        QTest::newRow("blocked") << true << true << 0 << 0;
        QTest::newRow("minimise") << false << true << 1 << 0;
        QTest::newRow("exit") << false << false << 0 << 1;
    }

    void backOrExit()
    {
        QFETCH(bool, backBlock);
        QFETCH(bool, minimizeOnExit);
        QFETCH(int, hidden);
        QFETCH(int, exits);

        ControllerFixture c;
        c.state->appState.backBlock = backBlock;
        c.state->config.appSetting.minimizeOnExit = minimizeOnExit;
        awaitTask(c.controller->handleBackOrExit());
        QCOMPARE(c.ui.hidden, hidden);
        QCOMPARE(c.exits.size(), exits);
        QTest::qWait(50); // past the forced exit: still one
        QCOMPARE(c.exits.size(), exits);
        if (exits) {
            QCOMPARE(c.systemProxyStops, 1);
            QVERIFY(c.fx.core.calls.contains("destroy"));
        }
    }

    void exitWhenTheCoreHangs()
    {
        ControllerFixture c;
        // Makes the fake's destroy step never finish until releaseDestroy is called.
        c.fx.core.hangDestroy = true;
        c.controller->handleExit();
        // No exit right after handleExit; QTRY then waits for the exit with code 0 that comes
        // without destroy finishing.
        QVERIFY(c.exits.isEmpty());
        QTRY_COMPARE(c.exits, QList<int>{0});
        // The step ends late after all: the exit is not made twice.
        c.fx.core.releaseDestroy();
        QCOMPARE(c.exits, QList<int>{0});
    }

    void safeRunReports_data()
    {
        QTest::addColumn<bool>("needLoading");
        QTest::addColumn<bool>("silence");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("asNotifier");

        // The log line joins the title, or "null" when there is none, to the error text with
        // "===>"; silence or needLoading reports through a notifier, otherwise a message dialog
        // carries the error text.
        QTest::newRow("silent, no title") << false << true << QString() << "null===> boom" << true;
        QTest::newRow("dialog") << false << false << "Apply"
                                << "Apply===> boom" << false;
        QTest::newRow("loading forces a notifier")
            << true << false << QString() << "null===> boom" << true;
    }

    void safeRunReports()
    {
        QFETCH(bool, needLoading);
        QFETCH(bool, silence);
        QFETCH(QString, title);
        QFETCH(QString, logLine);
        QFETCH(bool, asNotifier);

        ControllerFixture c(false);
        QStringList lines;
        // The sink is swapped to capture log lines and the previous sink restored right after the
        // call, before any check can fail.
        const AppLogSink previous =
            setAppLogSink([&](AppLogLevel, const QString &line) { lines << line; });
        const auto result = awaitTask(c.controller->safeRun<int>(
            []() -> QCoro::Task<int> {
                throw std::runtime_error("boom");
                // Never reached; the co_return is what makes this lambda a coroutine.
                co_return 1;
            },
            needLoading, silence, title.isEmpty() ? std::nullopt : std::optional<QString>(title)));
        setAppLogSink(previous);
        // A thrown error yields an empty optional instead of propagating, and loading is cleared
        // either way.
        QVERIFY(!result);
        QVERIFY(lines.filter(logLine).size() == 1);
        QCOMPARE(c.ui.notifiers.size(), asNotifier ? 1 : 0);
        QCOMPARE(c.ui.messages.size(), asNotifier ? 0 : 1);
        if (!asNotifier)
            QCOMPARE(c.ui.messages[0].text, QString("boom"));
        QVERIFY(!c.state->appState.loading);
    }

    void safeRunGivesTheResult()
    {
        ControllerFixture c(false);
        // needLoading is true here, and a successful run still clears loading and shows no
        // notifier.
        const auto result =
            awaitTask(c.controller->safeRun<int>([]() -> QCoro::Task<int> { co_return 7; }, true));
        QCOMPARE(result, std::optional<int>(7));
        QVERIFY(!c.state->appState.loading);
        QVERIFY(c.ui.notifiers.isEmpty());
    }

    void savePreferencesIsDebounced()
    {
        ControllerFixture c;
        c.state->config.appSetting.autoRun = true;
        // Two calls in quick succession; the stored config ends up with both the autoRun and the
        // testUrl change.
        c.controller->savePreferencesDebounce();
        c.state->config.appSetting.testUrl = "https://example.test/generate_204";
        c.controller->savePreferencesDebounce();
        // QTRY re-reads the stored config until the debounced save has written it.
        QTRY_COMPARE(awaitTask(c.fx.prefs->getConfig())->appSetting.testUrl,
                     QString("https://example.test/generate_204"));
        QVERIFY(awaitTask(c.fx.prefs->getConfig())->appSetting.autoRun);
    }

    void unusableSettingsStoreOffersDeletionThenExits()
    {
        ControllerFixture c;
        {
            // Scoped so the QFile is closed before the store is reopened.
            QFile file(c.fx.settingsPath());
            QVERIFY(file.exists());
        }
        // From now on, opening the settings store throws.
        c.fx.reopen([](const QString &) -> KeyValueStore { throw std::runtime_error("locked"); });
        // A fresh state over the reopened services, with a new controller, so init meets the
        // throwing store.
        c.state = std::make_unique<GlobalState>(c.fx.services());
        c.makeController();
        // The user accepts the deletion offer: one message is shown, the settings file is removed,
        // the app exits with 0 and the core is never preloaded.
        c.ui.answer = true;
        awaitTask(c.controller->init());
        QCOMPARE(c.ui.messages.size(), 1);
        QCOMPARE(c.exits, QList<int>{0});
        QVERIFY(!QFile::exists(c.fx.settingsPath()));
        QVERIFY(!c.fx.core.calls.contains("preload"));
    }

private:
    // Emplaced with 0.01 before each test and reset after it, so each test gets its own instance.
    std::optional<ScopedTimeScale> m_scale;
};

QTEST_GUILESS_MAIN(TstAppController)
#include "tst_app_controller.moc"
