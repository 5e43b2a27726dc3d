/*
 * Tests the shared proxy helpers: delayTest and proxyDelayTest driven against the fake core of
 * ProxiesFixture, the batching of delay writes made through the controller's group selection, and
 * the pure layout functions for card height, header height and scroll offset. The delay tests are
 * coroutines run to completion with awaitTask. Their results are read back from the store's
 * delayMap, keyed by test URL and then by proxy name. sortNum in the app state goes up once per
 * finished group test and not for a one-proxy test, which lets the tests tell the two apart.
 */
#include <QSignalSpy>
#include <QTest>

#include "support/proxies_fakes.h"

#include "app/group_selection.h"
#include "state/runtime_notifiers.h"
#include "viewmodel/proxies/proxies_common.h"

using namespace ovra;
using namespace ovra::test;

namespace {
// The delayMap key expected for tests run without a URL or with an empty one.
const QString kApp = QStringLiteral("https://app.test/204");

// Returns p0 up to p<count-1>, in order.
QStringList numbered(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("p%1").arg(i);
    return names;
}
} // namespace

class TstProxiesCommon : public QObject
{
    Q_OBJECT

private slots:
    void groupTestMarksAllBeforeAnyAnswer()
    {
        ProxiesFixture f;
        // Held answers let the test observe the state after every request is out and before any
        // result arrives.
        f.core.holdDelays = true;
        const QStringList names = numbered(250);
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            co_await delayTest(f.context(), names, std::nullopt);
            done = true;
        };
        auto task = run();

        // Every marker set and every request sent before anything was answered.
        QCOMPARE(f.core.delayRequests, names);
        for (const QString &name : names)
            QCOMPARE(f.delay(name, kApp), std::optional<int>(0));
        // The counter moves only when the whole group test is done.
        QCOMPARE(f.state->appState.sortNum, 0);
        QVERIFY(!done);

        f.core.releaseDelays();
        awaitTask(std::move(task));
        QVERIFY(done);
        for (const QString &name : names)
            QCOMPARE(f.delay(name, kApp), std::optional<int>(42));
        QCOMPARE(f.state->appState.sortNum, 1);
    }

    void repeatsAndEmptyLists()
    {
        ProxiesFixture f;
        // Repeated names are tested once, in order of first appearance; the empty URL string puts
        // the results under kApp, as the map size checked below shows.
        awaitTask(delayTest(f.context(), {"a", "b", "a", "b", "a"}, QString()));
        QCOMPARE(f.core.delayRequests, (QStringList{"a", "b"}));
        QCOMPARE(f.state->appState.sortNum, 1);

        // An empty list sends nothing but still counts as a finished group test.
        awaitTask(delayTest(f.context(), {}, std::nullopt));
        QCOMPARE(f.core.delayRequests.size(), 2);
        QCOMPARE(f.state->appState.sortNum, 2);

        // An empty name is skipped, yet the counter is still bumped.
        awaitTask(delayTest(f.context(), {QString()}, std::nullopt));
        QCOMPARE(f.core.delayRequests.size(), 2);
        QCOMPARE(f.state->appState.sortNum, 3);
        // Only a and b from the first run are present; the empty name left no entry.
        QVERIFY(f.state->appState.delayMap.value(kApp).size() == 2);
    }

    void failuresStoreTimeoutUnderRequestedName()
    {
        ProxiesFixture f;
        f.core.failingDelays = {"down"};
        f.core.junkDelays = {"junk"};
        f.core.delayValues.insert("none", std::nullopt);
        awaitTask(
            delayTest(f.context(), {"down", "junk", "ok", "none"}, QString("https://g.test")));

        // A failing request and a junk answer both store -1 under the name that was asked for.
        QCOMPARE(f.delay("down", "https://g.test"), std::optional<int>(-1));
        QCOMPARE(f.delay("junk", "https://g.test"), std::optional<int>(-1));
        QVERIFY(!f.hasDelay("someone-else", "https://g.test"));
        QCOMPARE(f.delay("ok", "https://g.test"), std::optional<int>(42));
        // A result without a value is stored as none: the marker is gone.
        QVERIFY(f.hasDelay("none", "https://g.test"));
        QCOMPARE(f.delay("none", "https://g.test"), std::nullopt);
        QCOMPARE(f.state->appState.sortNum, 1);

        // The one-proxy test does not bump the counter.
        awaitTask(proxyDelayTest(f.context(), "down", std::nullopt));
        // With no URL given, the one-proxy failure is stored under kApp.
        QCOMPARE(f.delay("down", kApp), std::optional<int>(-1));
        QCOMPARE(f.state->appState.sortNum, 1);
    }

    void nestedGroupResolvesToItsProxy()
    {
        ProxiesFixture f;
        // Outer lists Inner with entry type URLTest, and Inner's current proxy is y.
        Group outer = makeGroup("Outer", GroupType::Selector, {"Inner"});
        outer.all[0].type = QStringLiteral("URLTest");
        Group inner = makeGroup("Inner", GroupType::URLTest, {"x", "y"}, "https://inner.test");
        inner.now = QStringLiteral("y");
        Group plain = makeGroup("Plain", GroupType::Selector, {"z"}, QString());
        f.state->appState.groups = {outer, inner, plain};

        // Testing Inner resolves to y and uses Inner's own URL rather than the one passed, and
        // nothing is stored under Inner.
        awaitTask(proxyDelayTest(f.context(), "Inner", "https://outer.test"));
        QCOMPARE(f.core.delayRequests, QStringList{"y"});
        QCOMPARE(f.delay("y", "https://inner.test"), std::optional<int>(42));
        QVERIFY(!f.hasDelay("Inner", "https://outer.test"));

        // A group without its own URL tests against the application's.
        awaitTask(proxyDelayTest(f.context(), "z", QString()));
        QCOMPARE(f.delay("z", kApp), std::optional<int>(42));
    }

    void burstIsOneStoreUpdatePerTurn()
    {
        ProxiesFixture f;
        RuntimeNotifiers rt(*f.state);
        QSignalSpy delays(&rt.delayDataSource, &Observable::changed);
        QSignalSpy store(f.state.get(), &GlobalState::changed);
        // Even indexes get 80 and odd ones 0, so p0 holds 80 afterwards.
        for (int i = 0; i < 10000; ++i)
            f.controller->groupSelection().setDelay(
                Delay{QStringLiteral("p%1").arg(i), kApp, i % 2 ? 0 : 80});
        // Written at once, told once the turn is over.
        QCOMPARE(f.state->appState.delayMap.value(kApp).size(), 10000);
        // No store signal yet: the writes are already in the map, but their announcement waits for
        // the event loop.
        QCOMPARE(store.count(), 0);
        QTRY_COMPARE(delays.count(), 1);
        // One delay-source change and one store change cover all 10000 writes.
        QCOMPARE(store.count(), 1);

        // An unchanged value is no write at all.
        f.controller->groupSelection().setDelay(Delay{"p0", kApp, 80});
        // Runs the event loop once, so a pending change would have fired before the count is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(store.count(), 1);
        // A new value for p0 is a real change and gives a second announcement.
        f.controller->groupSelection().setDelay(Delay{"p0", kApp, -1});
        QTRY_COMPARE(delays.count(), 2);
    }

    void geometry_data()
    {
        QTest::addColumn<ProxyCardType>("type");
        QTest::addColumn<double>("height");
        QTest::newRow("shrink") << ProxyCardType::shrink << 84.0;
        QTest::newRow("min") << ProxyCardType::min << 64.0;
        QTest::newRow("expand") << ProxyCardType::expand << 104.0;
    }

    void geometry()
    {
        QFETCH(ProxyCardType, type);
        QFETCH(double, height);
        // Fixed text heights; the expected card and header heights are the values these four give.
        const TextHeights h{20, 16, 14, 22};
        QCOMPARE(getItemHeight(type, h), height);
        QCOMPARE(listHeaderHeight(h), 68.0);
    }

    void scrollToSelectedOffset_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<double>("offset");
        // Ten names in rows of three with items 84 high: p2 sits on row 0 and gives -8, while p7
        // sits on row 2 and gives 176, which is 184 more.
        QTest::newRow("first row") << std::optional<QString>("p2") << -8.0;
        QTest::newRow("third row") << std::optional<QString>("p7") << 176.0;
        // An unknown or absent selection scrolls like the first row.
        QTest::newRow("not found") << std::optional<QString>("zz") << -8.0;
        QTest::newRow("none") << std::optional<QString>() << -8.0;
    }

    void scrollToSelectedOffset()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(double, offset);
        QCOMPARE(getScrollToSelectedOffset(selected, numbered(10), 3, 84), offset);
    }
};

QTEST_GUILESS_MAIN(TstProxiesCommon)
#include "tst_proxies_common.moc"
