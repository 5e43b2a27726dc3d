/*
 * Tests group selection reached through AppController::groupSelection(): group refresh with
 * retries, debounced proxy changes, mode switching, the delay map, the sort counter and providers.
 * GroupsFixture builds a GlobalState over fake services without loading settings, gives it one
 * current profile with id "1", and creates a controller with default hooks. Tests change selection
 * state, then compare the config, the app state and the fake core's recorded calls and proxy
 * changes, using QTRY_ for debounced work.
 */
#include <QTest>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/global_state.h"
#include "support/app_fakes.h"
#include "support/await_task.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;

namespace {

// state is declared before controller, so it is built first and outlives the controller that holds
// it.
struct GroupsFixture
{
    AppFixture fx;
    Debouncer debouncer;
    GlobalState state{fx.services()};
    AppController controller{state, {}, debouncer};

    GroupsFixture()
    {
        Profile profile;
        profile.id = "1";
        state.config.profiles = {profile};
        state.config.currentProfileId = "1";
    }

    // Dereferences the result of currentProfile, so it assumes a current profile exists; returns a
    // copy of it.
    Profile current() const { return *currentProfile(state.config); }
};

Group group(const QString &name)
{
    Group g;
    g.name = name;
    return g;
}

} // namespace

class TstAppGroups : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_scale.emplace(0.01); }
    void cleanup() { m_scale.reset(); }

    void updateGroups_data()
    {
        QTest::addColumn<int>("emptyAnswers");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("groups");

        // Empty answers are retried up to three reads in all; after three empty reads, or one
        // unreadable answer, the old group list is left empty.
        QTest::newRow("first read") << 0 << false << 1 << 2;
        QTest::newRow("two empty reads") << 2 << false << 3 << 2;
        QTest::newRow("three empty reads") << 3 << false << 3 << 0;
        QTest::newRow("unreadable answer") << 0 << true << 1 << 0;
    }

    void updateGroups()
    {
        QFETCH(int, emptyAnswers);
        QFETCH(bool, fail);
        QFETCH(int, reads);
        QFETCH(int, groups);

        GroupsFixture f;
        f.state.appState.groups = {group("old")};
        f.fx.core.groups = {group("GLOBAL"), group("Proxy")};
        f.fx.core.emptyGroupAnswers = emptyAnswers;
        f.fx.core.groupsFail = fail;
        awaitTask(f.controller.groupSelection().updateGroups());
        QCOMPARE(f.fx.core.count("getProxies"), reads);
        QCOMPARE(f.state.appState.groups.size(), groups);
    }

    void proxyChangesInOneGroupSendTheLast()
    {
        GroupsFixture f;
        for (const char *proxy : {"a", "b"}) {
            // Both changes fall within one debounce, so only the last one, "Proxy/b", is sent,
            // while the stored selection follows each call.
            f.controller.groupSelection().updateCurrentSelectedMap("Proxy", proxy);
            f.controller.groupSelection().changeProxyDebounce("Proxy", proxy);
        }
        QTRY_COMPARE(f.fx.core.proxyChanges, QStringList{"Proxy/b"});
        QCOMPARE(f.current().selectedMap.value("Proxy"), QString("b"));
        // Waits past the debounce to show no second change is sent.
        QTest::qWait(30);
        QCOMPARE(f.fx.core.proxyChanges.size(), 1);
        QVERIFY(f.fx.core.calls.contains("closeConnections"));
        // After the change, connections are closed and the group list is read again.
        QTRY_VERIFY(f.fx.core.calls.contains("getProxies"));
    }

    void proxyChangesInTwoGroupsSendBoth()
    {
        GroupsFixture f;
        // Turned off, so no closeConnections call may appear.
        f.state.config.appSetting.closeConnections = false;
        f.controller.groupSelection().updateCurrentSelectedMap("A", "a1");
        f.controller.groupSelection().changeProxyDebounce("A", "a1");
        f.controller.groupSelection().updateCurrentSelectedMap("B", "b1");
        f.controller.groupSelection().changeProxyDebounce("B", "b1");
        // Changes in different groups are not merged: each is sent, in no fixed order, hence the
        // sort.
        QTRY_COMPARE(f.fx.core.proxyChanges.size(), 2);
        QStringList sent = f.fx.core.proxyChanges;
        sent.sort();
        QCOMPARE(sent, (QStringList{"A/a1", "B/b1"}));
        QCOMPARE(f.current().selectedMap.value("A"), QString("a1"));
        QCOMPARE(f.current().selectedMap.value("B"), QString("b1"));
        QVERIFY(!f.fx.core.calls.contains("closeConnections"));
    }

    void changeMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("groupName");

        // Global mode makes GLOBAL the current group; rule and direct keep the group set
        // beforehand.
        QTest::newRow("global") << int(Mode::global) << "GLOBAL";
        QTest::newRow("rule") << int(Mode::rule) << "Proxy";
        QTest::newRow("direct") << int(Mode::direct) << "Proxy";
    }

    void changeMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, groupName);

        GroupsFixture f;
        f.controller.groupSelection().updateCurrentGroupName("Proxy");
        f.controller.groupSelection().changeMode(Mode(mode));
        QCOMPARE(f.state.config.patchClashConfig.mode, Mode(mode));
        QCOMPARE(f.controller.groupSelection().getCurrentGroupName(),
                 std::optional<QString>(groupName));
        QTRY_COMPARE(f.state.appState.checkIpNum, 1);
    }

    void modeHotKeyCycles()
    {
        GroupsFixture f;
        const QList<Mode> expected{Mode::global, Mode::direct, Mode::rule};
        // Starting from the fixture's mode, each updateMode call moves to the next: global, then
        // direct, then rule.
        for (Mode mode : expected) {
            f.controller.groupSelection().updateMode();
            QCOMPARE(f.state.config.patchClashConfig.mode, mode);
        }
    }

    void delaysAndProviders()
    {
        GroupsFixture f;
        f.controller.groupSelection().setDelay(Delay{"p", "https://t", 120});
        // Setting the same delay twice keeps a single value, 120.
        f.controller.groupSelection().setDelay(Delay{"p", "https://t", 120});
        QCOMPARE(f.state.appState.delayMap.value("https://t").value("p"), std::optional<int>(120));
        // A delay with no value is stored as a present key holding an empty optional, not removed.
        f.controller.groupSelection().setDelay(Delay{"p", "https://t", std::nullopt});
        QVERIFY(f.state.appState.delayMap.value("https://t").contains("p"));
        QVERIFY(!f.state.appState.delayMap.value("https://t").value("p").has_value());

        // An empty URL falls back to the test URL from the app settings.
        QCOMPARE(f.controller.groupSelection().getRealTestUrl(QString()),
                 f.state.config.appSetting.testUrl);
        QCOMPARE(f.controller.groupSelection().getRealTestUrl("https://x"), QString("https://x"));
        // Returns the counter before the increment: 0, leaving 1 in the state.
        QCOMPARE(f.controller.groupSelection().addSortNum(), 0);
        QCOMPARE(f.state.appState.sortNum, 1);

        ExternalProvider provider;
        provider.name = "set";
        f.fx.core.providers = {provider};
        awaitTask(f.controller.groupSelection().updateProviders());
        QCOMPARE(f.state.appState.providers.size(), 1);
        provider.type = "Rule";
        // Replaces the stored provider, so the list still has one entry, now with type "Rule".
        f.controller.groupSelection().setProvider(provider);
        QCOMPARE(f.state.appState.providers[0].type, QString("Rule"));
    }

    void noCurrentProfileStoresNothing()
    {
        GroupsFixture f;
        // With no current profile, selections and group names are not written into any profile.
        f.state.config.currentProfileId.reset();
        f.controller.groupSelection().updateCurrentSelectedMap("A", "a1");
        f.controller.groupSelection().updateCurrentGroupName("A");
        QVERIFY(f.state.config.profiles[0].selectedMap.find("A") == nullptr);
        QVERIFY(!f.state.config.profiles[0].currentGroupName);
    }

private:
    std::optional<ScopedTimeScale> m_scale;
};

QTEST_GUILESS_MAIN(TstAppGroups)
#include "tst_app_groups.moc"
