/*
 * Checks the small JSON records (WebDAV settings, scripts, hot-key actions, IP lookups, results
 * and delay states) for round trips, defaults, exact written text and the messages thrown on bad
 * input. Two helpers carry the shared patterns: one writes a record and reads it back for an
 * equality check, the other runs a read and returns the thrown message as text. Data-driven slots
 * pair a _data function, which adds named rows, with a body that fetches those columns, so the
 * body runs once per row.
 */
#include <QTest>

#include "model/dav.h"
#include "model/delay_state.h"
#include "model/hot_key_action.h"
#include "model/ip_info.h"
#include "model/result.h"
#include "model/script.h"

using namespace ovra;

namespace {
// Needs R to have a static fromJson that accepts what toJson writes, and an operator== over all
// fields, so a field the writer leaves out only comes back equal when it already holds its read
// default.
template <class R>
bool roundTrips(const R &record)
{
    return R::fromJson(record.toJson()) == record;
}

// Returns the exception message, or a fixed marker when nothing was thrown, so a read that wrongly
// succeeds fails the comparison with a readable value rather than an empty string.
QString readError(const std::function<void()> &read)
{
    try {
        read();
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("<no error>");
}
} // namespace

class TestCommonRecords : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        // The password is left empty because the expected written text below has no password key;
        // a non-empty one would read back empty and break the round trip.
        DAV dav{"dav.example.com", "me", "", "b.zip"};
        QVERIFY(roundTrips(dav));
        // Pins the exact text, including key order uri, user, fileName, not just the round trip.
        QCOMPARE(QString::fromStdString(dav.toJson().dump()),
                 R"({"uri":"dav.example.com","user":"me","fileName":"b.zip"})");
        QVERIFY(roundTrips(Script{"1", "label", "function main(config) { return config }"}));
        HotKeyAction hotKey{HotAction::tun, 4, {KeyboardModifier::control, KeyboardModifier::alt}};
        QVERIFY(roundTrips(hotKey));
        // A default hot key, which has no key code, must round trip as well.
        QVERIFY(roundTrips(HotKeyAction{}));
    }

    void davDefaultsAndRequiredKeys()
    {
        // A missing fileName reads as "backup.zip", while a missing required key throws a message
        // naming the key path.
        const DAV dav = DAV::fromJson(Json::parse(R"({"uri":"u","user":"n"})"));
        QCOMPARE(dav.fileName, QString("backup.zip"));
        QCOMPARE(readError([] { DAV::fromJson(Json::parse(R"({"uri":"u"})")); }),
                 R"(Type error at "user": a value is required)");
        QCOMPARE(readError([] { Script::fromJson(Json::parse(R"({"id":"1","label":"l"})")); }),
                 R"(Type error at "content": a value is required)");
    }

    void hotKeys_data()
    {
        QTest::addColumn<QString>("input");
        // Each error row expects the exception text in place of JSON.
        QTest::addColumn<QString>("written"); // written again, or the error
        QTest::newRow("key and two modifiers keep their order")
            << R"({"action":"mode","key":4,"modifiers":["control","alt"]})"
            << R"({"action":"mode","key":4,"modifiers":["control","alt"]})";
        // Absent modifiers are written back as an empty list.
        QTest::newRow("without modifiers") << R"({"action":"view","key":4})"
                                           << R"({"action":"view","key":4,"modifiers":[]})";
        // A fractional key code is truncated: 40.7 is written back as 40.
        QTest::newRow("real key truncated") << R"({"action":"proxy","key":40.7})"
                                            << R"({"action":"proxy","key":40,"modifiers":[]})";
        // An absent key is written back as an explicit null, not left out.
        QTest::newRow("no key") << R"({"action":"start","modifiers":["shift"]})"
                                << R"({"action":"start","key":null,"modifiers":["shift"]})";
        // Action names must match exactly; the message lists every allowed value.
        QTest::newRow("unknown action")
            << R"({"action":"quit"})"
            << "`quit` is not one of the supported values: start, view, mode, proxy, tun";
        QTest::newRow("missing action")
            << R"({"key":4})" << R"(Type error at "action": a value is required)";
        // Matching is case-sensitive, so "Alt" fails even though "alt" is allowed.
        QTest::newRow("unknown modifier")
            << R"({"action":"tun","modifiers":["Alt"]})"
            << "`Alt` is not one of the supported values: alt, capsLock, control, fn, meta, shift";
    }

    void hotKeys()
    {
        QFETCH(QString, input);
        QFETCH(QString, written);
        QString result;
        // Catching std::exception lets error rows compare the message instead of ending the test.
        try {
            result = QString::fromStdString(
                HotKeyAction::fromJson(Json::parse(input.toStdString())).toJson().dump());
        } catch (const std::exception &e) {
            result = QString::fromStdString(e.what());
        }
        QCOMPARE(result, written);
    }

    void scripts()
    {
        // Two calls with the same label and content must still get different ids of 36 characters.
        const Script a = Script::create("same", "x");
        const Script b = Script::create("same", "x");
        QVERIFY(a.id != b.id);
        QCOMPARE(a.id.size(), 36);

        // Id "1" appears twice; the lookup must return the first match, and both a null id and an
        // unknown id give nothing.
        const QList<Script> list{{"1", "first", ""}, {"2", "other", ""}, {"1", "second", ""}};
        QCOMPARE(getScript(list, QString("1"))->label, QString("first"));
        QVERIFY(!getScript(list, std::nullopt));
        QVERIFY(!getScript(list, QString("3")));
    }

    void ipReaders_data()
    {
        // Index into the reader array in the test body: 0 reads ip/country, 1 ip/country_code, 2
        // query/countryCode, 3 ip/cc.
        QTest::addColumn<int>("reader");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result"); // "ip/country" or the error
        QTest::newRow("ip country") << 0 << R"({"ip":"1.2.3.4","country":"DE"})" << "1.2.3.4/DE";
        QTest::newRow("ip country missing") << 0 << R"({"ip":"1.2.3.4"})" << "invalid json";
        // Both fields must be strings; a numeric country fails like a missing one.
        QTest::newRow("ip country numeric") << 0 << R"({"ip":"1.2.3.4","country":49})"
                                            << "invalid json";
        QTest::newRow("ip country_code") << 1 << R"({"ip":"::1","country_code":"JP","x":1})"
                                         << "::1/JP";
        // Reader 2 looks only at query and countryCode, so a failed status and a numeric ip do not
        // matter.
        QTest::newRow("query countryCode ignores the rest")
            << 2 << R"({"status":"fail","ip":5,"query":"5.6.7.8","countryCode":"US"})"
            << "5.6.7.8/US";
        // This reader needs the query key; ip does not stand in for it.
        QTest::newRow("query with ip key only") << 2 << R"({"ip":"5.6.7.8","countryCode":"US"})"
                                                << "invalid json";
        QTest::newRow("ip cc") << 3 << R"({"ip":"9.9.9.9","cc":"CH"})" << "9.9.9.9/CH";
        QTest::newRow("not an object") << 3 << R"(["9.9.9.9","CH"])" << "invalid json";
        QTest::newRow("null values") << 1 << R"({"ip":null,"country_code":null})" << "invalid json";
    }

    void ipReaders()
    {
        QFETCH(int, reader);
        QFETCH(QString, answer);
        QFETCH(QString, result);
        using Reader = IpInfo (*)(const Json &);
        const Reader readers[] = {&IpInfo::fromIpCountryJson, &IpInfo::fromIpCountryCodeJson,
                                  &IpInfo::fromQueryCountryCodeJson, &IpInfo::fromIpCcJson};
        QString got;
        try {
            // The reader column must stay within 0 to 3, the four entries of the array.
            const IpInfo info = readers[reader](Json::parse(answer.toStdString()));
            got = info.ip + "/" + info.countryCode;
        } catch (const FormatError &e) {
            got = QString::fromStdString(e.what());
        }
        QCOMPARE(got, result);
    }

    void results()
    {
        // A success without data holds no data and an empty message.
        const auto empty = Result<QString>::success();
        QVERIFY(empty.isSuccess());
        QVERIFY(!empty.data);
        QCOMPARE(empty.message, QString());
        const auto failed = Result<int>::error("boom");
        QCOMPARE(failed.type, ResultType::error);
        QVERIFY(!failed.data);
        // The text form prints absent data as null and the type as ResultType.error.
        QCOMPARE(failed.toString(), "Result(data: null, type: ResultType.error, message: boom)");
        QCOMPARE(Result<int>::success(3).toString(),
                 "Result(data: 3, type: ResultType.success, message: )");
    }

    void textForms()
    {
        QCOMPARE(DelayState({-1, true}).toString(), "DelayState(delay: -1, group: true)");
        // The text form leaves the password out, just as the JSON writer does.
        QCOMPARE(DAV({"u", "n", "pw", "f"}).toString(), "DAV(uri: u, user: n, fileName: f)");
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestCommonRecords)
#include "tst_common_records.moc"
