#include <QtTest>

#include <QRegularExpression>

#include "model/group.h"
#include "model/log.h"
#include "model/tracker_info.h"
#include "model/traffic.h"

using namespace ovra;

namespace {

Json parseCoreJson(const QString &text)
{
    return Json::parse(text.toStdString());
}

const char *kConnection = R"({
    "id": "c1", "upload": 12.9, "download": 2048, "start": "2024-05-01T12:34:56.123456789+08:00",
    "metadata": {"network": "tcp", "host": "example.com", "dnsMode": "fake-ip",
                 "destinationPort": "443", "sourceGeoIP": ["LAN"], "uid": 1000.7},
    "chains": ["HK", "Proxy"], "rule": "Match", "rulePayload": "", "uploadSpeed": 10
})";

} // namespace

class TestCoreRecords : public QObject
{
    Q_OBJECT

private slots:
    void groupReading_data();
    void groupReading();
    void groupOrderOfMembersMatters();
    void groupRoundTrip();
    void traffic_data();
    void traffic();
    void speedText_data();
    void speedText();
    void logIsStampedWhenRead();
    void appLog();
    void connectionReading();
    void connectionRoundTrip();
    void connectionErrors_data();
    void connectionErrors();
    void emptyMetadata();
};

void TestCoreRecords::groupReading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("valid");
    QTest::newRow("without all and icon") << R"({"type": "Selector", "name": "G"})" << true;
    QTest::newRow("without type") << R"({"name": "G"})" << false;
    QTest::newRow("without name") << R"({"type": "URLTest"})" << false;
    QTest::newRow("configuration word") << R"({"type": "select", "name": "G"})" << false;
    QTest::newRow("unknown type") << R"({"type": "Select", "name": "G"})" << false;
    QTest::newRow("member without type")
        << R"({"type": "Relay", "name": "G", "all": [{"name": "HK"}]})" << false;
}

void TestCoreRecords::groupReading()
{
    QFETCH(QString, json);
    QFETCH(bool, valid);
    const Json parsed = parseCoreJson(json);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(std::exception, Group::fromJson(parsed));
        return;
    }
    const Group group = Group::fromJson(parsed);
    QVERIFY(group.all.isEmpty());
    QCOMPARE(group.icon, QString());
    QCOMPARE(group.name, QStringLiteral("G"));
    QVERIFY(!group.now && !group.hidden && !group.testUrl);
}

void TestCoreRecords::groupOrderOfMembersMatters()
{
    Group a;
    a.name = "G";
    a.all = {Proxy{"HK", "Vmess", std::nullopt}, Proxy{"JP", "Trojan", std::nullopt}};
    Group b = a;
    std::swap(b.all[0], b.all[1]);
    QVERIFY(!(a == b));
}

void TestCoreRecords::groupRoundTrip()
{
    const Json json = parseCoreJson(R"({"type": "URLTest", "all": [{"name": "HK", "type": "Vmess"},
        {"name": "Inner", "type": "Selector", "now": "JP"}], "now": "HK", "hidden": false,
        "testUrl": "http://t.invalid/204", "icon": "data:image/png;base64,AA==", "name": "Auto"})");
    const Group group = Group::fromJson(json);
    QCOMPARE(group.type, GroupType::URLTest);
    QCOMPARE(group.all.size(), 2);
    QCOMPARE(group.all.at(1).now, std::optional<QString>("JP"));
    QCOMPARE(Group::fromJson(group.toJson()), group);
    QCOMPARE(group.toJson()["type"].get<std::string>(), std::string("URLTest"));
    QVERIFY(group.toJson()["all"][0]["now"].is_null());
}

void TestCoreRecords::traffic_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<double>("up");
    QTest::addColumn<double>("down");
    QTest::newRow("empty") << "{}" << 0.0 << 0.0;
    QTest::newRow("real and whole") << R"({"up": 1.5, "down": 2})" << 1.5 << 2.0;
}

void TestCoreRecords::traffic()
{
    QFETCH(QString, json);
    QFETCH(double, up);
    QFETCH(double, down);
    const Traffic traffic = Traffic::fromJson(parseCoreJson(json));
    QCOMPARE(traffic.up, up);
    QCOMPARE(traffic.down, down);
    QCOMPARE(traffic.speed(), up + down);
    QCOMPARE(Traffic::fromJson(traffic.toJson()), traffic);
}

void TestCoreRecords::speedText_data()
{
    QTest::addColumn<double>("up");
    QTest::addColumn<double>("down");
    QTest::addColumn<QString>("text");
    QTest::newRow("kilobytes and nothing") << 1536.0 << 0.0 << u8"↑ 1.5KB/s   ↓ 0B/s";
    QTest::newRow("megabytes") << 1048576.0 << 1023.0 << u8"↑ 1MB/s   ↓ 1023B/s";
}

void TestCoreRecords::speedText()
{
    QFETCH(double, up);
    QFETCH(double, down);
    QFETCH(QString, text);
    QCOMPARE((Traffic{up, down}.speedText()), text);
    QCOMPARE((TrafficShow{"1.5", TrafficUnit::KB}.show()), QStringLiteral("1.5KB"));
}

void TestCoreRecords::logIsStampedWhenRead()
{
    static const QRegularExpression stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)");

    const Log plain = Log::fromJson(parseCoreJson(R"({"Payload": "x"})"));
    QCOMPARE(plain.logLevel, LogLevel::info);
    QCOMPARE(plain.payload, QStringLiteral("x"));
    QVERIFY(stamp.match(plain.dateTime).hasMatch());

    const Log old = Log::fromJson(
        parseCoreJson(R"({"LogLevel": "warning", "Payload": "y", "dateTime": "2000-01-01 00:00:00"})"));
    QCOMPARE(old.logLevel, LogLevel::warning);
    const QDateTime stamped = QDateTime::fromString(old.dateTime, "yyyy-MM-dd HH:mm:ss");
    QVERIFY(qAbs(stamped.secsTo(QDateTime::currentDateTime())) < 60);

    const Json written = old.toJson();
    QCOMPARE(written["LogLevel"].get<std::string>(), std::string("warning"));
    QCOMPARE(written["Payload"].get<std::string>(), std::string("y"));
    QCOMPARE(QString::fromStdString(written["dateTime"].get<std::string>()), old.dateTime);

    const Json badLevel = parseCoreJson(R"({"LogLevel": "Warning"})");
    QVERIFY_THROWS_EXCEPTION(ArgumentError, Log::fromJson(badLevel));
}

void TestCoreRecords::appLog()
{
    const Log log = Log::app("[APP] started");
    QCOMPARE(log.logLevel, LogLevel::info);
    QCOMPARE(log.payload, QStringLiteral("[APP] started"));
    QCOMPARE(log.dateTime.size(), 19);
}

void TestCoreRecords::connectionReading()
{
    const TrackerInfo info = TrackerInfo::fromJson(parseCoreJson(kConnection));
    QCOMPARE(info.upload, 12);
    QCOMPARE(info.download, 2048);
    QCOMPARE(info.start, QDateTime(QDate(2024, 5, 1), QTime(4, 34, 56, 123), Qt::UTC));
    QCOMPARE(info.start.timeSpec(), Qt::UTC);
    QCOMPARE(info.metadata.uid, 1000);
    QCOMPARE(info.metadata.dnsMode, std::optional<DnsMode>(DnsMode::fakeIp));
    QCOMPARE(info.metadata.destinationPort, QStringLiteral("443"));
    QCOMPARE(info.metadata.sourceGeoIP, QList<QString>{"LAN"});
    QCOMPARE(info.chains, (QList<QString>{"HK", "Proxy"}));
    QVERIFY(!info.downloadSpeed);
    QCOMPARE(info.uploadSpeed, std::optional<std::int64_t>(10));

    const Json written = info.toJson();
    QVERIFY(written["downloadSpeed"].is_null());
    QCOMPARE(written["metadata"]["dnsMode"].get<std::string>(), std::string("fake-ip"));
    QCOMPARE(written["start"].get<std::string>(), std::string("2024-05-01T04:34:56.123Z"));
}

void TestCoreRecords::connectionRoundTrip()
{
    const TrackerInfo info = TrackerInfo::fromJson(parseCoreJson(kConnection));
    const TrackerInfo again = TrackerInfo::fromJson(Json::parse(info.toJson().dump()));
    QCOMPARE(again, info);
    QCOMPARE(qHash(again), qHash(info));
    QCOMPARE(again.toJson().dump(), info.toJson().dump());
}

void TestCoreRecords::connectionErrors_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // JSON text; null removes the key
    QTest::newRow("no id") << "id" << QString();
    QTest::newRow("no start") << "start" << QString();
    QTest::newRow("start not a date") << "start"
                                      << R"("soon")";
    QTest::newRow("no metadata") << "metadata" << QString();
    QTest::newRow("no chains") << "chains" << QString();
    QTest::newRow("no rule") << "rule" << QString();
    QTest::newRow("no rule payload") << "rulePayload" << QString();
    QTest::newRow("upload as text") << "upload"
                                    << R"("12")";
    QTest::newRow("unknown dns mode") << "metadata"
                                      << R"({"dnsMode": "fakeIp"})";
}

void TestCoreRecords::connectionErrors()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    Json json = parseCoreJson(kConnection);
    if (value.isNull())
        json.erase(key.toStdString());
    else
        json[key.toStdString()] = parseCoreJson(value);
    QVERIFY_THROWS_EXCEPTION(std::exception, TrackerInfo::fromJson(json));
}

void TestCoreRecords::emptyMetadata()
{
    const Metadata metadata = Metadata::fromJson(Json::object());
    QCOMPARE(metadata, Metadata{});
    QCOMPARE(metadata.uid, 0);
    QCOMPARE(metadata.host, QString());
    QVERIFY(!metadata.dnsMode);
    QVERIFY(metadata.sourceGeoIP.isEmpty() && metadata.destinationGeoIP.isEmpty());
    QCOMPARE(Metadata::fromJson(metadata.toJson()), metadata);
    QVERIFY(metadata.toJson()["dnsMode"].is_null());
}

QTEST_GUILESS_MAIN(TestCoreRecords)
#include "tst_core_records.moc"
