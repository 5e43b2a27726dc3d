/*
 * Runs small scripts through ScriptEngine::evaluate and checks the outcome it returns: either a
 * value rendered as JSON text through dump(), or an error string compared by its start or in full.
 * Every evaluation builds a fresh engine, sometimes with Limits whose timeLimit or memoryBytes is
 * lowered, so no state carries from one script to the next. Data-driven slots pair a _data
 * function that adds rows with a body that fetches the columns by name, so the names and types
 * must match between the two. The cases cover results, thrown and rejected values, the time,
 * memory and stack limits, missing globals and promise settling.
 */
#include <QTest>

#include "common/script_engine.h"

using ovra::ScriptEngine;
using namespace std::chrono_literals;

class TestScriptEngine : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs each _data slot before the slot of the same name, and then runs that slot once
    // per row.
    void returnsTheValueAsJson_data();
    void returnsTheValueAsJson();
    void reportsEngineErrors_data();
    void reportsEngineErrors();
    void endlessLoopStopsAtTheTimeLimit_data();
    void endlessLoopStopsAtTheTimeLimit();
    void runawayAllocationStopsAtTheMemoryLimit();
    void deepRecursionStopsAtTheStackLimit();
    void memoryRunsOutWhileTheErrorIsBuilt();
    void noStdOrOsModules();
    void promisesAreSettled();
    void undefinedHasNoValue();
};

void TestScriptEngine::returnsTheValueAsJson_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("json");
    QTest::newRow("number") << "1 + 2" << "3";
    // The expected text keeps b before a, so converting to JSON must keep keys in insertion order
    // and not sort them.
    QTest::newRow("object keeps key order")
        << "({ b: 1, a: [true, null, 'x'] })" << R"({"b":1,"a":[true,null,"x"]})";
    // The script defines main and calls it itself, so the expected result is the last expression's
    // value: the changed argument, with the hyphenated key kept as it was.
    QTest::newRow("main called with a literal")
        << "      function main(c) { c.mode = 'global'; return c; }\n      main({\"mode\":\"rule\","
           "\"proxy-providers\":{}})\n    "
        << R"({"mode":"global","proxy-providers":{}})";
}

void TestScriptEngine::returnsTheValueAsJson()
{
    QFETCH(QString, script);
    QFETCH(QString, json);
    // A temporary engine is enough because evaluate is called only once. The outcome carries ok(),
    // the error text and an optional value.
    const auto outcome = ScriptEngine().evaluate(script.toStdString());
    // The error is passed as the failure message, so a failing row shows the engine's own text.
    QVERIFY2(outcome.ok(), outcome.error.c_str());
    QVERIFY(outcome.value.has_value());
    QCOMPARE(QString::fromStdString(outcome.value->dump()), json);
}

void TestScriptEngine::reportsEngineErrors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("errorStart");
    QTest::newRow("syntax") << "function (" << "SyntaxError";
    QTest::newRow("thrown error") << "throw new Error('boom')" << "Error: boom";
    QTest::newRow("thrown text") << "throw 'plain'" << "plain";
    // The script calls main without defining it, and the expected ReferenceError shows that no
    // main is supplied for it.
    QTest::newRow("missing main") << "main({})" << "ReferenceError";
    // The object refers to itself, so it cannot become JSON. The expected TypeError shows that the
    // cycle is reported as an error.
    QTest::newRow("cyclic result") << "var a = {}; a.a = a; a" << "TypeError";
    // When turning the thrown value into text throws again, the error is expected to be a fixed
    // message rather than the second exception.
    QTest::newRow("thrown value whose toString throws")
        << "throw { toString() { throw new Error('no'); } }"
        << "the script threw a value that cannot be shown as text";
    QTest::newRow("error whose name throws")
        << "var e = new Error('x'); Object.defineProperty(e, 'name', { get() { throw 1; } });"
           " throw e"
        << "the script threw a value that cannot be shown as text";
    QTest::newRow("rejection whose toString throws")
        << "Promise.reject({ toString() { throw 1; } })"
        << "the script threw a value that cannot be shown as text";
    // An empty rejection reason still gives non-empty error text: the fixed message about a
    // rejected promise.
    QTest::newRow("rejection with empty text") << "Promise.reject('')"
                                              << "the script's promise was rejected";
}

void TestScriptEngine::reportsEngineErrors()
{
    QFETCH(QString, script);
    QFETCH(QString, errorStart);
    const auto outcome = ScriptEngine().evaluate(script.toStdString());
    QVERIFY(!outcome.ok());
    // Only the prefix is compared, because messages such as SyntaxError carry further detail after
    // it.
    QVERIFY2(QString::fromStdString(outcome.error).startsWith(errorStart), outcome.error.c_str());
}

void TestScriptEngine::endlessLoopStopsAtTheTimeLimit_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("loop") << "for (;;) {}";
    // Backtracking that would take hours.
    QTest::newRow("regular expression") << "/(a*)*b/.test('a'.repeat(40))";
    // The try would catch an ordinary exception and the script would return 'caught'. The expected
    // timeout message therefore means the stop cannot be caught by the script.
    QTest::newRow("regular expression in a catch")
        << "try { 'a'.repeat(40).replace(/(a|a)*b/g, '') } catch (e) {} 'caught'";
    // The script's own body ends at once; the endless loop runs while the engine turns the thrown
    // value into text, so the limit must cover that step too.
    QTest::newRow("toString of the thrown value") << "throw { toString() { for (;;) {} } }";
}

void TestScriptEngine::endlessLoopStopsAtTheTimeLimit()
{
    QFETCH(QString, script);
    ScriptEngine::Limits limits;
    // The expected message is built from limits.timeLimit.ms() rather than a literal, so it
    // follows whatever ms() reports for this interval.
    limits.timeLimit = ovra::timing::Interval{200ms};
    const auto outcome = ScriptEngine(limits).evaluate(script.toStdString());
    QCOMPARE(QString::fromStdString(outcome.error),
             QStringLiteral("the script was stopped after running longer than %1 ms")
                 .arg(limits.timeLimit.ms()));
}

void TestScriptEngine::runawayAllocationStopsAtTheMemoryLimit()
{
    ScriptEngine::Limits limits;
    // The 16 in the expected message below must change together with this value. Each push adds a
    // string of over 1,024 characters, so the array grows until the limit stops it.
    limits.memoryBytes = 16u * 1024 * 1024;
    const auto outcome =
        ScriptEngine(limits).evaluate("var a = []; for (;;) a.push('x'.repeat(1024) + a.length);");
    QCOMPARE(QString::fromStdString(outcome.error),
             QStringLiteral("the script was stopped after using more than 16 MiB of memory"));
}

void TestScriptEngine::deepRecursionStopsAtTheStackLimit()
{
    // f never returns, so only the stack limit can end the recursion. The message only has to
    // mention the stack.
    const auto outcome = ScriptEngine().evaluate("function f(n) { return f(n + 1) + 1; } f(0)");
    QVERIFY(!outcome.ok());
    QVERIFY2(QString::fromStdString(outcome.error).contains("stack"), outcome.error.c_str());
}

void TestScriptEngine::memoryRunsOutWhileTheErrorIsBuilt()
{
    // Deep calls of a long-named function give the "out of memory" error a long stack text, and
    // the limit is stepped finely, so that for some limits the memory runs out a second time
    // while the engine writes that text. That second failure once freed the error under the
    // engine's hands.
    const std::string name = "f" + std::string(200, 'g');
    const std::string script = "function " + name + "(n) { if (n > 0) return " + name
                               + "(n - 1); const a = [];"
                                 " for (;;) a.push('x'.repeat(20000) + a.length); } "
                               + name + "(60)";
    // 400 steps of 37 bytes sweep the limit from 2,097,152 up to 2,097,152 + 399 × 37 = 2,111,915
    // bytes. Some of those limits fall where the second failure happens partway through building
    // the text.
    for (int step = 0; step < 400; ++step) {
        ScriptEngine::Limits limits;
        limits.memoryBytes = 2u * 1024 * 1024 + std::size_t(step) * 37;
        // An hour-long time limit keeps time from ending any run first, so every run must end
        // through memory.
        limits.timeLimit = ovra::timing::Interval{std::chrono::hours(1)};
        const auto outcome = ScriptEngine(limits).evaluate(script);
        // Both the first memory failure and the one during error building must give an error that
        // mentions memory.
        QVERIFY2(QString::fromStdString(outcome.error).contains("memory"), outcome.error.c_str());
    }
}

void TestScriptEngine::noStdOrOsModules()
{
    // typeof does not throw for undeclared names, so each missing global yields 'undefined' rather
    // than an error.
    const auto outcome = ScriptEngine().evaluate(
        "[typeof std, typeof os, typeof require, typeof scriptArgs]");
    QVERIFY2(outcome.ok(), outcome.error.c_str());
    QCOMPARE(QString::fromStdString(outcome.value->dump()),
             R"(["undefined","undefined","undefined","undefined"])");
}

void TestScriptEngine::promisesAreSettled()
{
    // The async main returns a promise, and the engine is expected to settle it and return the
    // fulfilled value.
    auto fulfilled = ScriptEngine().evaluate("async function main(c) { return {n: c}; } main(4)");
    QVERIFY2(fulfilled.ok(), fulfilled.error.c_str());
    QCOMPARE(QString::fromStdString(fulfilled.value->dump()), R"({"n":4})");

    // A rejected promise's reason is reported as text in the same form as a thrown Error.
    auto rejected = ScriptEngine().evaluate("Promise.reject(new Error('late'))");
    QCOMPARE(QString::fromStdString(rejected.error), QStringLiteral("Error: late"));
}

void TestScriptEngine::undefinedHasNoValue()
{
    // The script ends with a declaration, so it evaluates to undefined. This gives an ok outcome
    // with no value, not a JSON null.
    const auto outcome = ScriptEngine().evaluate("var x = 1;");
    QVERIFY(outcome.ok());
    QVERIFY(!outcome.value.has_value());
}

QTEST_GUILESS_MAIN(TestScriptEngine)
#include "tst_script_engine.moc"
