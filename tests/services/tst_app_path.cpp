/*
 * Checks how AppPath builds paths from a home folder and a download folder. Fixed file names sit
 * under home, profile files are named by their id, ids that would leave the profiles folder throw
 * ArgumentError, and a missing folder throws PathError. h() is a path inside a temporary folder,
 * and the tests do not create it themselves.
 */
#include <QTemporaryDir>
#include <QTest>

#include "common/enum_table.h"
#include "services/app_path.h"

using namespace ovra;

class TestAppPath : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString h() const { return m_dir.filePath(QStringLiteral("h")); }

private slots:
    void pathsUnderHome()
    {
        const AppPath paths(h(), QStringLiteral("/d"));
        QCOMPARE(paths.profilesPath(), h() + QStringLiteral("/profiles"));
        // The id 17 becomes profiles/17.yaml, and its providers folder sits under
        // profiles/providers/17.
        QCOMPARE(paths.getProfilePath(QStringLiteral("17")),
                 h() + QStringLiteral("/profiles/17.yaml"));
        QCOMPARE(paths.getProvidersDirPath(QStringLiteral("17")),
                 h() + QStringLiteral("/profiles/providers/17"));
        QCOMPARE(paths.configFilePath(), h() + QStringLiteral("/config.yaml"));
        QCOMPARE(paths.lockFilePath(), h() + QStringLiteral("/Korvena.lock"));
        QCOMPARE(paths.sharedPreferencesPath(), h() + QStringLiteral("/shared_preferences.json"));
        QCOMPARE(paths.downloadDirPath(), QStringLiteral("/d"));
        // Only the prefix is fixed, because each call adds a part that differs every time.
        QVERIFY(paths.validateFilePath().startsWith(h() + QStringLiteral("/temp/validate")));
    }

    void validateFilePathIsNewEachTime()
    {
        const AppPath paths(h(), QStringLiteral("/d"));
        // Two calls on the same object must give different paths.
        QVERIFY(paths.validateFilePath() != paths.validateFilePath());
    }

    void idsThatLeaveTheFolderAreRefused()
    {
        const AppPath paths(h(), QStringLiteral("/d"));
        // Ids with a parent step or a slash are rejected instead of being joined into the path.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, paths.getProfilePath(QStringLiteral("../x")));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, paths.getProvidersDirPath(QStringLiteral("a/b")));
    }

    void missingFolderFailsEachCaller()
    {
        // Without either folder, each getter throws PathError when it is called.
        const AppPath paths(std::nullopt, std::nullopt);
        QVERIFY_THROWS_EXCEPTION(PathError, paths.profilesPath());
        QVERIFY_THROWS_EXCEPTION(PathError, paths.homeDirPath());
        QVERIFY_THROWS_EXCEPTION(PathError, paths.downloadDirPath());
    }

    void defaultHomeIsCreatedUnderTheDataFolder()
    {
        // The default constructor places home under XDG_DATA_HOME and creates the folder, which
        // the isDir check confirms.
        const AppPath paths;
        const QString home = paths.homeDirPath();
        QVERIFY(home.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        QVERIFY(QFileInfo(home).isDir());
    }
};

QTEST_GUILESS_MAIN(TestAppPath)
#include "tst_app_path.moc"
