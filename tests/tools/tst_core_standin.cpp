/*
 * Drives the core executable through CorePeer and checks, for each protocol method, its answers,
 * its events and its effects on files, along with fault modes switched on by environment
 * variables. init() gives every test a fresh temporary home holding a profile and a provider file,
 * plus a fresh peer. The live localhost listener is kept across tests, and a port with no listener
 * is chosen once. cleanup() destroys the peer, which kills its core, before it removes the home
 * folder. Most tests call startInitialised() and then setupConfig before they query anything.
 * params() serialises the request fields into a JSON string.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "support/core_peer.h"

using ovra::test::CorePeer;
using ovra::test::json;

// QCOMPARE cannot print JSON values; their texts it can.
#define JSON_COMPARE(actual, expected)                                                             \
    QCOMPARE(QString::fromStdString(json(actual).dump()),                                          \
             QString::fromStdString(json(expected).dump()))

namespace {

// Parent folders are created first. QVERIFY inside this void helper returns only from the helper,
// so a failed open skips the write but does not end the caller's test.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// live points at the test's listening server and dead at a port with no listener, so connects to
// them succeed and fail. far names a host off this machine. The three groups cover a select group,
// a url-test group and a group fed by a provider.
QByteArray profile(quint16 livePort, quint16 deadPort)
{
    return QStringLiteral(R"(mode: rule
log-level: info
proxies:
  - {name: live, type: ss, server: 127.0.0.1, port: %1, cipher: aes-128-gcm, password: x}
  - {name: dead, type: trojan, server: 127.0.0.1, port: %2, password: x}
  - {name: far, type: vmess, server: node.example.net, port: 443, uuid: x}
proxy-providers:
  extra: {type: file, path: ./providers/extra.yaml}
proxy-groups:
  - {name: Proxy, type: select, proxies: [Auto, live, dead, far, DIRECT]}
  - {name: Auto, type: url-test, proxies: [dead, live]}
  - {name: Pool, type: select, use: [extra]}
rules:
  - DOMAIN-SUFFIX,example.com,Proxy
  - MATCH,Proxy
)")
        .arg(livePort)
        .arg(deadPort)
        .toUtf8();
}

// The file provider starts with two proxies; the side-load test appends a third to reach a count
// of 3.
const QByteArray kProviderTwo = "proxies:\n"
                                "  - {name: p1, type: ss, server: 127.0.0.1, port: 1}\n"
                                "  - {name: p2, type: ss, server: 127.0.0.1, port: 2}\n";

// Many answers carry their payload as JSON text inside a string. This parses that text, gives a
// discarded value for bad text, and gives null when the data is not a string.
json jsonText(const json &data)
{
    return data.is_string() ? json::parse(data.get<std::string>(), nullptr, false) : json();
}

json dataOf(const std::optional<json> &answer)
{
    return answer ? answer->value("data", json()) : json();
}

// Builds request data the way the client sends it, as an object dumped to text; {{"version", 10}}
// becomes the JSON string "{\"version\":10}".
json params(std::initializer_list<std::pair<const std::string, json>> fields)
{
    json object = json::object();
    for (const auto &[key, value] : fields)
        object[key] = value;
    return json(object.dump());
}

} // namespace

// Qt Test runs init() before each slot and cleanup() after it, and a slot ending in _data supplies
// rows to the slot of the same name.
class TestCoreStandin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsTheConfigurationAndChangesProxies();
    void getConfigReadsYaml_data();
    void getConfigReadsYaml();
    void trafficGrowsOnlyWhileListening();
    void delayTestTimesAConnectAndSendsAnEvent();
    void logEventsFollowStartAndStopLog();
    void providersAreListedAndSideLoaded();
    void deleteFileStaysBelowHome_data();
    void deleteFileStaysBelowHome();
    void answersEveryMethod();
    void shutdownAnswersAndEnds();
    void answerFaults_data();
    void answerFaults();
    void crashFaults_data();
    void crashFaults();
    void secondConnectionAndNeverConnect();

private:
    // A started, connected and initialised core with the profile in place.
    bool startInitialised(const QMap<QString, QString> &environment = {});
    QString home() const { return m_home->path(); }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<CorePeer> m_peer;
    QTcpServer m_liveProxy;
    // The port is picked once and reused, so every test's profile names the same unused port.
    quint16 m_deadPort = 0;
};

void TestCoreStandin::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_peer = std::make_unique<CorePeer>();
    // The live listener is started only the first time and keeps listening across tests, so the
    // live proxy's port is reachable in each test.
    QVERIFY(m_liveProxy.isListening() || m_liveProxy.listen(QHostAddress::LocalHost, 0));
    if (m_deadPort == 0) {
        // The server is bound and then destroyed at the end of this block, leaving a port that has
        // no listener.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        m_deadPort = closed.serverPort();
    }
    writeFile(home() + "/config.yaml", profile(m_liveProxy.serverPort(), m_deadPort));
    writeFile(home() + "/providers/extra.yaml", kProviderTwo);
}

void TestCoreStandin::cleanup()
{
    // The peer goes first so its core process is killed before its home folder is removed.
    m_peer.reset();
    m_home.reset();
}

bool TestCoreStandin::startInitialised(const QMap<QString, QString> &environment)
{
    if (!m_peer->start(environment) || !m_peer->waitConnected())
        return false;
    const json answer =
        m_peer->call("initClash", params({{"home-dir", home().toStdString()}, {"version", 10}}));
    // This succeeds only on an answer object whose data is exactly true; a timeout yields null and
    // fails.
    return answer.is_object() && answer.value("data", json()) == true;
}

void TestCoreStandin::loadsTheConfigurationAndChangesProxies()
{
    QVERIFY(startInitialised());
    JSON_COMPARE(m_peer->call("getIsInit")["data"], json(true));
    // selected-map also names a group the profile lacks. setupConfig still answers with an empty
    // string and applies the known entry, which sets Proxy to far.
    const json setup =
        m_peer->call("setupConfig", params({{"selected-map", {{"Proxy", "far"}, {"Missing", "x"}}},
                                            {"test-url", "http://127.0.0.1/generate_204"}}));
    JSON_COMPARE(setup["data"], json(""));

    json proxies = m_peer->call("getProxies")["data"];
    QVERIFY(proxies.is_object());
    JSON_COMPARE(proxies["GLOBAL"]["type"], json("Selector"));
    const json global = proxies["GLOBAL"]["all"];
    // GLOBAL lists DIRECT and REJECT, then the groups in profile order, then the profile's
    // proxies, then the provider's proxies.
    QCOMPARE(global.dump(), json::array({"DIRECT", "REJECT", "Proxy", "Auto", "Pool", "live",
                                         "dead", "far", "p1", "p2"})
                                .dump());
    JSON_COMPARE(proxies["Proxy"]["now"], json("far"));
    JSON_COMPARE(proxies["Auto"]["type"], json("URLTest"));
    JSON_COMPARE(proxies["live"]["type"], json("Shadowsocks"));
    // A group fed by a provider lists the provider's proxies, which are entries of their own.
    QCOMPARE(proxies["Pool"]["all"].dump(), json::array({"p1", "p2"}).dump());
    JSON_COMPARE(proxies["p2"]["name"], json("p2"));

    JSON_COMPARE(m_peer->call("changeProxy",
                              params({{"group-name", "Proxy"}, {"proxy-name", "live"}}))["data"],
                 json(""));
    JSON_COMPARE(m_peer->call("getProxies")["data"]["Proxy"]["now"], json("live"));
    const json unknownGroup =
        m_peer->call("changeProxy", params({{"group-name", "Nope"}, {"proxy-name", "live"}}));
    QVERIFY(unknownGroup["data"].is_string() && !unknownGroup["data"].get<std::string>().empty());
    // p1 exists but is not a member of Proxy, so it is refused just like an unknown group, and the
    // selection stays on live.
    const json unknownProxy =
        m_peer->call("changeProxy", params({{"group-name", "Proxy"}, {"proxy-name", "p1"}}));
    QVERIFY(unknownProxy["data"].is_string() && !unknownProxy["data"].get<std::string>().empty());
    JSON_COMPARE(m_peer->call("getProxies")["data"]["Proxy"]["now"], json("live"));

    // A configuration the core cannot load is refused with its reason, the old one stays.
    writeFile(home() + "/config.yaml",
              "proxy-groups:\n  - {name: G, type: select, proxies: [x]}\n");
    // The new file's only group names a proxy x that is never defined.
    const json refused = m_peer->call("setupConfig", params({{"selected-map", json::object()}}));
    QVERIFY(refused["data"].get<std::string>().find("x not found") != std::string::npos);
    // validateConfig on the same file must give the same reason text as setupConfig.
    JSON_COMPARE(m_peer->call("validateConfig", (home() + "/config.yaml").toStdString())["data"],
                 refused["data"]);
    JSON_COMPARE(m_peer->call("getProxies")["data"]["Proxy"]["now"], json("live"));
}

void TestCoreStandin::getConfigReadsYaml_data()
{
    QTest::addColumn<QByteArray>("yaml");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected"); // the JSON answer, or a part of the error text

    QTest::newRow("rules become rule, in place")
        << QByteArray("mode: rule\nrules:\n  - MATCH,DIRECT\nport: 1\n") << 0
        << R"({"mode":"rule","rule":["MATCH,DIRECT"],"port":1})";
    // Only unquoted scalars become numbers, booleans or null. '7890' stays text, ~ becomes null,
    // 0x1F is read as hex 31, and yes stays a string.
    QTest::newRow("scalar types")
        << QByteArray("a: 7890\nb: '7890'\nc: true\nd: ~\ne: 1.5\nf: 0x1F\ng: yes\nh: \"\"\n") << 0
        << R"({"a":7890,"b":"7890","c":true,"d":null,"e":1.5,"f":31,"g":"yes","h":""})";
    // The merged keys come after the map's own keys, and the map's own y: 3 wins over the merged
    // y: 2.
    QTest::newRow("anchors and merge keys")
        << QByteArray("base: &b {x: 1, y: 2}\nuse: {<<: *b, y: 3}\n") << 0
        << R"({"base":{"x":1,"y":2},"use":{"y":3,"x":1}})";
    QTest::newRow("empty file") << QByteArray("") << 0 << "{}";
    // An error answer has code -1 and a text that must contain the expected part, such as "line"
    // for a syntax error.
    QTest::newRow("not YAML") << QByteArray("a: [1, 2\nb: }") << -1 << "line";
    QTest::newRow("not a map") << QByteArray("- 1\n- 2\n") << -1 << "not a map";
}

void TestCoreStandin::getConfigReadsYaml()
{
    QFETCH(QByteArray, yaml);
    QFETCH(int, code);
    QFETCH(QString, expected);
    QVERIFY(startInitialised());
    const QString path = home() + "/profiles/1.yaml";
    writeFile(path, yaml);

    // getConfig takes the path as a plain JSON string, not wrapped by params().
    const json answer = m_peer->call("getConfig", path.toStdString());
    QCOMPARE(answer["code"].get<int>(), code);
    if (code == 0) {
        // The answer is compared as dumped text, so key order matters; ordered_json keeps the
        // order the core sent.
        QCOMPARE(QString::fromStdString(answer["data"].dump()), expected);
    } else {
        QVERIFY2(QString::fromStdString(answer["data"].get<std::string>()).contains(expected),
                 answer.dump().c_str());
    }
}

void TestCoreStandin::trafficGrowsOnlyWhileListening()
{
    QVERIFY(startInitialised());
    JSON_COMPARE(m_peer->call("setupConfig", params({{"selected-map", json::object()}}))["data"],
                 json(""));
    // The argument is the only-proxied flag. The check after stopping expects the proxied total to
    // be below the full total.
    auto total = [this](bool onlyProxied) {
        return jsonText(m_peer->call("getTotalTraffic", onlyProxied)["data"]);
    };
    QCOMPARE(total(false).dump(), R"({"up":0,"down":0})");

    JSON_COMPARE(m_peer->call("startListener")["data"], json(true));
    // Counters start to grow only after startListener; the loop polls the total until the download
    // count is positive.
    QVERIFY(QTest::qWaitFor([&] { return total(false)["down"].get<long long>() > 0; },
                            ovra::test::kWaitMs));
    QVERIFY(jsonText(m_peer->call("getTraffic", false)["data"])["up"].get<long long>() > 0);
    // Each tick opens a made-up connection and reports it.
    QVERIFY(m_peer->waitEvent("request").has_value());

    JSON_COMPARE(m_peer->call("stopListener")["data"], json(true));
    // getTraffic falls back to zero on stop, while the total keeps what was counted.
    QCOMPARE(jsonText(m_peer->call("getTraffic", false)["data"]).dump(), R"({"up":0,"down":0})");
    const json stopped = total(false);
    QVERIFY(total(true)["down"].get<long long>() < stopped["down"].get<long long>());
    // Once the listener is stopped, the total must stay unchanged across ticks.
    QTest::qWait(50); // five ticks at the test's time scale
    QCOMPARE(total(false).dump(), stopped.dump());
    // The data type of resetTraffic's answer is not checked; only its effect on the total is.
    m_peer->call("resetTraffic");
    QCOMPARE(total(false).dump(), R"({"up":0,"down":0})");
}

void TestCoreStandin::delayTestTimesAConnectAndSendsAnEvent()
{
    QVERIFY(startInitialised());
    JSON_COMPARE(m_peer->call("setupConfig", params({{"selected-map", json::object()}}))["data"],
                 json(""));
    // The answer's data is a JSON string holding name, url and value, where value is positive or
    // -1.
    auto delayOf = [this](const char *name) {
        const json answer = m_peer->call(
            "asyncTestDelay",
            params({{"proxy-name", name}, {"timeout", 5000}, {"test-url", "http://t.test/"}}));
        return jsonText(answer["data"]);
    };

    const json live = delayOf("live");
    JSON_COMPARE(live["name"], json("live"));
    JSON_COMPARE(live["url"], json("http://t.test/"));
    QVERIFY2(live["value"].get<int>() > 0, live.dump().c_str());
    const auto event = m_peer->waitEvent("delay");
    QVERIFY(event.has_value());
    // The delay event carries the same object as the answer.
    QCOMPARE(event->dump(), live.dump());

    // Nothing listens on dead's port, so its connect fails and value is -1.
    JSON_COMPARE(delayOf("dead")["value"], json(-1));
    // Servers off this machine are not dialled.
    JSON_COMPARE(delayOf("far")["value"], json(-1));
    JSON_COMPARE(delayOf("no such proxy")["value"], json(-1));
    // A group is tested through the proxy it uses; the url-test group now prefers the live one.
    QVERIFY(delayOf("Auto")["value"].get<int>() > 0);
    // dead is listed first in Auto, but testing the group switched it to live, the proxy that
    // answered.
    JSON_COMPARE(m_peer->call("getProxies")["data"]["Auto"]["now"], json("live"));
}

void TestCoreStandin::logEventsFollowStartAndStopLog()
{
    QVERIFY(startInitialised());
    // Switching Proxy to dead serves as a repeatable action that logs a line naming the proxy.
    const json change = params({{"group-name", "Proxy"}, {"proxy-name", "dead"}});
    m_peer->call("setupConfig", params({{"selected-map", json::object()}}));
    m_peer->call("changeProxy", change);
    // No log events arrive before startLog, even though changeProxy ran.
    QVERIFY(m_peer->eventsOf("log").empty());

    m_peer->call("startLog");
    m_peer->call("changeProxy", change);
    const auto line = m_peer->waitEvent("log");
    QVERIFY(line.has_value());
    JSON_COMPARE((*line)["LogLevel"], json("info"));
    QVERIFY((*line)["Payload"].get<std::string>().find("dead") != std::string::npos);

    // Lines below the configured level are held back.
    m_peer->call("updateConfig", params({{"log-level", "error"}, {"mode", "rule"}}));
    // call() returns only once the answer line has been read, so any log line the core wrote
    // before that answer has already been counted.
    const auto before = m_peer->eventsOf("log").size();
    m_peer->call("changeProxy", change);
    QCOMPARE(m_peer->eventsOf("log").size(), before);

    // The level is raised to debug before stopLog, so the last check shows that stopLog, and not
    // the level, silences the line.
    m_peer->call("updateConfig", params({{"log-level", "debug"}}));
    m_peer->call("stopLog");
    const auto stopped = m_peer->eventsOf("log").size();
    m_peer->call("changeProxy", change);
    QCOMPARE(m_peer->eventsOf("log").size(), stopped);
}

void TestCoreStandin::providersAreListedAndSideLoaded()
{
    QVERIFY(startInitialised());
    m_peer->call("setupConfig", params({{"selected-map", json::object()}}));

    const json list = jsonText(m_peer->call("getExternalProviders")["data"]);
    QVERIFY(list.is_array());
    QCOMPARE(list.size(), std::size_t(1));
    JSON_COMPARE(list[0]["name"], json("extra"));
    JSON_COMPARE(list[0]["type"], json("Proxy"));
    JSON_COMPARE(list[0]["vehicle-type"], json("File"));
    JSON_COMPARE(list[0]["count"], json(2));
    JSON_COMPARE(list[0]["isUpdating"], json(false));
    // update-at must parse as an ISO date with milliseconds.
    QVERIFY(QDateTime::fromString(QString::fromStdString(list[0]["update-at"]), Qt::ISODateWithMs)
                .isValid());

    const QByteArray three =
        kProviderTwo + "  - {name: p3, type: ss, server: 127.0.0.1, port: 3}\n";
    // data carries the provider's YAML as text. The core also writes this text over the provider
    // file, which is checked below.
    const json loaded =
        m_peer->call("sideLoadExternalProvider",
                     params({{"providerName", "extra"}, {"data", three.toStdString()}}));
    JSON_COMPARE(loaded["data"], json(""));
    // The loaded event's data is just the provider name.
    const auto event = m_peer->waitEvent("loaded");
    QVERIFY(event.has_value());
    JSON_COMPARE(*event, json("extra"));
    JSON_COMPARE(jsonText(m_peer->call("getExternalProvider", "extra")["data"])["count"], json(3));
    QCOMPARE(m_peer->call("getProxies")["data"]["Pool"]["all"].size(), std::size_t(3));
    QFile written(home() + "/providers/extra.yaml");
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), three);

    // An unknown provider gives an empty string rather than an error text.
    JSON_COMPARE(m_peer->call("getExternalProvider", "nope")["data"], json(""));
    const json unknown = m_peer->call("sideLoadExternalProvider",
                                      params({{"providerName", "nope"}, {"data", "proxies: []"}}));
    QVERIFY(!unknown["data"].get<std::string>().empty());
    // YAML that cannot be parsed is refused and leaves the count at 3.
    const json bad = m_peer->call("sideLoadExternalProvider",
                                  params({{"providerName", "extra"}, {"data", "a: [1"}}));
    QVERIFY(!bad["data"].get<std::string>().empty());
    JSON_COMPARE(jsonText(m_peer->call("getExternalProvider", "extra")["data"])["count"], json(3));
    JSON_COMPARE(m_peer->call("updateExternalProvider", "extra")["data"], json(""));
}

void TestCoreStandin::deleteFileStaysBelowHome_data()
{
    QTest::addColumn<QString>("target"); // relative to home; "<outside>" is the outside folder
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("gone"); // what must be gone afterwards ("" for nothing)
    QTest::addColumn<QString>("kept"); // what must still be there

    QTest::newRow("file inside") << "profiles/a.yaml" << false << "profiles/a.yaml"
                                 << "";
    // Deleting a folder that holds a link out removes the link, not the folder it points to.
    QTest::newRow("folder inside, with a link out")
        << "profiles/providers" << false << "profiles/providers"
        << "<outside>/keep.txt";
    // The text starts inside home but resolves to a path outside it.
    QTest::newRow("dot-dot out of home") << "profiles/../../outside/keep.txt" << true << ""
                                         << "<outside>/keep.txt";
    // The path text is under home, but the link leads outside, so the delete is refused.
    QTest::newRow("through a linked folder") << "linkdir/keep.txt" << true << ""
                                             << "<outside>/keep.txt";
    // Deleting the link itself is allowed, and outside/keep.txt must survive.
    QTest::newRow("the link itself") << "linkdir" << false << "linkdir"
                                     << "<outside>/keep.txt";
    // Home itself is refused.
    QTest::newRow("home itself") << "." << true << ""
                                 << "profiles/a.yaml";
    // A missing target is not refused, and nothing is deleted.
    QTest::newRow("missing") << "profiles/none" << false << ""
                             << "profiles/a.yaml";
}

void TestCoreStandin::deleteFileStaysBelowHome()
{
    QFETCH(QString, target);
    QFETCH(bool, refused);
    QFETCH(QString, gone);
    QFETCH(QString, kept);

    // home/{profiles/a.yaml, profiles/providers/{x.yaml, out -> outside}, linkdir -> outside}
    QTemporaryDir root;
    const QString homeDir = root.path() + "/home";
    const QString outside = root.path() + "/outside";
    writeFile(outside + "/keep.txt", "keep");
    writeFile(homeDir + "/profiles/a.yaml", "a");
    writeFile(homeDir + "/profiles/providers/x.yaml", "x");
    QVERIFY(QFile::link(outside, homeDir + "/profiles/providers/out"));
    QVERIFY(QFile::link(outside, homeDir + "/linkdir"));

    // This test uses its own home with links, so it calls initClash directly and checks only that
    // the data is true.
    QVERIFY(m_peer->start() && m_peer->waitConnected());
    JSON_COMPARE(m_peer->call("initClash", params({{"home-dir", homeDir.toStdString()}}))["data"],
                 json(true));
    const QString path = homeDir + "/" + target;
    const json answer = m_peer->call("deleteFile", path.toStdString());
    // A non-empty string is the refusal reason; an empty one means the delete was accepted.
    QCOMPARE(!answer["data"].get<std::string>().empty(), refused);

    auto resolve = [&](const QString &p) {
        // mid(9) strips the nine characters of "<outside>" and keeps the slash that follows, so
        // "<outside>/keep.txt" becomes outside + "/keep.txt".
        return p.startsWith("<outside>") ? outside + p.mid(9) : homeDir + "/" + p;
    };
    if (!gone.isEmpty()) {
        const QFileInfo info(resolve(gone));
        // exists() follows links and is false for a dangling one, so isSymLink is checked too, to
        // prove the link itself is gone.
        QVERIFY(!info.exists() && !info.isSymLink());
    }
    if (!kept.isEmpty())
        QVERIFY(QFileInfo::exists(resolve(kept)));
    // Every row, whether refused or not, must leave the outside file in place.
    QVERIFY(QFileInfo::exists(outside + "/keep.txt"));
}

void TestCoreStandin::answersEveryMethod()
{
    QVERIFY(startInitialised());
    m_peer->call("setupConfig", params({{"selected-map", json::object()}}));
    // Every method but "crash" and "shutdown", with no data at all, and the JSON type of the
    // answer's data where the client reads one.
    // clang-format off
    const std::vector<std::pair<QString, QString>> methods{
        {"message", ""}, {"initClash", "boolean"}, {"getIsInit", "boolean"},
        {"forceGc", "boolean"}, {"validateConfig", "string"}, {"updateConfig", "string"},
        {"getConfig", "string"}, {"getProxies", "object"}, {"changeProxy", "string"},
        {"getTraffic", "string"}, {"getTotalTraffic", "string"}, {"resetTraffic", ""},
        {"asyncTestDelay", "string"}, {"getConnections", "string"},
        {"closeConnections", "boolean"}, {"resetConnections", "boolean"},
        {"closeConnection", "boolean"}, {"getExternalProviders", "string"},
        {"getExternalProvider", "string"}, {"updateGeoData", "string"},
        {"updateExternalProvider", "string"}, {"sideLoadExternalProvider", "string"},
        {"startLog", ""}, {"stopLog", ""}, {"startListener", "boolean"},
        {"stopListener", "boolean"}, {"getCountryCode", "string"}, {"getMemory", "string"},
        {"setupConfig", "string"}, {"deleteFile", "string"}, {"setState", "string"},
        {"startTun", "boolean"}, {"stopTun", "boolean"}, {"getRunTime", "string"},
        {"updateDns", "string"}, {"getAndroidVpnOptions", "string"},
        {"getCurrentProfileName", "string"}};
    // clang-format on
    for (const auto &[method, type] : methods) {
        // Each method is sent with null data and must still be answered under its own method name.
        const json answer = m_peer->call(method);
        QVERIFY2(answer.is_object(), qPrintable(method));
        QCOMPARE(QString::fromStdString(answer["method"].get<std::string>()), method);
        // Prefixing the method name makes a failed comparison show which method had the wrong data
        // type.
        if (!type.isEmpty())
            QCOMPARE(method + " " + answer["data"].type_name(), method + " " + type);
    }
    // A path that is no text is a getConfig error, answered with code -1.
    JSON_COMPARE(m_peer->call("getConfig")["code"], json(-1));
    const json memory = m_peer->call("getMemory");
    bool ok = false;
    // getMemory's data is a decimal string; ok tells a real positive number apart from text
    // toLongLong could not read.
    QVERIFY(QString::fromStdString(memory["data"].get<std::string>()).toLongLong(&ok) > 0 && ok);
    // The core must still be running after every method was called with empty data.
    QCOMPARE(m_peer->process().state(), QProcess::Running);
}

void TestCoreStandin::shutdownAnswersAndEnds()
{
    QVERIFY(startInitialised());
    // shutdown answers before it exits, and the process must then end normally with code 0.
    JSON_COMPARE(m_peer->call("shutdown")["data"], json(true));
    QVERIFY(m_peer->waitFinished());
    QCOMPARE(m_peer->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_peer->process().exitCode(), 0);
}

void TestCoreStandin::answerFaults_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");

    // The value names the method the fault applies to; the delay row also carries a number after a
    // colon.
    QTest::newRow("late") << "OVRA_CORE_DELAY"
                          << "getIsInit:20000";
    QTest::newRow("dropped") << "OVRA_CORE_DROP"
                             << "getIsInit";
    QTest::newRow("wrong type") << "OVRA_CORE_WRONG_TYPE"
                                << "getIsInit";
    QTest::newRow("malformed") << "OVRA_CORE_MALFORMED"
                               << "getIsInit";
    QTest::newRow("junk first") << "OVRA_CORE_JUNK"
                                << "getIsInit";
    QTest::newRow("split") << "OVRA_CORE_SPLIT"
                           << "getIsInit";
    QTest::newRow("invalid UTF-8") << "OVRA_CORE_BAD_UTF8"
                                   << "getIsInit";
    // This row names a line-end style rather than a method.
    QTest::newRow("CR LF line ends") << "OVRA_CORE_LINE_END"
                                     << "crlf";
}

void TestCoreStandin::answerFaults()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QMap<QString, QString> environment{{variable, value}};
    // Only the split row runs at real timing; the other rows keep the peer's default scale.
    if (variable == "OVRA_CORE_SPLIT")
        environment.insert("OVRA_TIME_SCALE", "1"); // pauses long enough to see the pieces
    QVERIFY(startInitialised(environment));
    // The counters are sampled after initialisation, so only the reads and bytes of the two
    // requests below are judged.
    const int readsBefore = m_peer->reads();
    const qsizetype bytesBefore = m_peer->received().size();

    const QString faulty = m_peer->send("getIsInit");
    // A later request is answered, whatever happened to the faulty one.
    const auto next = m_peer->waitAnswer(m_peer->send("getMemory"));
    QVERIFY(next.has_value());
    const QByteArray wire = m_peer->received().mid(bytesBefore);

    if (variable == "OVRA_CORE_DELAY") {
        // The delayed answer is not there yet when getMemory's answer arrives, but it must come
        // within kWaitMs.
        QVERIFY(!m_peer->hasAnswer(faulty));
        JSON_COMPARE(dataOf(m_peer->waitAnswer(faulty)), json(true));
    } else if (variable == "OVRA_CORE_DROP" || variable == "OVRA_CORE_MALFORMED") {
        QVERIFY(!m_peer->hasAnswer(faulty));
        // Neither a dropped nor a malformed line may deliver the answer data; a malformed one
        // starts like a real answer but fails to parse.
        QVERIFY(!wire.contains(R"("data":true)"));
        if (variable == "OVRA_CORE_MALFORMED")
            QVERIFY(wire.startsWith(R"({"method":"getIsInit")"));
    } else if (variable == "OVRA_CORE_WRONG_TYPE") {
        // The answer is still filed, because its shape passes isValidResult; only the data type is
        // wrong.
        QVERIFY(dataOf(m_peer->waitAnswer(faulty)).is_string());
    } else if (variable == "OVRA_CORE_JUNK") {
        JSON_COMPARE(dataOf(m_peer->waitAnswer(faulty)), json(true));
        // Junk before the answer includes blank lines and a line with code 1, which the peer
        // skips; at least ten raw lines are expected.
        QVERIFY(m_peer->rawLines().size() >= 10);
        QVERIFY(wire.startsWith("\n   \n"));
        QVERIFY(wire.contains(R"("code":1)"));
    } else if (variable == "OVRA_CORE_SPLIT") {
        JSON_COMPARE(dataOf(m_peer->waitAnswer(faulty)), json(true));
        // The whole faulty answer plus getMemory's answer could arrive in two reads, so more than
        // two shows the answer came in pieces.
        QVERIFY2(m_peer->reads() - readsBefore > 2, "the answer came in one piece");
    } else if (variable == "OVRA_CORE_BAD_UTF8") {
        QVERIFY(!m_peer->hasAnswer(faulty));
        // A strict decoder run over every byte since initialisation must hit an error, which shows
        // the invalid UTF-8 reached the wire.
        QStringDecoder strict(QStringDecoder::Utf8);
        (void)strict.decode(wire).operator QString();
        QVERIFY(strict.hasError());
    } else if (variable == "OVRA_CORE_LINE_END") {
        JSON_COMPARE(dataOf(m_peer->waitAnswer(faulty)), json(true));
        QVERIFY(wire.endsWith("}\r\n"));
        // Both answers end in CR LF, so exactly two pairs appear, and the reader still gives one
        // line for each.
        QCOMPARE(wire.count("\r\n"), 2);
    }
}

void TestCoreStandin::crashFaults_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("answered"); // requests answered before the crash

    // An empty variable means the crash method itself is sent.
    QTest::newRow("crash method") << ""
                                  << "" << 0;
    QTest::newRow("crash on a method") << "OVRA_CORE_CRASH_ON"
                                       << "getMemory" << 0;
    // initClash is the first request and the two answered forceGc calls make three, so the
    // getMemory that follows is the request that crashes.
    QTest::newRow("crash after three requests") << "OVRA_CORE_CRASH_AFTER"
                                                << "3" << 2;
}

void TestCoreStandin::crashFaults()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(int, answered);
    QMap<QString, QString> environment;
    if (!variable.isEmpty())
        environment.insert(variable, value);
    QVERIFY(startInitialised(environment)); // initClash is the first request

    for (int i = 0; i < answered; ++i)
        QVERIFY(m_peer->waitAnswer(m_peer->send("forceGc")).has_value());
    // The fault rows send getMemory, the method the crash-on row names; the plain row calls crash.
    const QString last = m_peer->send(variable.isEmpty() ? "crash" : "getMemory");
    QVERIFY(m_peer->waitFinished());
    // A crash, unlike shutdown, must end with CrashExit and leave the last request unanswered.
    QCOMPARE(m_peer->process().exitStatus(), QProcess::CrashExit);
    QVERIFY(!m_peer->hasAnswer(last));
}

void TestCoreStandin::secondConnectionAndNeverConnect()
{
    // The core opens a second connection, and CorePeer makes the newest connection the target of
    // send.
    QVERIFY(startInitialised({{"OVRA_CORE_SECOND_CONNECTION", "100"}}));
    QVERIFY(QTest::qWaitFor([&] { return m_peer->connections() == 2; }, ovra::test::kWaitMs));
    // The second connection is served like the first, and gets the events.
    JSON_COMPARE(m_peer->call("getIsInit")["data"], json(true));
    m_peer->call("startLog");
    // The log event is expected from this updateConfig, which comes after startLog.
    m_peer->call("updateConfig", params({{"log-level", "info"}}));
    QVERIFY(m_peer->waitEvent("log").has_value());

    // A second peer has its own listener; the core it starts must never connect and must still be
    // running after the short wait.
    CorePeer silent;
    QVERIFY(silent.start({{"OVRA_CORE_NEVER_CONNECT", "1"}}));
    // The short wait keeps this expected failure well below the full kWaitMs.
    QVERIFY(!silent.waitConnected(200));
    QCOMPARE(silent.process().state(), QProcess::Running);
}

// Registers the test class with the folder's shared executable instead of defining main().
QTEST_GUILESS_MAIN(TestCoreStandin)
#include "tst_core_standin.moc"
