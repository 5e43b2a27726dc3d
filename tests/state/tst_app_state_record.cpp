/*
 * Tests AppState as a value. operator==, appStateHash and appStateText must agree for equal
 * states, whatever order their sets and nested maps were filled in. Group order and a newly built
 * log list count as differences. The text form prints the fields in a fixed order, with null for
 * unset values and qualified enum names.
 */
#include <QTest>

#include "state/app_state_record.h"

using namespace ovra;

namespace {

// A Group with only its name set, enough to tell groups apart by order.
Group group(const QString &name)
{
    Group g;
    g.name = name;
    return g;
}

} // namespace

class TstAppStateRecord : public QObject
{
    Q_OBJECT

private slots:
    void equalityAndHash()
    {
        AppState a;
        AppState b = a;
        QVERIFY(a == b);
        QCOMPARE(appStateHash(a), appStateHash(b));

        // Sets built in another order are equal, and so are their hashes.
        a.selectedItemsMap.insert("rules", QSet<QString>{"x", "y", "z"});
        QSet<QString> reversed;
        for (const char *item : {"z", "y", "x"})
            reversed.insert(item);
        b.selectedItemsMap.insert("rules", reversed);
        QVERIFY(a == b);
        QCOMPARE(appStateHash(a), appStateHash(b));

        // Delay maps built separately with the same content are equal.
        a.delayMap["u"]["p"] = 10;
        // An entry holding nullopt is still an entry, and b fills the two keys in the opposite
        // order.
        a.delayMap["v"]["q"] = std::nullopt;
        b.delayMap["v"]["q"] = std::nullopt;
        b.delayMap["u"]["p"] = 10;
        QVERIFY(a == b);
        QCOMPARE(appStateHash(a), appStateHash(b));
        // The text form does not depend on insertion order either.
        QCOMPARE(appStateText(a), appStateText(b));

        // Groups in another order are another value.
        a.groups = {group("A"), group("B")};
        b.groups = {group("B"), group("A")};
        QVERIFY(!(a == b));
    }

    void differences()
    {
        const AppState base;
        AppState ran = base;
        // Setting runTime to 0 differs from leaving it unset, which the text form prints as null.
        ran.runTime = 0;
        QVERIFY(!(ran == base));

        // A new capped list with the same items is another value.
        AppState relisted = base;
        relisted.logs = base.logs.copyWith();
        QVERIFY(!(relisted == base));
    }

    void textForm()
    {
        AppState state;
        state.localIp = QStringLiteral("10.0.0.2");
        state.queryMap.insert(QueryTag::proxies, QStringLiteral("hk"));
        const QString text = appStateText(state);
        QVERIFY2(
            text.startsWith("AppState(isInit: false, backBlock: false, pageLabel: dashboard, "),
            qPrintable(text));
        QVERIFY2(text.contains(", runTime: null, "), qPrintable(text));
        QVERIFY2(text.contains(", localIp: 10.0.0.2, "), qPrintable(text));
        // Map keys print with their enum's qualified name.
        QVERIFY2(text.contains(", queryMap: {QueryTag.proxies: hk}, "), qPrintable(text));
        QVERIFY2(text.endsWith(", coreStatus: CoreStatus.connecting)"), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TstAppStateRecord)
#include "tst_app_state_record.moc"
