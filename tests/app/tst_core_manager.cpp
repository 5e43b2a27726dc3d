/*
 * Tests CoreManager inside a full ManagerFixture: a GlobalState built on an AppFixture's services,
 * an AppController, notifiers and the manager itself, with RecordingAppUi collecting notices and
 * the fake core counting calls by name. Tests feed the manager logs, delays, provider loads,
 * crashes and core events, or change the config and call notifyChanged, then check app state and
 * how often each core call was made. Every test runs with time scaled to 0.01, so debounces are
 * short, and QTRY waits absorb late timers.
 */
#include <QTest>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/global_state.h"
#include "state/core_manager.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "support/app_fakes.h"
#include "support/await_task.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;

namespace {

// Members are built in declaration order and each takes the ones above it, so this order must be
// kept.
struct ManagerFixture
{
    AppFixture fx;
    RecordingAppUi ui;
    Debouncer debouncer;
    CoreEventManager events;
    GlobalState state{fx.services()};
    AppController controller{state, {}, debouncer};
    Notifiers notifiers{state};
    DerivedNotifiers derived{state, notifiers.runtime, notifiers.settings};
    CoreManager manager{state, controller, events, derived, notifiers.settings, debouncer};

    // The controller is built from state, so state learns of it only once both exist.
    ManagerFixture() { state.setAppController(&controller); }
};

ExternalProvider provider(const QString &name, const QString &type)
{
    ExternalProvider p;
    p.name = name;
    p.type = type;
    return p;
}

} // namespace

class TstCoreManager : public QObject
{
    Q_OBJECT

private slots:
    // A fresh scale per test, dropped in cleanup so it never outlives the test.
    void init() { m_scale.emplace(0.01); }
    void cleanup() { m_scale.reset(); }

    void logLines()
    {
        ManagerFixture f;
        // Only error lines become notices, but every line is kept in the logs.
        f.manager.onLog(Log{LogLevel::info, "dial ok", "2026-01-01 10:00:00"});
        QVERIFY(f.ui.notifiers.isEmpty());
        f.manager.onLog(Log{LogLevel::error, "dial failed", "2026-01-01 10:00:01"});
        QCOMPARE(f.ui.notifiers, QStringList{"dial failed"});
        QCOMPARE(f.state.appState.logs.size(), 2);
    }

    // Ten delays for one URL are all stored, but the group refresh they cause is debounced into
    // one.
    void manyDelaysRefreshTheGroupsOnce()
    {
        ManagerFixture f;
        for (int i = 0; i < 10; ++i)
            f.manager.onDelay(Delay{QString("p%1").arg(i), "https://t", i});
        QCOMPARE(f.state.appState.delayMap.value("https://t").size(), 10);
        QTRY_VERIFY(f.fx.core.count("getProxies") > 0);
        // Waits past any further debounced refresh before counting.
        QTest::qWait(100);
        // One refresh: an empty answer is read at most three times.
        QCOMPARE(f.fx.core.count("getProxies"), 3);
    }

    void loaded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("refresh");

        // set is listed with type Proxy while the core reports it as Rule; other is absent from
        // the list; bad is in the core's bad list.
        QTest::newRow("listed") << "set"
                                << "Rule" << true;
        QTest::newRow("not listed") << "other"
                                    << "Proxy" << true;
        QTest::newRow("unreadable") << "bad"
                                    << "Proxy" << false;
    }

    void loaded()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, refresh);

        ManagerFixture f;
        f.state.appState.providers = {provider("set", "Proxy")};
        f.fx.core.knownProviders.insert("set", provider("set", "Rule"));
        f.fx.core.knownProviders.insert("other", provider("other", "Rule"));
        f.fx.core.badProviders << "bad";
        awaitTask(f.manager.handleLoaded(name));
        QCOMPARE(f.state.appState.providers.size(), 1);
        // Only the listed provider takes the core's type; the list never grows.
        QCOMPARE(f.state.appState.providers[0].type, name == "set" ? type : QString("Proxy"));
        // The refresh comes after two debounces in a row; none comes for an unreadable one.
        if (refresh) {
            QTRY_VERIFY(f.fx.core.count("getProxies") > 0);
        } else {
            QTest::qWait(100);
            QCOMPARE(f.fx.core.count("getProxies"), 0);
        }
    }

    void crash_data()
    {
        QTest::addColumn<bool>("restarting");
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("shutdown");

        // A restart in progress suppresses both the notice and the shutdown; a crash in the
        // background shuts down silently; an already disconnected core shows the notice but is not
        // shut down again.
        QTest::newRow("connected") << false << true << int(CoreStatus::connected) << true << true;
        QTest::newRow("during a restart")
            << true << true << int(CoreStatus::connecting) << false << false;
        QTest::newRow("in the background")
            << false << false << int(CoreStatus::connected) << false << true;
        QTest::newRow("already disconnected")
            << false << true << int(CoreStatus::disconnected) << true << false;
    }

    void crash()
    {
        QFETCH(bool, restarting);
        QFETCH(bool, resumed);
        QFETCH(int, status);
        QFETCH(bool, shown);
        QFETCH(bool, shutdown);

        ManagerFixture f;
        f.state.coreRestarting = restarting;
        f.ui.resumed = resumed;
        f.state.appState.coreStatus = CoreStatus(status);
        awaitTask(f.manager.handleCrash("socket done"));
        QCOMPARE(f.ui.notifiers, shown ? QStringList{"socket done"} : QStringList{});
        // The restart flag is cleared in every row.
        QVERIFY(!f.state.coreRestarting);
        QCOMPARE(f.fx.core.count("shutdown"), shutdown ? 1 : 0);
        if (shutdown)
            QCOMPARE(f.state.appState.coreStatus, CoreStatus::disconnected);
    }

    void eventsReachTheManager()
    {
        ManagerFixture f;
        // Sent through CoreEventManager rather than onLog, and waited for with QTRY instead of
        // checked at once.
        f.events.sendEvent(
            CoreEvent{CoreEventType::log, Json{{"LogLevel", "error"}, {"Payload", "x"}}});
        QTRY_COMPARE(f.ui.notifiers, QStringList{"x"});
    }

    void changeOfProfileResetsTheLists()
    {
        ManagerFixture f;
        f.manager.onDelay(Delay{"p", "https://t", 1});
        f.manager.onLog(Log{LogLevel::info, "a", "2026-01-01 10:00:00"});
        // A profile change empties delays and logs, keeps both 500-entry caps, and leads to one
        // new setup.
        f.controller.handleChangeProfile();
        QVERIFY(f.state.appState.delayMap.isEmpty());
        QCOMPARE(f.state.appState.logs.size(), 0);
        QCOMPARE(f.state.appState.logs.maxLength(), 500);
        QCOMPARE(f.state.appState.requests.maxLength(), 500);
        QTRY_COMPARE(f.fx.core.count("setupConfig"), 1);
    }

    void logSwitchAtMountAndOnChange()
    {
        ManagerFixture f;
        // Logs are off in the fixture's config, so mounting sends stopLog once.
        QCOMPARE(f.fx.core.count("stopLog"), 1);
        QCOMPARE(f.fx.core.count("startLog"), 0);
        f.state.config.appSetting.openLogs = true;
        f.state.notifyChanged();
        QCOMPARE(f.fx.core.count("startLog"), 1);
        // Another change that leaves the switch alone sends nothing.
        f.state.config.appSetting.testUrl = "https://t.example";
        f.state.notifyChanged();
        QCOMPARE(f.fx.core.count("startLog") + f.fx.core.count("stopLog"), 2);
    }

    void runtimeSettingsReachTheCoreOnce()
    {
        ManagerFixture f;
        // An equal value sends nothing.
        f.state.notifyChanged();
        QTest::qWait(30);
        QCOMPARE(f.fx.core.count("updateConfig"), 0);

        // A patched port and a mode change land together in one updateConfig carrying both values.
        f.state.config.patchClashConfig.mixedPort = 7999;
        f.state.notifyChanged();
        f.controller.groupSelection().changeMode(Mode::direct);
        QTRY_COMPARE(f.fx.core.count("updateConfig"), 1);
        QTest::qWait(30);
        QCOMPARE(f.fx.core.count("updateConfig"), 1);
        QCOMPARE(f.fx.core.updates[0].mixedPort, 7999);
        QCOMPARE(f.fx.core.updates[0].mode, Mode::direct);
        // Neither needs a new setup.
        QCOMPARE(f.fx.core.count("setupConfig"), 0);
    }

    void needSetup_data()
    {
        // change codes: 0 switches the current profile, 1 and 2 flip DNS IPv6 with and without
        // overrideDns, 3 flips appendSystemDns; applied says whether a new setup follows.
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("applied");
        QTest::newRow("current profile") << 0 << true;
        QTest::newRow("DNS while overridden") << 1 << true;
        QTest::newRow("DNS while not overridden") << 2 << false;
        QTest::newRow("system DNS appended") << 3 << true;
    }

    void needSetup()
    {
        QFETCH(int, change);
        QFETCH(bool, applied);

        ManagerFixture f;
        Config &config = f.state.config;
        if (change == 1)
            config.overrideDns = true;
        if (change == 1) {
            // Announced first, so only the DNS change below counts.
            f.state.notifyChanged();
            QTRY_COMPARE(f.fx.core.count("setupConfig"), 1);
            // Clears the recorded calls so the count below starts from zero.
            f.fx.core.calls.clear();
        }
        // A delay entry whose removal shows the setup path was taken.
        f.manager.onDelay(Delay{"p", "https://t", 1});
        switch (change) {
        case 0:
            config.currentProfileId = "2";
            break;
        case 1:
        case 2:
            config.patchClashConfig.dns.ipv6 = !config.patchClashConfig.dns.ipv6;
            break;
        case 3:
            config.networkProps.appendSystemDns = !config.networkProps.appendSystemDns;
            break;
        }
        f.state.notifyChanged();
        // Delays are cleared exactly when a setup follows.
        QCOMPARE(f.state.appState.delayMap.isEmpty(), applied);
        // Waited for, not slept on: the debounced setup runs late on a busy machine.
        if (applied)
            QTRY_COMPARE(f.fx.core.count("setupConfig"), 1);
        // A short wait after that catches a second setup.
        QTest::qWait(30);
        QCOMPARE(f.fx.core.count("setupConfig"), applied ? 1 : 0);
    }

private:
    std::optional<ScopedTimeScale> m_scale;
};

QTEST_GUILESS_MAIN(TstCoreManager)
#include "tst_core_manager.moc"
