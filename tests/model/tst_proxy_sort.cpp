/*
 * Checks the proxy-selection and sorting helpers from proxy_sort against small hand-built groups.
 * computeRealSelectedProxyState follows a group's selection through nested groups to a final name
 * and test URL. getCurrentSelectedName chooses between the core's now value and a stored
 * selection. computeSort reorders each group's member list by delay or by name, or leaves it as it
 * is. Delays are looked up per test URL in a DelayMap, so a group's own URL, or the default when
 * it has none or an empty one, decides which measurements count.
 */
#include <QtTest>

#include "model/proxy_sort.h"

using namespace ovra;

namespace {

// Default test URL passed to computeSort and computeProxyDelayState; its delay table applies to
// groups without a usable URL of their own.
const QString kDefaultUrl = QStringLiteral("http://default/generate_204");

// Each member name becomes a Shadowsocks Proxy with its last field left as nullopt, so member
// lists differ only by name and order.
Group group(const QString &name, GroupType type, std::optional<QString> now = std::nullopt,
            std::optional<QString> testUrl = std::nullopt, const QStringList &members = {})
{
    Group g;
    g.name = name;
    g.type = type;
    g.now = std::move(now);
    g.testUrl = std::move(testUrl);
    for (const QString &member : members)
        g.all.append(Proxy{member, QStringLiteral("Shadowsocks"), std::nullopt});
    return g;
}

// Groups as a core could report them, with stored selections beside them.
QList<Group> walkGroups()
{
    // "Auto" appears twice with different URLs to show that the walk uses the first group of a
    // name. Ping and Pong form a cycle, Self selects itself, and Idle has neither a stored
    // selection nor a now value.
    return {
        group("Auto", GroupType::Selector, std::nullopt, "http://auto/t"),
        group("Pick", GroupType::Selector, "JP"),
        group("Speed", GroupType::URLTest, "SG"),
        group("SpeedIdle", GroupType::URLTest, ""),
        group("Outer", GroupType::Selector, std::nullopt, "http://outer/t"),
        group("Inner", GroupType::URLTest, "US", "http://inner/t"),
        group("Outer2", GroupType::Selector, std::nullopt, "http://outer2/t"),
        group("Inner2", GroupType::Fallback, "US"),
        group("Idle", GroupType::Selector),
        group("Ping", GroupType::Selector, std::nullopt, "http://ping/t"),
        group("Pong", GroupType::Selector, std::nullopt, "http://pong/t"),
        group("Self", GroupType::Selector),
        group("Auto", GroupType::Selector, std::nullopt, "http://second-auto/t"),
    };
}

// Stored selections keyed by group name. Pick and Idle have none, and Speed and SpeedIdle have one
// beside their now value, so the precedence between the two can be seen.
SelectedMap walkSelections()
{
    return {{"Auto", "HK"},       {"Speed", "HK"},  {"SpeedIdle", "HK"}, {"Outer", "Inner"},
            {"Outer2", "Inner2"}, {"Ping", "Pong"}, {"Pong", "Ping"},    {"Self", "Self"}};
}

// Flattens a member list to names in order, so orders can be compared as string lists.
QStringList names(const QList<Proxy> &proxies)
{
    QStringList out;
    for (const Proxy &proxy : proxies)
        out.append(proxy.name);
    return out;
}

} // namespace

class TestProxySort : public QObject
{
    Q_OBJECT

private slots:
    void walksSelections_data();
    void walksSelections();
    void currentSelectedName_data();
    void currentSelectedName();
    void sortsByDelay();
    void delayOfGroupEntryFollowsItsSelection();
    void groupTestUrlUsedForDelaySort();
    void sortsByName();
    void noSortKeepsLists();
    void delayStateOrder_data();
    void delayStateOrder();
};

// Each row starts a walk at a name and gives the expected final name, test URL and whether the
// walk stopped on a group. The URL is that of the last group whose selection was followed:
// Outer→Inner yields Inner's URL, while Outer2→Inner2 yields none because Inner2 has no URL, even
// though Outer2 does.
void TestProxySort::walksSelections_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("testUrl"); // null: none
    QTest::addColumn<bool>("group");

    // A default-constructed QString is null, which the test maps to std::nullopt; an empty string
    // would instead mean an empty URL.
    const QString none;
    // A name that matches no group comes back as it is, with no URL and the group flag false.
    QTest::newRow("not a group") << "HK"
                                 << "HK" << none << false;
    QTest::newRow("stored selection, first group of the name") << "Auto"
                                                               << "HK"
                                                               << "http://auto/t" << false;
    QTest::newRow("no stored selection uses now") << "Pick"
                                                  << "JP" << none << false;
    // For a URLTest group the now value SG beats the stored HK; in the next row an empty now
    // counts as absent, so the stored HK wins.
    QTest::newRow("core's choice wins in url-test") << "Speed"
                                                    << "SG" << none << false;
    QTest::newRow("empty now falls back to stored") << "SpeedIdle"
                                                    << "HK" << none << false;
    QTest::newRow("nested takes inner url") << "Outer"
                                            << "US"
                                            << "http://inner/t" << false;
    QTest::newRow("nested inner without url") << "Outer2"
                                              << "US" << none << false;
    // With neither a stored selection nor a now value the walk stops on the group itself, so the
    // flag is true.
    QTest::newRow("nothing selected names the group") << "Idle"
                                                      << "Idle" << none << true;
    // An empty start name yields an empty name and is not treated as a group.
    QTest::newRow("empty name") << ""
                                << "" << none << false;
    // Two groups selecting each other: the walk ends where it comes back.
    QTest::newRow("cycle") << "Ping"
                           << "Ping"
                           << "http://pong/t" << true;
    // Ping→Pong→Ping ends back at Ping with Pong's URL, the last group followed; Self→Self stops
    // at once and, since Self has no URL, gives none.
    QTest::newRow("self selection") << "Self"
                                    << "Self" << none << true;
}

void TestProxySort::walksSelections()
{
    QFETCH(QString, start);
    QFETCH(QString, proxy);
    QFETCH(QString, testUrl);
    QFETCH(bool, group);
    const SelectedProxyState state =
        computeRealSelectedProxyState(start, walkGroups(), walkSelections());
    QCOMPARE(state.proxyName, proxy);
    // A null expected URL becomes nullopt, so rows without a URL compare against an empty
    // optional.
    QCOMPARE(state.testUrl, testUrl.isNull() ? std::nullopt : std::optional<QString>(testUrl));
    QCOMPARE(state.group, group);
}

// Five rows for each group type. Only URLTest and Fallback let the core's now value beat a stored
// one, and every other type prefers the stored name. An empty or missing value on either side
// falls back to the other, and with neither the result is an empty string.
void TestProxySort::currentSelectedName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("now"); // null: none
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    const QString none;
    // enumValues yields every GroupType, so each type gets its five rows; enumName supplies the
    // row label prefix.
    for (const GroupType type : enumValues<GroupType>()) {
        const bool computed = type == GroupType::URLTest || type == GroupType::Fallback;
        // Kept as int because the data column is int; it is cast back to GroupType when fetched.
        const int t = static_cast<int>(type);
        const std::string name = enumName(type);
        QTest::newRow((name + " both").c_str()) << t << "A"
                                                << "B" << (computed ? "A" : "B");
        QTest::newRow((name + " only now").c_str()) << t << "A"
                                                    << ""
                                                    << "A";
        QTest::newRow((name + " only stored").c_str()) << t << none << "B"
                                                       << "B";
        QTest::newRow((name + " empty now").c_str()) << t << ""
                                                     << "B"
                                                     << "B";
        QTest::newRow((name + " neither").c_str()) << t << none << ""
                                                   << "";
    }
}

void TestProxySort::currentSelectedName()
{
    QFETCH(int, type);
    QFETCH(QString, now);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // The group has no members or URL; only its type and now value matter here.
    const Group g = group("G", static_cast<GroupType>(type),
                          now.isNull() ? std::nullopt : std::optional<QString>(now));
    QCOMPARE(getCurrentSelectedName(g, stored), expected);
}

// Expected order: positive delays ascending (35 before 120), then 0 and a missing entry, both
// treated as not yet measured, then the failed -1 last. The group's empty test URL makes the
// default URL's table apply.
void TestProxySort::sortsByDelay()
{
    const QList<Group> groups{group("G", GroupType::Selector, std::nullopt, "",
                                    {"p120", "p0", "pFail", "p35", "pMissing"})};
    DelayMap delays;
    delays[kDefaultUrl] = {{"p120", 120}, {"p0", 0}, {"pFail", -1}, {"p35", 35}};
    const QList<Group> sorted =
        computeSort(kDefaultUrl, delays, groups, {}, ProxiesSortType::delay);
    const QStringList order = names(sorted.at(0).all);
    QCOMPARE(order.mid(0, 2), (QStringList{"p35", "p120"}));
    // A set, because the test does not fix the relative order of p0 and pMissing.
    QCOMPARE(QSet<QString>(order.begin() + 2, order.begin() + 4),
             (QSet<QString>{"p0", "pMissing"}));
    QCOMPARE(order.at(4), QStringLiteral("pFail"));
}

void TestProxySort::delayOfGroupEntryFollowsItsSelection()
{
    // "Auto" stands in the list under its own name but is measured as HK under its own URL.
    const QList<Group> groups{
        group("Main", GroupType::Selector, std::nullopt, std::nullopt, {"JP", "Auto"}),
        group("Auto", GroupType::Selector, std::nullopt, "http://auto/t", {"HK"}),
    };
    DelayMap delays;
    delays[kDefaultUrl] = {{"JP", 80}, {"Auto", 500}};
    delays["http://auto/t"] = {{"HK", 20}};
    const SelectedMap selected{{"Auto", "HK"}};
    // Auto's delay is looked up for its selection HK under its own test URL, giving 20 rather than
    // the 500 recorded for the name Auto under the default URL.
    const DelayState state = computeProxyDelayState(delays, groups, "Auto", selected, kDefaultUrl);
    QCOMPARE(state.delay, 20);
    const QList<Group> sorted =
        computeSort(kDefaultUrl, delays, groups, selected, ProxiesSortType::delay);
    // Counted as 20, Auto sorts ahead of JP at 80.
    QCOMPARE(names(sorted.at(0).all), (QStringList{"Auto", "JP"}));
}

// Own sorts by its own URL's table (b 100, a 300), while Blank's empty URL falls back to the
// default table, where a is 100 and b 300: same members, opposite orders.
void TestProxySort::groupTestUrlUsedForDelaySort()
{
    const QList<Group> groups{
        group("Own", GroupType::Selector, std::nullopt, "http://own/t", {"a", "b"}),
        group("Blank", GroupType::Selector, std::nullopt, "", {"a", "b"}),
    };
    DelayMap delays;
    delays["http://own/t"] = {{"a", 300}, {"b", 100}};
    delays[kDefaultUrl] = {{"a", 100}, {"b", 300}};
    const QList<Group> sorted =
        computeSort(kDefaultUrl, delays, groups, {}, ProxiesSortType::delay);
    QCOMPARE(names(sorted.at(0).all), (QStringList{"b", "a"}));
    QCOMPARE(names(sorted.at(1).all), (QStringList{"a", "b"}));
}

void TestProxySort::sortsByName()
{
    // Type, now, URL, hidden flag and icon are all non-default, so the later equality shows that
    // the name sort touches only the member list.
    Group g = group("G", GroupType::URLTest, "a", "http://g/t", {"b", "A", "a", "B"});
    g.hidden = true;
    g.icon = QStringLiteral("data:image/png;base64,AA==");
    const QList<Group> sorted = computeSort(kDefaultUrl, {}, {g}, {}, ProxiesSortType::name);
    // The comparison is case-sensitive with uppercase first: A, B, a, b.
    QCOMPARE(names(sorted.at(0).all), (QStringList{"A", "B", "a", "b"}));
    // Copy of the input with only the sorted list swapped in; equality proves every other field
    // survived.
    Group expected = g;
    expected.all = sorted.at(0).all;
    QVERIFY(sorted.at(0) == expected);
}

// With sort type none the groups come back equal to the input even though delays exist, including
// a Relay group with no members.
void TestProxySort::noSortKeepsLists()
{
    const QList<Group> groups{
        group("G", GroupType::Selector, std::nullopt, std::nullopt, {"b", "A", "a"}),
        group("H", GroupType::Relay)};
    DelayMap delays;
    delays[kDefaultUrl] = {{"a", 1}};
    QVERIFY(computeSort(kDefaultUrl, delays, groups, {}, ProxiesSortType::none) == groups);
}

void TestProxySort::delayStateOrder_data()
{
    // Rows give two delays and the sign compareDelayState must return. Positive measured values
    // come first in ascending order, then 0 as pending, then negative values as failed; failed
    // values compare among themselves by value, so -5 precedes -1.
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("faster first") << 35 << 120 << -1;
    QTest::newRow("measured before pending") << 900 << 0 << -1;
    QTest::newRow("pending before failed") << 0 << -1 << -1;
    QTest::newRow("measured before failed") << 5000 << -1 << -1;
    QTest::newRow("failed after pending") << -5 << 0 << 1;
    QTest::newRow("failed among themselves by value") << -5 << -1 << -1;
    QTest::newRow("equal") << 42 << 42 << 0;
}

void TestProxySort::delayStateOrder()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, sign);
    const int result = compareDelayState(DelayState{a, false}, DelayState{b, false});
    // Reduces any magnitude to -1, 0 or 1, since only the sign is specified.
    QCOMPARE((result > 0) - (result < 0), sign);
    // Swapping the arguments while setting the second field true on both sides must exactly flip
    // the sign, so that field alone does not change the order.
    const int reverse = compareDelayState(DelayState{b, true}, DelayState{a, true});
    QCOMPARE((reverse > 0) - (reverse < 0), -sign);
}

// Runs the slots under a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestProxySort)
#include "tst_proxy_sort.moc"
