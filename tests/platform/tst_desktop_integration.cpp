// The posix desktop integration: the single-instance lock, URL-scheme handlers and the
// start-at-login entry as XDG desktop entries, each in a temporary XDG home.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/connectivity.h"
#include "platform/global_hot_keys.h"
#include "platform/platform_error.h"
#include "platform/posix/desktop_entry.h"
#include "platform/posix/state_file.h"
#include "platform/single_instance_lock.h"
#include "platform/user_registry.h"

using namespace ovra;

namespace {

// Returns an empty string when the file cannot be opened.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates missing parent folders and replaces any existing content; a failed open only returns
// from this helper, though QTest still records the failure.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestDesktopIntegration : public QObject
{
    Q_OBJECT

private:
    // A fresh temporary home for each test; init points XDG_DATA_HOME and XDG_CONFIG_HOME into it,
    // so entries and mimeapps.list are written there and not into the real user folders.
    std::unique_ptr<QTemporaryDir> m_home;
    QString dataHome() const { return m_home->filePath("data"); }
    QString configHome() const { return m_home->filePath("config"); }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
        qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    }

    void lockIsExclusiveUntilReleased()
    {
        const QString path = m_home->filePath("Korvena.lock");
        SingleInstanceLock first(path);
        QVERIFY(first.acquire());
        // Acquiring creates the lock file, and the check below requires that other users can
        // neither read nor write it.
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        SingleInstanceLock second(path);
        // A second lock object on the same path fails while the first holds it, and reports itself
        // as not held.
        QVERIFY(!second.acquire());
        QVERIFY(!second.isHeld());
        QVERIFY(first.acquire()); // still held: answers true again

        first.release();
        // After release the second object gets the lock.
        QVERIFY(second.acquire());
    }

    // Another process holding the lock (flock is per open file, across processes too).
    void lockHeldByAnotherProcess()
    {
        const QString path = m_home->filePath("Korvena.lock");
        QFile::remove(path);
        QProcess holder;
        // -o: only flock itself holds the lock; its child ends when its input closes.
        holder.start("flock", {"-n", "-o", path, "sh", "-c", "echo held; read line"});
        if (!holder.waitForStarted(5000))
            QSKIP("flock(1) is not available");
        // Waiting for that line makes sure the other process really holds the lock before this one
        // tries.
        QVERIFY(holder.waitForReadyRead(5000));
        SingleInstanceLock lock(path);
        QVERIFY(!lock.acquire());
        // Killing the flock process closes its open file, which frees the lock, so the acquire
        // below succeeds.
        holder.kill();
        holder.waitForFinished(5000);
        holder.closeWriteChannel();
        QVERIFY(lock.acquire());
    }

    void lockRefusesLinkAndMissingFolder()
    {
        const QString target = m_home->filePath("elsewhere");
        writeFile(target, "keep");
        const QString link = m_home->filePath("Korvena.lock");
        // The lock path is a symbolic link to an ordinary file with content.
        QVERIFY(QFile::link(target, link));
        SingleInstanceLock linked(link);
        QVERIFY(!linked.acquire());
        // The refused acquire leaves the link's target unchanged.
        QCOMPARE(readFile(target), QString("keep"));

        SingleInstanceLock missing(m_home->filePath("no/such/folder/Korvena.lock"));
        // A lock in a folder that does not exist is refused.
        QVERIFY(!missing.acquire());
    }

    void registryHoldsExactlyTheThreeSchemes()
    {
        auto registry = createPlatformUserRegistry();
        const QString exe = "/opt/Ovra App/ovra";
        // Three handler desktop entries, one per scheme, and the shared mimeapps.list.
        const QStringList files{dataHome() + "/applications/ovra-url-ovra.desktop",
                                dataHome() + "/applications/ovra-url-clashmeta.desktop",
                                dataHome() + "/applications/ovra-url-korvena.desktop",
                                configHome() + "/mimeapps.list"};
        // Every start registers again; the entries are replaced, never added to, and files
        // that already hold the text are not written again (each write is a new file).
        QList<ino_t> firstFiles;
        for (int run = 0; run < 2; ++run) {
            for (const char *scheme : {"ovra", "clashmeta", "korvena"})
                registry->registerUrlScheme(QString::fromLatin1(scheme), exe);
            QList<ino_t> inodes;
            for (const QString &file : files) {
                struct stat info{};
                QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
                inodes << info.st_ino;
            }
            if (run == 0)
                firstFiles = inodes;
            else
                QCOMPARE(inodes, firstFiles);
        }
        // The registered schemes come back sorted, each listed once despite two registrations.
        QCOMPARE(registry->registeredUrlSchemes(), QStringList({"clashmeta", "korvena", "ovra"}));
        // A moved program is registered again.
        registry->registerUrlScheme("ovra", "/opt/moved/ovra");
        // The scheme's entry now starts the new path.
        QVERIFY(posix::desktopEntryValue(readFile(files[0]), "Exec")->contains("/opt/moved/ovra"));

        const QString entry = readFile(dataHome() + "/applications/ovra-url-clashmeta.desktop");
        // The executable path is quoted because it contains a blank, and %u is where the URL is
        // passed.
        QCOMPARE(posix::desktopEntryValue(entry, "Exec"), QString("\"/opt/Ovra App/ovra\" %u"));
        // One scheme handler type per entry, ending in a semicolon as desktop-entry lists do.
        QCOMPARE(posix::desktopEntryValue(entry, "MimeType"),
                 QString("x-scheme-handler/clashmeta;"));

        const QString mimeApps = readFile(configHome() + "/mimeapps.list");
        // mimeapps.list holds one default line per scheme, naming that scheme's own entry.
        QCOMPARE(mimeApps.count("x-scheme-handler/ovra="), 1);
        QVERIFY(mimeApps.contains("x-scheme-handler/korvena=ovra-url-korvena.desktop\n"));
    }

    void registryKeepsOtherDefaultApplications()
    {
        // An existing file with another section, a different handler for the same scheme and an
        // unrelated default.
        writeFile(configHome() + "/mimeapps.list",
                  "[Added Associations]\ntext/plain=editor.desktop\n\n"
                  "[Default Applications]\nx-scheme-handler/ovra=other.desktop\n"
                  "text/html=browser.desktop\n");
        createPlatformUserRegistry()->registerUrlScheme("ovra", "/usr/bin/ovra");
        // Only the scheme's default line changes, in place; other lines, the blank line and the
        // section order are kept byte for byte.
        QCOMPARE(readFile(configHome() + "/mimeapps.list"),
                 QString("[Added Associations]\ntext/plain=editor.desktop\n\n"
                         "[Default Applications]\nx-scheme-handler/ovra=ovra-url-ovra.desktop\n"
                         "text/html=browser.desktop\n"));
    }

    void registryRejectsBadSchemeAndUnwritableFolder()
    {
        auto registry = createPlatformUserRegistry();
        // A scheme with path characters is refused.
        QVERIFY_THROWS_EXCEPTION(PlatformError, registry->registerUrlScheme("../x", "/bin/ovra"));
        // A file where the applications folder should be.
        writeFile(dataHome(), "not a folder");
        // With the data home a regular file, the applications folder cannot be made, and
        // registration throws.
        QVERIFY_THROWS_EXCEPTION(PlatformError, registry->registerUrlScheme("ovra", "/bin/ovra"));
    }

    void autostartOnAndOff()
    {
        auto registry = createPlatformUserRegistry();
        const QString exe = "/opt/ovra/ovra";
        // Autostart entries live under the config home's autostart folder, named after the
        // application name.
        const QString path = configHome() + "/autostart/Ovra.desktop";
        QVERIFY(!registry->isAutoLaunchEnabled("Ovra", exe));

        QVERIFY(registry->enableAutoLaunch("Ovra", exe));
        QVERIFY(QFile::exists(path));
        QVERIFY(registry->isAutoLaunchEnabled("Ovra", exe));
        // Another executable's entry does not count.
        QVERIFY(!registry->isAutoLaunchEnabled("Ovra", "/usr/bin/ovra"));

        // Disabling removes the entry file.
        QVERIFY(registry->disableAutoLaunch("Ovra"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!registry->isAutoLaunchEnabled("Ovra", exe));
        QVERIFY(registry->disableAutoLaunch("Ovra")); // nothing to remove
    }

    void autostartSwitchedOffByTheDesktop_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("plain") << "" << true;
        // Keys marking the entry hidden or disabled make it count as off even though the
        // executable matches.
        QTest::newRow("hidden") << "Hidden=true\n" << false;
        QTest::newRow("gnome off") << "X-GNOME-Autostart-enabled=false\n" << false;
    }

    void autostartSwitchedOffByTheDesktop()
    {
        QFETCH(QString, extra);
        QFETCH(bool, enabled);
        // Writes an entry by hand with the same quoted executable that the registry itself would
        // use.
        writeFile(
            configHome() + "/autostart/Ovra.desktop",
            ("[Desktop Entry]\nType=Application\nExec=\"/opt/ovra/ovra\"\n" + extra).toUtf8());
        auto registry = createPlatformUserRegistry();
        QCOMPARE(registry->isAutoLaunchEnabled("Ovra", "/opt/ovra/ovra"), enabled);
        // Enabling again writes a clean entry.
        QVERIFY(registry->enableAutoLaunch("Ovra", "/opt/ovra/ovra"));
        QVERIFY(registry->isAutoLaunchEnabled("Ovra", "/opt/ovra/ovra"));
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        // The whole argument is always wrapped in double quotes.
        QTest::newRow("plain") << "/usr/bin/ovra"
                               << "\"/usr/bin/ovra\"";
        QTest::newRow("blank") << "/a b/ovra"
                               << "\"/a b/ovra\"";
        // Each of the quote, dollar and backquote gains two backslashes in front: one escapes it
        // inside the quoted argument, and the second escapes that backslash for the desktop-entry
        // string.
        QTest::newRow("reserved") << "/a\"$`/o"
                                  << "\"/a\\\\\"\\\\$\\\\`/o\"";
        // A single backslash in the path becomes four through the same two levels of escaping.
        QTest::newRow("backslash") << "/a\\b"
                                   << "\"/a\\\\\\\\b\"";
        // A percent sign is doubled so it is not read as a field code like %u.
        QTest::newRow("percent") << "/100%/ovra"
                                 << "\"/100%%/ovra\"";
    }

    void execQuoting()
    {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(posix::quoteExecArgument(argument), quoted);
    }

    // Whatever this machine's network is, the answer is a list of distinct kinds, never empty
    // ("none" when nothing is up).
    void connectivityKinds()
    {
        auto connectivity = createPlatformConnectivity();
        // From the interfaces first, then (where this machine has one) from the network service.
        for (bool following : {false, true}) {
            if (following)
                connectivity->followSystemService();
            const QList<ConnectivityKind> kinds = connectivity->current();
            QVERIFY(!kinds.isEmpty());
            for (const ConnectivityKind kind : kinds)
                QCOMPARE(kinds.count(kind), 1);
            // none may appear only on its own: either the list is exactly none or it does not
            // contain it.
            QVERIFY(kinds == QList{ConnectivityKind::none} ||
                    !kinds.contains(ConnectivityKind::none));
        }
    }

    void hotKeysRecordedAndRefusedTwice()
    {
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
        auto keys = createPlatformGlobalHotKeys();
        // Clears any hot keys left in the state file before registering.
        keys->unregisterAll();
        const GlobalHotKey key{"id-1", 0x07, {"control", "alt"}};
        keys->registerHotKey(key, [] {});
        // Registering the same key again throws.
        QVERIFY_THROWS_EXCEPTION(PlatformError, keys->registerHotKey(key, [] {}));
        // A second id with key code 0 and only a control modifier is refused too, and is not
        // recorded.
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 keys->registerHotKey({"id-2", 0, {"control"}}, [] {}));
        QCOMPARE(keys->registered(), QList<GlobalHotKey>{key});
        const auto state = posix::readStateFile("hot_keys");
        // The state file mirrors the registration: keyCode is written as the number 7 and the
        // modifiers keep their given order.
        QCOMPARE(state.dump(), std::string("{\"hotKeys\":[{\"id\":\"id-1\",\"keyCode\":7,"
                                           "\"modifiers\":[\"control\",\"alt\"]}]}"));
        keys->unregisterAll();
        QVERIFY(keys->registered().isEmpty());
        // After unregisterAll the state file holds an empty hotKeys array rather than
        // disappearing.
        QCOMPARE(posix::readStateFile("hot_keys").dump(), std::string("{\"hotKeys\":[]}"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopIntegration)
#include "tst_desktop_integration.moc"
