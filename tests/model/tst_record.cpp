/*
 * Exercises the record layer, where a struct lists its members once in a static fields() tuple
 * after OVRA_RECORD. The tests show that toJson, fromJson, toString, equality and hashRecord all
 * follow that table, and that output keys come in table order. Field modifiers change how single
 * entries are read, written or shown. Read failures throw a std::exception with a path-qualified
 * message. OrderedMap, doubleText and the integer JsonCodec are also tested on their own for
 * insertion order, the text form of doubles and saturation.
 */
#include <QTest>

#include <unordered_set>

#include "model/enums.h"
#include "model/record.h"

namespace ovra {

// Small nested record, used both as a single object field and as list elements in Sample.
struct Inner
{
    bool enable = false;
    double scale = 1.0;

    OVRA_RECORD(Inner)
    static auto fields()
    {
        // The strings are the JSON keys, and table order is the written order.
        return std::tuple{field("enable", &Inner::enable), field("scale", &Inner::scale)};
    }
};

// One member of each kind the codecs handle. The non-zero defaults (count 7, tags {"a"}, fakeIp,
// rule) are what missing or null keys must produce, so the tests can tell a default from an empty
// value.
struct Sample
{
    QString id;
    std::int64_t count = 7;
    std::optional<QString> label;
    std::vector<QString> tags{"a"};
    OrderedMap<QString> hosts;
    OrderedSet<KeyboardModifier> modifiers;
    Inner inner;
    DnsMode mode = DnsMode::fakeIp;
    Mode loose = Mode::rule;
    std::optional<Json> extra;
    std::vector<Inner> inners;
    QString secret;
    bool busy = false;

    OVRA_RECORD(Sample)
    static auto fields()
    {
        // Per the tests: required makes a missing or null id an error; named("mode") keeps the
        // JSON key enhanced-mode but labels it mode in toString; lenient turns an unreadable loose
        // into its default instead of throwing; readOnly().hidden() lets secret be read but keeps
        // it out of toJson and toString; transientField keeps busy out of JSON while toString and
        // equality still include it.
        return std::tuple{
            field("id", &Sample::id).required(),
            field("count", &Sample::count),
            field("label", &Sample::label),
            field("tags", &Sample::tags),
            field("hosts", &Sample::hosts),
            field("modifiers", &Sample::modifiers),
            field("inner", &Sample::inner),
            field("enhanced-mode", &Sample::mode).named("mode"),
            field("loose", &Sample::loose).lenient(),
            field("extra", &Sample::extra),
            field("inners", &Sample::inners),
            field("secret", &Sample::secret).readOnly().hidden(),
            transientField("busy", &Sample::busy),
        };
    }
};

} // namespace ovra

using namespace ovra;

namespace {
// Every written field gets a non-default value, and the set's insertion order (shift, alt) is not
// alphabetical. secret and busy stay at their defaults, and two calls build equal records.
Sample sampleWithEverything()
{
    Sample s;
    s.id = "x";
    s.count = -3;
    s.label = "L";
    s.tags = {"b", "c"};
    s.hosts.insert("a.lan", "10.0.0.1");
    s.hosts.insert("b.lan", "10.0.0.2");
    s.modifiers.insert(KeyboardModifier::shift);
    s.modifiers.insert(KeyboardModifier::alt);
    s.inner = Inner{true, 1.25};
    s.mode = DnsMode::redirHost;
    s.loose = Mode::global;
    s.extra = Json::parse(R"({"z": [1, 2], "a": null})");
    s.inners = {Inner{}, Inner{true, 0.8}};
    return s;
}
} // namespace

class TestRecord : public QObject
{
    Q_OBJECT

private slots:
    // Every key is written in table order, including null for an unset optional and empty
    // containers. Enums are written as their text form, the double keeps a decimal point, and
    // secret and busy are set but neither appears.
    void writesEveryKeyInTableOrder()
    {
        Sample s;
        s.id = "x";
        s.secret = "hunter2";
        s.busy = true;
        QCOMPARE(QString::fromStdString(s.toJson().dump()),
                 R"({"id":"x","count":7,"label":null,"tags":["a"],"hosts":{},"modifiers":[],)"
                 R"("inner":{"enable":false,"scale":1.0},"enhanced-mode":"fake-ip","loose":"rule",)"
                 R"("extra":null,"inners":[]})");
    }

    void roundTrip()
    {
        const Sample s = sampleWithEverything();
        // Reading back what was written must give an equal record and identical JSON text.
        const Sample back = Sample::fromJson(s.toJson());
        QCOMPARE(back, s);
        QCOMPARE(QString::fromStdString(back.toJson().dump()),
                 QString::fromStdString(s.toJson().dump()));
        // Insertion order survives the trip.
        QCOMPARE(back.hosts.keys(), QList<QString>({"a.lan", "b.lan"}));
        // Sets are written in insertion order, shift before alt.
        QCOMPARE(QString::fromStdString(back.toJson()["modifiers"].dump()),
                 R"(["shift","alt"])");
    }

    // Missing keys, explicit nulls and unknown keys all yield the defaults; a null tags gives the
    // default {"a"}, not an empty list.
    void missingAndNullKeysGiveDefaults_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("only required") << R"({"id":"x"})";
        QTest::newRow("all null") << R"({"id":"x","count":null,"label":null,"tags":null,)"
                                     R"("hosts":null,"modifiers":null,"inner":null,)"
                                     R"("enhanced-mode":null,"loose":null,"extra":null})";
        QTest::newRow("unknown keys") << R"({"id":"x","other":[1,{"a":2}]})";
    }

    void missingAndNullKeysGiveDefaults()
    {
        QFETCH(QString, input);
        Sample expected;
        expected.id = "x";
        QCOMPARE(Sample::fromJson(Json::parse(input.toStdString())), expected);
    }

    // Compared through toString, which writes enums as Type.value, sets in braces, lists in
    // brackets and doubles with a decimal point. It uses the label mode and leaves out secret.
    void readsValues_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // text form of the result
        // A real read into an integer field is truncated toward zero: 7890.9 gives 7890 and, in
        // the next row, -2.7 gives -2.
        QTest::newRow("real truncated for integer")
            << R"({"id":"x","count":7890.9})"
            << "Sample(id: x, count: 7890, label: null, tags: [a], hosts: {}, modifiers: {}, "
               "inner: Inner(enable: false, scale: 1.0), mode: DnsMode.fakeIp, loose: Mode.rule, "
               "extra: null, inners: [], busy: false)";
        QTest::newRow("negative real truncated toward zero")
            << R"({"id":"x","count":-2.7})"
            << "Sample(id: x, count: -2, label: null, tags: [a], hosts: {}, modifiers: {}, "
               "inner: Inner(enable: false, scale: 1.0), mode: DnsMode.fakeIp, loose: Mode.rule, "
               "extra: null, inners: [], busy: false)";
        // "redir-host" is the JSON text of redirHost. "Rule" does not match "rule", so enum text
        // is case-sensitive and the lenient field falls back to its default.
        QTest::newRow("integer for double, enum text, lenient fallback")
            << R"({"id":"x","inner":{"scale":2},"enhanced-mode":"redir-host","loose":"Rule"})"
            << "Sample(id: x, count: 7, label: null, tags: [a], hosts: {}, modifiers: {}, "
               "inner: Inner(enable: false, scale: 2.0), mode: DnsMode.redirHost, "
               "loose: Mode.rule, extra: null, inners: [], busy: false)";
        // A number for the lenient enum also falls back, and a secret in the input is read but not
        // printed.
        QTest::newRow("lenient field of the wrong kind")
            << R"({"id":"x","loose":5,"secret":"s"})"
            << "Sample(id: x, count: 7, label: null, tags: [a], hosts: {}, modifiers: {}, "
               "inner: Inner(enable: false, scale: 1.0), mode: DnsMode.fakeIp, loose: Mode.rule, "
               "extra: null, inners: [], busy: false)";
        // The repeated fn keeps one entry, and extra keeps the raw JSON, printed as compact text.
        QTest::newRow("duplicate set entries collapse, raw json kept")
            << R"({"id":"x","modifiers":["fn","fn","meta"],"extra":{"k":[true]}})"
            << "Sample(id: x, count: 7, label: null, tags: [a], hosts: {}, modifiers: {"
               "KeyboardModifier.fn, KeyboardModifier.meta}, inner: Inner(enable: false, "
               "scale: 1.0), mode: DnsMode.fakeIp, loose: Mode.rule, extra: {\"k\":[true]}, "
               "inners: [], busy: false)";
    }

    void readsValues()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Sample::fromJson(Json::parse(input.toStdString())).toString(), expected);
    }

    // Errors name the failing location, with dotted keys for nested records and map values and [i]
    // for list indices. Enum errors carry no location and list the accepted texts instead.
    void readErrors_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("not an object") << R"([1])" << "Type error: expected object, got array";
        QTest::newRow("required missing") << R"({})" << R"(Type error at "id": a value is required)";
        QTest::newRow("required null")
            << R"({"id":null})" << R"(Type error at "id": a value is required)";
        QTest::newRow("number as text")
            << R"({"id":"x","count":"7"})" << R"(Type error at "count": expected number, got string)";
        QTest::newRow("text as number")
            << R"({"id":1})" << R"(Type error at "id": expected string, got number)";
        QTest::newRow("list element")
            << R"({"id":"x","tags":["a",false]})"
            << R"(Type error at "tags[1]": expected string, got boolean)";
        // The first element {} is accepted with defaults, so the error points at index 1.
        QTest::newRow("list of records")
            << R"({"id":"x","inners":[{},{"enable":"yes"}]})"
            << R"(Type error at "inners[1].enable": expected boolean, got string)";
        QTest::newRow("nested field")
            << R"({"id":"x","inner":{"scale":"big"}})"
            << R"(Type error at "inner.scale": expected number, got string)";
        QTest::newRow("nested not an object")
            << R"({"id":"x","inner":true})" << R"(Type error at "inner": expected object, got boolean)";
        QTest::newRow("map value")
            << R"({"id":"x","hosts":{"a":1}})" << R"(Type error at "hosts.a": expected string, got number)";
        QTest::newRow("bad enum text")
            << R"({"id":"x","enhanced-mode":"fakeIp"})"
            << "`fakeIp` is not one of the supported values: normal, fake-ip, redir-host, hosts";
        QTest::newRow("bad enum in set")
            << R"({"id":"x","modifiers":["ctrl"]})"
            << "`ctrl` is not one of the supported values: alt, capsLock, control, fn, meta, shift";
    }

    void readErrors()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        // Any std::exception is caught, and its what() text must match exactly; reaching QFAIL
        // means the input was accepted.
        try {
            Sample::fromJson(Json::parse(input.toStdString()));
            QFAIL("no error");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromStdString(e.what()), message);
        }
    }

    // A hidden, read-only field still receives its value from JSON, yet toJson has no key for it
    // and toString never shows the value.
    void secretsAreReadButNeverWrittenOrShown()
    {
        const Sample s = Sample::fromJson(Json::parse(R"({"id":"x","secret":"hunter2"})"));
        QCOMPARE(s.secret, QString("hunter2"));
        QVERIFY(!s.toJson().contains("secret"));
        QVERIFY(!s.toString().contains("hunter2"));
    }

    // Equality and hashRecord must agree: equal records hash alike, whatever the set order.
    void equalityAndHash()
    {
        const Sample a = sampleWithEverything();
        Sample b = a;
        QCOMPARE(b, a);
        QCOMPARE(hashRecord(b), hashRecord(a));

        // Sets compare and hash by content.
        b.modifiers = {KeyboardModifier::alt, KeyboardModifier::shift};
        QCOMPARE(b, a);
        QCOMPARE(hashRecord(b), hashRecord(a));

        // Maps compare in order: their order is what gets written.
        b.hosts = {{"b.lan", "10.0.0.2"}, {"a.lan", "10.0.0.1"}};
        QVERIFY(!(b == a));

        // Lists compare in order.
        b = a;
        b.tags = {"c", "b"};
        QVERIFY(!(b == a));

        b = a;
        // Inserting an existing key replaces its value in place, and that change alone breaks
        // equality.
        b.hosts.insert("a.lan", "10.0.0.9");
        QVERIFY(!(b == a));

        b = a;
        // busy is left out of JSON but is still part of equality.
        b.busy = true;
        QVERIFY(!(b == a));

        // Two separately built equal records collapse to one element in an unordered_set.
        std::unordered_set<Sample> set{a, sampleWithEverything()};
        QCOMPARE(set.size(), std::size_t(1));
    }

    void orderedMapKeepsInsertionOrder()
    {
        OrderedMap<int> map{{"a", 1}, {"b", 2}, {"c", 3}};
        map.insert("a", 10); // replaced in place
        // remove reports whether the key was present, so a second remove returns false.
        QVERIFY(map.remove("b"));
        QVERIFY(!map.remove("b"));
        QCOMPARE(map.value("c"), 3);
        // A removed key inserted again goes to the end.
        map.insert("b", 4);
        QCOMPARE(map.keys(), QList<QString>({"a", "c", "b"}));
        QCOMPARE(*map.find("a"), 10);
        // find returns a pointer to the value, or nullptr when the key is absent.
        QCOMPARE(map.find("x"), nullptr);
        QCOMPARE(map, (OrderedMap<int>{{"a", 10}, {"c", 3}, {"b", 4}}));
        QVERIFY(!(map == (OrderedMap<int>{{"a", 10}, {"c", 3}, {"b", 5}})));
        // The order is part of the value: the same entries reordered are another map.
        QVERIFY(!(map == (OrderedMap<int>{{"b", 4}, {"a", 10}, {"c", 3}})));
        // Equal maps built separately must hash alike.
        QCOMPARE(JsonCodec<OrderedMap<int>>::hash(map),
                 JsonCodec<OrderedMap<int>>::hash(OrderedMap<int>{{"a", 10}, {"c", 3}, {"b", 4}}));
    }

    // -0.0 compares equal to 0.0, so its hash must match too, or equal records would land in
    // different buckets.
    void negativeZeroHashesLikeZero()
    {
        QCOMPARE(Inner({false, -0.0}), Inner({false, 0.0}));
        QCOMPARE(hashRecord(Inner{false, -0.0}), hashRecord(Inner{false, 0.0}));
    }

    // doubleText always keeps a fractional part, even for whole numbers, and writes a large whole
    // value in full rather than with an exponent.
    void doubleTextForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1.0 << "1.0";
        QTest::newRow("fraction") << 0.8 << "0.8";
        QTest::newRow("large") << 4292395203.0 << "4292395203.0";
        QTest::newRow("negative") << -2.5 << "-2.5";
    }

    void doubleTextForm()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(doubleText(value), text);
    }

    // Values outside the target type clamp to its limits: 1e30 gives the int maximum, -5000000000
    // gives the int minimum, and the largest unsigned 64-bit value gives the int64 maximum.
    // In-range values pass through unchanged.
    void integersSaturateInsteadOfOverflowing()
    {
        QCOMPARE(JsonCodec<int>::read(Json(1e30)), std::numeric_limits<int>::max());
        QCOMPARE(JsonCodec<int>::read(Json(-5000000000LL)), std::numeric_limits<int>::min());
        QCOMPARE(JsonCodec<std::int64_t>::read(Json(18446744073709551615ULL)),
                 std::numeric_limits<std::int64_t>::max());
        QCOMPARE(JsonCodec<std::int64_t>::read(Json(70000)), std::int64_t(70000));
    }
};

// Runs under a QCoreApplication; the moc include is required for the Q_OBJECT class in this .cpp.
QTEST_GUILESS_MAIN(TestRecord)
#include "tst_record.moc"
