/*
 * Tests ConfigGenerator against FakeConfigCore, which hands back a fixed profile parse or throws a
 * set parse error, and records every profile id parsed, every setup request and whether the config
 * file existed when setup was asked. Each test fills SetupState and ConfigGeneratorInputs, awaits
 * generator.setupConfig through test::awaitTask, then checks the written file, the fake's records
 * and any error caught. Golden cases pair a JSON case with the expected YAML, compared byte for
 * byte. The rest cover failing scripts and script limits, write failures and their localized
 * messages, the core's refusal text, the file's permissions and what an override script is handed.
 */
#include <memory>
#include <stdexcept>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "app/config_generator.h"
#include "app/config_merge.h"
#include "app/override_script.h"
#include "core/core_controller.h"
#include "platform/atomic_file.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "support/test_support.h"

using namespace ovra;

namespace {

const QString kUserAgent = QStringLiteral("Ovra/v0.9.0+12 Platform/windows");
// Fixed inputs for every golden case, so the expected YAML files are compared against output made
// from them; kProfilesPath is also the prefix golden() looks for when it turns separators around.
const QString kProfilesPath = QStringLiteral("/home/user/.local/share/ovra/profiles");

// The core as the generator sees it: a fixed parse (or error) and a recorded setup request.
class FakeConfigCore : public ConfigCore
{
public:
    // Returned, as a copy, by every getConfig call that does not throw; a test may replace it
    // between calls, as scriptSeesRulesAndEmptyProviders does.
    Json profile = Json::object();
    // When set, getConfig throws CoreError with this text instead of returning profile.
    std::optional<QString> parseError;
    // Text that setupConfig returns: empty in every golden case, where the generator's answer must
    // be empty too, and non-empty in coreRefusalIsReturned.
    QString setupAnswer;

    // Every id passed to getConfig, in order, appended before the parse error is thrown so failed
    // parses still count.
    QStringList parsedIds;
    // One entry per setupConfig call; an empty list shows the core was never asked to load the
    // file.
    QList<SetupParams> setups;
    // Whether "config.yaml" existed when the core was asked to load it.
    QString configPath;
    // Stays false if setupConfig is never reached, so golden()'s check on it also fails when the
    // core is not asked at all.
    bool fileWrittenBeforeSetup = false;

    QCoro::Task<Json> getConfig(QString profileId) override
    {
        parsedIds.append(profileId);
        if (parseError)
            throw CoreError(parseError->toStdString());
        // A copy: QCoro moves from an lvalue given to co_return.
        co_return Json(profile);
    }

    // Runs the preload callback first and only then samples the file, so the record shows whether
    // the file was in place by the time the core was asked, after any preload.
    QCoro::Task<QString> setupConfig(SetupParams params,
                                     std::function<void()> preloadInvoke) override
    {
        if (preloadInvoke)
            preloadInvoke();
        fileWrittenBeforeSetup = QFileInfo::exists(configPath);
        setups.append(std::move(params));
        co_return QString(setupAnswer);
    }
};

// The three arguments golden() passes to setupConfig, read from one case file.
struct GeneratorCase
{
    ClashConfig patch;
    SetupState setup;
    ConfigGeneratorInputs inputs;
};

// Each missing part of the case takes a default: patch, setup and inputs become empty objects,
// appendSystemDns false and routeMode bypassPrivate; the user agent and profiles path are always
// the constants above and the config path is the test's own temporary file.
GeneratorCase readCase(const Json &json, const QString &configPath)
{
    GeneratorCase out;
    out.patch = ClashConfig::fromJson(json.value("patch", Json::object()));
    out.setup = SetupState::fromJson(json.value("setup", Json::object()));
    const Json inputs = json.value("inputs", Json::object());
    out.inputs.packageUserAgent = kUserAgent;
    out.inputs.profilesPath = kProfilesPath;
    out.inputs.configFilePath = configPath;
    out.inputs.appendSystemDns = inputs.value("appendSystemDns", false);
    out.inputs.routeMode = enumFromJson<RouteMode>(inputs.value("routeMode", "bypassPrivate"));
    return out;
}

// Returns an empty array when the file cannot be opened, so a missing file never matches non-empty
// expected content such as kOldContent.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// On an open failure QVERIFY records the failure and returns from this helper only; the calling
// test keeps running and fails on its own later checks.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Written before each failing run and compared afterwards, to show the previous file was left as
// it was.
const QByteArray kOldContent = "mixed-port: 1\n";

} // namespace

class TestConfigGenerator : public QObject
{
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void passesSelectionsAndPreloadToCore();
    void failureWritesNothing_data();
    void failureWritesNothing();
    void endlessScriptIsStopped();
    void writeFailureDoesNotAskCore();
    void writeFailureTellsWhatFailed_data();
    void writeFailureTellsWhatFailed();
    void coreRefusalIsReturned();
    void fileIsUserOnly();
    void scriptSeesRulesAndEmptyProviders();
};

// Each case under tests/data/app/generator: <name>.json holds the core's parse of the profile,
// the user's patch, the setup state and the other inputs; <name>.yaml the expected file, byte
// for byte. Run with OVRA_UPDATE_GOLDEN=1 to rewrite the expected files after a deliberate
// change, then review the difference.
void TestConfigGenerator::golden_data()
{
    // One row per .json case, in name order.
    QTest::addColumn<QString>("name");
    const QDir dir(test::dataPath(QStringLiteral("app/generator")));
    const QStringList cases = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // A floor on the case count, so an empty or misplaced data folder fails instead of passing
    // with no rows.
    QVERIFY(cases.size() >= 10);
    for (const QString &file : cases) {
        // completeBaseName drops only the last suffix: a case file a.b.json gives the row name
        // a.b, which then finds a.b.yaml below.
        const QString name = QFileInfo(file).completeBaseName();
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestConfigGenerator::golden()
{
    QFETCH(QString, name);
    const Json json = Json::parse(
        test::readData(QStringLiteral("app/generator/%1.json").arg(name)).toStdString());
    QTemporaryDir home;
    const QString configPath = home.filePath(QStringLiteral("config.yaml"));
    FakeConfigCore core;
    core.profile = json.at("profile");
    core.configPath = configPath;
    GeneratorCase input = readCase(json, configPath);

    ConfigGenerator generator(core);
    // No preload callback is given, and the params callback returns default SetupParams.
    const QString answer = test::awaitTask(generator.setupConfig(
        input.patch, input.setup, input.inputs, [] { return SetupParams{}; }));
    QCOMPARE(answer, QString());
    // The file must already be written by the time the core is asked to set it up.
    QVERIFY(core.fileWrittenBeforeSetup);
    // The profile is parsed only when the setup names one, and then exactly once.
    if (input.setup.profileId)
        QCOMPARE(core.parsedIds, QStringList{*input.setup.profileId});
    else
        QVERIFY(core.parsedIds.isEmpty());

    const QByteArray actual = readFile(configPath);
    const QString expectedPath = test::dataPath(QStringLiteral("app/generator/%1.yaml").arg(name));
    // With the variable set, the written bytes become the expected file and the test skips, so it
    // never compares the file with itself.
    if (qEnvironmentVariableIsSet("OVRA_UPDATE_GOLDEN")) {
        writeFile(expectedPath, actual);
        QSKIP("expected file rewritten");
    }
    QByteArray expected = test::readData(QStringLiteral("app/generator/%1.yaml").arg(name));
    // Provider paths are written with the platform's separators (escaped inside quotes).
    if (QDir::separator() != QLatin1Char('/')) {
        const QByteArray prefix = kProfilesPath.toUtf8();
        // Splitting and joining on the same newline leaves every line without the prefix byte for
        // byte as it was.
        QList<QByteArray> lines = expected.split('\n');
        for (QByteArray &line : lines) {
            const qsizetype at = line.indexOf(prefix);
            if (at >= 0)
                line = line.left(at) + line.mid(at).replace("/", "\\\\");
        }
        expected = lines.join('\n');
    }
    // Prints the whole written file on a mismatch so it can be read from the log next to the
    // failing comparison.
    if (actual != expected)
        qWarning().noquote() << "written:\n" << actual;
    QCOMPARE(actual, expected);
}

// The params callback must run exactly once, after the file exists, the preload callback must run,
// and the core must receive the same params the callback returned.
void TestConfigGenerator::passesSelectionsAndPreloadToCore()
{
    QTemporaryDir home;
    FakeConfigCore core;
    core.profile = {{"rule", Json::array({"MATCH,DIRECT"})}};
    ConfigGeneratorInputs inputs;
    inputs.configFilePath = home.filePath(QStringLiteral("config.yaml"));
    core.configPath = inputs.configFilePath;
    SetupState setup;
    setup.profileId = QStringLiteral("p1");

    int paramsRead = 0;
    bool preloaded = false;
    SetupParams params;
    params.selectedMap.insert(QStringLiteral("Proxy"), QStringLiteral("HK 01"));
    params.testUrl = QStringLiteral("https://www.gstatic.com/generate_204");
    ConfigGenerator generator(core);
    test::awaitTask(generator.setupConfig(
        ClashConfig{}, setup, inputs,
        [&] {
            // The inner lambda below exists because QVERIFY returns with no value on failure,
            // which cannot compile inside this lambda that returns SetupParams.
            ++paramsRead;
            // Read only once the file is in place.
            [&] { QVERIFY(QFileInfo::exists(inputs.configFilePath)); }();
            return params;
        },
        [&] { preloaded = true; }));
    QCOMPARE(paramsRead, 1);
    QVERIFY(preloaded);
    QCOMPARE(core.setups.size(), 1);
    QVERIFY(core.setups.first() == params);
}

void TestConfigGenerator::failureWritesNothing_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("parseError");
    QTest::addColumn<QString>("errorPart");

    // Each row gives a script, a parse error or neither, and a piece of text the caught error must
    // contain; script rows leave the core's parse working.
    QTest::newRow("number result")
        << "function main(c) { return 42; }" << QString() << "got number";
    QTest::newRow("list result") << "function main(c) { return [c]; }" << QString() << "got array";
    QTest::newRow("no result") << "function main(c) { }" << QString() << "got undefined";
    QTest::newRow("no main") << "const x = 1;" << QString() << "main";
    QTest::newRow("syntax error") << "function main(c) { return c" << QString() << "SyntaxError";
    QTest::newRow("thrown") << "function main(c) { throw new Error('bad override'); }" << QString()
                            << "bad override";
    QTest::newRow("rejected") << "async function main(c) { throw new Error('late'); }" << QString()
                              << "late";
    // No script here: the failure comes from the core's parse, and its text must appear in the
    // caller's error.
    QTest::newRow("core parse error") << QString() << "yaml: line 3: mapping values"
                                      << "yaml: line 3: mapping values";
}

// A failed generation leaves the previous "config.yaml" as it was and never asks the core to
// load anything.
void TestConfigGenerator::failureWritesNothing()
{
    QFETCH(QString, script);
    QFETCH(QString, parseError);
    QFETCH(QString, errorPart);

    QTemporaryDir home;
    FakeConfigCore core;
    core.profile = {{"mode", "rule"}, {"rule", Json::array({"MATCH,DIRECT"})}};
    // An empty column means the parse succeeds.
    if (!parseError.isEmpty())
        core.parseError = parseError;
    ConfigGeneratorInputs inputs;
    inputs.configFilePath = home.filePath(QStringLiteral("config.yaml"));
    writeFile(inputs.configFilePath, kOldContent);
    SetupState setup;
    setup.profileId = QStringLiteral("p1");
    // Without a script the setup keeps its default overwrite type.
    if (!script.isEmpty()) {
        setup.overwriteType = OverwriteType::script;
        setup.scriptContent = script;
    }

    ConfigGenerator generator(core);
    QString error;
    try {
        test::awaitTask(generator.setupConfig(ClashConfig{}, setup, inputs, {}));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.contains(errorPart), qPrintable(error));
    QCOMPARE(readFile(inputs.configFilePath), kOldContent);
    QVERIFY(core.setups.isEmpty());
}

// An endless loop and a runaway allocation must each be stopped by the engine's limit, come out as
// ScriptError and leave the old file in place.
void TestConfigGenerator::endlessScriptIsStopped()
{
    // 10 s of script time become 100 ms.
    test::ScopedTimeScale scale(0.01);
    QTemporaryDir home;
    FakeConfigCore core;
    core.profile = {{"rule", Json::array({"MATCH,DIRECT"})}};
    ConfigGeneratorInputs inputs;
    inputs.configFilePath = home.filePath(QStringLiteral("config.yaml"));
    writeFile(inputs.configFilePath, kOldContent);
    SetupState setup;
    setup.profileId = QStringLiteral("p1");
    setup.overwriteType = OverwriteType::script;
    setup.scriptContent = QStringLiteral("function main(c) { for (;;) {} }");

    ConfigGenerator generator(core);
    QElapsedTimer clock;
    clock.start();
    QString error;
    try {
        test::awaitTask(generator.setupConfig(ClashConfig{}, setup, inputs, {}));
    } catch (const ScriptError &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.contains(QStringLiteral("stopped")), qPrintable(error));
    // Far above the scaled 100 ms, so a slow machine passes and only a stop that never came in
    // time fails.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(readFile(inputs.configFilePath), kOldContent);
    QVERIFY(core.setups.isEmpty());

    // A script that eats memory is stopped by the memory limit, not by the host running out.
    ScriptEngine::Limits small;
    // 16 × 1024 × 1024 = 16,777,216 bytes, the u keeping the product unsigned; each pushed string
    // has at least 1,024 characters, so the array passes that size after about 16,384 pushes.
    small.memoryBytes = 16u * 1024 * 1024;
    // Only the memory limit may stop it, however slow the machine is.
    small.timeLimit = timing::Interval{std::chrono::hours(1)};
    // Same fake core; the engine passed in replaces the default limits for this generator only.
    ConfigGenerator limited(core, ScriptEngine(small));
    setup.scriptContent = QStringLiteral(
        "function main(c) { const a = []; for (;;) a.push('x'.repeat(1024) + a.length); }");
    // Cleared so the first run's message cannot satisfy the memory check.
    error.clear();
    try {
        test::awaitTask(limited.setupConfig(ClashConfig{}, setup, inputs, {}));
    } catch (const ScriptError &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.contains(QStringLiteral("memory")), qPrintable(error));
    QCOMPARE(readFile(inputs.configFilePath), kOldContent);
}

// A folder named config.yaml makes the write fail; the failure must come out as ConfigWriteError
// and the core must not be asked.
void TestConfigGenerator::writeFailureDoesNotAskCore()
{
    QTemporaryDir home;
    FakeConfigCore core;
    core.profile = {{"rule", Json::array({"MATCH,DIRECT"})}};
    ConfigGeneratorInputs inputs;
    // A folder stands where the file should go.
    inputs.configFilePath = home.filePath(QStringLiteral("config.yaml"));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("config.yaml")));
    SetupState setup;
    setup.profileId = QStringLiteral("p1");

    ConfigGenerator generator(core);
    QString error;
    try {
        test::awaitTask(generator.setupConfig(ClashConfig{}, setup, inputs, {}));
    } catch (const ConfigWriteError &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(!error.isEmpty(), "the write failure was not reported");
    QVERIFY(core.setups.isEmpty());
}

// A write failure that tells nothing is put in words in the interface language; one that tells
// its reason keeps it.
void TestConfigGenerator::writeFailureTellsWhatFailed_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("standard"); // false: a failure that is no std::exception
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("reported"); // %1: the file
    // Rows with no usable message expect the translated text for their language, %1 standing for
    // the file path; the last row's reason is kept as thrown whatever the language.
    QTest::newRow("no exception, en") << "en" << false << "" << "Cannot write %1";
    QTest::newRow("no exception, zh_CN") << "zh_CN" << false << "" << "无法写入 %1";
    QTest::newRow("empty message, ru") << "ru" << true << "" << "Не удаётся записать %1";
    QTest::newRow("reason, ja") << "ja" << true << "disk is full" << "disk is full";
}

void TestConfigGenerator::writeFailureTellsWhatFailed()
{
    QFETCH(QString, language);
    QFETCH(bool, standard);
    QFETCH(QString, thrown);
    QFETCH(QString, reported);
    // Switches the interface language until the end of the test.
    const test::ScopedLanguage scoped(language);
    QTemporaryDir home;
    FakeConfigCore core;
    core.profile = {{"rule", Json::array({"MATCH,DIRECT"})}};
    ConfigGeneratorInputs inputs;
    inputs.configFilePath = home.filePath(QStringLiteral("config.yaml"));
    SetupState setup;
    setup.profileId = QStringLiteral("p1");
    // The write stops half way with the failure.
    test::setAtomicWriteInterruptHook([standard, thrown] {
        if (!standard)
            throw 7;
        throw std::runtime_error(thrown.toStdString());
    });
    // Clears the hook on every exit from the test, including a failed check's early return, so
    // later tests write normally.
    const auto unhook = qScopeGuard([] { test::setAtomicWriteInterruptHook({}); });

    ConfigGenerator generator(core);
    QString error;
    try {
        test::awaitTask(generator.setupConfig(ClashConfig{}, setup, inputs, {}));
    } catch (const ConfigWriteError &e) {
        error = QString::fromUtf8(e.what());
    }
    // Example: Cannot write %1 becomes Cannot write followed by the temporary config path; rows
    // without %1 are compared as they stand.
    QCOMPARE(error, QString(reported).replace(QStringLiteral("%1"), inputs.configFilePath));
    QVERIFY(core.setups.isEmpty());
}

// A non-empty answer from the core is handed back as the result, not thrown.
void TestConfigGenerator::coreRefusalIsReturned()
{
    QTemporaryDir home;
    FakeConfigCore core;
    core.profile = {{"rule", Json::array({"MATCH,DIRECT"})}};
    core.setupAnswer = QStringLiteral("proxy group[0]: 'Proxy' not found");
    ConfigGeneratorInputs inputs;
    inputs.configFilePath = home.filePath(QStringLiteral("config.yaml"));
    SetupState setup;
    setup.profileId = QStringLiteral("p1");
    ConfigGenerator generator(core);
    QCOMPARE(test::awaitTask(generator.setupConfig(ClashConfig{}, setup, inputs, {})),
             core.setupAnswer);
}

// The file holds proxy passwords and subscription tokens: it is replaced whole and readable by
// the user alone, and the folders are created when missing.
void TestConfigGenerator::fileIsUserOnly()
{
    QTemporaryDir home;
    FakeConfigCore core;
    // A proxy carrying a password, the kind of content the file must keep from other users.
    core.profile = {{"proxies", Json::array({{{"name", "a"}, {"password", "secret"}}})},
                    {"rule", Json::array({"MATCH,DIRECT"})}};
    ConfigGeneratorInputs inputs;
    // The nested folders do not exist yet and must be created.
    inputs.configFilePath = home.filePath(QStringLiteral("nested/home/config.yaml"));
    SetupState setup;
    setup.profileId = QStringLiteral("p1");
    ConfigGenerator generator(core);
    // Run twice so the second run replaces an existing file; the checks below then cover the
    // replaced file.
    test::awaitTask(generator.setupConfig(ClashConfig{}, setup, inputs, {}));
    test::awaitTask(generator.setupConfig(ClashConfig{}, setup, inputs, {}));

    QFileInfo info(inputs.configFilePath);
    QVERIFY(info.exists());
    // Any group or other read or write bit fails the check; the owner's bits and execute bits are
    // masked out.
    QCOMPARE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                   QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    // Nothing but the file is left behind in its folder.
    QCOMPARE(info.dir().entryList(QDir::Files | QDir::Hidden), QStringList{"config.yaml"});
}

// What the script receives: the profile's rules under "rules", and an empty provider map when
// the profile has none; the added rules are not merged after a script.
void TestConfigGenerator::scriptSeesRulesAndEmptyProviders()
{
    FakeConfigCore core;
    core.profile = {{"mode", "rule"}, {"rule", Json::array({"MATCH,DIRECT"})}};
    ConfigGenerator generator(core);
    // The parse's rule key comes out as rules, as the dump below shows.
    Json raw = test::awaitTask(generator.getProfileConfig(QStringLiteral("p1")));
    QCOMPARE(QString::fromStdString(raw.dump()),
             QStringLiteral(R"({"mode":"rule","rules":["MATCH,DIRECT"]})"));

    // handleEvaluate runs the script directly on raw; the keys show proxy-providers added after
    // the profile's own keys.
    const Json seen = generator.handleEvaluate(
        QStringLiteral("function main(c) { return {keys: Object.keys(c), rules: c.rules}; }"), raw);
    QCOMPARE(
        QString::fromStdString(seen.dump()),
        QStringLiteral(R"({"keys":["mode","rules","proxy-providers"],"rules":["MATCH,DIRECT"]})"));

    // A parse without rules hands the script a null "rules".
    core.profile = {{"mode", "rule"}};
    raw = test::awaitTask(generator.getProfileConfig(QStringLiteral("p1")));
    QCOMPARE(QString::fromStdString(raw.dump()), QStringLiteral(R"({"mode":"rule","rules":null})"));
}

// Runs the tests on a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestConfigGenerator)
#include "tst_config_generator.moc"
