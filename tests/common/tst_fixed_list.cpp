/*
 * Tests FixedList, a capped list that drops its oldest items once past maxLength, with a cap of 0
 * meaning no limit. Its items live in a QList shared through std::shared_ptr: a list passed to the
 * constructor is cut in place, and copyWith returns another FixedList over the same items and cap.
 * Equality compares identity, not contents.
 */
#include <QTest>

#include "common/fixed_list.h"

using namespace ovra;

class TestFixedList : public QObject
{
    Q_OBJECT

private slots:
    void capDropsTheOldest_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<QStringList>("expected");
        // After adding a, b, c, d: cap 3 drops a, cap 1 keeps only d, cap 0 and a cap above the
        // size keep all four.
        QTest::newRow("cap 3") << 3 << QStringList{"b", "c", "d"};
        QTest::newRow("cap 1") << 1 << QStringList{"d"};
        QTest::newRow("no cap") << 0 << QStringList{"a", "b", "c", "d"};
        QTest::newRow("cap above size") << 10 << QStringList{"a", "b", "c", "d"};
    }

    void capDropsTheOldest()
    {
        QFETCH(int, cap);
        QFETCH(QStringList, expected);
        FixedList<QString> list(cap);
        for (const char *item : {"a", "b", "c", "d"})
            list.add(item);
        QCOMPARE(list.list(), expected);
        // Index 0 is the oldest item still kept.
        QCOMPARE(list[0], expected.first());
    }

    void theGivenListIsKeptAndTruncated()
    {
        auto callers = std::make_shared<QList<QString>>(QList<QString>{"a", "b", "c"});
        // The caller's list is cut to the cap at construction, oldest first, and later adds show
        // up in it.
        FixedList<QString> list(2, callers);
        QCOMPARE(list.list(), (QList<QString>{"b", "c"}));
        QCOMPARE(*callers, (QList<QString>{"b", "c"}));
        list.add("d");
        QCOMPARE(*callers, (QList<QString>{"c", "d"}));
    }

    void copyWithSharesTheItems()
    {
        FixedList<int> first(3);
        first.add(1);
        // Adds through either list appear in both; with cap 3 the fourth add drops 1 for both, and
        // clear through one empties the other.
        FixedList<int> second = first.copyWith();
        second.add(2);
        first.add(3);
        QCOMPARE(first.list(), (QList<int>{1, 2, 3}));
        QCOMPARE(second.list(), (QList<int>{1, 2, 3}));
        QCOMPARE(second.maxLength(), 3);
        second.add(4);
        QCOMPARE(first.list(), (QList<int>{2, 3, 4}));
        first.clear();
        QVERIFY(second.isEmpty());
    }

    // A copyWith result is a new list object: holders of state see a change.
    void equalityIsIdentity()
    {
        FixedList<int> list(5);
        // A copy-constructed list counts as the same object; copyWith results and two lists built
        // alike do not.
        const FixedList<int> sameObject = list;
        QVERIFY(sameObject == list);
        QVERIFY(!(list.copyWith() == list));
        QVERIFY(!(FixedList<int>(5) == FixedList<int>(5)));
    }

    void listIsACopy()
    {
        FixedList<int> list(0);
        QVERIFY(list.list().isEmpty());
        list.add(1);
        // list() hands out a copy, so appending to it or changing an item leaves the FixedList
        // alone.
        QList<int> copy = list.list();
        copy.append(2);
        copy[0] = 9;
        QCOMPARE(list.list(), QList<int>{1});
    }

    void indexOutOfRangeFails()
    {
        FixedList<int> list(2);
        list.add(7);
        QCOMPARE(list.at(0), 7);
        // operator[] is bounds-checked: index 1 of a one-item list and -1 both throw
        // std::out_of_range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list[1]);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list[-1]);
    }
};

QTEST_GUILESS_MAIN(TestFixedList)
#include "tst_fixed_list.moc"
