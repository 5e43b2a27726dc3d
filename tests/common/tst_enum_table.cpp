/*
 * Checks the enum tables made by OVRA_ENUM: member count, names, the "Type.member" text, lookup by
 * name, and JSON reading and writing. Sample uses the default JSON form, its member names as
 * strings, while Coded specialises EnumJsonTexts so its members are written as numbers. The
 * readErrors table and codedValuesListedInErrors pin the exact ArgumentError messages for bad
 * input.
 */
#include <QTest>

#include "common/enum_table.h"

namespace ovra {
OVRA_ENUM(Sample, first, second_one, third)
OVRA_ENUM(Coded, ok, failed)
template <>
struct EnumJsonTexts<Coded>
{
    // The list is in member order, so ok pairs with 0 and failed with -1, as namesAndTexts checks;
    // the static local is built on first use.
    static const std::vector<nlohmann::ordered_json> &values()
    {
        static const std::vector<nlohmann::ordered_json> v{0, -1};
        return v;
    }
};
} // namespace ovra

using namespace ovra;
using json = nlohmann::ordered_json;

class TestEnumTable : public QObject
{
    Q_OBJECT

private slots:
    void namesAndTexts()
    {
        QCOMPARE(enumCount<Sample>(), std::size_t(3));
        QCOMPARE(QString::fromStdString(enumName(Sample::second_one)), "second_one");
        QCOMPARE(QString::fromStdString(enumText(Sample::third)), "Sample.third");
        QCOMPARE(enumFromJson<Sample>(json("first")), Sample::first);
        QVERIFY(enumToJson(Coded::failed) == json(-1));
        QCOMPARE(enumFromJson<Coded>(json(-1)), Coded::failed);
        // An unsigned 0 still matches the signed 0 entry.
        QCOMPARE(enumFromJson<Coded>(json(0u)), Coded::ok);
        QVERIFY(enumByName<Sample>("third") == Sample::third);
        // Lookup by name is case sensitive; a miss gives a value that tests false.
        QVERIFY(!enumByName<Sample>("Third"));
    }

    void readErrors_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        // Messages quote the bad input in backticks and list the supported names in member order;
        // null gets its own wording, and a number where a name is expected is rejected.
        QTest::newRow("case differs") << R"("First")"
                                      << "`First` is not one of the supported values: first, "
                                         "second_one, third";
        QTest::newRow("null") << "null"
                              << "A value must be provided. Supported values: first, second_one, "
                                 "third";
        QTest::newRow("number for text") << "1"
                                         << "`1` is not one of the supported values: first, "
                                            "second_one, third";
    }

    void readErrors()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        try {
            enumFromJson<Sample>(json::parse(input.toStdString()));
            QFAIL("no error");
        } catch (const ArgumentError &e) {
            QCOMPARE(QString::fromStdString(e.what()), message);
        }
    }

    void codedValuesListedInErrors()
    {
        try {
            // For Coded the supported list shows the JSON numbers, not the member names.
            enumFromJson<Coded>(json(5));
            QFAIL("no error");
        } catch (const ArgumentError &e) {
            QCOMPARE(QString::fromStdString(e.what()),
                     "`5` is not one of the supported values: 0, -1");
        }
    }
};

QTEST_GUILESS_MAIN(TestEnumTable)
#include "tst_enum_table.moc"
