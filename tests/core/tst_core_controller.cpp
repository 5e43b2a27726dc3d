/*
 * Tests `CoreController` against a `ScriptedCore` posing as the helper, reached through a
 * `CoreService`. The tests cover the fallback each call returns when the core is silent or not
 * connected, how answers decode or fail, building proxy groups, and the files that init,
 * validation and getConfig touch. `Fixture` builds events, service and controller in member order.
 * `connect` must run before any call that should reach the core. `operations` maps each call name
 * to a task that yields its result as text, so data rows can name any call.
 */
#include <functional>
#include <map>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/core_controller.h"
#include "core/support/await_task.h"
#include "core/support/scripted_core.h"
#include "support/test_support.h"

using namespace ovra;
using ovra::test::await;
using ovra::test::failureOf;
using ovra::test::ScopedTimeScale;
using ovra::test::ScriptedCore;

namespace {

QString assetsDir()
{
    return ovra::test::dataPath(QStringLiteral("../../assets"));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as "<missing>" instead of empty bytes, so it never equals an empty
    // expected file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent directories are created first. A failed open records the failure but only returns
    // from this helper.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// "GLOBAL[a,b] Proxy[x]": each group with its members.
QString groupsText(const QList<Group> &groups)
{
    // An empty list gives an empty string, and a group with no members shows as "Name[]".
    QStringList parts;
    for (const Group &group : groups) {
        QStringList members;
        for (const Proxy &proxy : group.all)
            members << proxy.name;
        parts << group.name + u'[' + members.join(u',') + u']';
    }
    return parts.join(u' ');
}

struct Fixture
{
    // Members are built in declaration order: home, events, service, then controller. `core` is
    // also ready before the body runs.
    Fixture()
        : service(events)
        , controller(service, std::make_shared<HomeDirCorePaths>(home.path()))
    {
        service.setHelperService(core);
        controller.setAssetsDir(assetsDir());
        // Never let a test end the process: record what would have ended it.
        previousFatal = setCoreFatalHandler([this](const QString &reason) { fatal << reason; });
    }
    ~Fixture() { setCoreFatalHandler(previousFatal); }

    bool connect()
    {
        // Returns false if the service does not report completion within 5 seconds after preload.
        await(controller.preload());
        return QTest::qWaitFor([&] { return service.isCompleted(); }, 5000);
    }

    Json lastData() const
    {
        // Data of the newest request, or null when the core received none.
        return core->requests.isEmpty() ? Json() : core->requests.last().value("data", Json());
    }

    QTemporaryDir home;
    CoreEventManager events;
    CoreService service;
    CoreController controller;
    std::shared_ptr<ScriptedCore> core = std::make_shared<ScriptedCore>();
    QStringList fatal;
    CoreFatalHandler previousFatal;
};

using Operation = std::function<QCoro::Task<QString>(CoreController &)>;

// Adapts a bool result to "true" or "false" for the text comparisons.
QCoro::Task<QString> boolText(QCoro::Task<bool> task)
{
    co_return (co_await std::move(task)) ? QStringLiteral("true") : QStringLiteral("false");
}

QCoro::Task<QString> trafficText(QCoro::Task<Traffic> task)
{
    const Traffic traffic = co_await std::move(task);
    co_return QStringLiteral("%1/%2").arg(traffic.up).arg(traffic.down);
}

// Every operation that waits for an answer, its result as text.
const std::map<QString, Operation> &operations()
{
    // The map is built once. Each entry starts its call with fixed arguments whenever it is
    // invoked on the given controller.
    static const std::map<QString, Operation> ops{
        {"isInit", [](CoreController &c) { return boolText(c.isInit()); }},
        {"startListener", [](CoreController &c) { return boolText(c.startListener()); }},
        {"stopListener", [](CoreController &c) { return boolText(c.stopListener()); }},
        {"updateConfig", [](CoreController &c) { return c.updateConfig(UpdateParams{}); }},
        {"setupConfig", [](CoreController &c) { return c.setupConfig(SetupParams{}); }},
        {"changeProxy",
         [](CoreController &c) {
             return c.changeProxy(ChangeProxyParams{"G", "p"});
         }},
        {"deleteFile", [](CoreController &c) { return c.deleteFile(QStringLiteral("/x")); }},
        {"updateExternalProvider",
         [](CoreController &c) { return c.updateExternalProvider(QStringLiteral("extra")); }},
        {"sideLoadExternalProvider",
         [](CoreController &c) {
             return c.sideLoadExternalProvider(QStringLiteral("extra"), QStringLiteral("a"));
         }},
        {"validateConfigFromBytes",
         [](CoreController &c) { return c.validateConfigFromBytes("mode: rule\n"); }},
        {"getTraffic", [](CoreController &c) { return trafficText(c.getTraffic(false)); }},
        {"getTotalTraffic", [](CoreController &c) { return trafficText(c.getTotalTraffic(true)); }},
        {"getMemory",
         [](CoreController &c) -> QCoro::Task<QString> {
             co_return QString::number(co_await c.getMemory());
         }},
        {"getDelay",
         [](CoreController &c) -> QCoro::Task<QString> {
             co_return (co_await c.getDelay(QStringLiteral("u"), QStringLiteral("p"))).toString();
         }},
        {"getConfig",
         [](CoreController &c) -> QCoro::Task<QString> {
             co_return QString::fromStdString((co_await c.getConfig(QStringLiteral("p1"))).dump());
         }},
        {"getProxiesGroups",
         [](CoreController &c) -> QCoro::Task<QString> {
             // Empty filters and no sorting, so groups come out in the order `buildGroups`
             // produces.
             co_return groupsText(co_await c.getProxiesGroups({}, {}, {}, ProxiesSortType::none));
         }},
        {"getExternalProviders",
         [](CoreController &c) -> QCoro::Task<QString> {
             co_return QString::number((co_await c.getExternalProviders()).size());
         }},
        {"getExternalProvider",
         [](CoreController &c) -> QCoro::Task<QString> {
             const auto provider = co_await c.getExternalProvider(QStringLiteral("extra"));
             co_return provider ? provider->name : QStringLiteral("none");
         }},
    };
    return ops;
}

} // namespace

class TestCoreController : public QObject
{
    Q_OBJECT

private slots:
    void neutralDefaults_data();
    void neutralDefaults();
    void decodesAnswers_data();
    void decodesAnswers();
    void buildsGroups_data();
    void buildsGroups();
    void delayTestsSendTheCoresOwnLimit();
    void setupConfigCallsPreloadOnceBeforeTheRequest();
    void initCopiesOnlyMissingGeodata();
    void initWithAllGeodataPresentLoadsNoAsset();
    void aMissingGeodataAssetEndsTheProgram();
    void validateConfigFromBytesDeletesItsFile();
    void getConfigAsksForTheProfileFile();
};

void TestCoreController::neutralDefaults_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("expected");

    // For calls that return error text, the expected text is the core method's name plus one of
    // these suffixes. `validateConfigFromBytes` reports under "validateConfig".
    const QString late = QStringLiteral(": the core did not answer in time");
    const QString absent = QStringLiteral(": the core is not connected");
    const QList<std::pair<QString, QString>> rows{
        {"isInit", "false"},
        {"startListener", "false"},
        {"stopListener", "false"},
        {"getTraffic", "0/0"},
        {"getTotalTraffic", "0/0"},
        {"getMemory", "0"},
        {"getDelay", "Delay(name: p, url: u, value: -1)"},
        {"getConfig", "{}"},
        {"getProxiesGroups", ""},
        {"getExternalProviders", "0"},
        {"getExternalProvider", "none"},
    };
    // Each call gets two rows: connected to a core that never answers, which times out, and not
    // connected at all.
    for (const auto &[op, expected] : rows) {
        QTest::addRow("%s, silent", qPrintable(op)) << op << true << expected;
        QTest::addRow("%s, not connected", qPrintable(op)) << op << false << expected;
    }
    // An error text never says success without an answer.
    const QList<std::pair<QString, QString>> errorTexts{
        {"updateConfig", "updateConfig"},
        {"setupConfig", "setupConfig"},
        {"changeProxy", "changeProxy"},
        {"deleteFile", "deleteFile"},
        {"updateExternalProvider", "updateExternalProvider"},
        {"sideLoadExternalProvider", "sideLoadExternalProvider"},
        {"validateConfigFromBytes", "validateConfig"},
    };
    for (const auto &[op, method] : errorTexts) {
        QTest::addRow("%s, silent", qPrintable(op)) << op << true << method + late;
        QTest::addRow("%s, not connected", qPrintable(op)) << op << false << method + absent;
    }
}

void TestCoreController::neutralDefaults()
{
    QFETCH(QString, operation);
    QFETCH(bool, connected);
    QFETCH(QString, expected);

    Fixture f;
    if (connected) {
        // The function never yields data, so every request is recorded but none is answered.
        f.core->answerWith([](const Json &) { return std::nullopt; });
        QVERIFY(f.connect());
    }
    // Declared after connecting, so only the call's time-out is scaled, not the preload.
    const ScopedTimeScale fast(0.001);
    QCOMPARE(await(operations().at(operation)(f.controller)), expected);
    // A silent core still records the request; without a connection nothing is sent.
    QCOMPARE(f.core->requests.isEmpty(), !connected);
}

void TestCoreController::decodesAnswers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("answer"); // JSON of the answer's data
    QTest::addColumn<int>("code");
    // The answer column is JSON for the reply's data. Most calls get a JSON string whose contents
    // are decoded a second time, and an empty string gives the default result.
    QTest::addColumn<QString>("expected"); // "!" then the failure's start when it must fail

    QTest::newRow("traffic none") << "getTraffic"
                                  << "getTraffic" << QByteArray(R"("")") << 0 << "0/0";
    QTest::newRow("traffic") << "getTraffic"
                             << "getTraffic" << QByteArray(R"("{\"up\":10,\"down\":2048}")") << 0
                             << "10/2048";
    QTest::newRow("traffic not json")
        << "getTraffic"
        << "getTraffic" << QByteArray(R"("up 1")") << 0 << "!JSON syntax error";
    QTest::newRow("traffic not an object")
        << "getTotalTraffic"
        << "getTotalTraffic" << QByteArray(R"("[1]")") << 0 << "!Type error: expected object";
    QTest::newRow("memory none") << "getMemory"
                                 << "getMemory" << QByteArray(R"("")") << 0 << "0";
    QTest::newRow("memory") << "getMemory"
                            << "getMemory" << QByteArray(R"("73400320")") << 0 << "73400320";
    QTest::newRow("memory not a number") << "getMemory"
                                         << "getMemory" << QByteArray(R"("12a")") << 0
                                         << "!the core's memory is not a decimal integer";
    // The value 88.6 shows as 88, so the fractional part is dropped.
    QTest::newRow("delay") << "getDelay"
                           << "asyncTestDelay"
                           << QByteArray(R"("{\"name\":\"p\",\"url\":\"u\",\"value\":88.6}")") << 0
                           << "Delay(name: p, url: u, value: 88)";
    QTest::newRow("delay that does not read")
        << "getDelay"
        << "asyncTestDelay" << QByteArray(R"("{\"url\":\"u\"}")") << 0 << "!Type error at \"name\"";
    QTest::newRow("providers none") << "getExternalProviders"
                                    << "getExternalProviders" << QByteArray(R"("")") << 0 << "0";
    QTest::newRow("providers")
        << "getExternalProviders"
        << "getExternalProviders"
        << QByteArray(
               R"("[{\"name\":\"a\",\"type\":\"Proxy\",\"count\":1,\"vehicle-type\":\"File\",\"update-at\":\"2024-05-01T10:00:00Z\"},{\"name\":\"b\",\"type\":\"Rule\",\"count\":0,\"vehicle-type\":\"HTTP\",\"update-at\":\"2024-05-01T10:00:00Z\"}]")")
        << 0 << "2";
    QTest::newRow("providers that do not read")
        << "getExternalProviders"
        << "getExternalProviders" << QByteArray(R"("[{\"name\":1}]")") << 0
        << "!Type error at \"[0].name\"";
    QTest::newRow("provider none") << "getExternalProvider"
                                   << "getExternalProvider" << QByteArray(R"("")") << 0 << "none";
    QTest::newRow("provider")
        << "getExternalProvider"
        << "getExternalProvider"
        << QByteArray(
               R"("{\"name\":\"extra\",\"type\":\"Proxy\",\"count\":3,\"vehicle-type\":\"File\",\"update-at\":\"2024-05-01T10:00:00Z\"}")")
        << 0 << "extra";
    QTest::newRow("config") << "getConfig"
                            << "getConfig" << QByteArray(R"({"mode":"rule"})") << 0
                            << R"({"mode":"rule"})";
    // Code -1 makes `getConfig` fail with the core's text as the message.
    QTest::newRow("config error") << "getConfig"
                                  << "getConfig" << QByteArray(R"("yaml: line 3: bad indent")")
                                  << -1 << "!yaml: line 3: bad indent";
    // Calls that return text pass the core's string through unchanged.
    QTest::newRow("core's error text") << "changeProxy"
                                       << "changeProxy" << QByteArray(R"("no proxy p in group G")")
                                       << 0 << "no proxy p in group G";
    QTest::newRow("success text") << "deleteFile"
                                  << "deleteFile" << QByteArray(R"("")") << 0 << "";
    // `isInit` asks the core's "getIsInit" method, whose data is a bare boolean rather than a
    // string.
    QTest::newRow("bool") << "isInit"
                          << "getIsInit" << QByteArray("true") << 0 << "true";
}

void TestCoreController::decodesAnswers()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QByteArray, answer);
    QFETCH(int, code);
    QFETCH(QString, expected);

    Fixture f;
    f.core->answer(method, Json::parse(answer.toStdString()), code);
    QVERIFY(f.connect());
    // For '!' rows, `failureOf` turns the thrown exception into its message, which must start with
    // the rest of the expected text.
    if (expected.startsWith(u'!')) {
        const QString failure = failureOf(operations().at(operation)(f.controller));
        QVERIFY2(failure.startsWith(expected.mid(1)), qPrintable(failure));
    } else {
        QCOMPARE(await(operations().at(operation)(f.controller)), expected);
    }
}

void TestCoreController::buildsGroups_data()
{
    QTest::addColumn<QByteArray>("proxies");
    QTest::addColumn<QString>("expected"); // "!" when it must fail

    QTest::newRow("empty") << QByteArray("{}") << "";
    // GLOBAL comes first, then the groups in GLOBAL's member order (Proxy, Auto). Plain proxies a
    // and b get no group of their own, and names with no entry ("gone", "nowhere") drop out of
    // member lists.
    QTest::newRow("global first, plain proxies and unknown names left out")
        << QByteArray(R"({
        "a": {"name":"a","type":"Shadowsocks"},
        "b": {"name":"b","type":"Trojan"},
        "Auto": {"name":"Auto","type":"URLTest","all":["b","a"]},
        "Proxy": {"name":"Proxy","type":"Selector","all":["Auto","a","gone","b"]},
        "GLOBAL": {"name":"GLOBAL","type":"Selector","all":["Proxy","a","nowhere","Auto"]}})")
        << "GLOBAL[Proxy,a,Auto] Proxy[Auto,a,b] Auto[b,a]";
    // GLOBAL may be any group type. A group without an "all" list gets no members instead of
    // failing.
    QTest::newRow("global of any group type, group without list")
        << QByteArray(R"({"GLOBAL":{"name":"GLOBAL","type":"Fallback","all":["Empty"]},
                         "Empty":{"name":"Empty","type":"LoadBalance"}})")
        << "GLOBAL[Empty] Empty[]";
    // The '!' rows fail on a missing GLOBAL, a GLOBAL without a list, a GLOBAL that is not a group
    // type, and a member whose entry has no name.
    QTest::newRow("no GLOBAL") << QByteArray(R"({"a":{"name":"a","type":"Direct"}})") << "!";
    QTest::newRow("GLOBAL without list")
        << QByteArray(R"({"GLOBAL":{"name":"GLOBAL","type":"Selector"}})") << "!";
    QTest::newRow("GLOBAL that is no group")
        << QByteArray(R"({"GLOBAL":{"name":"GLOBAL","type":"Direct","all":[]}})") << "!";
    QTest::newRow("member that does not read")
        << QByteArray(R"({"GLOBAL":{"name":"GLOBAL","type":"Selector","all":["x"]},
                         "x":{"type":"Trojan"}})")
        << "!";
}

void TestCoreController::buildsGroups()
{
    QFETCH(QByteArray, proxies);
    QFETCH(QString, expected);
    // A successful build is only allowed for rows not marked '!', and a thrown `std::exception` is
    // only allowed for rows marked '!'.
    try {
        const QList<Group> groups =
            buildGroups(Json::parse(proxies.toStdString()), {}, {}, {}, ProxiesSortType::none);
        QVERIFY(!expected.startsWith(u'!'));
        QCOMPARE(groupsText(groups), expected);
    } catch (const std::exception &e) {
        QVERIFY2(expected.startsWith(u'!'), e.what());
    }
}

void TestCoreController::delayTestsSendTheCoresOwnLimit()
{
    Fixture f;
    // The silenced delay request times out, so the result keeps the name and URL with value -1.
    f.core->silence("asyncTestDelay");
    QVERIFY(f.connect());
    const ScopedTimeScale fast(0.01); // the 6 s call time-out becomes 60 ms
    const Delay delay = await(f.controller.getDelay(QStringLiteral("https://t/204"), "live"));
    QCOMPARE(delay, (Delay{"live", "https://t/204", -1}));
    // The request data is itself a JSON string. Its "timeout" is 5000 whatever the time scale,
    // below the call's own 6 s wait.
    const Json sent = Json::parse(f.lastData().get<std::string>());
    QCOMPARE(QString::fromStdString(sent.dump()),
             QStringLiteral(
                 "{\"proxy-name\":\"live\",\"timeout\":5000,\"test-url\":\"https://t/204\"}"));
}

void TestCoreController::setupConfigCallsPreloadOnceBeforeTheRequest()
{
    Fixture f;
    f.core->answer("setupConfig", "");
    QVERIFY(f.connect());
    SetupParams params;
    params.selectedMap.insert(QStringLiteral("Proxy"), QStringLiteral("live"));
    params.testUrl = QStringLiteral("u");
    int calls = 0;
    qsizetype requestsAtCall = -1;
    // The callback notes how many requests had reached the core when it ran. Zero means it ran
    // before the setupConfig request was sent.
    const QString answer = await(f.controller.setupConfig(params, [&] {
        ++calls;
        requestsAtCall = f.core->requests.size();
    }));
    QCOMPARE(answer, QString());
    QCOMPARE(calls, 1);
    QCOMPARE(requestsAtCall, 0);
    // Only the set fields appear in the sent body, written as one JSON string.
    QCOMPARE(QString::fromStdString(f.lastData().get<std::string>()),
             QStringLiteral(R"({"selected-map":{"Proxy":"live"},"test-url":"u"})"));

    // A core that never answers: the callback still runs once.
    f.core->silence("setupConfig");
    // With the core silent the call times out quickly, yet the callback must still run exactly
    // once.
    const ScopedTimeScale fast(0.001);
    calls = 0;
    await(f.controller.setupConfig(params, [&] { ++calls; }));
    QCOMPARE(calls, 1);
}

void TestCoreController::initCopiesOnlyMissingGeodata()
{
    Fixture f;
    f.core->answer("initClash", true);
    // A home that does not exist yet. `setPaths` replaces the fixture's paths, and `writeFile`
    // creates the directories.
    const QString home = f.home.filePath(QStringLiteral("nested/home"));
    f.controller.setPaths(std::make_shared<HomeDirCorePaths>(home));
    // A geodata file already in home must be kept. Only the three missing ones are copied from the
    // assets' data folder.
    writeFile(QDir(home).filePath("GEOIP.dat"), "mine");
    QVERIFY(f.connect());

    QVERIFY(await(f.controller.init(10)));
    QCOMPARE(f.fatal, QStringList{});
    QCOMPARE(readFile(QDir(home).filePath("GEOIP.dat")), QByteArray("mine"));
    for (const QString name : {"GEOIP.metadb", "GEOSITE.dat", "ASN.mmdb"})
        QCOMPARE(readFile(QDir(home).filePath(name)),
                 readFile(QDir(assetsDir()).filePath("data/" + name)));
    const Json sent = Json::parse(f.lastData().get<std::string>());
    // Init sends the home directory and the version it was given.
    QCOMPARE(QString::fromStdString(sent.at("home-dir").get<std::string>()), home);
    QCOMPARE(sent.at("version").get<int>(), 10);
}

void TestCoreController::initWithAllGeodataPresentLoadsNoAsset()
{
    Fixture f;
    f.core->answer("initClash", true);
    // An assets directory that does not exist proves no asset is read when every geodata file is
    // present.
    f.controller.setAssetsDir(f.home.filePath(QStringLiteral("no-assets")));
    for (const QString &name : CoreController::geodataFiles())
        writeFile(f.home.filePath(name), "present");
    QVERIFY(f.connect());
    QVERIFY(await(f.controller.init(10)));
    QCOMPARE(f.fatal, QStringList{});
}

void TestCoreController::aMissingGeodataAssetEndsTheProgram()
{
    Fixture f;
    // With no assets and no geodata, init throws and the fatal handler runs once, naming
    // GEOIP.metadb. Init sends no request to the core.
    f.controller.setAssetsDir(f.home.filePath(QStringLiteral("no-assets")));
    QVERIFY(f.connect());
    QVERIFY(!failureOf(f.controller.init(10)).isEmpty());
    QCOMPARE(f.fatal.size(), 1);
    QVERIFY2(f.fatal.first().contains(QStringLiteral("GEOIP.metadb")), qPrintable(f.fatal.first()));
    QVERIFY(f.core->requests.isEmpty());
}

void TestCoreController::validateConfigFromBytesDeletesItsFile()
{
    Fixture f;
    QString path;
    QByteArray seen;
    // The file is read inside the handler, while the controller is still waiting for the answer
    // and the file exists.
    f.core->answerWith([&](const Json &request) -> std::optional<Json> {
        path = QString::fromStdString(request.at("data").get<std::string>());
        seen = readFile(path);
        return Json("proxy-groups: unknown proxy x");
    });
    QVERIFY(f.connect());
    QCOMPARE(await(f.controller.validateConfigFromBytes("mode: rule\n")),
             QStringLiteral("proxy-groups: unknown proxy x"));
    QCOMPARE(seen, QByteArray("mode: rule\n"));
    // The temporary file lives under home's temp folder with a "validate" prefix and a ".yaml"
    // suffix, and is gone once the answer arrives.
    QVERIFY(path.startsWith(f.home.filePath(QStringLiteral("temp/validate"))));
    QVERIFY(path.endsWith(QStringLiteral(".yaml")));
    QVERIFY(!QFile::exists(path));
}

void TestCoreController::getConfigAsksForTheProfileFile()
{
    Fixture f;
    f.core->answer("getConfig", Json::object());
    QVERIFY(f.connect());
    QCOMPARE(QString::fromStdString(await(f.controller.getConfig(QStringLiteral("p1"))).dump()),
             QStringLiteral("{}"));
    // `getConfig` sends the profile path home/profiles/<id>.yaml as its data.
    QCOMPARE(QString::fromStdString(f.lastData().get<std::string>()),
             f.home.filePath(QStringLiteral("profiles/p1.yaml")));
}

QTEST_GUILESS_MAIN(TestCoreController)
#include "tst_core_controller.moc"
