/*
 * Tests the Preferences store against a real JSON file in a temporary directory and an injected
 * secret store, checking round trips, file mode, exact corruption messages, open retries, per-key
 * type repair, where tokens are kept, time limits on a credential store that does not answer, and
 * interrupted writes. init gives every test a fresh file path, boot log path and empty
 * InMemorySecretStore, so tests share only the directory. Helpers read the file and the boot log
 * straight from disk, so assertions check what was written rather than what the API reports.
 * SlowSecretStore holds writes and removals until the test releases them, and WarningLines
 * captures warning lines for the scope it lives in.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "common/app_log.h"
#include "common/async.h"
#include "platform/atomic_file.h"
#include "platform/platform_error.h"
#include "platform/secret_store.h"
#include "platform/secret_store_dav.h"
#include "services/boot_log.h"
#include "services/preferences.h"
#include "support/await_task.h"
#include "support/test_support.h"

using namespace ovra;
using test::awaitTask;

namespace {

// A credential store whose writes and removals wait until the test lets them through.
class SlowSecretStore : public SecretStore
{
public:
    // Holds the data that is actually stored; reads go straight to it without passing the gate, so
    // only writes and removals can be held.
    InMemorySecretStore inner;
    // Each write and remove awaits a future of this completer, so nothing reaches inner until the
    // test calls gate.complete.
    Completer<bool> gate;
    // started counts calls that reached the gate and finished counts those that got past it and
    // got an answer from inner, so started minus finished is the number still held.
    int started = 0;
    int finished = 0;

    QCoro::Task<Result<QString>> read(QString key) override
    {
        auto read = inner.read(key);
        const Result<QString> value = co_await std::move(read);
        co_return value;
    }
    QCoro::Task<Result<bool>> write(QString key, QString value) override
    {
        // Counted before the wait, so a test can see the call was made while it is still held at
        // the gate.
        ++started;
        auto open = gate.future();
        co_await std::move(open);
        auto write = inner.write(key, value);
        const Result<bool> written = co_await std::move(write);
        ++finished;
        co_return written;
    }
    QCoro::Task<Result<bool>> remove(QString key) override
    {
        ++started;
        auto open = gate.future();
        co_await std::move(open);
        auto remove = inner.remove(key);
        const Result<bool> removed = co_await std::move(remove);
        ++finished;
        co_return removed;
    }
};

// Collects the warning lines of the application log while it lives.
class WarningLines
{
public:
    // Installs a sink that keeps only warning-level lines and keeps the sink it replaced; the
    // destructor puts that one back, so instances must end in reverse order of creation.
    WarningLines()
        : m_previous(setAppLogSink([this](AppLogLevel level, const QString &line) {
            if (level == AppLogLevel::warning)
                lines << line;
        }))
    {}
    ~WarningLines() { setAppLogSink(m_previous); }
    QStringList lines;

private:
    AppLogSink m_previous;
};

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole test case; init only deletes the two files inside it, so every test
    // starts without a settings file or a boot log.
    QTemporaryDir m_dir;
    QString m_path;
    QString m_logPath;
    std::shared_ptr<InMemorySecretStore> m_secrets;

    void writeFile(const QByteArray &bytes)
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray fileContent() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A missing log gives an empty list; blank lines are dropped, and everything up to the first
    // space is cut, so "<stamp> getClashConfig failed..." compares as "getClashConfig failed...".
    QStringList logLines() const
    {
        QFile file(m_logPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        for (QString &line : lines)
            line = line.section(QLatin1Char(' '), 1); // drop the time stamp
        return lines;
    }
    // Each call builds a new Preferences over the same path and secret store, so calling store()
    // again acts like a fresh start that rereads the file.
    std::unique_ptr<Preferences> store()
    {
        return std::make_unique<Preferences>(m_path, m_secrets);
    }
    // Gives the message of the CorruptPreferencesException thrown by getConfig, or a marker when
    // it returns normally, so a test compares one string either way; other exceptions pass
    // through.
    QString corruptMessage(Preferences &prefs)
    {
        try {
            awaitTask(prefs.getConfig());
        } catch (const CorruptPreferencesException &error) {
            return error.message();
        }
        return QStringLiteral("<no exception>");
    }

private slots:
    // Points the boot log at this test's own file, so logLines sees only lines written during this
    // test.
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("shared_preferences.json"));
        m_logPath = m_dir.filePath(QStringLiteral("startup.log"));
        QFile::remove(m_path);
        QFile::remove(m_logPath);
        test::setBootLogPath(m_logPath);
        m_secrets = std::make_shared<InMemorySecretStore>();
    }
    // Clears the boot log path once all tests have run, so logging no longer points into the
    // temporary directory.
    void cleanupTestCase() { test::setBootLogPath(QString()); }

    // Saves through one instance and reads through another, so the value must come back from disk;
    // the file must also be readable and writable by its owner only.
    void configRoundTripsInAUserOnlyFile()
    {
        Config config;
        config.currentProfileId = QStringLiteral("42");
        config.overrideDns = true;
        QVERIFY(awaitTask(store()->saveConfig(config)));
        const auto read = awaitTask(store()->getConfig());
        QVERIFY(read.has_value());
        QVERIFY(*read == config);
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &info), 0);
        // Masks out the type bits; 0600 is owner read and write, with nothing for group or others.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }

    void missingConfigIsNone() { QVERIFY(!awaitTask(store()->getConfig()).has_value()); }

    // Each row is a raw file and the exact message getConfig must throw, naming the JSON kind that
    // was found and the kind that was expected.
    void corruptConfig_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("boolean under config")
            << QByteArray("{\"config\":true}") << "config key holds boolean, expected String";
        QTest::newRow("number under config")
            << QByteArray("{\"config\":7}") << "config key holds number, expected String";
        QTest::newRow("text of a JSON array")
            << QByteArray("{\"config\":\"[1,2]\"}") << "config decodes to array, expected object";
        QTest::newRow("text of a JSON string") << QByteArray("{\"config\":\"\\\"x\\\"\"}")
                                               << "config decodes to string, expected object";
        QTest::newRow("text that is not JSON")
            << QByteArray("{\"config\":\"{not json\"}")
            << "config parse failed: [json.exception.parse_error.101] parse error at line 1, "
               "column 3: syntax error while parsing object key - invalid literal; last read: "
               "'{no'; expected string literal";
        QTest::newRow("field of the wrong type")
            << QByteArray("{\"config\":\"{\\\"profiles\\\":5}\"}")
            << "config parse failed: Type error at \"profiles\": expected array, got number";
        // Reading this would recurse once per level and overflow the stack on every start.
        QTest::newRow("field nested 20000 deep")
            << QByteArray("{\"config\":\"{\\\"x\\\":") + QByteArray(20000, '[') +
                   QByteArray(20000, ']') + "}\"}"
            << "config nests deeper than 512 levels";
    }
    // Checks both message() and toString(), which puts the exception's class name in front.
    void corruptConfig()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        writeFile(file);
        auto prefs = store();
        // getConfig is called again below on the same instance, so the failure repeats rather than
        // being cleared by the first read.
        QCOMPARE(corruptMessage(*prefs), message);
        try {
            awaitTask(prefs->getConfig());
        } catch (const CorruptPreferencesException &error) {
            QCOMPARE(error.toString(), QStringLiteral("CorruptPreferencesException: ") + message);
        }
    }

    // When the file as a whole is not JSON, the store fails to open: every getter reports nothing
    // or false, every writer reports failure, and the file is left untouched.
    void unreadableFileFailsToInitialise()
    {
        // Shrinks the pause between the two open attempts, so the test does not wait at full
        // length.
        test::ScopedTimeScale fast(0.01);
        writeFile("not json at all");
        auto prefs = store();
        QVERIFY(!awaitTask(prefs->isInit()));
        const QString message = corruptMessage(*prefs);
        QVERIFY2(
            message.startsWith(QStringLiteral("settings store failed to initialise: malformed ")),
            qPrintable(message));
        QVERIFY(!awaitTask(prefs->getStringByKey(QStringLiteral("user_info"))).has_value());
        QVERIFY(!awaitTask(prefs->getIsLoggedIn()));
        QVERIFY(!awaitTask(prefs->saveConfig(Config{})));
        QVERIFY(!awaitTask(prefs->saveStringByKey(QStringLiteral("user_info"), QStringLiteral("x")))
                     .has_value());
        QVERIFY(!awaitTask(prefs->clearPreferences()));
        QVERIFY(!awaitTask(prefs->dumpAll()).has_value());
        QCOMPARE(fileContent(), QByteArray("not json at all")); // left for the boot reset
    }

    // The injected opener throws on its first call only; at scale 0.25 the 200 ms pause becomes 50
    // ms, and the 45 ms bound leaves room for timer slack while still showing the pause happened.
    void openRetriesOnceAfterAPause()
    {
        test::ScopedTimeScale fast(0.25); // 200 ms → 50 ms
        int calls = 0;
        QElapsedTimer clock;
        clock.start();
        Preferences prefs(m_path, m_secrets, [&calls](const QString &path) {
            if (++calls == 1)
                throw PlatformError("locked");
            return KeyValueStore::open(path);
        });
        QVERIFY(awaitTask(prefs.isInit()));
        QCOMPARE(calls, 2);
        QVERIFY(clock.elapsed() >= 45);
        QVERIFY(!awaitTask(prefs.getConfig()).has_value()); // no error remains
    }

    // Both attempts fail; the message carries the second error, and a later getConfig reuses that
    // result without opening again, so calls stays at 2.
    void openGivesUpAfterTwoFailures()
    {
        test::ScopedTimeScale fast(0.01);
        int calls = 0;
        Preferences prefs(m_path, m_secrets, [&calls](const QString &) -> KeyValueStore {
            ++calls;
            throw PlatformError(calls == 1 ? "first" : "second");
        });
        QVERIFY(!awaitTask(prefs.isInit()));
        QCOMPARE(calls, 2);
        QCOMPARE(corruptMessage(prefs),
                 QStringLiteral("settings store failed to initialise: second"));
        QCOMPARE(calls, 2); // never asked again
    }

    // Each row names the key, a file where that key holds the wrong JSON type, whether it is read
    // as a bool, and the one log line expected.
    void wrongTypedKeyIsDroppedWithOneLogLine_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<QString>("line");
        QTest::newRow("text under the signed-in flag")
            << "is_logged_in" << QByteArray("{\"is_logged_in\":\"yes\",\"keep\":\"k\"}") << true
            << QString::fromUtf8(
                   "prefs[\"is_logged_in\"] holds string, expected bool — dropping it");
        QTest::newRow("number under a text key")
            << "user_info" << QByteArray("{\"user_info\":5,\"keep\":\"k\"}") << false
            << QString::fromUtf8(
                   "prefs[\"user_info\"] holds number, expected String — dropping it");
    }
    // Reading a wrong-typed key gives nothing, logs one line and rewrites the file without that
    // key while other keys stay; a second read finds nothing and adds no line.
    void wrongTypedKeyIsDroppedWithOneLogLine()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, file);
        QFETCH(bool, boolean);
        QFETCH(QString, line);
        writeFile(file);
        auto prefs = store();
        if (boolean)
            QVERIFY(!awaitTask(prefs->getBoolByKey(key)));
        else
            QVERIFY(!awaitTask(prefs->getStringByKey(key)).has_value());
        QCOMPARE(logLines(), QStringList{line});
        QVERIFY(!fileContent().contains(key.toUtf8()));
        QVERIFY(fileContent().contains("keep"));
        // Gone: the next read finds nothing and logs nothing.
        if (boolean)
            QVERIFY(!awaitTask(prefs->getBoolByKey(key)));
        else
            QVERIFY(!awaitTask(prefs->getStringByKey(key)).has_value());
        QCOMPARE(logLines().size(), 1);
    }

    // An unreadable clash_config makes getClashConfig return nothing and log a fallback line
    // instead of throwing, and the key is removed from the file.
    void unreadableClashConfigFallsBack()
    {
        writeFile("{\"clash_config\":12}");
        auto prefs = store();
        QVERIFY(!awaitTask(prefs->getClashConfig()).has_value());
        QCOMPARE(
            logLines(),
            QStringList{QStringLiteral(
                "getClashConfig failed, falling back to defaults: clash_config holds number")});
        QVERIFY(!fileContent().contains("clash_config"));
    }

    // The 512-level limit also applies to the JSON text stored under clash_config, and the failure
    // leads to the same fallback with a log line.
    void deeplyNestedClashConfigFallsBack()
    {
        writeFile("{\"clash_config\":\"{\\\"dns\\\":" + QByteArray(20000, '[') +
                  QByteArray(20000, ']') + "}\"}");
        auto prefs = store();
        QVERIFY(!awaitTask(prefs->getClashConfig()).has_value());
        QCOMPARE(logLines(), QStringList{QStringLiteral(
                                 "getClashConfig failed, falling back to defaults: clash_config "
                                 "nests deeper than 512 levels")});
    }

    // Here the deep nesting is in the file itself, so it fails when the store opens: the message
    // starts with the open-failure prefix and ends with the depth text.
    void deeplyNestedFileFailsToInitialise()
    {
        test::ScopedTimeScale fast(0.01);
        writeFile("{\"x\":" + QByteArray(20000, '[') + QByteArray(20000, ']') + "}");
        auto prefs = store();
        QVERIFY(!awaitTask(prefs->isInit()));
        const QString message = corruptMessage(*prefs);
        QVERIFY2(message.startsWith(QStringLiteral("settings store failed to initialise: malformed ")),
                 qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("nests deeper than 512 levels")),
                 qPrintable(message));
    }

    // clash_config holds JSON as a string; its "mixed-port" entry is read into mixedPort.
    void storedClashConfigIsRead()
    {
        writeFile("{\"clash_config\":\"{\\\"mixed-port\\\":7899}\"}");
        const auto clash = awaitTask(store()->getClashConfig());
        QVERIFY(clash.has_value());
        QCOMPARE(clash->mixedPort, std::int64_t(7899));
    }

    // The call with false must complete without throwing; the one with true must throw
    // CorruptPreferencesException with exactly this message, and reaching QFAIL means it did not.
    void missingConfigBesideProfilesIsCorrupt()
    {
        configForMissingConfigKey(false);
        try {
            configForMissingConfigKey(true);
            QFAIL("no exception");
        } catch (const CorruptPreferencesException &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("config key missing but profiles dir is non-empty"));
        }
    }

    // access_token goes to the secret store and user_info to the file; a new instance reads the
    // token back from the store, dumpAll lists file keys only, and clearPreferences empties both.
    void tokensNeverReachTheFile()
    {
        auto prefs = store();
        QVERIFY(*awaitTask(
            prefs->saveStringByKey(QStringLiteral("access_token"), QStringLiteral("tok-123"))));
        QVERIFY(
            *awaitTask(prefs->saveStringByKey(QStringLiteral("user_info"), QStringLiteral("{}"))));
        QVERIFY(!fileContent().contains("tok-123"));
        QCOMPARE(m_secrets->secrets().value(QStringLiteral("access_token")),
                 QStringLiteral("tok-123"));
        QCOMPARE(*awaitTask(store()->getStringByKey(QStringLiteral("access_token"))),
                 QStringLiteral("tok-123"));
        const auto dump = awaitTask(prefs->dumpAll());
        QVERIFY(dump->count(QStringLiteral("user_info")) == 1);
        QVERIFY(dump->count(QStringLiteral("access_token")) == 0);

        QVERIFY(awaitTask(prefs->clearPreferences()));
        QVERIFY(m_secrets->secrets().isEmpty());
        QVERIFY(!awaitTask(prefs->getStringByKey(QStringLiteral("access_token"))).has_value());
    }

    // Without a credential service the token lives for this run only, never in the file.
    void tokenKeptForTheRunWithoutACredentialService()
    {
        // Makes calls to the secret store fail with this text; saving still reports true because
        // the token is kept in this Preferences instance, while a new instance finds nothing.
        m_secrets->setFailure(QStringLiteral("No credential service is available"));
        auto prefs = store();
        QVERIFY(*awaitTask(
            prefs->saveStringByKey(QStringLiteral("access_token"), QStringLiteral("tok-9"))));
        QCOMPARE(*awaitTask(prefs->getStringByKey(QStringLiteral("access_token"))),
                 QStringLiteral("tok-9"));
        QVERIFY(!fileContent().contains("tok-9"));
        QVERIFY(!awaitTask(store()->getStringByKey(QStringLiteral("access_token"))).has_value());
    }

    // The settings never wait for the credential store: "config" is on disk while the WebDAV
    // password is still being stored, and a store that does not answer is given up after a time
    // limit with a warning. Its late answer still lands.
    void settingsDoNotWaitForTheCredentialStore()
    {
        // saveConfig returns once "config" is written, while the password write is still held at
        // the gate: started is 1 and finished is 0.
        auto slow = std::make_shared<SlowSecretStore>();
        WarningLines warnings;
        // At scale 0.01 the 5000 ms limit passes in about 50 ms, yet the expected warning still
        // says 5000 ms, so the message reports the unscaled limit.
        test::ScopedTimeScale fast(0.01);
        {
            Preferences prefs(m_path, slow);
            Config config;
            config.currentProfileId = QStringLiteral("7");
            DAV dav;
            dav.uri = QStringLiteral("dav.example.com");
            dav.user = QStringLiteral("me");
            dav.password = QStringLiteral("s3cret");
            config.dav = dav;
            QVERIFY(awaitTask(prefs.saveConfig(config)));
            QCOMPARE(slow->started, 1);
            QCOMPARE(slow->finished, 0);
            const auto saved = awaitTask(store()->getConfig());
            QVERIFY(saved.has_value());
            QCOMPARE(saved->currentProfileId, QStringLiteral("7"));
            QVERIFY(!fileContent().contains("s3cret"));
            // Nothing is logged right after the save; QTRY_COMPARE then polls until the time-limit
            // warning appears.
            QVERIFY(warnings.lines.isEmpty());
            QTRY_COMPARE(warnings.lines,
                         QStringList{QStringLiteral(
                             "[APP] saving the WebDAV password failed: the credential store did "
                             "not answer in 5000 ms")});
        }
        // Released after prefs is gone: the held write still runs against inner, so finished
        // becomes 1 and the password is stored under kDavPasswordKey.
        slow->gate.complete(true);
        QCOMPARE(slow->finished, 1);
        QCOMPARE(slow->inner.secrets().value(kDavPasswordKey), QStringLiteral("s3cret"));
    }

    // A sign-out or a reset does not hang on a credential store that does not answer: after the
    // time limit the removal counts as failed (logged), the settings file is still cleared.
    void clearingDoesNotHangOnTheCredentialStore()
    {
        // The held removal makes clearStringByKey answer false after the time limit, yet
        // clearPreferences still reports success and empties the file.
        auto slow = std::make_shared<SlowSecretStore>();
        WarningLines warnings;
        test::ScopedTimeScale fast(0.01);
        writeFile("{\"keep\":\"k\"}");
        {
            Preferences prefs(m_path, slow);
            const std::optional<bool> cleared =
                awaitTask(prefs.clearStringByKey(QStringLiteral("access_token")));
            QCOMPARE(cleared, std::optional<bool>(false));
            QVERIFY(awaitTask(prefs.clearPreferences()));
            QVERIFY(!fileContent().contains("keep"));
        }
        QVERIFY(!warnings.lines.isEmpty());
        QVERIFY(warnings.lines.first().contains(QStringLiteral("did not answer")));
        // The warning must not repeat stored values, such as the "k" entry of the file.
        QVERIFY(!warnings.lines.first().contains(QStringLiteral("k\"")));
        // Releases the removals still held, so none is left waiting at the gate after the test.
        slow->gate.complete(true);
    }

    // A token an earlier version kept in the file leaves it only once the credential store
    // really holds it; without a credential service it stays, so the next start still has it.
    void plainTokenMovesOnlyWhenPersisted_data()
    {
        QTest::addColumn<bool>("credentialService");
        QTest::newRow("credential service") << true;
        QTest::newRow("no credential service") << false;
    }
    // With a working store, the first read moves the plain token into it and removes it from the
    // file; without one it stays in the file, and the two reads together log a single warning.
    void plainTokenMovesOnlyWhenPersisted()
    {
        QFETCH(bool, credentialService);
        const QString key = QStringLiteral("access_token");
        writeFile("{\"access_token\":\"tok-old\",\"keep\":\"k\"}");
        if (!credentialService)
            m_secrets->setFailure(QStringLiteral("No credential service is available"));
        WarningLines warnings;
        {
            auto prefs = store();
            QCOMPARE(*awaitTask(prefs->getStringByKey(key)), QStringLiteral("tok-old"));
            QCOMPARE(*awaitTask(prefs->getStringByKey(key)), QStringLiteral("tok-old"));
        }
        QCOMPARE(fileContent().contains("tok-old"), !credentialService);
        QCOMPARE(m_secrets->secrets().value(key), credentialService ? "tok-old" : QString());
        QCOMPARE(warnings.lines.size(), credentialService ? 0 : 1); // once, not per read
        // The warning must not contain the token itself.
        QVERIFY(!warnings.lines.join(QString()).contains("tok-old"));
        // The next start reads the token, wherever it is now.
        QCOMPARE(*awaitTask(store()->getStringByKey(key)), QStringLiteral("tok-old"));
        QVERIFY(fileContent().contains("keep"));

        if (!credentialService) {
            // Once the credential service is back, the token moves.
            m_secrets->setFailure(QString());
            // The first read after the store works again moves the token and removes it from the
            // file.
            QCOMPARE(*awaitTask(store()->getStringByKey(key)), QStringLiteral("tok-old"));
            QVERIFY(!fileContent().contains("tok-old"));
            QCOMPARE(m_secrets->secrets().value(key), QStringLiteral("tok-old"));
        }
    }

    // A sign-in during the run replaces an older plain token: kept for the run when there is no
    // credential service, and once the credential store takes it, the plain copy is gone.
    void newTokenWinsOverAPlainCopy()
    {
        const QString key = QStringLiteral("access_token");
        writeFile("{\"access_token\":\"tok-old\"}");
        m_secrets->setFailure(QStringLiteral("No credential service is available"));
        auto prefs = store();
        QVERIFY(*awaitTask(prefs->saveStringByKey(key, QStringLiteral("tok-new"))));
        QCOMPARE(*awaitTask(prefs->getStringByKey(key)), QStringLiteral("tok-new"));
        QVERIFY(!fileContent().contains("tok-new"));

        m_secrets->setFailure(QString());
        QVERIFY(*awaitTask(prefs->saveStringByKey(key, QStringLiteral("tok-newer"))));
        QVERIFY(!fileContent().contains("tok-old"));
        QCOMPARE(*awaitTask(store()->getStringByKey(key)), QStringLiteral("tok-newer"));
    }

    // A process that dies half-way through saving leaves the previous settings readable.
    void interruptedWriteKeepsTheOldFile()
    {
        QVERIFY(*awaitTask(
            store()->saveStringByKey(QStringLiteral("user_info"), QStringLiteral("old"))));
        const QByteArray before = fileContent();
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // ::_exit ends the child at once, without atexit handlers, so it stops right where the
            // hook runs.
            ovra::test::setAtomicWriteInterruptHook([] { ::_exit(3); });
            auto prefs = store();
            awaitTask(prefs->saveStringByKey(QStringLiteral("user_info"),
                                             QString(50000, QLatin1Char('n'))));
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Exit status 3 and not 0 shows the hook ran during the write, not after the save
        // completed.
        QCOMPARE(WEXITSTATUS(status), 3);
        QCOMPARE(fileContent(), before);
        QCOMPARE(*awaitTask(store()->getStringByKey(QStringLiteral("user_info"))),
                 QStringLiteral("old"));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
