/*
 * Tests the free functions that work out derived setup values, namely run state, core parameters,
 * proxy and tray state, setup inputs, check-IP, group refresh, layout and automatic DNS, plus
 * GlobalState::getSetupState. Each derived value is compared with == or !=, so the tests pin down
 * which input changes alter a value and which leave it equal. configWithProfile supplies one
 * current profile "p1" with its own added rule, a disabled user rule and a script reference,
 * alongside two user rules and one script. setupGroup supplies one group whose current proxy is
 * `now`.
 */
#include <QtTest>

#include "app/global_state.h"
#include "state/derived_groups.h"
#include "state/derived_setup.h"

using namespace ovra;

namespace {

// The second proxy's third field is set to `now`, while the first's is left empty.
Group setupGroup(const QString &name, const QString &now)
{
    Group g;
    g.name = name;
    g.hidden = false;
    g.now = now;
    g.all = {Proxy{QStringLiteral("A"), QStringLiteral("Vmess"), std::nullopt},
             Proxy{QStringLiteral("B"), QStringLiteral("Vmess"), now}};
    return g;
}

Config configWithProfile()
{
    Config config;
    Profile profile;
    profile.id = QStringLiteral("p1");
    // A fixed instant down to the millisecond, so a later test can move it by exactly 1 ms.
    profile.lastUpdateDate =
        LocalDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC));
    profile.overwrite.standardOverwrite.addedRules = {Rule{"r1", "DOMAIN,a.com,DIRECT"}};
    // Switches off user rule u2, so of the two user rules only u1 reaches the setup state.
    profile.overwrite.standardOverwrite.disabledRuleIds = {QStringLiteral("u2")};
    // Points the profile at script s1, the one defined below, so that script's text feeds the
    // setup inputs.
    profile.overwrite.scriptOverwrite.scriptId = QStringLiteral("s1");
    config.profiles = {profile};
    config.currentProfileId = profile.id;
    config.rules = {Rule{"u1", "MATCH,DIRECT"}, Rule{"u2", "GEOIP,CN,DIRECT"}};
    config.scripts = {Script{"s1", "Main", "function main(c) { return c }"}};
    return config;
}

} // namespace

class TestDerivedSetup : public QObject
{
    Q_OBJECT

private slots:
    void isStart();
    void routeModeAloneLeavesTheCoreParameters();
    void coreParametersFollowThePatch();
    void proxyState();
    void trayIgnoresCurrentProxiesButNotStoredChoices();
    void stoppingChangesProxyAndTray();
    void needSetup_data();
    void needSetup();
    void setupStateInputs();
    void setupStateOfAnUnknownProfile();
    void setupDecisionFromTheStore();
    void checkIpAndGroupRefreshTriggers();
    void layoutChange();
    void autoSetSystemDnsIsFalseWhileStopped_data();
    void autoSetSystemDnsIsFalseWhileStopped();
};

void TestDerivedSetup::isStart()
{
    QVERIFY(!isStartOf(std::nullopt));
    QVERIFY(isStartOf(0)); // a run time of 0 is running
}

void TestDerivedSetup::routeModeAloneLeavesTheCoreParameters()
{
    // The patch asks for manual routes with an explicit address list.
    ClashConfig patch;
    patch.tun.routeAddress = {QStringLiteral("10.0.0.0/8")};
    patch.tun.autoRoute = false;
    // The same patch under two route modes must give identical parameters.
    const UpdateParams a = updateParamsOf(patch, RouteMode::config);
    const UpdateParams b = updateParamsOf(patch, RouteMode::bypassPrivate);
    QCOMPARE(a, b);
    // Routes as sent: automatic, no explicit addresses.
    QVERIFY(a.tun.autoRoute);
    QVERIFY(a.tun.routeAddress.isEmpty());
}

void TestDerivedSetup::coreParametersFollowThePatch()
{
    ClashConfig patch;
    // The default patch is the baseline that every edit below is compared against.
    const UpdateParams base = updateParamsOf(patch, RouteMode::config);
    QCOMPARE(base.mixedPort, int(patch.mixedPort));
    QCOMPARE(base.mode, patch.mode);
    QCOMPARE(base.unifiedDelay, patch.unifiedDelay);

    ClashConfig changed = patch;
    changed.mode = Mode::global;
    QVERIFY(updateParamsOf(changed, RouteMode::config) != base);
    changed = patch;
    changed.mixedPort = 7891;
    QVERIFY(updateParamsOf(changed, RouteMode::config) != base);
    changed = patch;
    changed.tun.enable = !patch.tun.enable;
    QVERIFY(updateParamsOf(changed, RouteMode::config) != base);
    // The DNS settings are not pushed as parameters.
    changed = patch;
    changed.dns.enable = !patch.dns.enable;
    QCOMPARE(updateParamsOf(changed, RouteMode::config), base);
}

void TestDerivedSetup::proxyState()
{
    Config config;
    config.networkProps.systemProxy = true;
    config.networkProps.bypassDomain = {QStringLiteral("localhost")};
    config.patchClashConfig.mixedPort = 7899;
    // A run time of 1000 counts as started, so isStart is true.
    const ProxyState state = proxyStateOf(config, 1000);
    QCOMPARE(state, (ProxyState{true, true, {QStringLiteral("localhost")}, 7899}));
    QCOMPARE(
        state.toString(),
        QStringLiteral(
            "ProxyState(isStart: true, systemProxy: true, bassDomain: [localhost], port: 7899)"));
    // The route mode plays no part.
    config.networkProps.routeMode = RouteMode::bypassPrivate;
    QCOMPARE(proxyStateOf(config, 1000), state);
}

void TestDerivedSetup::trayIgnoresCurrentProxiesButNotStoredChoices()
{
    Config config = configWithProfile();
    const QList<Group> before{setupGroup("G", "A")};
    const QList<Group> after{setupGroup("G", "B")};
    // The groups differ only in which proxy is current, and the tray stays equal.
    const TrayState tray = trayStateOf(config, 5, PlatformBrightness::dark, before);
    QCOMPARE(trayStateOf(config, 5, PlatformBrightness::dark, after), tray);
    // Run times 5 and 6 are both running and give the same proxy state.
    QCOMPARE(proxyStateOf(config, 5), proxyStateOf(config, 6));
    QCOMPARE(tray.groups.size(), 1);
    QCOMPARE(tray.brightness, PlatformBrightness::dark);

    // A stored choice in the profile is part of the tray, unlike the current proxy.
    config.profiles[0].selectedMap.insert(QStringLiteral("G"), QStringLiteral("B"));
    const TrayState chosen = trayStateOf(config, 5, PlatformBrightness::dark, before);
    QVERIFY(chosen != tray);
    QCOMPARE(chosen.selectedMap.value(QStringLiteral("G")), QStringLiteral("B"));

    // The TUN setting, not whether TUN is in effect.
    config.patchClashConfig.tun.enable = true;
    QVERIFY(trayStateOf(config, 5, PlatformBrightness::dark, before).tunEnable);
}

void TestDerivedSetup::stoppingChangesProxyAndTray()
{
    const Config config;
    // A run time of 10 against none: started against stopped.
    QVERIFY(proxyStateOf(config, 10) != proxyStateOf(config, std::nullopt));
    const TrayState running = trayStateOf(config, 10, PlatformBrightness::light, {});
    const TrayState stopped = trayStateOf(config, std::nullopt, PlatformBrightness::light, {});
    QVERIFY(running.isStart);
    QVERIFY(!stopped.isStart);
    // The run time ticking on changes neither.
    QCOMPARE(trayStateOf(config, 11, PlatformBrightness::light, {}), running);
}

void TestDerivedSetup::needSetup_data()
{
    // Each row gives the override setting before and after, whether the DNS part of the patch is
    // edited, and whether the two states should differ.
    QTest::addColumn<bool>("overrideBefore");
    QTest::addColumn<bool>("overrideAfter");
    QTest::addColumn<bool>("editDns");
    QTest::addColumn<bool>("changed");
    // A DNS edit counts only while the override is on on both sides; the override switching either
    // way counts by itself.
    QTest::newRow("override off, dns edited") << false << false << true << false;
    QTest::newRow("override on, dns edited") << true << true << true << true;
    QTest::newRow("override switched on") << false << true << false << true;
    QTest::newRow("override switched off") << true << false << false << true;
    QTest::newRow("nothing") << true << true << false << false;
}

void TestDerivedSetup::needSetup()
{
    QFETCH(bool, overrideBefore);
    QFETCH(bool, overrideAfter);
    QFETCH(bool, editDns);
    QFETCH(bool, changed);
    Config before = configWithProfile();
    before.overrideDns = overrideBefore;
    Config after = before;
    after.overrideDns = overrideAfter;
    if (editDns)
        after.patchClashConfig.dns.ipv6 = !before.patchClashConfig.dns.ipv6;
    const NeedSetupState a = needSetupStateOf(before);
    const NeedSetupState b = needSetupStateOf(after);
    QCOMPARE(a != b, changed);
    // `b` is empty in every row and `a` carries the current profile id "p1".
    QCOMPARE(a.b, QString());
    QCOMPARE(b.b, QString());
    QCOMPARE(a.a, std::optional<QString>("p1"));
}

void TestDerivedSetup::setupStateInputs()
{
    const Config config = configWithProfile();
    // Inputs for "p1" pick up its id, last update date and overwrite.
    const SetupStateInputs inputs = setupStateInputsOf(config, QStringLiteral("p1"));
    QCOMPARE(inputs.profileId, std::optional<QString>("p1"));
    QVERIFY(inputs.lastUpdateDate.has_value());
    QVERIFY(inputs.overwrite.has_value());

    Config other = config;
    // The label and stored choices are not setup inputs, so the inputs stay equal; the text of the
    // referenced script is, so changing it makes them differ.
    other.profiles[0].label = QStringLiteral("renamed");
    other.profiles[0].selectedMap.insert(QStringLiteral("G"), QStringLiteral("A"));
    QCOMPARE(setupStateInputsOf(other, QStringLiteral("p1")), inputs);
    other.scripts[0].content = QStringLiteral("changed");
    QVERIFY(setupStateInputsOf(other, QStringLiteral("p1")) != inputs);

    // An unknown id leaves every input empty.
    const SetupStateInputs missing = setupStateInputsOf(config, QStringLiteral("nope"));
    QCOMPARE(missing.profileId, std::nullopt);
    QCOMPARE(missing.lastUpdateDate, std::nullopt);
    QVERIFY(!missing.overwrite.has_value());
}

void TestDerivedSetup::setupStateOfAnUnknownProfile()
{
    GlobalState store(GlobalStateServices{});
    store.config = configWithProfile();
    store.config.overrideDns = true;
    // Asking for a profile that does not exist still yields a state.
    const SetupState state = store.getSetupState(QStringLiteral("nope"));
    // The requested id is echoed back; with no profile behind it the overwrite falls back to
    // standard, the added rules are all the user rules unfiltered, and there is no script text.
    QCOMPARE(state.profileId, std::optional<QString>("nope"));
    QCOMPARE(state.profileLastUpdateDate, std::nullopt);
    QCOMPARE(state.overwriteType, OverwriteType::standard);
    QCOMPARE(state.addedRules, store.config.rules);
    QCOMPARE(state.scriptContent, std::nullopt);
    QVERIFY(state.overrideDns);
    QCOMPARE(state.dns, store.config.patchClashConfig.dns);
}

void TestDerivedSetup::setupDecisionFromTheStore()
{
    GlobalState store(GlobalStateServices{});
    store.config = configWithProfile();
    const SetupState applied = store.getSetupState(QStringLiteral("p1"));
    // The last update date comes back as milliseconds since the epoch.
    QCOMPARE(applied.profileLastUpdateDate, std::optional<std::int64_t>(1'700'000'000'123));
    // The profile's own added rules, then the user's rules it does not switch off.
    QCOMPARE(applied.addedRules.size(), 2);
    QCOMPARE(applied.addedRules[0].id, QStringLiteral("r1"));
    QCOMPARE(applied.addedRules[1].id, QStringLiteral("u1"));
    QCOMPARE(applied.scriptContent, std::optional<QString>(store.config.scripts[0].content));
    // Against nothing applied yet, setup is needed.
    QVERIFY(applied.needSetup(std::nullopt));
    // Against itself, no setup is needed.
    QVERIFY(!applied.needSetup(applied));

    // A script edit under a standard override calls for nothing; a profile update one ms later
    // and a re-added rule under a new id do.
    store.config.scripts[0].content = QStringLiteral("function main(c) { return {} }");
    // The profile's overwrite is still standard, so the script text plays no part here.
    QVERIFY(!store.getSetupState(QStringLiteral("p1")).needSetup(applied));
    store.config.profiles[0].lastUpdateDate =
        LocalDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(1'700'000'000'124, Qt::UTC));
    QVERIFY(store.getSetupState(QStringLiteral("p1")).needSetup(applied));
    store.config = configWithProfile();
    // The rule is the same but its id is new, and that alone calls for setup.
    store.config.rules[0].id = QStringLiteral("u1-again");
    QVERIFY(store.getSetupState(QStringLiteral("p1")).needSetup(applied));
    // Switching to the script override with the same rules and script text is no change...
    store.config = configWithProfile();
    store.config.profiles[0].overwrite.type = OverwriteType::script;
    QVERIFY(!store.getSetupState(QStringLiteral("p1")).needSetup(applied));
    // ...unless the script text changed too.
    store.config.scripts[0].content = QStringLiteral("function main(c) { return {} }");
    QVERIFY(store.getSetupState(QStringLiteral("p1")).needSetup(applied));
    // From no current profile to one.
    QVERIFY(applied.needSetup(store.getSetupState(std::nullopt)));
}

void TestDerivedSetup::checkIpAndGroupRefreshTriggers()
{
    // `a` carries the counter 3 and `b` is whether the detection card is shown, false with only
    // the speed widget.
    const CheckIpState hidden = checkIpStateOf(3, {DashboardWidget::networkSpeed});
    QVERIFY(!hidden.b);
    // The counter alone changes the value, even with the card hidden.
    QVERIFY(checkIpStateOf(4, {DashboardWidget::networkSpeed}) != hidden);
    QVERIFY(checkIpStateOf(3, {DashboardWidget::networkDetection}).b);
    QCOMPARE(checkIpStateOf(3, {DashboardWidget::networkDetection}).toString(),
             QStringLiteral("VM2<int, bool>(a: 3, b: true)"));

    // On the proxies page the first field is true; changing the page, the count or the sort type
    // each gives a different value.
    const NeedUpdateGroupsState onProxies =
        needUpdateGroupsOf(PageLabel::proxies, 1, ProxiesSortType::none);
    QVERIFY(onProxies.a);
    QVERIFY(needUpdateGroupsOf(PageLabel::dashboard, 1, ProxiesSortType::none) != onProxies);
    QVERIFY(needUpdateGroupsOf(PageLabel::proxies, 2, ProxiesSortType::none) != onProxies);
    QVERIFY(needUpdateGroupsOf(PageLabel::proxies, 1, ProxiesSortType::delay) != onProxies);
    QCOMPARE(needUpdateGroupsOf(PageLabel::proxies, 1, ProxiesSortType::none), onProxies);
}

void TestDerivedSetup::layoutChange()
{
    TextScale scale;
    // The same width and scale give equal values; one pixel more or a new scale differs.
    const LayoutChangeState base = layoutChangeOf(800, scale);
    QCOMPARE(layoutChangeOf(800, scale), base);
    QVERIFY(layoutChangeOf(801, scale) != base);
    scale.scale = 1.2;
    QVERIFY(layoutChangeOf(800, scale) != base);
    // A width that is not a number counts as 0, so it compares equal to itself.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QCOMPARE(layoutChangeOf(nan, scale), layoutChangeOf(nan, scale));
}

void TestDerivedSetup::autoSetSystemDnsIsFalseWhileStopped_data()
{
    QTest::addColumn<bool>("isStart");
    QTest::addColumn<bool>("realTun");
    QTest::addColumn<bool>("first");
    QTest::newRow("stopped, tun") << false << true << false;
    QTest::newRow("stopped, no tun") << false << false << false;
    QTest::newRow("running, tun") << true << true << true;
    QTest::newRow("running, no tun") << true << false << false;
}

void TestDerivedSetup::autoSetSystemDnsIsFalseWhileStopped()
{
    QFETCH(bool, isStart);
    QFETCH(bool, realTun);
    QFETCH(bool, first);
    // The third argument is true, so `b` is true in every row, while `a` is true only when started
    // with TUN in effect, as the table's single true row shows.
    const AutoSetSystemDnsState state = autoSetSystemDnsStateOf(isStart, realTun, true);
    QCOMPARE(state.a, first);
    QVERIFY(state.b);
}

QTEST_GUILESS_MAIN(TestDerivedSetup)
#include "tst_derived_setup.moc"
