/*
 * Tests the lazy iterable helpers chunks, fill and separated, and the list, map and set helpers of
 * ListExt, DoubleListExt, MapExt and SetExt. collect drains a generator into a QList so its output
 * can be compared whole, while iterablesAreLazy steps a generator by hand to count how many source
 * items it read. findInterval is table-driven through its _data slot.
 */
#include <QMap>
#include <QSet>
#include <QTest>

#include <map>
#include <set>

#include "common/collection_ext.h"

using namespace ovra;

namespace {

// Works for any range with begin() and end(), as the generators and the hand-written Counting
// range show.
template <class Gen> auto collect(Gen generator)
{
    // The element type comes from dereferencing begin(), decayed so references and const are
    // dropped from the QList type.
    QList<std::decay_t<decltype(*generator.begin())>> out;
    for (auto &&item : generator)
        out.push_back(item);
    return out;
}

} // namespace

class TestCollectionExt : public QObject
{
    Q_OBJECT

private slots:
    void chunks()
    {
        const QList<int> items{1, 2, 3, 4, 5};
        // Five items in chunks of 2 give two full chunks and a short last chunk of one; an empty
        // source gives no chunk at all, not one empty chunk.
        QCOMPARE(collect(IterableExt::chunks(items, 2)), (QList<QList<int>>{{1, 2}, {3, 4}, {5}}));
        QVERIFY(collect(IterableExt::chunks(QList<int>{}, 3)).isEmpty());
    }

    void fill()
    {
        const QList<int> two{7, 8};
        // fill pads to the given length with generator(index): two items grow to four, indices 2
        // and 3 giving -2 and -3; a longer source is cut, five items to three.
        QCOMPARE(collect(IterableExt::fill(two, 4, [](qsizetype i) { return int(-i); })),
                 (QList<int>{7, 8, -2, -3}));
        const QList<int> five{1, 2, 3, 4, 5};
        QCOMPARE(collect(IterableExt::fill(five, 3, [](qsizetype) { return 0; })),
                 (QList<int>{1, 2, 3}));
    }

    void separated()
    {
        // The separator goes only between items: one item gets none, three items get two.
        QCOMPARE(collect(IterableExt::separated(QStringList{"a"}, QStringLiteral("|"))),
                 QStringList{"a"});
        const QStringList items{"a", "b", "c"};
        QCOMPARE(collect(IterableExt::separated(items, QStringLiteral("|"))),
                 (QStringList{"a", "|", "b", "|", "c"}));
        QVERIFY(collect(IterableExt::separated(QStringList{}, QStringLiteral("|"))).isEmpty());
    }

    // Lazy: the source is read only as far as the consumer goes.
    void iterablesAreLazy()
    {
        int reads = 0;
        // A minimal hand-written range whose dereference bumps a shared counter, so the test sees
        // how many elements the generator pulled.
        struct Counting
        {
            int *reads;
            QList<int> items{1, 2, 3, 4, 5, 6};
            struct It
            {
                const int *p;
                int *reads;
                int operator*() const
                {
                    ++*reads;
                    return *p;
                }
                It &operator++()
                {
                    ++p;
                    return *this;
                }
                bool operator!=(const It &o) const { return p != o.p; }
            };
            It begin() const { return {items.constData(), reads}; }
            It end() const { return {items.constData() + items.size(), reads}; }
        } source{&reads};
        // The separator 0 is an int to match the element type of the source.
        auto generator = IterableExt::separated(source, 0);
        auto it = generator.begin();
        QCOMPARE(*it, 1);
        // Reaching the first element read exactly one item, so neither building the generator nor
        // begin() walked ahead through the source.
        QCOMPARE(reads, 1);
    }

    void batch()
    {
        // 250 default-constructed ints split into batches of 100, 100 and 50.
        QList<int> items(250);
        const auto batches = ListExt::batch(items);
        QCOMPARE(batches.size(), 3);
        QCOMPARE(batches[0].size(), 100);
        QCOMPARE(batches[2].size(), 50);
        QVERIFY(ListExt::batch(QList<int>{}).isEmpty());
    }

    void safeLastAndTruncate()
    {
        QCOMPARE(ListExt::safeLast(QList<int>{}, 9), 9);
        QCOMPARE(ListExt::safeLast(QList<int>{1, 2}, 9), 2);
        QList<int> list{1, 2, 3, 4};
        // truncate keeps the last n items; with 0 the list is left whole rather than emptied, and
        // with 2 of {1, 2, 3, 4} only {3, 4} stay.
        ListExt::truncate(list, 0);
        QCOMPARE(list.size(), 4);
        ListExt::truncate(list, 2);
        QCOMPARE(list, (QList<int>{3, 4}));
    }

    void findInterval_data()
    {
        QTest::addColumn<QList<double>>("list");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("index");
        const QList<double> steps{0, 10, 20};
        // The expected index is that of the last bound not above x: 10 gives 1, 9.99 gives 0,
        // anything at or past the last bound gives its index, and below the first or an empty list
        // gives -1.
        QTest::newRow("on a bound") << steps << 10.0 << 1;
        QTest::newRow("past the last") << steps << 25.0 << 2;
        QTest::newRow("at the last") << steps << 20.0 << 2;
        QTest::newRow("below the first") << steps << -1.0 << -1;
        QTest::newRow("just below a bound") << steps << 9.99 << 0;
        QTest::newRow("at the first") << steps << 0.0 << 0;
        QTest::newRow("empty") << QList<double>{} << 3.0 << -1;
        QTest::newRow("one value") << QList<double>{5} << 6.0 << 0;
        // 7.5 lies between the bounds 7 and 8 of the twelve-value list, so 7.
        QTest::newRow("long list")
            << QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} << 7.5 << 7;
    }

    void findInterval()
    {
        QFETCH(QList<double>, list);
        QFETCH(double, x);
        QFETCH(int, index);
        // The int column is widened to qsizetype to compare with the return type.
        QCOMPARE(DoubleListExt::findInterval(list, x), qsizetype(index));
    }

    void maps()
    {
        const QMap<QString, int> original{{"a", 1}, {"b", 2}};
        // copyWitUpdate returns a new map: a value inserts the key, an empty optional removes it,
        // and the original keeps its two entries.
        const auto added = MapExt::copyWitUpdate(original, QStringLiteral("c"), std::optional(3));
        const auto removed =
            MapExt::copyWitUpdate(original, QStringLiteral("a"), std::optional<int>());
        QCOMPARE(added.size(), 3);
        QCOMPARE(removed, (QMap<QString, int>{{"b", 2}}));
        QCOMPARE(original.size(), 2);

        std::map<std::string, int> stdMap{{"x", 1}};
        // The same removal works on a std::map, leaving it empty.
        QCOMPARE((MapExt::copyWitUpdate(stdMap, std::string("x"), std::optional<int>()).size()),
                 std::size_t(0));

        QMap<QString, double> cache;
        int calls = 0;
        auto compute = [&] {
            ++calls;
            return std::optional<double>(12.5);
        };
        // compute runs only when the key is absent and its value is stored, so the second call
        // reads the cache and calls stays 1.
        QCOMPARE(MapExt::updateCacheValue(cache, QStringLiteral("h"), compute), 12.5);
        QCOMPARE(MapExt::updateCacheValue(cache, QStringLiteral("h"), compute), 12.5);
        QCOMPARE(calls, 1);
        // A compute that yields an empty optional makes updateCacheValue throw ArgumentError.
        QVERIFY_THROWS_EXCEPTION(ArgumentError,
                                 MapExt::updateCacheValue(cache, QStringLiteral("none"),
                                                          [] { return std::optional<double>(); }));
        std::map<int, QString> plain;
        // A compute returning a plain value, not an optional, is accepted too.
        QCOMPARE(MapExt::updateCacheValue(plain, 1, [] { return QStringLiteral("v"); }),
                 QStringLiteral("v"));
    }

    void addOrRemove()
    {
        QSet<int> set{1};
        // addOrRemove toggles membership: the present 1 is removed, the absent 2 added.
        SetExt::addOrRemove(set, 1);
        SetExt::addOrRemove(set, 2);
        QCOMPARE(set, QSet<int>{2});
        std::set<int> stdSet{1};
        SetExt::addOrRemove(stdSet, 1);
        QVERIFY(stdSet.empty());
    }
};

QTEST_GUILESS_MAIN(TestCollectionExt)
#include "tst_collection_ext.moc"
