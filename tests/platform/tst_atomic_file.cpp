/*
 * Tests writeFileAtomically in a temporary directory. It must write the content, create missing
 * parent folders with mode 0700 and the file with mode 0600, narrow a wider mode on an existing
 * file, and throw PlatformError when a parent path is not a folder. A forked child, with an
 * interrupt hook installed by test::setAtomicWriteInterruptHook, dies inside a write. The parent
 * then checks that the earlier content is still in place. The helpers read raw bytes and
 * permission bits directly, so the checks do not go through the code under test.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/atomic_file.h"
#include "platform/platform_error.h"

using namespace ovra;

class TestAtomicFile : public QObject
{
    Q_OBJECT

private:
    // Returns an empty array when the file cannot be opened, so a missing file fails the content
    // comparison.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static mode_t modeOf(const QString &path)
    {
        struct stat info
        {
        };
        ::stat(QFile::encodeName(path).constData(), &info);
        // Keeps only the permission bits, dropping file type and set-id bits.
        return info.st_mode & 0777;
    }

private slots:
    void createsUserOnlyFileAndFolders()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a/b/settings.json"));
        // Neither a nor b exists yet; the write must create both.
        writeFileAtomically(path, "{}");
        QCOMPARE(read(path), QByteArray("{}"));
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("a/b"))), mode_t(0700));
    }

    void replacingTightensAWiderMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.yaml"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        ::chmod(QFile::encodeName(path).constData(), 0644);
        writeFileAtomically(path, "new content");
        QCOMPARE(read(path), QByteArray("new content"));
        QCOMPARE(modeOf(path), mode_t(0600));
    }

    // A process that dies half-way through the write leaves the previous content in place.
    void crashMidWriteKeepsOldContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shared_preferences.json"));
        writeFileAtomically(path, "{\"config\":\"old\"}");

        // Forking keeps the hook and the crash in the child alone; the parent's state and its
        // later checks are untouched.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // _exit ends the child at the hook without running Qt or test teardown; exit code 3
            // marks that the hook was reached, 0 that the write finished without it.
            test::setAtomicWriteInterruptHook([] { ::_exit(3); });
            writeFileAtomically(path, QByteArray(100000, 'x'));
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3); // it did die inside the write
        // The path still holds the old JSON, not a partial or empty file.
        QCOMPARE(read(path), QByteArray("{\"config\":\"old\"}"));
    }

    void unwritableFolderThrows()
    {
        QTemporaryDir dir;
        // A regular file used as the parent folder makes the inner path impossible to create.
        const QString blocker = dir.filePath(QStringLiteral("file"));
        writeFileAtomically(blocker, "x");
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 writeFileAtomically(blocker + QStringLiteral("/inner.json"), "y"));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
