/*
 * Tests which of DerivedNotifiers' observables emit `changed`, and what they then hold, when
 * runtime notifiers, setting notifiers or raw store writes change their inputs. Each test builds a
 * NotifierFixture: a GlobalState with one current profile "p1", a 1000 by 700 view and a side
 * width of 200, then RuntimeNotifiers and SettingNotifiers over that store, and DerivedNotifiers
 * over all three. Spies are attached only after the inputs are set up, so each count covers only
 * the writes under test. Some derived values are lazy: they report stale after a write and are
 * worked out on value().
 */
#include <QtTest>

#include <memory>

#include "state/derived_notifiers.h"

using namespace ovra;

namespace {

// Builds a visible group whose current proxy is `now`, holding two Vmess proxies "A" and "B";
// testUrl is assigned only when non-empty, so an empty argument leaves the Group's default in
// place.
Group notifiedGroup(const QString &name, const QString &now, const QString &testUrl = QString())
{
    Group g;
    g.name = name;
    g.hidden = false;
    g.now = now;
    if (!testUrl.isEmpty())
        g.testUrl = testUrl;
    g.all = {Proxy{QStringLiteral("A"), QStringLiteral("Vmess"), std::nullopt},
             Proxy{QStringLiteral("B"), QStringLiteral("Vmess"), std::nullopt}};
    return g;
}

// A store with one current profile and everything the derived values read.
struct NotifierFixture
{
    // The store is filled before any notifier is constructed, so all three start from a current
    // profile and a known view size; derived comes last because it takes the other two by
    // reference.
    NotifierFixture()
    {
        Profile profile;
        profile.id = QStringLiteral("p1");
        store.config.profiles = {profile};
        store.config.currentProfileId = profile.id;
        store.appState.viewSize = QSizeF(1000, 700);
        store.appState.sideWidth = 200;
        runtime = std::make_unique<RuntimeNotifiers>(store);
        settings = std::make_unique<SettingNotifiers>(store);
        derived = std::make_unique<DerivedNotifiers>(store, *runtime, *settings);
    }

    // Declared first, so it is destroyed last and outlives the three notifier objects that refer
    // to it; derived, declared last, is destroyed before the runtime and settings objects it uses.
    GlobalState store{GlobalStateServices{}};
    std::unique_ptr<RuntimeNotifiers> runtime;
    std::unique_ptr<SettingNotifiers> settings;
    std::unique_ptr<DerivedNotifiers> derived;
};

} // namespace

class TestDerivedNotifiers : public QObject
{
    Q_OBJECT

private slots:
    void aMovedSelectionReachesOnlyTheSelectionReads();
    void aStoredChoiceReachesTheTray();
    void writesBelowTheStateLayerReachDerivedValues();
    void configStateFollowsEverySetting();
    void routeModeAloneDoesNotPushParameters();
    void needSetupWatchesDnsOnlyWhileOverriding();
    void stoppingTheProxy();
    void navigationFollowsInitGroupsAndMode();
    void checkIpCounterAndCard();
    void searchTextFiltersTheProxiesPage();
    void unreadValuesAreWorkedOutOnRead();
    void perArgumentReads();
};

void TestDerivedNotifiers::aMovedSelectionReachesOnlyTheSelectionReads()
{
    NotifierFixture f;
    f.runtime->groups.setValue({notifiedGroup("G", "A", "http://t/")});
    QSignalSpy groups(&f.derived->currentGroupsState, &Observable::changed);
    QSignalSpy tray(&f.derived->trayState, &Observable::changed);
    QSignalSpy list(&f.derived->proxiesListState, &Observable::changed);
    QSignalSpy tabs(&f.derived->proxiesTabControllerState, &Observable::changed);
    // This first read fixes the starting selection at "A" before the spies see any change.
    QCOMPARE(f.derived->selectedProxyName(QStringLiteral("G")), std::optional<QString>("A"));

    // Only `now` moves from "A" to "B" and the group names stay the same, so none of the four
    // group-level values emits, yet the per-group read below already returns "B".
    f.runtime->groups.setValue({notifiedGroup("G", "B", "http://t/")});
    QCOMPARE(groups.count(), 0);
    QCOMPARE(tray.count(), 0);
    QCOMPARE(list.count(), 0);
    QCOMPARE(tabs.count(), 0);
    QCOMPARE(f.derived->selectedProxyName(QStringLiteral("G")), std::optional<QString>("B"));

    // A new group is a change everywhere.
    f.runtime->groups.setValue({notifiedGroup("G", "B", "http://t/"), notifiedGroup("H", "A")});
    QCOMPARE(groups.count(), 1);
    QCOMPARE(tray.count(), 1);
    QCOMPARE(list.count(), 1);
    QCOMPARE(tabs.count(), 1);
    // The tab controller's `a` lists the group names in their order, G then H.
    QCOMPARE(f.derived->proxiesTabControllerState.value().a, (QList<QString>{"G", "H"}));
}

void TestDerivedNotifiers::aStoredChoiceReachesTheTray()
{
    NotifierFixture f;
    f.runtime->groups.setValue({notifiedGroup("G", "A")});
    QSignalSpy tray(&f.derived->trayState, &Observable::changed);
    QSignalSpy proxy(&f.derived->proxyState, &Observable::changed);
    QSignalSpy selected(&f.derived->selectedMap, &Observable::changed);
    // The stored choice goes in through setProfile on a copy of the fixture's profile, not through
    // the runtime groups, whose `now` stays "A".
    Profile profile = f.store.config.profiles[0];
    profile.selectedMap.insert(QStringLiteral("G"), QStringLiteral("B"));
    f.settings->profiles.setProfile(profile);
    // One emission each for the selection map and the tray, none for the proxy state, which does
    // not read stored choices.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(tray.count(), 1);
    QCOMPARE(proxy.count(), 0);
    QCOMPARE(f.derived->trayState.value().selectedMap.value(QStringLiteral("G")),
             QStringLiteral("B"));
    // The stored "B" wins over the group's own `now`, which is still "A".
    QCOMPARE(f.derived->proxyName(QStringLiteral("G")), std::optional<QString>("B"));
}

void TestDerivedNotifiers::writesBelowTheStateLayerReachDerivedValues()
{
    NotifierFixture f;
    QSignalSpy groups(&f.derived->currentGroupsState, &Observable::changed);
    QSignalSpy navigation(&f.derived->navigationItemsState, &Observable::changed);
    // The controller writes the store and says so.
    f.store.appState.groups = {notifiedGroup("G", "A")};
    f.store.appState.isInit = true;
    f.store.notifyChanged();
    // At least one, not exactly one: this test does not pin down how many emissions a single store
    // notification causes.
    QVERIFY(groups.count() >= 1);
    QCOMPARE(f.derived->currentGroupsState.value().value.size(), 1);
    // The derived group's `now` reads as an empty string, not the "A" written into the store.
    QCOMPARE(f.derived->currentGroupsState.value().value[0].now, std::optional<QString>(""));
    // Initialised with groups shown: the proxies entry stays (a profile made it appear before).
    QCOMPARE(navigation.count(), 0);
}

void TestDerivedNotifiers::configStateFollowsEverySetting()
{
    NotifierFixture f;
    QSignalSpy config(&f.derived->configState, &Observable::changed);
    // Writing the value the store already holds must not emit.
    f.settings->overrideDns.setValue(f.store.config.overrideDns); // equal: nothing
    QCOMPARE(config.count(), 0);

    // Five different settings, one write each: the spy must reach exactly 5, so no write is
    // dropped, merged or doubled.
    f.settings->overrideDns.setValue(!f.store.config.overrideDns);
    f.settings->appSetting.updateState([](AppSettingProps p) {
        p.autoRun = !p.autoRun;
        return p;
    });
    f.settings->windowSetting.updateState([](WindowProps p) {
        p.width = 900;
        return p;
    });
    f.settings->rules.setValue({Rule{"r", "MATCH,DIRECT"}});
    f.settings->currentProfileId.setValue(std::nullopt);
    QCOMPARE(config.count(), 5);
    QVERIFY(f.derived->configState.value() == f.store.config);
}

void TestDerivedNotifiers::routeModeAloneDoesNotPushParameters()
{
    NotifierFixture f;
    QSignalSpy params(&f.derived->updateParams, &Observable::changed);
    f.settings->networkSetting.updateState([](NetworkProps p) {
        // Flipping between config and bypassPrivate guarantees a real change whatever the default
        // route mode is.
        p.routeMode =
            p.routeMode == RouteMode::config ? RouteMode::bypassPrivate : RouteMode::config;
        return p;
    });
    QCOMPARE(params.count(), 0);
    // updateState takes a function from the current ClashConfig to an optional one; returning the
    // edited copy applies it.
    f.settings->patchClashConfig.updateState([](ClashConfig c) -> std::optional<ClashConfig> {
        c.mode = Mode::global;
        return c;
    });
    // Mode and mixed port are parameters, so each of these two edits emits once.
    QCOMPARE(params.count(), 1);
    f.settings->patchClashConfig.updateState([](ClashConfig c) -> std::optional<ClashConfig> {
        c.mixedPort = 7777;
        return c;
    });
    QCOMPARE(params.count(), 2);
    QCOMPARE(f.derived->updateParams.value().mixedPort, 7777);
}

void TestDerivedNotifiers::needSetupWatchesDnsOnlyWhileOverriding()
{
    NotifierFixture f;
    // Forced off first so the first DNS edit is made with no override, whatever the default is.
    f.settings->overrideDns.setValue(false);
    QSignalSpy needSetup(&f.derived->needSetup, &Observable::changed);
    auto editDns = [&f] {
        f.settings->patchClashConfig.updateState([](ClashConfig c) -> std::optional<ClashConfig> {
            c.dns.ipv6 = !c.dns.ipv6;
            return c;
        });
    };
    editDns();
    QCOMPARE(needSetup.count(), 0);
    f.settings->overrideDns.setValue(true);
    // Turning the override on emits by itself, before any DNS edit.
    QCOMPARE(needSetup.count(), 1);
    editDns();
    // With the override on, the same DNS edit that was ignored above now emits.
    QCOMPARE(needSetup.count(), 2);
    f.settings->overrideDns.setValue(false);
    QCOMPARE(needSetup.count(), 3);
    QCOMPARE(f.derived->needSetup.value().b, QString());
    // A different current profile emits too, the fourth time.
    f.settings->currentProfileId.setValue(QStringLiteral("other"));
    QCOMPARE(needSetup.count(), 4);
}

void TestDerivedNotifiers::stoppingTheProxy()
{
    NotifierFixture f;
    // TUN in effect and a run time set make the proxy count as started, with automatic system DNS
    // on.
    f.runtime->realTunEnable.setValue(true);
    f.runtime->runTime.setValue(1000);
    QVERIFY(f.derived->isStart.value());
    QVERIFY(f.derived->autoSetSystemDnsState.value().a);
    QSignalSpy proxy(&f.derived->proxyState, &Observable::changed);
    QSignalSpy tray(&f.derived->trayState, &Observable::changed);
    QSignalSpy dns(&f.derived->autoSetSystemDnsState, &Observable::changed);
    // A new non-empty run time is still running, so neither the proxy state nor the tray emits.
    f.runtime->runTime.setValue(2000); // ticking on
    QCOMPARE(proxy.count(), 0);
    QCOMPARE(tray.count(), 0);
    // An empty run time means stopped, and each of the three watched values emits exactly once.
    f.runtime->runTime.setValue(std::nullopt);
    QCOMPARE(proxy.count(), 1);
    QCOMPARE(tray.count(), 1);
    QCOMPARE(dns.count(), 1);
    QVERIFY(!f.derived->isStart.value());
    QVERIFY(!f.derived->proxyState.value().isStart);
    // Stopped: false whatever the TUN state.
    QVERIFY(!f.derived->autoSetSystemDnsState.value().a);
}

void TestDerivedNotifiers::navigationFollowsInitGroupsAndMode()
{
    NotifierFixture f;
    // True when the current navigation items contain the proxies page.
    auto shown = [&f] {
        for (const NavigationItem &item : f.derived->currentNavigationItemsState.value().value)
            if (item.label == PageLabel::proxies)
                return true;
        return false;
    };
    // Not initialised, a profile: shown.
    QVERIFY(shown());
    // With the proxies entry shown, selecting that page marks index 1.
    f.runtime->currentPageLabel.setValue(QStringLiteral("proxies"));
    QCOMPARE(f.derived->navigationState.value().currentIndex, qint64(1));

    // Initialised without groups: hidden; the page keeps its label and the first entry is marked.
    f.runtime->init.setValue(true);
    QVERIFY(!shown());
    QCOMPARE(f.derived->navigationState.value().currentIndex, qint64(0));
    QCOMPARE(f.derived->navigationState.value().pageLabel, PageLabel::proxies);

    // A group brings the entry back.
    f.runtime->groups.setValue({notifiedGroup("G", "A")});
    QVERIFY(shown());
    // Direct mode shows no groups.
    f.settings->patchClashConfig.updateState([](ClashConfig c) -> std::optional<ClashConfig> {
        c.mode = Mode::direct;
        return c;
    });
    QVERIFY(!shown());

    // Crossing 600 switches the view mode that the navigation state carries.
    QSignalSpy navigation(&f.derived->navigationState, &Observable::changed);
    // 600 exactly is still mobile and 600.5 is laptop, so the switch lies above 600; each crossing
    // emits once, hence the count of 2 below.
    f.runtime->viewSize.setValue(QSizeF(600, 700));
    QCOMPARE(f.derived->navigationState.value().viewMode, ViewMode::mobile);
    f.runtime->viewSize.setValue(QSizeF(600.5, 700));
    QCOMPARE(f.derived->navigationState.value().viewMode, ViewMode::laptop);
    QCOMPARE(navigation.count(), 2);
    // 600.5 view width minus the fixture's side width of 200 gives 400.5.
    QCOMPARE(f.derived->dashboardState.value().contentWidth, 400.5);
}

void TestDerivedNotifiers::checkIpCounterAndCard()
{
    NotifierFixture f;
    // Only the speed widget, so the network-detection card is off and `b` starts false.
    f.settings->appSetting.updateState([](AppSettingProps p) {
        p.dashboardWidgets = {DashboardWidget::networkSpeed};
        return p;
    });
    QSignalSpy checkIp(&f.derived->checkIp, &Observable::changed);
    // Bumping the counter emits even though the card is hidden.
    f.runtime->checkIpNum.add();
    QCOMPARE(checkIp.count(), 1);
    QVERIFY(!f.derived->checkIp.value().b);
    // Adding the detection widget turns `b` true and emits a second time.
    f.settings->appSetting.updateState([](AppSettingProps p) {
        p.dashboardWidgets.push_back(DashboardWidget::networkDetection);
        return p;
    });
    QCOMPARE(checkIp.count(), 2);
    QVERIFY(f.derived->checkIp.value().b);
    // Another application setting leaves it alone.
    f.settings->appSetting.updateState([](AppSettingProps p) {
        p.autoRun = !p.autoRun;
        return p;
    });
    QCOMPARE(checkIp.count(), 2);
}

void TestDerivedNotifiers::searchTextFiltersTheProxiesPage()
{
    NotifierFixture f;
    f.runtime->groups.setValue({notifiedGroup("G", "A"), notifiedGroup("H", "A")});
    QSignalSpy list(&f.derived->proxiesListState, &Observable::changed);
    QSignalSpy tabs(&f.derived->proxiesTabControllerState, &Observable::changed);
    // Searching "b" keeps only proxy "B" in each of the two groups, so the match ignores case;
    // both groups stay, each with one proxy.
    f.runtime->query(QueryTag::proxies).setValue(QStringLiteral("b"));
    QCOMPARE(list.count(), 1);
    QCOMPARE(f.derived->proxiesListState.value().groups.size(), 2);
    QCOMPARE(f.derived->proxiesListState.value().groups[0].all.size(), 1);
    // Same groups by name: the tab controller stays.
    QCOMPARE(tabs.count(), 0);
    // "zz" matches nothing, so every group drops out and the tab controller, which follows group
    // names, now changes. The 800 used below is the fixture's view width 1000 less its side width
    // 200.
    f.runtime->query(QueryTag::proxies).setValue(QStringLiteral("zz"));
    QVERIFY(f.derived->proxiesListState.value().groups.isEmpty());
    QCOMPARE(tabs.count(), 1);
    QCOMPARE(f.derived->proxiesColumns.value(), qint64(4)); // ceil(800 / 250)
}

void TestDerivedNotifiers::unreadValuesAreWorkedOutOnRead()
{
    NotifierFixture f;
    int computed = 0;
    // A lazy value built from a compute function and the observable it depends on; `computed`
    // counts how often the function runs.
    LazyDerived<qsizetype> length(
        [&] {
            ++computed;
            return f.store.appState.queryMap.value(QueryTag::proxies).size();
        },
        f.runtime->query(QueryTag::proxies));
    auto &query = f.runtime->query(QueryTag::proxies);
    // Three writes with nobody reading must not run the computation at all.
    for (const char *text : {"a", "ab", "abc"})
        query.setValue(QString::fromLatin1(text));
    QCOMPARE(computed, 0);
    QCOMPARE(length.value(), qsizetype(3));
    // The second read hits the cached value, so `computed` stays at 1.
    QCOMPARE(length.value(), qsizetype(3));
    QCOMPARE(computed, 1);

    // A listener gets what a plain derived value gives: a signal only for a new value.
    query.setValue(QStringLiteral("abcd"));
    // The spy is attached after "abcd" is written; reading then gives 4, the new length.
    QSignalSpy spy(&length, &Observable::changed);
    QCOMPARE(length.value(), qsizetype(4));
    // "dcba" has the same length 4, so the lazy value, like a plain derived one, stays silent.
    query.setValue(QStringLiteral("dcba"));
    QCOMPARE(spy.count(), 0);
    // "d" changes the length to 1, which gives exactly one signal.
    query.setValue(QStringLiteral("d"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(length.value(), qsizetype(1));

    // The page's own search no longer filters every name three times over in the state layer.
    f.runtime->groups.setValue({notifiedGroup("G", "A"), notifiedGroup("H", "A")});
    query.setValue(QStringLiteral("b"));
    // After the write the three page values are stale, and each is worked out only by the value()
    // calls that follow.
    QVERIFY(f.derived->proxiesListState.isStale());
    QVERIFY(f.derived->proxiesTabState.isStale());
    QVERIFY(f.derived->proxiesTabControllerState.isStale());
    // Group H, like G, is cut down to its one proxy "B".
    QCOMPARE(f.derived->proxiesListState.value().groups[1].all.size(), 1);
    QCOMPARE(f.derived->proxiesTabControllerState.value().a, (QList<QString>{"G", "H"}));
}

void TestDerivedNotifiers::perArgumentReads()
{
    NotifierFixture f;
    f.runtime->groups.setValue({notifiedGroup("G", "A", "http://t/")});
    // A delay of 90 recorded for proxy "A" under the group's own test URL.
    f.runtime->delayDataSource.setDelay(
        Delay{QStringLiteral("A"), QStringLiteral("http://t/"), 90});
    QCOMPARE(f.derived->delay(QStringLiteral("G"), QStringLiteral("http://card/")),
             std::optional<int>(90));
    // Nothing was recorded for "B", so no delay.
    QCOMPARE(f.derived->delay(QStringLiteral("B")), std::nullopt);
    QCOMPARE(f.derived->realTestUrl(), f.store.config.appSetting.testUrl);
    // A Selector named after group G is described with that group's current proxy "A".
    QCOMPARE(f.derived->proxyDesc(Proxy{QStringLiteral("G"), QStringLiteral("Selector"), {}}),
             QStringLiteral("Selector(A)"));
    QCOMPARE(f.derived->filterGroupsState(QStringLiteral("b")).value[0].all.size(), 1);
    QCOMPARE(f.derived->setupState(QStringLiteral("p1")).profileId, std::optional<QString>("p1"));
}

QTEST_GUILESS_MAIN(TestDerivedNotifiers)
#include "tst_derived_notifiers.moc"
