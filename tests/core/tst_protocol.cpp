/*
 * Unit tests for the pieces of the core protocol: reading answer and event lines, and writing
 * requests and parameters as JSON. They also check reading delays and external providers, and
 * turning answers into Result values. LineSplitter is checked for splitting a byte stream into
 * lines and for its length cap, and further cases cover UTF-8 checking, line trimming and which
 * answer kinds each method accepts. The last tests compare readJson with the Json library's own
 * parser on valid and invalid text. Most tests are data driven: a `_data` function adds named rows
 * of columns, and the test of the same name reads one row at a time with QFETCH.
 */
#include <QRegularExpression>
#include <QTest>

#include "core/action.h"
#include "core/core_params.h"
#include "core/delay.h"
#include "core/external_provider.h"
#include "core/json_reader.h"
#include "core/line_splitter.h"

using namespace ovra;

// QtTest columns need their type known to the meta-type system; this lets QList<QByteArray> be a
// column in the line-splitting tests.
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// Compact JSON text of a value, used to compare parsed data without depending on its C++ shape.
QString dump(const Json &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void readsResults_data();
    void readsResults();
    void readsEvents_data();
    void readsEvents();
    void writesRequests();
    void turnsResultsIntoResults_data();
    void turnsResultsIntoResults();
    void writesParameters();
    void readsDelays_data();
    void readsDelays();
    void readsProviders_data();
    void readsProviders();
    void splitsLines_data();
    void splitsLines();
    void capsLineLength_data();
    void capsLineLength();
    void checksUtf8_data();
    void checksUtf8();
    void trimsLines_data();
    void trimsLines();
    void acceptsAnswersOfTheExpectedKind_data();
    void acceptsAnswersOfTheExpectedKind();
    void readsJsonLikeTheLibrary_data();
    void readsJsonLikeTheLibrary();
    void readsLargeObjectsWithRepeatedKeys();
};

void TestProtocol::readsResults_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("reads");
    // "<method>|<id or -absent->|<code>|<data>" when it reads.
    QTest::addColumn<QString>("expected");

    // Rows read as "method|id|code|data". A missing or null code means success and -1 means error.
    // The integer 1, the text "0" and the real 0.0 are all rejected. An empty id marks an event,
    // and a missing or null id reads as no id. Method names must match exactly, including case.
    QTest::newRow("answer") << QByteArray(
                                   R"({"method":"getIsInit","data":true,"id":"a#1","code":0})")
                            << true << "getIsInit|a#1|success|true";
    QTest::newRow("no code is success")
        << QByteArray(R"({"method":"getMemory","data":"12","id":"a#1"})") << true
        << R"(getMemory|a#1|success|"12")";
    QTest::newRow("null code is success")
        << QByteArray(R"({"method":"getMemory","data":"12","id":"a#1","code":null})") << true
        << R"(getMemory|a#1|success|"12")";
    QTest::newRow("code -1 is error")
        << QByteArray(R"({"method":"getConfig","data":"bad","id":"a#1","code":-1})") << true
        << R"(getConfig|a#1|error|"bad")";
    QTest::newRow("empty id is an event")
        << QByteArray(R"({"method":"message","data":{},"id":""})") << true << "message||success|{}";
    QTest::newRow("no id") << QByteArray(R"({"method":"getTraffic","data":"x"})") << true
                           << R"(getTraffic|-absent-|success|"x")";
    QTest::newRow("null id") << QByteArray(R"({"method":"getTraffic","data":"x","id":null})")
                             << true << R"(getTraffic|-absent-|success|"x")";
    QTest::newRow("no data is null")
        << QByteArray(R"({"method":"stopLog","id":"s#1"})") << true << "stopLog|s#1|success|null";
    QTest::newRow("code 1") << QByteArray(R"({"method":"getIsInit","data":1,"id":"a","code":1})")
                            << false << "";
    QTest::newRow("code as text") << QByteArray(
                                         R"({"method":"getIsInit","data":1,"id":"a","code":"0"})")
                                  << false << "";
    QTest::newRow("code as real") << QByteArray(
                                         R"({"method":"getIsInit","data":1,"id":"a","code":0.0})")
                                  << false << "";
    QTest::newRow("numeric id") << QByteArray(R"({"method":"getIsInit","data":1,"id":5})") << false
                                << "";
    QTest::newRow("no method") << QByteArray(R"({"data":1,"id":"a"})") << false << "";
    QTest::newRow("null method") << QByteArray(R"({"method":null,"data":1,"id":"a"})") << false
                                 << "";
    QTest::newRow("unknown method")
        << QByteArray(R"({"method":"noSuch","data":1,"id":"a"})") << false << "";
    QTest::newRow("method in other case")
        << QByteArray(R"({"method":"GetIsInit","data":1,"id":"a"})") << false << "";
    QTest::newRow("a list") << QByteArray("[1,2]") << false << "";
    QTest::newRow("a text") << QByteArray(R"("getIsInit")") << false << "";
}

void TestProtocol::readsResults()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, reads);
    QFETCH(QString, expected);

    try {
        // fromJson throws on every rejected line; a rejected row ends in the catch block, and an
        // accepted one must have been marked as readable.
        const ActionResult result = ActionResult::fromJson(Json::parse(line.toStdString()));
        QVERIFY2(reads, "a line that must be rejected was read");
        const QString text =
            QStringList{QString::fromStdString(enumName(result.method)),
                        result.id ? *result.id : QStringLiteral("-absent-"),
                        QString::fromStdString(enumName(result.code)), dump(result.data)}
                .join(u'|');
        QCOMPARE(text, expected);
        // isEvent must be true exactly when an id is present and empty; the "message" row is one,
        // while the rows without an id are not.
        QCOMPARE(result.isEvent(), result.id && result.id->isEmpty());
    } catch (const std::exception &e) {
        QVERIFY2(!reads, e.what());
    }
}

void TestProtocol::readsEvents_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QString>("type");

    // An event needs an object with a known "type"; the log row shows that the inner data is
    // carried as given.
    QTest::newRow("log") << QByteArray(R"({"type":"log","data":{"LogLevel":"info"}})") << true
                         << "log";
    QTest::newRow("loaded") << QByteArray(R"({"type":"loaded","data":"extra"})") << true
                            << "loaded";
    QTest::newRow("crash") << QByteArray(R"({"type":"crash","data":"boom"})") << true << "crash";
    QTest::newRow("unknown type") << QByteArray(R"({"type":"nonsense","data":1})") << false << "";
    QTest::newRow("no type") << QByteArray(R"({"data":1})") << false << "";
    QTest::newRow("data not an object") << QByteArray(R"("log")") << false << "";
    QTest::newRow("null data") << QByteArray("null") << false << "";
}

void TestProtocol::readsEvents()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, reads);
    QFETCH(QString, type);
    try {
        const CoreEvent event = CoreEvent::fromJson(Json::parse(data.toStdString()));
        QVERIFY(reads);
        QCOMPARE(QString::fromStdString(enumName(event.type)), type);
    } catch (const std::exception &e) {
        QVERIFY2(!reads, e.what());
    }
}

void TestProtocol::writesRequests()
{
    // Requests are written with keys in the order method, data, id, and a null data is written
    // out, not dropped.
    const Action withoutData{ActionMethod::getIsInit, nullptr, QStringLiteral("getIsInit#1")};
    QCOMPARE(withoutData.toLine(),
             QByteArray(R"({"method":"getIsInit","data":null,"id":"getIsInit#1"})"));

    const Action withText{ActionMethod::deleteFile, "/home/x", QStringLiteral("d#2")};
    QCOMPARE(withText.toLine(),
             QByteArray(R"({"method":"deleteFile","data":"/home/x","id":"d#2"})"));

    // A request id is the method name, "#", sixteen digits and eight lower-case letters; two ids
    // made back to back must differ.
    const QString id = makeRequestId(ActionMethod::getTraffic);
    QVERIFY2(
        QRegularExpression(QStringLiteral("^getTraffic#\\d{16}[a-z]{8}$")).match(id).hasMatch(),
        qPrintable(id));
    QVERIFY(makeRequestId(ActionMethod::getTraffic) != makeRequestId(ActionMethod::getTraffic));
}

void TestProtocol::turnsResultsIntoResults_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("text"); // data dump on success, message on error

    // For an error, text data becomes the message as is, while other data becomes its JSON text,
    // so null gives "null" and {"a":1} gives {"a":1}.
    QTest::newRow("success") << QByteArray(
                                    R"({"method":"getConfig","data":{"mode":"rule"},"id":"g"})")
                             << true << R"({"mode":"rule"})";
    QTest::newRow("error text")
        << QByteArray(R"({"method":"getConfig","data":"no such file","id":"g","code":-1})") << false
        << "no such file";
    QTest::newRow("error null") << QByteArray(
                                       R"({"method":"getConfig","data":null,"id":"g","code":-1})")
                                << false << "null";
    QTest::newRow("error object")
        << QByteArray(R"({"method":"getConfig","data":{"a":1},"id":"g","code":-1})") << false
        << R"({"a":1})";
}

void TestProtocol::turnsResultsIntoResults()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, success);
    QFETCH(QString, text);
    const Result<Json> result = toResult(ActionResult::fromJson(Json::parse(line.toStdString())));
    QCOMPARE(result.isSuccess(), success);
    // A success carries data and an empty message; an error carries a message and no data.
    if (success) {
        QVERIFY(result.data);
        QCOMPARE(dump(*result.data), text);
        QVERIFY(result.message.isEmpty());
    } else {
        QCOMPARE(result.message, text);
        QVERIFY(!result.data);
    }
}

void TestProtocol::writesParameters()
{
    // Field names are written in the core's hyphenated form, such as "home-dir".
    QCOMPARE(QString::fromStdString(jsonText(InitParams{QStringLiteral("/home/u"), 10})),
             QStringLiteral(R"({"home-dir":"/home/u","version":10})"));

    SetupParams setup;
    setup.selectedMap.insert(QStringLiteral("Proxy"), QStringLiteral("live"));
    setup.testUrl = QStringLiteral("https://t.example/204");
    // (No raw string here: moc takes the "//" of a URL in one for a comment.)
    QCOMPARE(QString::fromStdString(jsonText(setup)),
             QStringLiteral("{\"selected-map\":{\"Proxy\":\"live\"},"
                            "\"test-url\":\"https://t.example/204\"}"));

    // Besides the JSON, toString lists the fields by their C++ names.
    const ChangeProxyParams change{QStringLiteral("G"), QStringLiteral("p")};
    QCOMPARE(QString::fromStdString(jsonText(change)),
             QStringLiteral(R"({"group-name":"G","proxy-name":"p"})"));
    QCOMPARE(change.toString(), QStringLiteral("ChangeProxyParams(groupName: G, proxyName: p)"));

    UpdateParams update;
    update.externalController = ExternalControllerStatus::close;
    // A closed external controller is written as an empty string.
    const Json closed = update.toJson();
    QCOMPARE(dump(closed.at("external-controller")), QStringLiteral(R"("")"));
    QStringList keys;
    for (auto it = closed.begin(); it != closed.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The keys come out in this order, which is not sorted, so the Json type keeps keys in the
    // order they were inserted.
    QCOMPARE(keys, (QStringList{"tun", "mixed-port", "allow-lan", "find-process-mode", "mode",
                                "log-level", "ipv6", "tcp-concurrent", "external-controller",
                                "unified-delay"}));
    // An open external controller is written as a fixed loopback address and port.
    update.externalController = ExternalControllerStatus::open;
    QCOMPARE(dump(update.toJson().at("external-controller")),
             QStringLiteral(R"("127.0.0.1:9090")"));
}

void TestProtocol::readsDelays_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QString>("text");

    // A real value is cut to its whole part (12.7 gives 12), a missing value shows as null, and -1
    // is kept as given. A name is required, the url must be text and the value must be a number.
    QTest::newRow("whole") << QByteArray(R"({"name":"a","url":"u","value":120})") << true
                           << "Delay(name: a, url: u, value: 120)";
    QTest::newRow("real value is truncated") << QByteArray(R"({"name":"a","url":"u","value":12.7})")
                                             << true << "Delay(name: a, url: u, value: 12)";
    QTest::newRow("no value") << QByteArray(R"({"name":"a","url":"u"})") << true
                              << "Delay(name: a, url: u, value: null)";
    QTest::newRow("failed") << QByteArray(R"({"name":"a","url":"u","value":-1})") << true
                            << "Delay(name: a, url: u, value: -1)";
    QTest::newRow("no name") << QByteArray(R"({"url":"u","value":1})") << false << "";
    QTest::newRow("url not text") << QByteArray(R"({"name":"a","url":3})") << false << "";
    QTest::newRow("value text") << QByteArray(R"({"name":"a","url":"u","value":"1"})") << false
                                << "";
}

void TestProtocol::readsDelays()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, reads);
    QFETCH(QString, text);
    try {
        const Delay delay = Delay::fromJson(Json::parse(json.toStdString()));
        QVERIFY(reads);
        QCOMPARE(delay.toString(), text);
    } catch (const std::exception &e) {
        QVERIFY2(!reads, e.what());
    }
}

void TestProtocol::readsProviders_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("reads");
    // "<updating>|<subscription or none>|<path or none>|<count>"
    QTest::addColumn<QString>("expected");

    // Shared fields for the rows below; the count 2.9 reads as 2 in every row, and update-at is
    // the time checked after each row reads.
    const QByteArray base =
        R"("name":"extra","type":"Proxy","count":2.9,"vehicle-type":"File","update-at":"2024-05-01T10:00:00Z")";
    QTest::newRow("no isUpdating") << QByteArray("{" + base + "}") << true << "false|none|none|2";
    QTest::newRow("updating, path")
        << QByteArray("{" + base + R"(,"isUpdating":true,"path":"/p/extra.yaml"})") << true
        << "true|none|/p/extra.yaml|2";
    QTest::newRow("null isUpdating")
        << QByteArray("{" + base + R"(,"isUpdating":null})") << true << "false|none|none|2";
    // An empty subscription-info object gives all four fields as 0, while a null one counts as
    // absent. In the next row, Upload 1.8 reads as 1 and a null Expire reads as 0.
    QTest::newRow("empty subscription info")
        << QByteArray("{" + base + R"(,"subscription-info":{}})") << true << "false|0,0,0,0|none|2";
    QTest::newRow("subscription info")
        << QByteArray(
               "{" + base +
               R"(,"subscription-info":{"Upload":1.8,"Download":2,"Total":30,"Expire":null}})")
        << true << "false|1,2,30,0|none|2";
    QTest::newRow("null subscription info")
        << QByteArray("{" + base + R"(,"subscription-info":null})") << true << "false|none|none|2";
    // update-at and count are required, and update-at must parse as a time; a list in place of
    // subscription-info is rejected.
    QTest::newRow("no update-at")
        << QByteArray(R"({"name":"extra","type":"Proxy","count":2,"vehicle-type":"File"})") << false
        << "";
    QTest::newRow("bad update-at")
        << QByteArray(
               R"({"name":"x","type":"Proxy","count":2,"vehicle-type":"File","update-at":"soon"})")
        << false << "";
    QTest::newRow("no count")
        << QByteArray(
               R"({"name":"x","type":"Proxy","vehicle-type":"File","update-at":"2024-05-01T10:00:00Z"})")
        << false << "";
    QTest::newRow("subscription info a list")
        << QByteArray("{" + base + R"(,"subscription-info":[]})") << false << "";
}

void TestProtocol::readsProviders()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, reads);
    QFETCH(QString, expected);
    try {
        const ExternalProvider provider =
            ExternalProvider::fromJson(Json::parse(json.toStdString()));
        QVERIFY(reads);
        const auto &info = provider.subscriptionInfo;
        const QString text = QStringList{provider.isUpdating ? "true" : "false",
                                         info ? QStringLiteral("%1,%2,%3,%4")
                                                    .arg(info->upload)
                                                    .arg(info->download)
                                                    .arg(info->total)
                                                    .arg(info->expire)
                                              : QStringLiteral("none"),
                                         provider.path.value_or(QStringLiteral("none")),
                                         QString::number(provider.count)}
                                 .join(u'|');
        QCOMPARE(text, expected);
        // Every row that reads must keep the base update time, compared in UTC.
        QCOMPARE(provider.updateAt.toUTC().toString(Qt::ISODate),
                 QStringLiteral("2024-05-01T10:00:00Z"));
    } catch (const std::exception &e) {
        QVERIFY2(!reads, e.what());
    }
}

void TestProtocol::splitsLines_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("lines");

    using L = QList<QByteArray>;
    // A line may end in LF, CRLF or a lone CR, and a CRLF split across two reads still counts as
    // one terminator. "a\r" followed by "\r\n" yields "a" and then an empty line. A final line
    // without a terminator still comes out, but a final terminator adds no empty line.
    QTest::newRow("line feeds") << L{"a\nb\n"} << L{"a", "b"};
    QTest::newRow("crlf split across reads") << L{"a\r", "\nb\r\n"} << L{"a", "b"};
    QTest::newRow("crlf in one read") << L{"a\r\nb\r\n"} << L{"a", "b"};
    QTest::newRow("lone cr") << L{"a\rb\n"} << L{"a", "b"};
    QTest::newRow("lone cr at the end of a read") << L{"a\r", "b\r"} << L{"a", "b"};
    QTest::newRow("cr then crlf") << L{"a\r", "\r\n"} << L{"a", ""};
    QTest::newRow("last line without terminator") << L{"a\nb"} << L{"a", "b"};
    QTest::newRow("terminator last: nothing more") << L{"a\n"} << L{"a"};
    QTest::newRow("empty line") << L{"a\n\nb\n"} << L{"a", "", "b"};
    QTest::newRow("one line in many reads")
        << L{"{\"me", "thod\":", "1}", "", "\n"} << L{"{\"method\":1}"};
    // Bytes are split as they come, so a character cut between reads is joined again in its line.
    QTest::newRow("multi-byte character cut") << L{"\xc3", "\xa9\n"} << L{"\xc3\xa9"};
    QTest::newRow("nothing") << L{} << L{};
}

void TestProtocol::splitsLines()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, lines);
    LineSplitter splitter;
    QList<QByteArray> out;
    const auto collect = [&](QByteArrayView line) { out << line.toByteArray(); };
    // Each chunk is fed in turn, and finish() then flushes a last line that had no terminator.
    for (const QByteArray &chunk : chunks)
        splitter.feed(chunk, collect);
    splitter.finish(collect);
    QCOMPARE(out, lines);
}

void TestProtocol::capsLineLength_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<bool>("overflowed");

    // The cap is 8 bytes here.
    using L = QList<QByteArray>;
    // With a cap of 8, a line of exactly 8 bytes passes even when it is spread over reads or ends
    // in a CR, while a ninth byte overflows. After an overflow nothing more comes out: in the last
    // row "ab" is kept, "123456789" overflows, and "cd" is dropped.
    QTest::newRow("at the cap") << L{"12345678\n"} << L{"12345678"} << false;
    QTest::newRow("at the cap over reads") << L{"1234", "5678\r", "\n"} << L{"12345678"} << false;
    QTest::newRow("past it in one read") << L{"123456789\n"} << L{} << true;
    QTest::newRow("growing past it over reads") << L{"1234", "5678", "9"} << L{} << true;
    QTest::newRow("never ended, at the cap") << L{"1234", "5678"} << L{"12345678"} << false;
    QTest::newRow("earlier lines kept, nothing after")
        << L{"ab\n1234", "56789", "\ncd\n"} << L{"ab"} << true;
}

void TestProtocol::capsLineLength()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(bool, overflowed);
    LineSplitter splitter(8);
    QList<QByteArray> out;
    const auto collect = [&](QByteArrayView line) { out << line.toByteArray(); };
    for (const QByteArray &chunk : chunks)
        splitter.feed(chunk, collect);
    splitter.finish(collect);
    QCOMPARE(out, lines);
    // overflowed() stays true once the cap was passed, and finish() does not clear it.
    QCOMPARE(splitter.overflowed(), overflowed);
}

void TestProtocol::checksUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    // Valid sequences of one to four bytes pass, and the empty input is valid. Lone continuation
    // bytes, sequences cut short at the end or in the middle, overlong forms, surrogates, code
    // points past U+10FFFF and lead bytes from F5 up all fail.
    QTest::newRow("ascii") << QByteArray("{\"a\":1}") << true;
    QTest::newRow("two bytes") << QByteArray("caf\xc3\xa9") << true;
    QTest::newRow("three bytes") << QByteArray("\xe4\xb8\xad") << true;
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << false;
    QTest::newRow("truncated at the end") << QByteArray("a\xc3") << false;
    QTest::newRow("truncated in the middle") << QByteArray("\xe4\xb8z") << false;
    QTest::newRow("ff") << QByteArray("\xff") << false;
    QTest::newRow("overlong two") << QByteArray("\xc0\x80") << false;
    QTest::newRow("overlong three") << QByteArray("\xe0\x80\x80") << false;
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("f5") << QByteArray("\xf5\x80\x80\x80") << false;
}

void TestProtocol::checksUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(isValidUtf8(bytes), valid);
}

void TestProtocol::trimsLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("trimmed");

    // Spaces, tabs, CR and the two-byte no-break space are trimmed at both ends. A multi-byte
    // letter at the end is kept whole, and a line of only blanks trims to nothing.
    QTest::newRow("blanks") << QByteArray("  {}  ") << QByteArray("{}");
    QTest::newRow("tabs and cr") << QByteArray("\t{}\r") << QByteArray("{}");
    QTest::newRow("no-break spaces") << QByteArray("\xc2\xa0{}\xc2\xa0") << QByteArray("{}");
    QTest::newRow("text ending in a letter beyond ascii")
        << QByteArray(" \"caf\xc3\xa9\"") << QByteArray("\"caf\xc3\xa9\"");
    QTest::newRow("only blanks") << QByteArray("   ") << QByteArray();
}

void TestProtocol::trimsLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, trimmed);
    QCOMPARE(trimLine(line).toByteArray(), trimmed);
}

void TestProtocol::acceptsAnswersOfTheExpectedKind_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("accepted");

    // Each method accepts one kind of answer data. getConfig takes an object on success but text
    // on error, and stopLog takes anything. In these rows a code of 0 means success and any other
    // value means error.
    QTest::newRow("bool for bool") << "getIsInit" << QByteArray("true") << 0 << true;
    QTest::newRow("text for bool") << "getIsInit" << QByteArray("\"true\"") << 0 << false;
    QTest::newRow("text for text") << "updateConfig" << QByteArray("\"\"") << 0 << true;
    QTest::newRow("number for text") << "getMemory" << QByteArray("12345") << 0 << false;
    QTest::newRow("null for text") << "deleteFile" << QByteArray("null") << 0 << false;
    QTest::newRow("list for map") << "getProxies" << QByteArray("[1]") << 0 << false;
    QTest::newRow("map for map") << "getProxies" << QByteArray("{}") << 0 << true;
    QTest::newRow("config map") << "getConfig" << QByteArray("{}") << 0 << true;
    QTest::newRow("config error text") << "getConfig" << QByteArray("\"bad\"") << -1 << true;
    QTest::newRow("config text on success") << "getConfig" << QByteArray("\"bad\"") << 0 << false;
    QTest::newRow("anything for stopLog") << "stopLog" << QByteArray("7") << 0 << true;
}

void TestProtocol::acceptsAnswersOfTheExpectedKind()
{
    QFETCH(QString, method);
    QFETCH(QByteArray, data);
    QFETCH(int, code);
    QFETCH(bool, accepted);
    // Dereferences the lookup without a check, so every method name in the rows must be one that
    // actionMethodForName knows.
    const ActionMethod m = *actionMethodForName(method.toStdString());
    const ActionResult result{m, Json::parse(data.toStdString()), QStringLiteral("x"),
                              code == 0 ? ResultType::success : ResultType::error};
    QCOMPARE(acceptsAnswer(m, result), accepted);
}

void TestProtocol::readsJsonLikeTheLibrary_data()
{
    QTest::addColumn<QByteArray>("text");

    // Texts the library accepts come first, including integers just inside and just outside the
    // 64-bit ranges, exponents too large or too small, every escape, surrogate pairs and a
    // repeated key. The rest follow the existing marker.
    const QList<QByteArray> texts{
        "{}",
        "[]",
        " \t\r\n{ \"a\" : [ 1 , 2 ] }\n",
        "5",
        "\"x\"",
        "true",
        "false",
        "null",
        "0",
        "-0",
        "-0.0",
        "12.5",
        "1E5",
        "1e-3",
        "-7",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "1e400",
        "1e-400",
        "3.141592653589793",
        R"({"s":"a\"b\\c\/d\b\f\n\r\t"})",
        R"(["\u00e9\u4e2d", "\ud83d\ude00"])",
        "\"caf\xc3\xa9\"",
        R"({"a":1,"b":{"c":[true,null,{"d":"e"}]},"a":2})",
        R"({"method":"message","data":{"type":"log","data":{"LogLevel":"info"}},"id":""})",
        // Rejected by both.
        "",
        "   ",
        "{",
        "[1,]",
        R"({"a":1,})",
        R"({"a" 1})",
        R"({a:1})",
        "01",
        "1.",
        ".5",
        "-",
        "+1",
        "tru",
        "nul",
        "\"x\" y",
        "{} {}",
        "[1 2]",
        R"("\x")",
        R"("\u12")",
        R"("\ud83d")",
        R"("\ude00")",
        "\"a\tb\"",
        "\"open",
        "1e",
        "1e+",
        "--1",
        "[",
        "]",
    };
    // Rows are numbered rather than named by their text, because several texts are empty, blank or
    // hold control characters.
    int row = 0;
    for (const QByteArray &text : texts)
        QTest::addRow("text %d", row++) << text;
}

void TestProtocol::readsJsonLikeTheLibrary()
{
    QFETCH(QByteArray, text);
    std::optional<Json> expected;
    try {
        // `expected` stays empty when the library rejects the text, and readJson must then reject
        // it as well.
        expected = Json::parse(text.toStdString());
    } catch (const std::exception &) {
    }
    try {
        // Only JsonReadError is caught below, so any other exception from readJson is not caught
        // by this test.
        const Json read = readJson(text);
        QVERIFY2(expected, "the library rejects this text");
        QCOMPARE(dump(read), dump(*expected));
        // The value type must match too, not just the text, so a number read as signed, unsigned
        // or floating point agrees with the library's choice.
        QCOMPARE(int(read.type()), int(expected->type()));
    } catch (const JsonReadError &e) {
        QVERIFY2(!expected, e.what());
    }
}

void TestProtocol::readsLargeObjectsWithRepeatedKeys()
{
    // Past the size where keys are looked up through an index.
    QByteArray text = "{";
    // Adds keys k0 to k99 with their index as the value; the line that follows repeats k3 and k99
    // and adds k100.
    for (int i = 0; i < 100; ++i)
        text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    text += R"("k3":"again","k99":"last","k100":100})";
    const Json read = readJson(text);
    QCOMPARE(dump(read), dump(Json::parse(text.toStdString())));
    // The two repeated keys add no entries, so the 100 first keys plus k100 make 101, and the
    // repeated values must match what the library keeps.
    QCOMPARE(int(read.size()), 101);
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
