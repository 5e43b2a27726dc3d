/*
 * Checks how ClashConfig and its sections convert to and from JSON. fromJson keeps defaults for
 * absent or null keys and throws on values of the wrong shape. For tun, dns and geox-url it
 * instead replaces a malformed section with its default. toJson writes every key in a fixed order,
 * so reading what was written gives back an equal config with the same hash. The safeFormJson
 * readers, Tun::getRealTun and the text from toString are checked on their own.
 */
#include <QtTest>

#include "model/clash_config.h"

using namespace ovra;

namespace {

Json parse(const QString &text)
{
    return Json::parse(text.toStdString());
}

// Sets fields away from their defaults, so a round trip fails if any of them is written but not
// read back. The config includes a URL-test group whose expected status mixes a number and a text,
// a relay group that takes its members from a provider, and two hosts in a set order.
ClashConfig richConfig()
{
    ClashConfig config;
    config.mixedPort = 7891;
    config.socksPort = 1080;
    config.port = 8080;
    config.redirPort = 7892;
    config.tproxyPort = 7893;
    config.mode = Mode::global;
    config.allowLan = true;
    config.logLevel = LogLevel::debug;
    config.ipv6 = false;
    config.findProcessMode = FindProcessMode::off;
    config.keepAliveInterval = 15;
    config.unifiedDelay = false;
    config.tcpConcurrent = false;
    config.tun.enable = true;
    config.tun.stack = TunStack::gvisor;
    config.tun.routeAddress = {"10.0.0.0/8"};
    config.dns.enhancedMode = DnsMode::redirHost;
    config.dns.nameserverPolicy.insert("example.org", "1.1.1.1");
    config.geoXUrl.asn = "https://mirror.invalid/asn.mmdb";
    config.geodataLoader = GeodataLoader::standard;
    ProxyGroup group;
    group.name = "Auto";
    group.type = GroupType::URLTest;
    group.proxies = QList<QString>{"HK", "JP"};
    group.interval = 300;
    group.lazy = true;
    group.url = "http://cp.invalid/generate_204";
    group.expectedStatus = Json::parse(R"({"codes":[204,"2xx"]})");
    ProxyGroup relay;
    relay.name = "Chain";
    relay.type = GroupType::Relay;
    relay.use = QList<QString>{"provider"};
    config.proxyGroups = {group, relay};
    config.rule = {"DOMAIN,a.com,DIRECT", "MATCH,Auto"};
    config.globalUa = "clash.meta";
    config.externalController = ExternalControllerStatus::open;
    config.hosts.insert("router.lan", "192.168.1.1");
    config.hosts.insert("nas.lan", "192.168.1.2");
    return config;
}

// Collects keys in iteration order. The key-order checks and the "hosts keep order" row rely on
// the Json type iterating in the order keys were inserted.
QStringList keys(const Json &json)
{
    QStringList out;
    for (auto it = json.begin(); it != json.end(); ++it)
        out.append(QString::fromStdString(it.key()));
    return out;
}

} // namespace

class TestClashConfig : public QObject
{
    Q_OBJECT

private slots:
    void emptyObjectIsDefault();
    void writesEveryKeyInOrder();
    void roundTrips_data();
    void roundTrips();
    void reads_data();
    void reads();
    void shapeErrorsThrow_data();
    void shapeErrorsThrow();
    void enumErrorNamesAcceptedTexts();
    void badTunFallsBackToDefault();
    void safeReadersOfSections();
    void proxyGroupWritesEveryKey();
    void realTun_data();
    void realTun();
    void textFormUsesFieldNames();
};

// An empty object must equal a default-constructed config. Every geo URL must be an https link to
// a latest-release download, each ending in its own file name.
void TestClashConfig::emptyObjectIsDefault()
{
    const ClashConfig config = ClashConfig::fromJson(Json::object());
    QCOMPARE(config, ClashConfig{});
    QCOMPARE(config.mixedPort, 7890);
    QCOMPARE(config.logLevel, LogLevel::error);
    QCOMPARE(config.geodataLoader, GeodataLoader::memconservative);
    QCOMPARE(config.tun.device, QStringLiteral("Ovra"));
    QCOMPARE(config.tun.dnsHijack, QList<QString>{"any:53"});
    for (const QString &url :
         {config.geoXUrl.mmdb, config.geoXUrl.asn, config.geoXUrl.geoip, config.geoXUrl.geosite})
        QVERIFY(url.startsWith("https://") && url.contains("/releases/download/latest/"));
    QVERIFY(config.geoXUrl.mmdb.endsWith("/geoip.metadb"));
    QVERIFY(config.geoXUrl.asn.endsWith("/GeoLite2-ASN.mmdb"));
    QVERIFY(config.geoXUrl.geoip.endsWith("/geoip.dat"));
    QVERIFY(config.geoXUrl.geosite.endsWith("/geosite.dat"));
}

// Keys are written even when empty. The user agent is written as null, and the closed external
// controller as an empty string.
void TestClashConfig::writesEveryKeyInOrder()
{
    const Json json = ClashConfig{}.toJson();
    QCOMPARE(keys(json), (QStringList{"mixed-port",
                                      "socks-port",
                                      "port",
                                      "redir-port",
                                      "tproxy-port",
                                      "mode",
                                      "allow-lan",
                                      "log-level",
                                      "ipv6",
                                      "find-process-mode",
                                      "keep-alive-interval",
                                      "unified-delay",
                                      "tcp-concurrent",
                                      "tun",
                                      "dns",
                                      "geox-url",
                                      "geodata-loader",
                                      "proxy-groups",
                                      "rule",
                                      "global-ua",
                                      "external-controller",
                                      "hosts"}));
    QVERIFY(json["global-ua"].is_null());
    QCOMPARE(json["external-controller"].get<std::string>(), std::string());
    QCOMPARE(keys(json["tun"]), (QStringList{"enable", "device", "auto-route", "stack",
                                             "dns-hijack", "route-address"}));
    QCOMPARE(keys(json["geox-url"]), (QStringList{"mmdb", "asn", "geoip", "geosite"}));
    // The default tun stack is written by its word, "mixed".
    QCOMPARE(json["tun"]["stack"].get<std::string>(), std::string("mixed"));
}

void TestClashConfig::roundTrips_data()
{
    QTest::addColumn<ClashConfig>("config");
    QTest::newRow("default") << ClashConfig{};
    QTest::newRow("every field set") << richConfig();
}

// Comparing the dumps as well as the values catches a field that is read back into the wrong
// member yet still compares equal.
void TestClashConfig::roundTrips()
{
    QFETCH(ClashConfig, config);
    const Json written = config.toJson();
    const ClashConfig read = ClashConfig::fromJson(written);
    QCOMPARE(read, config);
    QCOMPARE(qHash(read), qHash(config));
    QCOMPARE(read.toJson().dump(), written.dump());
    // Through text, as the settings store keeps it.
    QCOMPARE(ClashConfig::fromJson(Json::parse(written.dump())), config);
}

void TestClashConfig::reads_data()
{
    // A JSON object to read, and the keys of the written record it must show.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    // 7890.5 is truncated to 7890. The next row shows that out-of-range ports and negative
    // intervals are kept as given.
    QTest::newRow("real port truncated") << R"({"mixed-port": 7890.5})"
                                         << R"({"mixed-port": 7890})";
    QTest::newRow("no range limits") << R"({"port": 70000, "keep-alive-interval": -5})"
                                     << R"({"port": 70000, "keep-alive-interval": -5})";
    // An unknown word or a value of another kind for find-process-mode reads as "always"; only a
    // known word such as "off" is kept.
    QTest::newRow("unknown find-process-mode") << R"({"find-process-mode": "sometimes"})"
                                               << R"({"find-process-mode": "always"})";
    QTest::newRow("find-process-mode of another kind") << R"({"find-process-mode": 3})"
                                                       << R"({"find-process-mode": "always"})";
    QTest::newRow("find-process-mode off") << R"({"find-process-mode": "off"})"
                                           << R"({"find-process-mode": "off"})";
    QTest::newRow("controller open") << R"({"external-controller": "127.0.0.1:9090"})"
                                     << R"({"external-controller": "127.0.0.1:9090"})";
    QTest::newRow("controller closed") << R"({"external-controller": ""})"
                                       << R"({"external-controller": ""})";
    // Null keys take their defaults: mode becomes "rule" and rule becomes an empty list.
    QTest::newRow("null takes the default")
        << R"({"mode": null, "tun": null, "dns": null, "rule": null})"
        << R"({"mode": "rule", "rule": []})";
    QTest::newRow("no user agent") << R"({"global-ua": null})"
                                   << R"({"global-ua": null})";
    QTest::newRow("tun with bad stack is default tun")
        << R"({"tun": {"enable": true, "stack": "bogus"}})"
        << R"({"tun": {"enable": false, "device": "Ovra", "auto-route": false, "stack": "mixed",
                       "dns-hijack": ["any:53"], "route-address": []}})";
    QTest::newRow("tun read")
        << R"({"tun": {"enable": true, "stack": "system", "extra": 1}})"
        << R"({"tun": {"enable": true, "device": "Ovra", "auto-route": false, "stack": "system",
                       "dns-hijack": ["any:53"], "route-address": []}})";
    // A single number in geox-url resets the whole section, so the valid asn URL is discarded too.
    // The "dns" row behaves the same way.
    QTest::newRow("geox-url with a number is default")
        << R"({"geox-url": {"mmdb": 5, "asn": "https://x.invalid/a"}})"
        << QString::fromStdString(Json{{"geox-url", GeoXUrl{}.toJson()}}.dump());
    QTest::newRow("dns with bad key is default dns")
        << R"({"dns": {"enable": "yes", "listen": "1.2.3.4:53"}})"
        << QString::fromStdString(Json{{"dns", Dns{}.toJson()}}.dump());
    // The group type is read from its word "url-test", and every optional key that was not given
    // is written back as null.
    QTest::newRow("proxy group word")
        << R"({"proxy-groups": [{"name": "G", "type": "url-test", "expected-status": [204]}]})"
        << R"({"proxy-groups": [{"name": "G", "type": "url-test", "proxies": null, "use": null,
               "interval": null, "lazy": null, "url": null, "timeout": null,
               "max-failed-times": null, "filter": null, "expected-filter": null,
               "exclude-type": null, "expected-status": [204], "hidden": null, "icon": null}]})";
    QTest::newRow("hosts keep order") << R"({"hosts": {"b.lan": "10.0.0.2", "a.lan": "10.0.0.1"}})"
                                      << R"({"hosts": {"b.lan": "10.0.0.2", "a.lan": "10.0.0.1"}})";
}

void TestClashConfig::reads()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    const Json written = ClashConfig::fromJson(parse(json)).toJson();
    const Json want = parse(expected);
    // Only the keys listed in the expected object are compared, each by its dumped JSON.
    for (auto it = want.begin(); it != want.end(); ++it)
        QCOMPARE(QString::fromStdString(written[it.key()].dump()),
                 QString::fromStdString(it.value().dump()));
}

void TestClashConfig::shapeErrorsThrow_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("port as text") << R"({"mixed-port": "7890"})";
    QTest::newRow("boolean as text") << R"({"ipv6": "true"})";
    QTest::newRow("mode with capital") << R"({"mode": "Rule"})";
    QTest::newRow("controller on another port") << R"({"external-controller": "127.0.0.1:9091"})";
    // Outside the tun, dns and geox-url sections a wrong shape throws. A tun that is not an object
    // also throws, so the fallback covers only malformed contents inside an object.
    QTest::newRow("tun not an object") << R"({"tun": "on"})";
    QTest::newRow("dns not an object") << R"({"dns": 5})";
    QTest::newRow("geox-url not an object") << R"({"geox-url": []})";
    QTest::newRow("group with member name as type")
        << R"({"proxy-groups": [{"name": "G", "type": "URLTest"}]})";
    QTest::newRow("group without name") << R"({"proxy-groups": [{"type": "select"}]})";
    QTest::newRow("group without type") << R"({"proxy-groups": [{"name": "G"}]})";
    QTest::newRow("group with text interval")
        << R"({"proxy-groups": [{"name": "G", "type": "select", "interval": "300"}]})";
    QTest::newRow("groups not a list") << R"({"proxy-groups": {}})";
    QTest::newRow("rule with a number") << R"({"rule": ["MATCH,DIRECT", 1]})";
    QTest::newRow("hosts with a number") << R"({"hosts": {"a.lan": 1}})";
    QTest::newRow("not an object") << R"([])";
}

void TestClashConfig::shapeErrorsThrow()
{
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(std::exception, ClashConfig::fromJson(parse(json)));
}

// The error for a bad mode names the rejected text and lists the accepted words in order.
void TestClashConfig::enumErrorNamesAcceptedTexts()
{
    try {
        ClashConfig::fromJson(parse(R"({"mode": "Rule"})"));
        QFAIL("no error");
    } catch (const ArgumentError &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("`Rule` is not one of the supported values: rule, global, direct"));
    }
    const Json group = parse(R"({"name": "G", "type": "URLTest"})");
    // A group type given as the member name "URLTest" raises UnimplementedError, a different
    // exception from the one for a bad mode.
    QVERIFY_THROWS_EXCEPTION(UnimplementedError, ProxyGroup::fromJson(group));
}

void TestClashConfig::badTunFallsBackToDefault()
{
    // The bad stack discards the whole section, the good "enable" included.
    const ClashConfig config = ClashConfig::fromJson(
        parse(R"({"mixed-port": 1234, "tun": {"enable": true, "stack": "bogus"}})"));
    QCOMPARE(config.tun, Tun{});
    QCOMPARE(config.tun.enable, false);
    QCOMPARE(config.mixedPort, 1234);
}

void TestClashConfig::safeReadersOfSections()
{
    const Json badList = parse(R"({"dns-hijack": ["any:53", 5]})");
    const Json device = parse(R"({"device": "utun"})");
    const Json geoip = parse(R"({"geoip": "https://x.invalid/g"})");
    const Json badStack = parse(R"({"stack": "bogus"})");
    // A missing section gives the default. One bad entry in dns-hijack discards the whole Tun,
    // while a partial object keeps the keys it gives and defaults the rest.
    QCOMPARE(Tun::safeFormJson(std::nullopt), Tun{});
    QCOMPARE(Tun::safeFormJson(badList), Tun{});
    QCOMPARE(Tun::safeFormJson(device).device, QStringLiteral("utun"));
    QCOMPARE(GeoXUrl::safeFormJson(std::nullopt), GeoXUrl{});
    QCOMPARE(GeoXUrl::safeFormJson(geoip).geoip, QStringLiteral("https://x.invalid/g"));
    // fromJson throws on the same bad stack that safeFormJson turns into a default, so the
    // fallback happens only in safeFormJson.
    QVERIFY_THROWS_EXCEPTION(std::exception, Tun::fromJson(badStack));
}

// LoadBalance is written as "load-balance", unset options are written as null, and reading the
// result back gives an equal group.
void TestClashConfig::proxyGroupWritesEveryKey()
{
    ProxyGroup group;
    group.name = "G";
    group.type = GroupType::LoadBalance;
    const Json json = group.toJson();
    QCOMPARE(keys(json), (QStringList{"name", "type", "proxies", "use", "interval", "lazy", "url",
                                      "timeout", "max-failed-times", "filter", "expected-filter",
                                      "exclude-type", "expected-status", "hidden", "icon"}));
    QCOMPARE(json["type"].get<std::string>(), std::string("load-balance"));
    for (const char *key : {"proxies", "interval", "expected-status", "icon"})
        QVERIFY(json[key].is_null());
    QCOMPARE(ProxyGroup::fromJson(json), group);
}

void TestClashConfig::realTun_data()
{
    QTest::addColumn<RouteMode>("routeMode");
    QTest::newRow("bypass private") << RouteMode::bypassPrivate;
    QTest::newRow("config") << RouteMode::config;
}

// For both route modes getRealTun must return a copy with auto-route forced on and the route
// addresses cleared, keeping every other field.
void TestClashConfig::realTun()
{
    QFETCH(RouteMode, routeMode);
    Tun tun;
    tun.enable = true;
    tun.device = "utun9";
    tun.stack = TunStack::system;
    tun.dnsHijack = {"tcp://any:53"};
    tun.routeAddress = {"10.0.0.0/8", "fd00::/8"};
    Tun expected = tun;
    expected.autoRoute = true;
    expected.routeAddress = {};
    QCOMPARE(tun.getRealTun(routeMode), expected);
}

// The text form is TypeName(field: value, ...). Fields use their member names, enum values are
// printed as Type.member, an absent option prints as null, lists use brackets and an empty map
// prints as {}.
void TestClashConfig::textFormUsesFieldNames()
{
    const QString text = ClashConfig{}.toString();
    QVERIFY2(text.startsWith("ClashConfig(mixedPort: 7890, socksPort: 0, port: 0"),
             qPrintable(text));
    QVERIFY(text.contains("tun: Tun(enable: false, device: Ovra, autoRoute: false, stack: "
                          "TunStack.mixed, dnsHijack: [any:53], routeAddress: [])"));
    QVERIFY(text.endsWith("globalUa: null, externalController: ExternalControllerStatus.close, "
                          "hosts: {})"));
}

QTEST_GUILESS_MAIN(TestClashConfig)
#include "tst_clash_config.moc"
