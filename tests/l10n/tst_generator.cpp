// The catalogue generator run by the build: it must stop the build, naming the key, on any fault
// in the message data, and let a language that is not merged yet fall back to English.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The default exitCode of -1 marks a run that never finished, because the file could not be
// written or the process timed out, so the exit code check then fails.
struct Run
{
    int exitCode = -1;
    QString errors;
};

} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT

private:
    QString m_python;
    QString m_script;
    QTemporaryDir m_dir;

    // Writes data over messages.json in the temporary folder and runs the script on it with
    // --data. Only the exit code and stderr are kept; by default "--check" is passed.
    Run generate(const QByteArray &data, const QStringList &extra = {"--check"})
    {
        const QString path = m_dir.filePath("messages.json");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(data);
        file.close();
        QProcess process;
        process.start(m_python, QStringList{m_script, "--data", path} + extra);
        // A script still running after 30 seconds gives the default Run.
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        m_python = QStandardPaths::findExecutable("python3");
        // Without python3 the generator cannot run, so the whole test is skipped rather than
        // failed.
        if (m_python.isEmpty())
            QSKIP("python3 is not installed");
        m_script = QFINDTESTDATA("../../src/l10n/gen_messages.py");
        QVERIFY(!m_script.isEmpty());
        QVERIFY(m_dir.isValid());
    }

    void faultsStopTheBuild_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        // A valid English-only entry; most rows add one fault to it or beside it.
        const QByteArray a = R"("a": {"args": [], "kind": "simple", "byName": false, "en": "A")";
        // ja gives only a, while b has only English, so ja lacks b.
        QTest::newRow("a catalogue lacks a key")
            << "{" + a + R"(, "ja": "あ"}, "b": {"args": [], "kind": "simple", "byName": false, )"
                         R"("en": "B"}})"
            << "error: the ja catalogue lacks 1 key: b";
        // de is not among the known languages, so its text is an unknown field.
        QTest::newRow("an extra catalogue")
            << "{" + a + R"(, "de": "A"}})" << "error: a: unknown field de";
        QTest::newRow("placeholder beyond the arity")
            << QByteArray(R"({"t": {"args": ["field"], "kind": "function", "byName": false, )"
                          R"("en": "{1} and {2}"}})")
            << "error: t: en has the placeholder {2}, but the key takes 1 argument";
        QTest::newRow("placeholder in a simple message")
            << "{" + a + R"(, "ru": "{1}"}})"
            << "error: a: ru has the placeholder {1}, but the key takes 0 arguments";
        QTest::newRow("empty text") << "{" + a + R"(, "zh_CN": ""}})" << "error: a: zh_CN is empty";
        QTest::newRow("plural form missing")
            << QByteArray(R"({"n": {"args": ["count:int"], "kind": "plural", "byName": false, )"
                          R"("en": {"one": "1 day", "other": "{1} days"}, )"
                          R"("ru": {"one": "{1} д", "many": "{1} д", "other": "{1} д"}}})")
            << "error: n: ru lacks the plural form few";
        // English needs both its forms, so one text for a plural key is refused.
        QTest::newRow("English plural as one text")
            << QByteArray(R"({"n": {"args": ["count:int"], "kind": "plural", "byName": false, )"
                          R"("en": "{1} days"}})")
            << "error: n: en needs the plural forms one, other";
        // The entry for a is written twice into the raw text, so the duplicate exists only in the
        // text and not in a parsed object.
        QTest::newRow("key twice") << "{" + a + "}, " + a + "}}" << "error: the key 'a' appears twice";
        QTest::newRow("simple message with arguments")
            << QByteArray(R"({"s": {"args": ["x"], "kind": "simple", "byName": false, )"
                          R"("en": "{1}"}})")
            << "error: s: a simple message takes no arguments";
    }
    void faultsStopTheBuild()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        const Run run = generate(data);
        QCOMPARE(run.exitCode, 1);
        // contains rather than equality, so warnings may come before or after the named error.
        QVERIFY2(run.errors.contains(error), qPrintable(run.errors));
    }

    // The data gives en and ru only, so ja and zh_CN are not merged and must fall back to English.
    void absentLanguageFallsBackToEnglish()
    {
        const QByteArray data =
            R"({"a": {"args": [], "kind": "simple", "byName": false, "en": "Apple", "ru": "Яблоко"},)"
            R"( "b": {"args": ["x"], "kind": "function", "byName": false, "en": "B {1}",)"
            R"( "ru": "Б {1}"}})";
        const QString out = m_dir.filePath("out");
        // With --out instead of --check, the generator writes its sources under out.
        const Run run = generate(data, {"--out", out});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.errors.contains("warning: no ja texts yet (not merged)"), qPrintable(run.errors));
        QVERIFY(!run.errors.contains("no ru texts"));

        QFile ja(out + "/l10n/intl/messages_ja.cpp");
        QVERIFY(ja.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(ja.readAll());
        // The ja source holds the English text, because ja has none of its own.
        QVERIFY(source.contains(R"(QStringLiteral(u"Apple"))"));
        QVERIFY(source.contains("MessageLookup::m0("));
        QFile ru(out + "/l10n/intl/messages_ru.cpp");
        QVERIFY(ru.open(QIODevice::ReadOnly));
        // ru keeps its own text rather than the English one.
        QVERIFY(QString::fromUtf8(ru.readAll()).contains(u"Яблоко"));
    }
};

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
