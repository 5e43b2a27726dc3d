#include <QtTest>

#include "model/clash_config.h"
#include "model/dns.h"

using namespace ovra;

namespace {

Json parseDns(const QString &text)
{
    return Json::parse(text.toStdString());
}

} // namespace

class TestDns : public QObject
{
    Q_OBJECT

private slots:
    void emptyObjectIsDefault();
    void defaultsHaveTheirShape();
    void roundTrips();
    void safeReaderFallsBackWhole_data();
    void safeReaderFallsBackWhole();
    void enhancedMode_data();
    void enhancedMode();
    void fallbackFilterKeepsOtherDefaults();
    void emptyPolicyStaysEmpty();
    void policyOrderIsPartOfTheValue();
    void nameserverOrderMatters();
};

void TestDns::emptyObjectIsDefault()
{
    QCOMPARE(Dns::fromJson(Json::object()), Dns{});
    QCOMPARE(FallbackFilter::fromJson(Json::object()), FallbackFilter{});
}

void TestDns::defaultsHaveTheirShape()
{
    const Dns dns;
    QCOMPARE(dns.listen, QStringLiteral("0.0.0.0:1053"));
    QCOMPARE(dns.enhancedMode, DnsMode::fakeIp);
    QCOMPARE(dns.fakeIpRange, QStringLiteral("198.18.0.1/16"));
    QCOMPARE(dns.defaultNameserver.size(), 1);
    QCOMPARE(dns.fakeIpFilter.size(), 2);
    QCOMPARE(dns.fakeIpFilter.first(), QStringLiteral("*.lan"));
    QCOMPARE(dns.nameserver.size(), 2);
    for (const QString &server : dns.nameserver)
        QVERIFY(server.startsWith("https://") && server.endsWith("/dns-query"));
    QCOMPARE(dns.fallback.size(), 2);
    for (const QString &server : dns.fallback)
        QVERIFY(server.startsWith("tls://"));
    QCOMPARE(dns.proxyServerNameserver, QList<QString>{dns.nameserver.first()});
    QCOMPARE(dns.nameserverPolicy.keys().size(), 3);
    QVERIFY(dns.nameserverPolicy.keys().at(1).startsWith("+."));
    QCOMPARE(dns.nameserverPolicy.value(dns.nameserverPolicy.keys().at(1)),
             QStringLiteral("10.0.0.1"));
    QCOMPARE(dns.nameserverPolicy.value("geosite:cn"), dns.nameserver.first());
    const FallbackFilter filter;
    QCOMPARE(filter.geoipCode, QStringLiteral("CN"));
    QCOMPARE(filter.geosite, QList<QString>{"gfw"});
    QCOMPARE(filter.ipcidr, QList<QString>{"240.0.0.0/4"});
    QCOMPARE(filter.domain.size(), 3);
}

void TestDns::roundTrips()
{
    Dns dns;
    dns.enable = false;
    dns.preferH3 = true;
    dns.enhancedMode = DnsMode::redirHost;
    dns.nameserver = {"223.5.5.5"};
    dns.nameserverPolicy = {{"b.example", "1.1.1.1"}, {"a.example", "8.8.8.8"}};
    dns.fallbackFilter.geoip = false;
    dns.fallbackFilter.domain = {};
    for (const Dns &value : {Dns{}, dns}) {
        const Json written = value.toJson();
        QCOMPARE(written.size(), std::size_t(16));
        QCOMPARE(Dns::fromJson(written), value);
        QCOMPARE(Dns::fromJson(written).toJson().dump(), written.dump());
    }
    QCOMPARE(dns.toJson()["enhanced-mode"].get<std::string>(), std::string("redir-host"));
}

void TestDns::safeReaderFallsBackWhole_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("boolean as text") << R"({"enable": "yes", "listen": "1.2.3.4:53"})";
    QTest::newRow("list with a number") << R"({"ipv6": false, "nameserver": ["a", 1]})";
    QTest::newRow("policy value a number") << R"({"ipv6": false, "nameserver-policy": {"a": 1}})";
    QTest::newRow("member name as mode") << R"({"ipv6": false, "enhanced-mode": "fakeIp"})";
    QTest::newRow("bad nested filter") << R"({"ipv6": false, "fallback-filter": {"geoip": 1}})";
    QTest::newRow("filter not an object") << R"({"ipv6": false, "fallback-filter": []})";
}

void TestDns::safeReaderFallsBackWhole()
{
    QFETCH(QString, json);
    const Json parsed = parseDns(json);
    QVERIFY_THROWS_EXCEPTION(std::exception, Dns::fromJson(parsed));
    QCOMPARE(Dns::safeDnsFromJson(parsed), Dns{});
    // Inside the core configuration the section silently returns to its defaults.
    const ClashConfig config = ClashConfig::fromJson(Json{{"dns", parsed}, {"mixed-port", 1}});
    QCOMPARE(config.dns, Dns{});
    QCOMPARE(config.mixedPort, 1);
}

void TestDns::enhancedMode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<DnsMode>("mode");
    QTest::newRow("normal") << "normal" << DnsMode::normal;
    QTest::newRow("fake-ip") << "fake-ip" << DnsMode::fakeIp;
    QTest::newRow("redir-host") << "redir-host" << DnsMode::redirHost;
    QTest::newRow("hosts") << "hosts" << DnsMode::hosts;
}

void TestDns::enhancedMode()
{
    QFETCH(QString, text);
    QFETCH(DnsMode, mode);
    const Dns dns = Dns::fromJson(Json{{"enhanced-mode", text.toStdString()}});
    QCOMPARE(dns.enhancedMode, mode);
    QCOMPARE(QString::fromStdString(dns.toJson()["enhanced-mode"].get<std::string>()), text);
}

void TestDns::fallbackFilterKeepsOtherDefaults()
{
    const Dns dns = Dns::fromJson(parseDns(R"({"fallback-filter": {"geoip": false}})"));
    FallbackFilter expected;
    expected.geoip = false;
    QCOMPARE(dns.fallbackFilter, expected);
}

void TestDns::emptyPolicyStaysEmpty()
{
    const Dns empty = Dns::fromJson(parseDns(R"({"nameserver-policy": {}, "fallback": []})"));
    QVERIFY(empty.nameserverPolicy.empty());
    QVERIFY(empty.fallback.isEmpty());
    const Dns missing = Dns::fromJson(Json::object());
    QCOMPARE(missing.nameserverPolicy.size(), std::size_t(3));
}

void TestDns::policyOrderIsPartOfTheValue()
{
    const Dns forward = Dns::fromJson(
        parseDns(R"({"nameserver-policy": {"a.example": "1.1.1.1", "b.example": "8.8.8.8"}})"));
    const Dns backward = Dns::fromJson(
        parseDns(R"({"nameserver-policy": {"b.example": "8.8.8.8", "a.example": "1.1.1.1"}})"));
    // The order reaches config.yaml, so a reordered policy is another value.
    QVERIFY(!(forward == backward));
    QCOMPARE(Dns::fromJson(backward.toJson()), backward);
    QCOMPARE(backward.toJson()["nameserver-policy"].dump(),
             std::string(R"({"b.example":"8.8.8.8","a.example":"1.1.1.1"})"));
    Dns other = backward;
    other.nameserverPolicy.insert("a.example", "9.9.9.9");
    QVERIFY(!(other == forward));
}

void TestDns::nameserverOrderMatters()
{
    Dns a;
    a.nameserver = {"x", "y"};
    Dns b;
    b.nameserver = {"y", "x"};
    QVERIFY(!(a == b));
}

QTEST_GUILESS_MAIN(TestDns)
#include "tst_dns.moc"
