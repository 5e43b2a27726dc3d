/*
 * Checks the pure functions that turn the config and the groups reported by the core into
 * proxies-page state. The page-state checks cover which groups each mode shows, clearing
 * selections before comparison, search filtering, resolving a group's selected proxy, delay lookup
 * along a chain of groups, proxy descriptions, content width and column counts, per-profile page
 * state and the tab controller state. The unique-label checks go through the profile setter on a
 * store. Helpers in the anonymous namespace build proxies, groups and profiles, with a null text
 * standing for an absent optional. The walkGroups and walkSelections fixtures feed both the delay
 * and the description tables. Each data-driven slot has a `_data` twin that declares the columns
 * and rows its body fetches.
 */
#include <QtTest>

#include <cmath>
#include <limits>

#include "state/derived_groups.h"
#include "state/setting_notifiers.h"

using namespace ovra;

namespace {

// QString() is null, while a literal "" is not, so rows written "" give a present empty value
// rather than an absent one.
const QString kNone; // a null text stands for an absent value in the tables

std::optional<QString> opt(const QString &text)
{
    // Only a null text becomes nullopt; an empty but non-null text stays a present empty string.
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

// With the defaults, the proxy has type Shadowsocks and no current choice.
Proxy proxy(const QString &name, const QString &type = QStringLiteral("Shadowsocks"),
            const QString &now = kNone)
{
    return Proxy{name, type, opt(now)};
}

// hidden defaults to a present false, so callers pass std::nullopt explicitly to model a core that
// omits the flag; testUrl and now default to absent.
Group derivedGroup(const QString &name, GroupType type, QList<Proxy> all, const QString &now = kNone,
            std::optional<bool> hidden = false, const QString &testUrl = kNone)
{
    Group g;
    g.name = name;
    g.type = type;
    g.all = std::move(all);
    g.now = opt(now);
    g.hidden = hidden;
    g.testUrl = opt(testUrl);
    return g;
}

// Collects the group names in list order, so comparisons also check ordering.
QStringList names(const QList<Group> &groups)
{
    QStringList out;
    for (const Group &g : groups)
        out << g.name;
    return out;
}

// Proxy names of one group in list order, used to check what the search filter kept.
QStringList proxyNames(const Group &g)
{
    QStringList out;
    for (const Proxy &p : g.all)
        out << p.name;
    return out;
}

// S selects U; U is a URL test on T that currently uses P; V has no test URL and uses Q; Idle
// has no selection at all.
QList<Group> walkGroups()
{
    // U appears in S's list with type "URLTest", so S's chain can be followed into U. S has no now
    // of its own and gets its choice from walkSelections. Idle has neither a now nor a stored
    // entry.
    return {derivedGroup(QStringLiteral("S"), GroupType::Selector,
                  {proxy(QStringLiteral("U"), QStringLiteral("URLTest"))}),
            derivedGroup(QStringLiteral("U"), GroupType::URLTest, {proxy(QStringLiteral("P"))},
                  QStringLiteral("P"), false, QStringLiteral("http://t/")),
            derivedGroup(QStringLiteral("V"), GroupType::Selector, {proxy(QStringLiteral("Q"))},
                  QStringLiteral("Q")),
            derivedGroup(QStringLiteral("Idle"), GroupType::URLTest, {proxy(QStringLiteral("R"))})};
}

// Only S has a stored choice; U and V are resolved through their own now values.
SelectedMap walkSelections()
{
    return SelectedMap{{QStringLiteral("S"), QStringLiteral("U")}};
}

// A profile with only an id and an optional label; every other field keeps its default.
Profile profile(const QString &id, const QString &label = kNone)
{
    Profile p;
    p.id = id;
    p.label = opt(label);
    return p;
}

} // namespace

// Every slot builds its inputs locally, so slots share no state and can run in any order.
class TestDerivedGroups : public QObject
{
    Q_OBJECT

private slots:
    void groupsShownPerMode_data();
    void groupsShownPerMode();
    void selectionsAreClearedSoAMovedSelectionIsNoChange();
    void searchFilter_data();
    void searchFilter();
    void selectedProxyName_data();
    void selectedProxyName();
    void storedProxyName();
    void delayLookup_data();
    void delayLookup();
    void proxyDescription_data();
    void proxyDescription();
    void contentWidthTreatsNonFiniteWidthsAsZero_data();
    void contentWidthTreatsNonFiniteWidthsAsZero();
    void columns_data();
    void columns();
    void pageStatesWithoutCurrentProfile();
    void pageStatesFollowProfileStyleAndSearch();
    void tabControllerIgnoresProxyChanges();
    void uniqueProfileLabel_data();
    void uniqueProfileLabel();
    void setProfileReplacesInPlaceOrAppends();
};

// The expected lists keep the reported order. Rule mode drops the group flagged hidden and the one
// named GLOBAL. Global mode shows all five. Direct mode shows none.
void TestDerivedGroups::groupsShownPerMode_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("rule") << Mode::rule << QStringList{"Proxy", "NoFlag", "Auto"};
    QTest::newRow("global") << Mode::global
                            << QStringList{"Proxy", "Hidden", "NoFlag", "GLOBAL", "Auto"};
    QTest::newRow("direct") << Mode::direct << QStringList{};
}

void TestDerivedGroups::groupsShownPerMode()
{
    QFETCH(Mode, mode);
    QFETCH(QStringList, shown);
    const QList<Group> reported{
        derivedGroup("Proxy", GroupType::Selector, {proxy("A")}),
        derivedGroup("Hidden", GroupType::Selector, {proxy("A")}, kNone, true),
        // The core left the hidden flag out: shown in rule mode.
        derivedGroup("NoFlag", GroupType::Selector, {proxy("A")}, kNone, std::nullopt),
        derivedGroup("GLOBAL", GroupType::Selector, {proxy("Proxy", "Selector")}),
        derivedGroup("Auto", GroupType::URLTest, {proxy("A")})};
    // The Mode overload is the reference; the Config overload below must agree with it.
    const GroupsState state = currentGroupsState(mode, reported);
    QCOMPARE(names(state.value), shown);

    // The Config overload takes its mode from patchClashConfig.mode.
    Config config;
    config.patchClashConfig.mode = mode;
    QCOMPARE(currentGroupsState(config, reported), state);
    // Direct mode leaves the whole proxies page and the tab names empty.
    ProxiesInputs inputs{config, reported, QString(), 800, 0};
    QCOMPARE(names(proxiesListState(inputs).groups), shown);
    // Member a of the tab controller state holds the tab names, the shown group names in order.
    QCOMPARE(proxiesTabControllerState(proxiesTabState(inputs)).a, shown);
}

// Two inputs that differ only in the group's choice and a proxy's choice must give equal states,
// while every other field passes through unchanged.
void TestDerivedGroups::selectionsAreClearedSoAMovedSelectionIsNoChange()
{
    const QList<Group> before{derivedGroup("G", GroupType::Selector,
                                    {proxy("A", "Trojan", "x"), proxy("B")}, "A", false,
                                    "http://t/")};
    // after is a copy of before with only the group's now and the first proxy's now changed.
    QList<Group> after = before;
    after[0].now = QStringLiteral("B");
    after[0].all[0].now = QStringLiteral("y");

    const GroupsState a = currentGroupsState(Mode::rule, before);
    const GroupsState b = currentGroupsState(Mode::rule, after);
    QCOMPARE(a, b);
    // Cleared means set to a present empty string, not to nullopt, for both the group and its
    // proxies.
    QCOMPARE(a.value[0].now, std::optional<QString>(QString()));
    QCOMPARE(a.value[0].all[0].now, std::optional<QString>(QString()));
    // Everything else as reported.
    QCOMPARE(a.value[0].all[0].type, QStringLiteral("Trojan"));
    QCOMPARE(a.value[0].testUrl, std::optional<QString>("http://t/"));
    QCOMPARE(a.value[0].hidden, std::optional<bool>(false));

    // Another order is another value.
    const QList<Group> two{derivedGroup("X", GroupType::Selector, {proxy("A")}),
                           derivedGroup("Y", GroupType::Selector, {proxy("A")})};
    // Same groups in reverse order; the state compares as a list, so it must differ.
    const QList<Group> swapped{two[1], two[0]};
    QVERIFY(currentGroupsState(Mode::global, two) != currentGroupsState(Mode::global, swapped));
}

// Matching is a case-insensitive substring test on proxy names only. Groups with no matching proxy
// are dropped, and kept groups keep only their matching proxies. For example, "JP" keeps JP-01 in
// Mixed and also keeps group HK through its jp-02.
void TestDerivedGroups::searchFilter_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("firstGroupProxies");
    QTest::newRow("hk") << "hk" << QStringList{"Mixed"} << QStringList{"HK-01"};
    QTest::newRow("upper-case query") << "JP" << QStringList{"Mixed", "HK"} << QStringList{"JP-01"};
    QTest::newRow("substring in the middle")
        << "-0" << QStringList{"Mixed", "HK"} << QStringList{"HK-01", "JP-01"};
    QTest::newRow("nothing matches") << "us" << QStringList{} << QStringList{};
}

// "hk" drops group HK because its only proxy, jp-02, does not contain it.
void TestDerivedGroups::searchFilter()
{
    QFETCH(QString, query);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, firstGroupProxies);
    // The group named HK has no proxy whose name holds "hk": group names are not matched.
    const GroupsState current{
        {derivedGroup("Mixed", GroupType::Selector, {proxy("HK-01"), proxy("JP-01")}),
         derivedGroup("HK", GroupType::Selector, {proxy("jp-02")})}};
    const GroupsState filtered = filterGroupsState(current, query);
    QCOMPARE(names(filtered.value), groups);
    // Indexing the first group is only valid when some group survived.
    if (!groups.isEmpty())
        QCOMPARE(proxyNames(filtered.value[0]), firstGroupProxies);
}

// URLTest and Fallback groups take the core's non-empty now before the stored choice. A Selector
// takes the stored choice first, then now, then an empty string.
void TestDerivedGroups::selectedProxyName_data()
{
    QTest::addColumn<GroupType>("type");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Trace: type URLTest, now "B" and stored "A" give "B"; with now "" the stored "A" is used, so
    // an empty now counts as no choice.
    QTest::newRow("url test: the core's choice") << GroupType::URLTest << "B"
                                                 << "A"
                                                 << "B";
    QTest::newRow("url test without a choice: stored") << GroupType::URLTest << ""
                                                       << "A"
                                                       << "A";
    QTest::newRow("fallback: the core's choice") << GroupType::Fallback << "B"
                                                 << "A"
                                                 << "B";
    QTest::newRow("selector: the stored choice") << GroupType::Selector << "B"
                                                 << "A"
                                                 << "A";
    QTest::newRow("selector, nothing stored") << GroupType::Selector << "B" << kNone << "B";
    // Neither value present still yields a present empty string, not nullopt.
    QTest::newRow("selector, nothing at all") << GroupType::Selector << kNone << kNone << "";
}

void TestDerivedGroups::selectedProxyName()
{
    QFETCH(GroupType, type);
    QFETCH(QString, now);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const QList<Group> groups{derivedGroup("G", type, {proxy("A"), proxy("B")}, now)};
    SelectedMap map;
    // A null stored text means no map entry at all for G.
    if (!stored.isNull())
        map.insert(QStringLiteral("G"), stored);
    QCOMPARE(getSelectedProxyName(groups, map, QStringLiteral("G")),
             std::optional<QString>(expected));
    // A group the core does not report has no selection, whatever is stored for it.
    map.insert(QStringLiteral("Gone"), QStringLiteral("A"));
    // The stored entry for Gone is ignored because no reported group has that name, and the result
    // is nullopt.
    QCOMPARE(getSelectedProxyName(groups, map, QStringLiteral("Gone")), std::nullopt);
}

// getProxyName reads only the stored map, and a missing key gives nullopt.
void TestDerivedGroups::storedProxyName()
{
    const SelectedMap map{{QStringLiteral("G"), QStringLiteral("A")}};
    QCOMPARE(getProxyName(map, QStringLiteral("G")), std::optional<QString>("A"));
    QCOMPARE(getProxyName(map, QStringLiteral("H")), std::nullopt);
}

void TestDerivedGroups::delayLookup_data()
{
    QTest::addColumn<QString>("proxyName");
    QTest::addColumn<QString>("cardUrl");
    // The int column cannot hold nullopt, so -2 stands for no delay and is mapped back when the
    // slot compares.
    QTest::addColumn<int>("expected"); // -2: none

    // The URL of the last group passed wins over the card's URL.
    QTest::newRow("chain with a test url") << "S"
                                           << "http://card/" << 120;
    QTest::newRow("url test group itself") << "U" << kNone << 120;
    // A chain whose groups have no test URL uses the card's, then the application's.
    QTest::newRow("group without url, card url") << "V"
                                                 << "http://card/" << 70;
    QTest::newRow("plain proxy, card url") << "X"
                                           << "http://card/" << 50;
    QTest::newRow("plain proxy, no card url") << "X" << kNone << 60;
    // An empty card URL is treated as absent, so the application URL's 60 is used.
    QTest::newRow("plain proxy, empty card url") << "X"
                                                 << "" << 60;
    // The card URL has an entry map but no X, and the lookup does not fall back to the
    // application's 60 for X.
    QTest::newRow("url without entries") << "X"
                                         << "http://empty/" << -2;
    QTest::newRow("no entry for the proxy") << "Y"
                                            << "http://card/" << -2;
    // An entry holding nullopt counts as no delay.
    QTest::newRow("pending test without value") << "Z"
                                                << "http://card/" << -2;
}

void TestDerivedGroups::delayLookup()
{
    QFETCH(QString, proxyName);
    QFETCH(QString, cardUrl);
    QFETCH(int, expected);
    DelayMap delays;
    delays[QStringLiteral("http://t/")][QStringLiteral("P")] = 120;
    delays[QStringLiteral("http://card/")][QStringLiteral("X")] = 50;
    delays[QStringLiteral("http://card/")][QStringLiteral("Q")] = 70;
    delays[QStringLiteral("http://card/")][QStringLiteral("Z")] = std::nullopt;
    delays[QStringLiteral("http://app/")][QStringLiteral("X")] = 60;
    delays[QStringLiteral("http://app/")][QStringLiteral("Q")] = 80;
    // operator[] inserts an empty inner map for this URL, which is what the "url without entries"
    // row needs.
    delays[QStringLiteral("http://empty/")];

    // The chain is walked over the fixture groups and stored selections. The card URL is optional,
    // and the application URL is the last fallback.
    const std::optional<int> delay = getDelay(delays, walkGroups(), walkSelections(), proxyName,
                                              opt(cardUrl), QStringLiteral("http://app/"));
    // Convert the -2 sentinel back to nullopt before comparing.
    QCOMPARE(delay, expected == -2 ? std::nullopt : std::optional<int>(expected));
}

// A group type whose name matches a reported group is shown as "Type(final proxy)". Trace: S leads
// by its stored choice to U, and U's now is P, so the result is "Selector(P)".
void TestDerivedGroups::proxyDescription_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain proxy") << "P"
                                 << "Shadowsocks"
                                 << "Shadowsocks";
    // A group type alone is not enough: without a reported group of that name, the type is shown
    // bare.
    QTest::newRow("group type, not a reported group") << "Nowhere"
                                                      << "Selector"
                                                      << "Selector";
    QTest::newRow("group followed to its proxy") << "S"
                                                 << "Selector"
                                                 << "Selector(P)";
    QTest::newRow("url test group") << "U"
                                    << "URLTest"
                                    << "URLTest(P)";
    // The walk stops on a group without a selection and names it.
    QTest::newRow("group without selection") << "Idle"
                                             << "URLTest"
                                             << "URLTest(Idle)";
    // A type text that is no group type is shown as is, even for a group's name.
    QTest::newRow("group name, other type") << "S"
                                            << "Direct"
                                            << "Direct";
}

// Only the proxy's name and type vary; the groups and selections are always the walk fixture.
void TestDerivedGroups::proxyDescription()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    QCOMPARE(getProxyDesc(proxy(name, type), walkGroups(), walkSelections()), expected);
}

// The result is view minus side, with any non-finite input replaced by 0 first and no clamping.
// For example, a NaN view with side 80 gives 0 - 80 = -80, and a side of minus infinity with view
// 500 gives 500.
void TestDerivedGroups::contentWidthTreatsNonFiniteWidthsAsZero_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("view");
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << 1000.0 << 200.0 << 800.0;
    // A side wider than the view gives a negative result; nothing clamps it at zero.
    QTest::newRow("side wider than view") << 100.0 << 200.0 << -100.0;
    QTest::newRow("nan side") << 1000.0 << nan << 1000.0;
    QTest::newRow("nan view") << nan << 80.0 << -80.0;
    QTest::newRow("infinite view") << inf << 80.0 << -80.0;
    QTest::newRow("infinite side") << 500.0 << -inf << 500.0;
}

void TestDerivedGroups::contentWidthTreatsNonFiniteWidthsAsZero()
{
    QFETCH(double, view);
    QFETCH(double, side);
    QFETCH(double, expected);
    QCOMPARE(contentWidth(view, side), expected);
}

// Per these rows, the count is ceil(width / 250) raised to at least two, then plus one for tight
// and minus one for loose. For example, 900 gives ceil(3.6) = 4, and loose makes it 3.
void TestDerivedGroups::columns_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<ProxiesLayout>("layout");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("0 standard") << 0.0 << ProxiesLayout::standard << qint64(2);
    QTest::newRow("0 tight") << 0.0 << ProxiesLayout::tight << qint64(3);
    // The floor of two comes before the adjustment.
    QTest::newRow("0 loose") << 0.0 << ProxiesLayout::loose << qint64(1);
    QTest::newRow("500") << 500.0 << ProxiesLayout::standard << qint64(2);
    QTest::newRow("501") << 501.0 << ProxiesLayout::standard << qint64(3);
    QTest::newRow("900") << 900.0 << ProxiesLayout::standard << qint64(4);
    QTest::newRow("900 loose") << 900.0 << ProxiesLayout::loose << qint64(3);
    // Negative, NaN and infinite widths all give the floor of two before the layout adjustment;
    // NaN with tight gives 3.
    QTest::newRow("negative") << -300.0 << ProxiesLayout::standard << qint64(2);
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << ProxiesLayout::tight
                         << qint64(3);
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << ProxiesLayout::standard
                              << qint64(2);
}

void TestDerivedGroups::columns()
{
    QFETCH(double, width);
    QFETCH(ProxiesLayout, layout);
    QFETCH(qint64, expected);
    QCOMPARE(proxiesColumns(width, layout), expected);
}

// The per-profile getters look the profile up by currentProfileId, so an id that matches no
// profile gives empty results even though profile a holds data.
void TestDerivedGroups::pageStatesWithoutCurrentProfile()
{
    Config config;
    config.profiles = {profile("a")};
    config.profiles[0].selectedMap.insert(QStringLiteral("G"), QStringLiteral("A"));
    config.profiles[0].currentGroupName = QStringLiteral("G");
    config.currentProfileId = QStringLiteral("missing");
    QVERIFY(selectedMapOf(config).empty());
    QVERIFY(unfoldSetOf(config).empty());
    QCOMPARE(currentGroupNameOf(config), std::nullopt);
    // An unset id behaves like an id that matches nothing.
    config.currentProfileId.reset();
    QVERIFY(selectedMapOf(config).empty());
    QCOMPARE(currentGroupNameOf(config), std::nullopt);
}

// Both page states read the current profile, the proxiesStyle settings and the search text from
// the same inputs.
void TestDerivedGroups::pageStatesFollowProfileStyleAndSearch()
{
    Config config;
    Profile p = profile("a");
    p.currentGroupName = QStringLiteral("Mixed");
    p.unfoldSet.insert(QStringLiteral("Mixed"));
    p.unfoldSet.insert(QStringLiteral("HK"));
    config.profiles = {p};
    config.currentProfileId = QStringLiteral("a");
    config.proxiesStyle.cardType = ProxyCardType::min;
    config.proxiesStyle.layout = ProxiesLayout::tight;
    const QList<Group> reported{
        derivedGroup("Mixed", GroupType::Selector, {proxy("HK-01"), proxy("JP-01")}),
        derivedGroup("HK", GroupType::Selector, {proxy("jp-02")})};

    // The view width 1100 minus the side width 100 gives a content width of 1000 for the column
    // count.
    const ProxiesInputs inputs{config, reported, QStringLiteral("hk"), 1100, 100};
    const ProxiesListState list = proxiesListState(inputs);
    QCOMPARE(names(list.groups), QStringList{"Mixed"});
    // The unfold set passes through unchanged, still listing HK even though the search removed
    // that group.
    QCOMPARE(list.currentUnfoldSet, p.unfoldSet);
    QCOMPARE(list.proxyCardType, ProxyCardType::min);
    QCOMPARE(list.columns, qint64(5)); // ceil(1000 / 250) + 1

    // The tab state shares the filtered groups and the column count with the list state, and takes
    // the current group name from the profile.
    const ProxiesTabState tab = proxiesTabState(inputs);
    QCOMPARE(tab.groups, list.groups);
    QCOMPARE(tab.currentGroupName, std::optional<QString>("Mixed"));
    QCOMPARE(tab.columns, qint64(5));
}

// The tab controller state holds only the group names and the current group, so changing a group's
// proxies leaves it equal.
void TestDerivedGroups::tabControllerIgnoresProxyChanges()
{
    const GroupsState before{{derivedGroup("A", GroupType::Selector, {proxy("1")}),
                              derivedGroup("B", GroupType::Selector, {proxy("2")})}};
    GroupsState after = before;
    after.value[1].all.push_back(proxy("3"));
    // This overload takes the groups state, the current group name, the card type and the column
    // count directly.
    const auto a =
        proxiesTabControllerState(proxiesTabState(before, "A", ProxyCardType::expand, 2));
    const auto b = proxiesTabControllerState(proxiesTabState(after, "A", ProxyCardType::expand, 2));
    QCOMPARE(a, b);
    QCOMPARE(a.a, (QList<QString>{"A", "B"}));
    // Only the current group differs from a, and that alone must make the state unequal.
    const auto c = proxiesTabControllerState(proxiesTabState(after, "B", ProxyCardType::expand, 2));
    QVERIFY(a != c);
}

void TestDerivedGroups::uniqueProfileLabel_data()
{
    // Labels compare case-sensitively, and only against other ids. On a clash, a trailing "(n)"
    // counter is raised until the label is free. For example, "Work(1)" against taken Work(1) and
    // Work(2) ends at "Work(3)".
    QTest::addColumn<QStringList>("others"); // "id:label", label "-" for none
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList{"1:Home"} << "9"
                          << "Work"
                          << "Work";
    QTest::newRow("taken") << QStringList{"1:Work"} << "9"
                           << "Work"
                           << "Work(1)";
    QTest::newRow("taken twice") << QStringList{"1:Work", "2:Work(1)"} << "9"
                                 << "Work"
                                 << "Work(2)";
    QTest::newRow("taken, counter raised") << QStringList{"1:Work(1)", "2:Work(2)"} << "9"
                                           << "Work(1)"
                                           << "Work(3)";
    QTest::newRow("counter carries") << QStringList{"1:Work(9)"} << "9"
                                     << "Work(9)"
                                     << "Work(10)";
    // A profile never clashes with itself.
    QTest::newRow("own label") << QStringList{"9:Work", "1:Home"} << "9"
                               << "Work"
                               << "Work";
    // Without a label, the id is the candidate. It stays unlabelled while free and gets a counter
    // when another profile's label equals it, as in "9(1)". Other profiles that lack a label do
    // not offer their ids for clashes.
    QTest::newRow("no label") << QStringList{"1:Home"} << "9" << kNone << kNone;
    QTest::newRow("no label, id taken as a label") << QStringList{"1:9"} << "9" << kNone << "9(1)";
    QTest::newRow("unlabelled others never clash") << QStringList{"1:-", "2:-"} << "9"
                                                   << "1"
                                                   << "1";
    QTest::newRow("case differs") << QStringList{"1:work"} << "9"
                                  << "Work"
                                  << "Work";
}

void TestDerivedGroups::uniqueProfileLabel()
{
    QFETCH(QStringList, others);
    QFETCH(QString, id);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    // A store with default services, filled directly so that setProfile sees the other profiles.
    GlobalState store(GlobalStateServices{});
    for (const QString &entry : others) {
        // Each entry is "id:label"; a label of "-" becomes absent.
        const QStringList parts = entry.split(u':');
        store.config.profiles.push_back(profile(parts[0], parts[1] == u"-" ? kNone : parts[1]));
    }
    SettingNotifiers settings(store);
    // setProfile writes the deduplicated profile into store.config.profiles, where getProfile
    // finds it by id.
    settings.profiles.setProfile(profile(id, label));
    const std::optional<Profile> stored = getProfile(store.config.profiles, id);
    QVERIFY(stored.has_value());
    QCOMPARE(stored->label, opt(expected));
}

// Replacing keeps the profile's index and leaves its neighbours untouched. The label "A" clashes
// with profile 1 and becomes "A(1)", and isUpdating is cleared on the stored copy.
void TestDerivedGroups::setProfileReplacesInPlaceOrAppends()
{
    GlobalState store(GlobalStateServices{});
    store.config.profiles = {profile("1", "A"), profile("2", "B"), profile("3", "C")};
    const QList<Profile> before = store.config.profiles;
    SettingNotifiers settings(store);
    Profile updated = profile("2", "A");
    updated.isUpdating = true;
    settings.profiles.setProfile(updated);
    const QList<Profile> &replaced = store.config.profiles;
    QCOMPARE(replaced.size(), 3);
    QCOMPARE(replaced[1].id, QStringLiteral("2"));
    QCOMPARE(replaced[1].label, std::optional<QString>("A(1)"));
    QVERIFY(!replaced[1].isUpdating);
    QCOMPARE(replaced[0], before[0]);
    QCOMPARE(replaced[2], before[2]);

    // An id not yet in the list is appended at the end.
    settings.profiles.setProfile(profile("4", "D"));
    QCOMPARE(store.config.profiles.size(), 4);
    QCOMPARE(store.config.profiles[3].id, QStringLiteral("4"));
}

// Runs the suite without a GUI application; including the moc output is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDerivedGroups)
#include "tst_derived_groups.moc"
