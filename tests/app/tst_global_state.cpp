/*
 * Exercises GlobalState and CoreRun against the AppFixture's fake services: first-launch defaults
 * and one-time migrations in init(), the corrupt-preferences check, restoring sign-in and logout,
 * the repeating update-task loop, choosing setup state per profile, the user agent, notifier and
 * message routing, and pruning profile files that no profile owns. Each test builds its own
 * AppFixture and a GlobalState over fx.services(), and most call init() or initApp() before
 * checking fields. They then read back what was persisted through fx.prefs or recorded by fx.core.
 * Every test function, and every data row, runs under a ScopedTimeScale of 0.01 that init()
 * creates and cleanup() drops.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "app/core_run.h"
#include "app/global_state.h"
#include "common/app_log.h"
#include "common/build_info.h"
#include "platform/fakes/fake_platform.h"
#include "support/app_fakes.h"
#include "support/await_task.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;

namespace {

// Creates an empty file at path, making any missing parent folders first. QVERIFY in a void helper
// only returns from the helper, so a failed open is recorded as a failure but the calling test
// goes on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Only the id is set; every other field keeps Profile's defaults.
Profile profileWithId(const QString &id)
{
    Profile profile;
    profile.id = id;
    return profile;
}

Rule rule(const QString &id, const QString &value)
{
    return Rule{id, value};
}

} // namespace

class TstGlobalState : public QObject
{
    Q_OBJECT

private slots:
    // emplace/reset tie the scale's lifetime to exactly one test function or data row.
    void init() { m_scale.emplace(0.01); }
    void cleanup() { m_scale.reset(); }

    // With empty preferences, init() turns IPv6 on, sets the migration flag and writes the whole
    // config back. A second GlobalState over the same preferences must then leave a stored false
    // alone.
    void firstLaunchUsesDefaultsAndMigratesOnce()
    {
        AppFixture fx;
        {
            // Scoped so the first state is destroyed before the second one reads the same
            // preferences.
            GlobalState state(fx.services());
            awaitTask(state.init());
            QCOMPARE(state.config.patchClashConfig.ipv6, true);
            // This flag is what the second launch below has to honour for IPv6 to stay off.
            QVERIFY(awaitTask(fx.prefs->getBoolByKey("ipv6_defaults_migrated_v1")));
            const auto stored = awaitTask(fx.prefs->getConfig());
            QVERIFY(stored.has_value());
            QVERIFY(*stored == state.config);
        }
        // The user switches IPv6 off again: a later launch keeps it off.
        Config config = *awaitTask(fx.prefs->getConfig());
        config.patchClashConfig.ipv6 = false;
        QVERIFY(awaitTask(fx.prefs->saveConfig(config)));
        GlobalState again(fx.services());
        awaitTask(again.init());
        QCOMPARE(again.config.patchClashConfig.ipv6, false);
    }

    // init() treats a missing config key as a first launch only while the profiles folder is
    // empty. One stray 1.yaml is enough to make it throw instead, with this exact message.
    void missingConfigBesideProfilesIsCorrupt()
    {
        AppFixture fx;
        touch(fx.profilesPath() + "/1.yaml");
        GlobalState state(fx.services());
        try {
            awaitTask(state.init());
            // Reached only if init() returned without throwing.
            QFAIL("init succeeded");
        } catch (const CorruptPreferencesException &e) {
            QCOMPARE(e.message(), QString("config key missing but profiles dir is non-empty"));
        }
    }

    // The legacy clash_config JSON string is parsed into patchClashConfig, so mixed-port 7999
    // becomes mixedPort 7999. The old key is then deleted and the result is saved in the stored
    // config.
    void legacyClashConfigBecomesThePatch()
    {
        AppFixture fx;
        QVERIFY(awaitTask(fx.prefs->saveStringByKey("clash_config", R"({"mixed-port": 7999})")));
        GlobalState state(fx.services());
        awaitTask(state.init());
        QCOMPARE(state.config.patchClashConfig.mixedPort, 7999);
        QVERIFY(!awaitTask(fx.prefs->getStringByKey("clash_config")).has_value());
        QCOMPARE(awaitTask(fx.prefs->getConfig())->patchClashConfig.mixedPort, 7999);
    }

    // init() restores both the token and the logged-in flag and emits loginStateChanged(true)
    // exactly once. The spy is attached before init() so that emission is counted.
    void restoresSignInState()
    {
        AppFixture fx;
        QVERIFY(awaitTask(fx.prefs->saveStringByKey("access_token", "tok")));
        // value_or(false) turns a missing save result into a failed check.
        QVERIFY(awaitTask(fx.prefs->saveIsLoggedIn(true)).value_or(false));
        GlobalState state(fx.services());
        QSignalSpy spy(&state, &GlobalState::loginStateChanged);
        awaitTask(state.init());
        QCOMPARE(state.accessToken, std::optional<QString>("tok"));
        QVERIFY(state.isLoggedIn);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
    }

    // The keys are seeded after login(), so logout() must remove values it did not write itself.
    // The in-memory token and flag clear at once. The stored keys are polled with QTRY because
    // their removal can finish later.
    void logoutClearsKeysAndSession()
    {
        AppFixture fx;
        GlobalState state(fx.services());
        awaitTask(state.init());
        state.login("tok");
        // login() persists the logged-in flag.
        QVERIFY(awaitTask(fx.prefs->getIsLoggedIn()));
        QVERIFY(awaitTask(fx.prefs->saveStringByKey("user_info", "{}")));
        QVERIFY(awaitTask(fx.prefs->saveStringByKey("access_token", "tok")));
        QVERIFY(awaitTask(fx.prefs->saveStringByKey("user_token", "utok")));
        state.logout();
        QVERIFY(!state.accessToken);
        QVERIFY(!state.isLoggedIn);
        QTRY_VERIFY(!awaitTask(fx.prefs->getStringByKey("user_info")).has_value());
        QTRY_VERIFY(!awaitTask(fx.prefs->getStringByKey("access_token")).has_value());
        QTRY_VERIFY(!awaitTask(fx.prefs->getStringByKey("user_token")).has_value());
        QVERIFY(!awaitTask(fx.prefs->getIsLoggedIn()));
    }

    // A second handleStart while already running keeps the first startTime; the 5 ms wait makes a
    // fresh timestamp differ. startListener is still sent on both starts (count 2), and the single
    // handleStop sends stopListener once.
    void handleStartTwiceThenStop()
    {
        AppFixture fx;
        GlobalState state(fx.services());
        CoreRun run(state);
        int passes = 0;
        // A single task that only counts how often the loop has run it.
        QList<UpdateTask> tasks{[&]() -> QCoro::Task<> {
            ++passes;
            co_return;
        }};
        awaitTask(run.handleStart(tasks));
        const QDateTime first = *state.startTime;
        QTest::qWait(5);
        awaitTask(run.handleStart(tasks));
        QCOMPARE(*state.startTime, first);
        QVERIFY(state.isStart());
        QTRY_VERIFY(passes >= 3);
        awaitTask(run.handleStop());
        QVERIFY(!state.startTime);
        QVERIFY(!state.isStart());
        // After handleStop no pass may run, so the count is frozen here and checked again 60 ms
        // later.
        const int atStop = passes;
        QTest::qWait(60);
        QCOMPARE(passes, atStop);
        QCOMPARE(fx.core.count("startListener"), 2);
        QCOMPARE(fx.core.count("stopListener"), 1);
    }

    // The task stops the run from inside its first pass. When that pass ends the loop must neither
    // schedule another pass nor leave a timer pending, so passes stays at 1.
    void stopDuringPassArmsNoFurtherPass()
    {
        AppFixture fx;
        GlobalState state(fx.services());
        CoreRun run(state);
        int passes = 0;
        bool stopped = false;
        QList<UpdateTask> tasks{[&]() -> QCoro::Task<> {
            ++passes;
            // Only the first pass calls handleStop, so any second pass would raise passes to 2.
            if (!stopped) {
                stopped = true;
                co_await run.handleStop();
            }
        }};
        awaitTask(run.handleStart(tasks));
        QTRY_VERIFY(!run.isUpdatePassRunning());
        QTest::qWait(60);
        QCOMPARE(passes, 1);
        QVERIFY(!run.isUpdateLoopScheduled());
    }

    // With no tasks, startUpdateTasks neither arms a timer nor begins a pass.
    void emptyTaskListArmsNoTimer()
    {
        AppFixture fx;
        GlobalState state(fx.services());
        CoreRun run(state);
        run.startUpdateTasks(QList<UpdateTask>{});
        QVERIFY(!run.isUpdateLoopScheduled());
        QVERIFY(!run.isUpdatePassRunning());
    }

    // A throwing task is logged and the loop goes on: the task after it still runs on each pass.
    // After at least three passes, at least three captured log lines carry the exception text.
    void failingTaskDoesNotEndTheLoop()
    {
        AppFixture fx;
        GlobalState state(fx.services());
        CoreRun run(state);
        QStringList lines;
        // Captures log lines and keeps the previous sink so it can be restored afterwards.
        const AppLogSink previous =
            setAppLogSink([&](AppLogLevel, const QString &line) { lines << line; });
        int failures = 0;
        int after = 0;
        QList<UpdateTask> tasks{[&]() -> QCoro::Task<> {
                                    ++failures;
                                    throw std::runtime_error("no traffic");
                                    // co_return makes the lambda a coroutine, so the throw happens
                                    // while the task runs, not when the loop calls the lambda to
                                    // create it.
                                    co_return;
                                },
                                [&]() -> QCoro::Task<> {
                                    ++after;
                                    co_return;
                                }};
        run.startUpdateTasks(tasks);
        QTRY_VERIFY(after >= 3);
        QVERIFY(failures >= 3);
        // The loop is stopped before the sink is restored, so no later pass writes into the
        // captured list.
        run.stopUpdateTasks();
        setAppLogSink(previous);
        QVERIFY(lines.filter("no traffic").size() >= 3);
    }

    // An id missing from config.profiles yields standard with the global rules g1, g2 in order.
    // Profile 1 puts its added rule a1 first, drops its disabled g1 and reports its lastUpdateDate
    // in epoch milliseconds. Profile 2 gets the content of script s1 and keeps the global rules.
    // -1 marks rows with no date.
    void getSetupState_data()
    {
        QTest::addColumn<QString>("profileId");
        QTest::addColumn<int>("overwriteType");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("ruleIds");
        QTest::addColumn<qint64>("lastUpdate");

        QTest::newRow("unknown id") << "9" << int(OverwriteType::standard) << QString()
                                    << QStringList{"g1", "g2"} << qint64(-1);
        QTest::newRow("standard with a disabled rule")
            << "1" << int(OverwriteType::standard) << QString() << QStringList{"a1", "g2"}
            << qint64(1700000000000);
        QTest::newRow("script") << "2" << int(OverwriteType::script) << "main(c)"
                                << QStringList{"g1", "g2"} << qint64(-1);
    }

    void getSetupState()
    {
        QFETCH(QString, profileId);
        QFETCH(int, overwriteType);
        QFETCH(QString, script);
        QFETCH(QStringList, ruleIds);
        QFETCH(qint64, lastUpdate);

        AppFixture fx;
        GlobalState state(fx.services());
        state.config.rules = {rule("g1", "DOMAIN,a.com,DIRECT"), rule("g2", "DOMAIN,b.com,DIRECT")};
        state.config.scripts = {Script{"s1", "S", "main(c)"}};
        state.config.overrideDns = true;
        Profile standard = profileWithId("1");
        standard.overwrite.standardOverwrite.addedRules = {rule("a1", "DOMAIN,c.com,REJECT")};
        standard.overwrite.standardOverwrite.disabledRuleIds = {"g1"};
        standard.lastUpdateDate =
            LocalDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(1700000000000));
        Profile scripted = profileWithId("2");
        scripted.overwrite.type = OverwriteType::script;
        scripted.overwrite.scriptOverwrite.scriptId = "s1";
        state.config.profiles = {standard, scripted};

        // profileId is echoed back even for the unknown id, and overrideDns is copied from config
        // in every row.
        const SetupState setup = state.getSetupState(profileId);
        QCOMPARE(setup.profileId, std::optional<QString>(profileId));
        QCOMPARE(int(setup.overwriteType), overwriteType);
        QCOMPARE(setup.scriptContent.value_or(QString()), script);
        QStringList ids;
        for (const Rule &r : setup.addedRules)
            ids << r.id;
        QCOMPARE(ids, ruleIds);
        QCOMPARE(setup.profileLastUpdateDate.value_or(-1), lastUpdate);
        QVERIFY(setup.overrideDns);
    }

    // Without globalUa, the user agent is built from the fixture's version, build number and
    // platform. A non-empty globalUa replaces the whole string.
    void userAgent()
    {
        AppFixture fx;
        GlobalState state(fx.services());
        awaitTask(state.init());
        QCOMPARE(state.ua(), QString("Ovra/v1.2.3+45 Platform/windows"));
        state.config.patchClashConfig.globalUa = "clash.meta";
        QCOMPARE(state.ua(), QString("clash.meta"));
    }

    // The program's own package information: its version, and the build number the build
    // system gave it, never a placeholder.
    void userAgentCarriesTheBuildNumber()
    {
        AppFixture fx;
        GlobalStateServices services = fx.services();
        // With no packageInfo service, init() takes the version from QCoreApplication and the
        // build number from buildNumber().
        services.packageInfo = nullptr;
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.1"));
        GlobalState state(services);
        awaitTask(state.init());
        const QString number = QString::fromLatin1(buildNumber());
        // The build number must be digits only; on failure the message shows what it was.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+$")).match(number).hasMatch(),
                 qPrintable(number));
        QCOMPARE(state.packageInfo.buildNumber, number);
        QCOMPARE(state.ua(), QStringLiteral("Ovra/v2.0.1+%1 Platform/windows").arg(number));
        // Clears the process-wide version so later tests do not see it.
        QCoreApplication::setApplicationVersion(QString());
    }

    // An empty notifier text is ignored, and with ui.navigator false a notifier is dropped as
    // well. A dismissed message yields an empty optional but is still recorded once, cancelable
    // and with a non-empty default title.
    void notifierAndMessage()
    {
        AppFixture fx;
        GlobalState state(fx.services());
        RecordingAppUi ui;
        state.showNotifier(QString());
        QVERIFY(ui.notifiers.isEmpty());
        state.showNotifier("hello");
        QCOMPARE(ui.notifiers, QStringList{"hello"});
        ui.navigator = false;
        state.showNotifier("dropped");
        QCOMPARE(ui.notifiers.size(), 1);

        // Dismissed: neither true nor false.
        ui.answer.reset();
        QVERIFY(!awaitTask(state.showMessage("text")).has_value());
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(!ui.messages[0].title.isEmpty());
        QVERIFY(ui.messages[0].cancelable);
    }

    // Only entries whose id matches no profile are deleted: 2.yaml and providers/3 go, while
    // 1.yaml and providers/1 stay. The busy answer for 2.yaml does not keep providers/3 from being
    // deleted. The list is sorted because the deletion order is not fixed.
    void prunesOrphanedProfileFiles()
    {
        AppFixture fx;
        const QString profiles = fx.profilesPath();
        touch(profiles + "/1.yaml");
        touch(profiles + "/2.yaml");
        touch(profiles + "/providers/1/a.yaml");
        touch(profiles + "/providers/3/b.yaml");
        GlobalState state(fx.services());
        state.config.profiles = {profileWithId("1")};
        fx.core.deleteAnswers[profiles + "/2.yaml"] = "busy";
        awaitTask(state.pruneOrphanedProfiles());
        QStringList deleted = fx.core.deleted;
        deleted.sort();
        QCOMPARE(deleted, (QStringList{profiles + "/2.yaml", profiles + "/providers/3"}));
    }

    // initApp(10) stores the version, takes dark brightness from the desktop fake, starts in
    // connecting, sizes the log and traffic buffers to 1000 and 30, prepares a 64-character
    // expected helper reply and calls initWindow once.
    void initAppRunsTheStartUpSteps()
    {
        AppFixture fx;
        touch(fx.profilesPath() + "/providers/7/a.yaml");
        // The profiles folder is not empty, so without a stored config init() would throw
        // CorruptPreferencesException.
        QVERIFY(awaitTask(fx.prefs->saveConfig(Config{})));
        GlobalStateServices services = fx.services();
        int windowInits = 0;
        services.initWindow = [&](const Config &) -> QCoro::Task<> {
            ++windowInits;
            co_return;
        };
        // Scoped, so the dark desktop setting is undone when the test ends.
        fake::ScopedDesktopAppearance desktop;
        desktop->dark = true;
        GlobalState state(services);
        awaitTask(state.initApp(10));
        QCOMPARE(state.appState.version, 10);
        QCOMPARE(state.appState.brightness, PlatformBrightness::dark);
        QCOMPARE(state.appState.coreStatus, CoreStatus::connecting);
        QCOMPARE(state.appState.logs.maxLength(), 1000);
        QCOMPARE(state.appState.traffics.maxLength(), 30);
        QCOMPARE(state.expectedHelperReply.value_or(QString()).size(), 64);
        QCOMPARE(windowInits, 1);
        // Pruning runs on its own after start-up.
        QTRY_COMPARE(fx.core.deleted, QStringList{fx.profilesPath() + "/providers/7"});
    }

private:
    // Engaged only between init() and cleanup() of each test.
    std::optional<ScopedTimeScale> m_scale;
};

QTEST_GUILESS_MAIN(TstGlobalState)
#include "tst_global_state.moc"
