// The boot sequence on a temporary home: each corrupt-settings fixture gives its backups, its
// start-up log lines and the boot-failure window's text; other failures leave the settings
// alone; a later start hands its links to the running instance and ends with 0.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/global_state.h"
#include "l10n/app_localizations.h"
#include "platform/fakes/fake_platform.h"
#include "platform/secret_store.h"
#include "platform/secret_store_dav.h"
#include "services/auto_launch.h"
#include "services/boot_log.h"
#include "services/boot_recovery.h"
#include "services/preferences.h"
#include "services/single_instance.h"
#include "support/await_task.h"
#include "support/test_support.h"
#include "ui/shell/boot.h"
#include "ui/shell/boot_failure_window.h"

using namespace ovra;

namespace {

// Every reset gets this same number, so backup names are fixed and the expected lists can spell
// them out, e.g. "shared_preferences.json.corrupt-" followed by this number and ".bak".
constexpr qint64 kStamp = 1700000000123;

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    // Only files are yielded, though the walk goes into subfolders, so an empty folder in a
    // fixture is not recreated under `to`.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The same relative path under `to`: a fixture's profiles/x.yaml lands at
        // `to`/profiles/x.yaml.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        // QFile::copy makes no folders, so the target's parent is created first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// Every file under `root`, relative, sorted.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // Sorted, so comparisons with the expected lists do not depend on the order the walk yields
    // files in.
    files.sort();
    return files;
}

QString readText(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, which gives logEntries no entries.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The log's entries without their time stamps (an entry may span lines).
QStringList logEntries(const QString &path)
{
    QStringList entries;
    // Empty lines are dropped before any entry is built, so a blank line never ends an entry.
    for (const QString &line : readText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        // A line that opens an entry is longer than 10, has '-' at index 4 and a space; the text
        // after that first space is kept. Any other line joins the previous entry, so "XXXX-YY...
        // FATAL: boom" then "at step: initApp" becomes "FATAL: boom\nat step: initApp". Lines
        // before the first entry are dropped.
        if (line.size() > 10 && line[4] == QLatin1Char('-') && blank > 0)
            entries << line.mid(blank + 1);
        else if (!entries.isEmpty())
            entries.last() += QLatin1Char('\n') + line;
    }
    return entries;
}

// What one boot left behind: `started` is the sequence's result, `ranApp` is set by the runApp
// step, and the rest stays empty unless showBootFailure was called.
struct Outcome
{
    bool started = false;
    bool ranApp = false;
    // Set only by showBootFailure, so an unset value means no failure window was asked for.
    std::optional<QString> errorText;
    bool reset = false;
    QString windowMessage;
    QString windowError;
};

} // namespace

// Qt Test calls init before and cleanup after each slot, so every test gets its own temporary
// home, secret store and boot log.
class TestBoot : public QObject
{
    Q_OBJECT

private:
    // Replacing it in init deletes the previous test's folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with each boot's Preferences; tests fill it beforehand and read it afterwards to see
    // what the reset cleared.
    std::shared_ptr<InMemorySecretStore> m_secrets;
    QString m_home;
    QString m_log;

    // The profiles folder and the settings file whose backups the expected file lists name.
    QString profiles() const { return m_home + "/profiles"; }
    QString settings() const { return m_home + "/shared_preferences.json"; }

    // One boot over a settings store on the temporary home; `initApp` replaces the global
    // state's start-up step when given.
    Outcome boot(std::function<QCoro::Task<>(int)> initApp = {}, bool withStore = true)
    {
        // Timed waits in this boot are scaled by 0.01 while `fast` lives.
        test::ScopedTimeScale fast(0.01);
        // The store and the global state live on this call's stack, so each boot starts from
        // whatever is on disk at that moment.
        Preferences store(settings(), m_secrets);
        GlobalStateServices services;
        services.preferences = &store;
        services.profilesPath = profiles();
        services.providersRootPath = profiles() + "/providers";
        services.configFilePath = m_home + "/config.yaml";
        services.settingsFilePath = settings();
        GlobalState state(services);

        Outcome outcome;
        BootSteps steps;
        // A fixed version, which the first log entry reports as "system.version ok (10)".
        steps.osVersion = [] { return 10; };
        // The default start-up step is the global state's init, which is where the corrupt
        // fixtures fail ("at step: initApp").
        steps.initApp = initApp ? initApp : [&state](int) { return state.init(); };
        steps.registerSchemes = [] { registerUrlSchemes("/opt/ovra/ovra"); };
        steps.installHttpOverrides = [] {};
        steps.runApp = [&outcome] { outcome.ranApp = true; };
        // With `withStore` false the reset gets no store to clear;
        // resetUnavailableMovesProfilesBack relies on this. `store` is captured by reference,
        // which holds because awaitTask below waits for the whole sequence.
        steps.resetCorruptPreferences = [this, &store, withStore]() -> QCoro::Task<bool> {
            CorruptPreferencesReset reset(profiles(), settings(), withStore ? &store : nullptr,
                                          kStamp);
            const bool done = co_await reset.run();
            co_return done;
        };
        // A real failure window is built only to read its texts; the title and the log line do not
        // depend on the error, so they are checked here for every failure.
        steps.showBootFailure = [&outcome](const QString &errorText, bool reset) {
            outcome.errorText = errorText;
            outcome.reset = reset;
            BootFailureWindow window(errorText, reset);
            outcome.windowMessage = window.messageText();
            outcome.windowError = window.errorText();
            QCOMPARE(window.titleText(), QString("Ovra failed to start / 启动失败"));
            QCOMPARE(window.logText(), "Log / 日志: " + bootLogPath());
        };
        // awaitTask runs the sequence to its end, so every step has filled `outcome` before it is
        // returned.
        outcome.started = test::awaitTask(runBootSequence(std::move(steps)));
        return outcome;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_secrets = std::make_shared<InMemorySecretStore>();
        m_home = m_dir->filePath("home");
        QDir().mkpath(m_home);
        m_log = m_dir->filePath("ovra_startup.log");
        // The boot log goes into the temporary folder, so logEntries sees this test's lines only;
        // cleanup clears the path again.
        test::setBootLogPath(m_log);
    }

    void cleanup() { test::setBootLogPath({}); }

    void startsNormally()
    {
        // A fake user registry for this test, which records the URL scheme registrations made by
        // registerSchemes.
        fake::ScopedUserRegistry registry;
        const Outcome outcome = boot();
        QVERIFY(outcome.started);
        QVERIFY(outcome.ranApp);
        QVERIFY(!outcome.errorText);
        QCOMPARE(registry->registrations, QStringList({"ovra", "clashmeta", "korvena"}));
        // One entry per step in step order; the scheme registration, though it ran, adds no entry.
        QCOMPARE(logEntries(m_log), QStringList({"system.version ok (10)", "initApp ok",
                                                 "httpOverrides ok", "runApp ok"}));
    }

    // Each row: a fixture folder, the start of the FATAL entry, the sorted files left under home,
    // and the log entries after the FATAL one, where {home} stands for m_home.
    void corruptSettingsAreReset_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("fatal");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("lines");

        const QString t = QString::number(kStamp);
        QTest::newRow("config not an object")
            << "config_not_object"
            << "FATAL: CorruptPreferencesException: config decodes to "
            << QStringList{"profiles.corrupt-" + t + ".bak/1700000000000.yaml",
                           "shared_preferences.json.corrupt-" + t + ".bak"}
            << QStringList{"profiles dir moved to {home}/profiles.corrupt-" + t + ".bak",
                           "reset corrupt preferences, backup at {home}/shared_preferences.json"
                           ".corrupt-" +
                               t + ".bak"};
        QTest::newRow("no profiles folder")
            << "config_not_object_no_profiles"
            << "FATAL: CorruptPreferencesException: config decodes to "
            << QStringList{"shared_preferences.json.corrupt-" + t + ".bak"}
            << QStringList{"reset corrupt preferences, backup at {home}/shared_preferences.json"
                           ".corrupt-" +
                           t + ".bak"};
        // Without a settings file the store is cleared instead of backed up: the settings file
        // stays and a snapshot lies beside it.
        QTest::newRow("profiles without settings")
            << "profiles_without_settings"
            << "FATAL: CorruptPreferencesException: config key missing but profiles dir is "
               "non-empty"
            << QStringList{"profiles.corrupt-" + t + ".bak/1700000000000.yaml",
                           "shared_preferences.json",
                           "shared_preferences.json.corrupt-" + t + ".snapshot.json"}
            << QStringList{"profiles dir moved to {home}/profiles.corrupt-" + t + ".bak",
                           "preferences snapshot at {home}/shared_preferences.json.corrupt-" + t +
                               ".snapshot.json",
                           "reset corrupt preferences by clearing the store"};
        QTest::newRow("unreadable settings file")
            << "unreadable_settings"
            << "FATAL: CorruptPreferencesException: settings store failed to initialise: "
            << QStringList{"profiles.corrupt-" + t + ".bak/1700000000000.yaml",
                           "shared_preferences.json.corrupt-" + t + ".bak"}
            << QStringList{"profiles dir moved to {home}/profiles.corrupt-" + t + ".bak",
                           "reset corrupt preferences, backup at {home}/shared_preferences.json"
                           ".corrupt-" +
                               t + ".bak"};
    }

    void corruptSettingsAreReset()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, fatal);
        QFETCH(QStringList, files);
        QFETCH(QStringList, lines);
        // Read before the copy, so the backup can be compared with the fixture's own text.
        const QString original =
            readText(test::dataPath("boot/" + fixture) + "/shared_preferences.json");
        copyTree(test::dataPath("boot/" + fixture), m_home);
        // The signed-in session's secrets, which lived beside the corrupt settings.
        QVERIFY(test::awaitTask(m_secrets->write("access_token", "a-token")).isSuccess());
        QVERIFY(test::awaitTask(m_secrets->write("user_token", "u-token")).isSuccess());
        QVERIFY(test::awaitTask(m_secrets->write(kDavPasswordKey, "dav")).isSuccess());

        const Outcome outcome = boot();
        // All three secrets must be gone; on failure the message lists the keys left.
        QVERIFY2(m_secrets->secrets().isEmpty(),
                 qPrintable(m_secrets->secrets().keys().join(", ")));
        QVERIFY(!outcome.started);
        QVERIFY(!outcome.ranApp);
        QVERIFY(outcome.reset);
        // A completed reset chooses the reset text; the failure tests below get kSupportText.
        QCOMPARE(outcome.windowMessage, BootFailureWindow::kResetText);
        QVERIFY(outcome.errorText->startsWith("CorruptPreferencesException: "));
        QCOMPARE(outcome.windowError, *outcome.errorText);

        QCOMPARE(filesUnder(m_home), files);
        // The backup is the settings file as it was.
        const QString backup = settings() + ".corrupt-" + QString::number(kStamp) + ".bak";
        if (QFile::exists(backup)) {
            QCOMPARE(readText(backup), original);
            // The backup keeps the old settings, so neither group nor others may read it.
            QCOMPARE(QFile::permissions(backup) & (QFile::ReadOther | QFile::ReadGroup),
                     QFile::Permissions());
        }
        const QString snapshot =
            settings() + ".corrupt-" + QString::number(kStamp) + ".snapshot.json";
        // Only the store-clearing rows leave a snapshot; there both it and the live settings read
        // "{}".
        if (QFile::exists(snapshot)) {
            QCOMPARE(readText(snapshot), QString("{}"));
            QCOMPARE(readText(settings()), QString("{}"));
        }

        const QStringList entries = logEntries(m_log);
        QCOMPARE(entries.value(0), QString("system.version ok (10)"));
        // Entry 1 is the FATAL entry, joined with its "at step" line by logEntries; entries from 2
        // on are the reset's own lines.
        QVERIFY2(entries.value(1).startsWith(fatal), qPrintable(entries.value(1)));
        QVERIFY(entries.value(1).contains("\nat step: initApp"));
        QStringList expected;
        for (const QString &line : lines)
            expected << QString(line).replace("{home}", m_home);
        QCOMPARE(entries.mid(2), expected);

        // The next start finds no settings and no profiles, and starts with the defaults.
        QFile::remove(m_log);
        // The same home after the reset: nothing corrupt is left, so this boot runs the app.
        const Outcome again = boot();
        QVERIFY(again.started);
        QVERIFY(again.ranApp);
    }

    void otherFailureKeepsTheSettings()
    {
        copyTree(test::dataPath("boot/config_not_object"), m_home);
        // The co_return makes the lambda a coroutine, so the throw is held in the task and
        // surfaces only when the sequence awaits it.
        const Outcome outcome = boot([](int) -> QCoro::Task<> {
            throw std::runtime_error("window control unavailable <b>bold</b>");
            co_return;
        });
        QVERIFY(!outcome.started);
        QVERIFY(!outcome.reset);
        QCOMPARE(outcome.windowMessage, BootFailureWindow::kSupportText);
        // The error text comes through as thrown, tags included.
        QCOMPARE(outcome.windowError, QString("window control unavailable <b>bold</b>"));
        QCOMPARE(filesUnder(m_home),
                 QStringList({"profiles/1700000000000.yaml", "shared_preferences.json"}));
        // Then where it was thrown: in the failing step, though it was caught only after the
        // step's task handed it on.
        const QStringList fatal = logEntries(m_log).value(1).split('\n');
        // The entry splits into the message, the step and then stack frame lines starting at "#0
        // "; more than four lines means at least three frames.
        QCOMPARE(fatal.mid(0, 2), QStringList({"FATAL: window control unavailable <b>bold</b>",
                                               "at step: initApp"}));
        QVERIFY2(fatal.size() > 4, qPrintable(fatal.join('\n')));
        QVERIFY(fatal[2].startsWith("#0 "));
    }

    // The profiles cannot be moved aside: nothing else is touched.
    void profilesMoveFailureAbortsTheReset()
    {
        copyTree(test::dataPath("boot/config_not_object"), m_home);
        // A folder already standing at the backup name makes the move of the profiles fail.
        const QString occupied = profiles() + ".corrupt-" + QString::number(kStamp) + ".bak";
        QVERIFY(QDir().mkpath(occupied));
        const Outcome outcome = boot();
        QVERIFY(!outcome.reset);
        QCOMPARE(outcome.windowMessage, BootFailureWindow::kSupportText);
        QVERIFY(QFile::exists(settings()));
        QVERIFY(QFile::exists(profiles() + "/1700000000000.yaml"));
        QVERIFY(logEntries(m_log).value(2).startsWith(
            "profiles backup failed, aborting reset: target exists: "));
    }

    // No settings file and no store to clear: the profiles go back where they were.
    void resetUnavailableMovesProfilesBack()
    {
        copyTree(test::dataPath("boot/profiles_without_settings"), m_home);
        // The default init step with no store, so the reset can only move files.
        const Outcome outcome = boot({}, false);
        QVERIFY(!outcome.reset);
        QCOMPARE(outcome.windowMessage, BootFailureWindow::kSupportText);
        QCOMPARE(filesUnder(m_home), QStringList{"profiles/1700000000000.yaml"});
        QCOMPARE(logEntries(m_log).mid(2),
                 QStringList({"profiles dir moved to " + profiles() + ".corrupt-" +
                                  QString::number(kStamp) + ".bak",
                              "preferences reset unavailable or clear() reported failure",
                              "profiles dir rollback ok"}));
    }

    // The tray never came up after a failed boot: closing the failure window must end the
    // event loop, or an invisible process would keep the lock and refuse the next start.
    void closingTheFailureWindowEndsTheRun()
    {
        // Qt's own last-window rule is off, so only the failure window's close handling can end
        // the loop.
        QApplication::setQuitOnLastWindowClosed(false);
        showBootFailureWindow(QStringLiteral("boom"), true);
        BootFailureWindow *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *f = qobject_cast<BootFailureWindow *>(w))
                window = f;
        }
        QVERIFY(window);
        // Queued at 0 so the close happens once exec below is running.
        QTimer::singleShot(0, window, &QWidget::close);
        // Only a stuck loop reaches this one.
        bool stuck = false;
        QTimer guard;
        guard.setSingleShot(true);
        // The guard ends the loop with 1 after 10 s; exec returns 0 only when closing the window
        // ended it.
        QObject::connect(&guard, &QTimer::timeout, [&stuck] {
            stuck = true;
            QCoreApplication::exit(1);
        });
        guard.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!stuck);
    }

    // The program's entry, started while another instance holds the lock: it hands its link
    // over and ends with 0 before reading any settings. The child is this test executable
    // running bootApplication (see main below).
    void secondStartHandsOverAndExits()
    {
        QTemporaryDir xdg;
        // The home lies under what becomes the child's XDG_DATA_HOME, with the corrupt fixture
        // copied in.
        const QString home = xdg.filePath("data/Ovra");
        QDir().mkpath(home);
        copyTree(test::dataPath("boot/config_not_object"), home);
        // This instance holds the lock first, and the spy counts the links handed to it.
        SingleInstance running(home, home + "/Korvena.lock");
        QVERIFY(running.acquire());
        QSignalSpy received(&running, &SingleInstance::linkReceived);

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", xdg.filePath("data"));
        env.insert("XDG_CONFIG_HOME", xdg.filePath("config"));
        env.insert("XDG_STATE_HOME", xdg.filePath("state"));
        second.setProcessEnvironment(env);
        const QString link = "ovra://install-config?url=https%3A%2F%2Fexample.com%2Fsub";
        // The child is this same executable; "--boot-child" sends it down main's first branch with
        // the link as its next argument.
        second.start(QCoreApplication::applicationFilePath(), {"--boot-child", link});
        QVERIFY(second.waitForStarted(10000));
        // Polled for up to 20 s for the child to end on its own.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toString(), link);
        // The corrupt settings of the running instance were not touched.
        QCOMPARE(filesUnder(home), QStringList({"Korvena.lock", "profiles/1700000000000.yaml",
                                                "shared_preferences.json"}));
        QVERIFY(!QDir(xdg.filePath("data/applications")).exists());
    }
};

// A hand-written main instead of QTEST_MAIN, so one binary serves as both the test and the child
// started by secondStartHandsOverAndExits.
int main(int argc, char *argv[])
{
    // As the child it runs the program's real entry under the application name "Ovra" and ends
    // with its code.
    if (argc > 1 && qstrcmp(argv[1], "--boot-child") == 0) {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Ovra"));
        return bootApplication(app);
    }
    QApplication app(argc, argv);
    TestBoot test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_boot.moc"
