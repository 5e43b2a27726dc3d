/*
 * Tests the boot log, which bootLog writes one timestamped line at a time. init points the log at
 * a fresh file in a temporary folder through test::setBootLogPath, and cleanupTestCase puts the
 * default path back. The cases cover the line form and file mode, emptying the file once it is
 * over kBootLogLimit, not writing through a symlink, failing quietly without a folder, the
 * timestamp text of bootLogTime, and logUrl removing credentials, query and fragment.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "services/boot_log.h"
#include "services/common_print.h"

using namespace ovra;

class TestBootLog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;

    QByteArray content() const
    {
        QFile file(m_path);
        // Gives an empty array when the file is missing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void fill(qint64 size)
    {
        // Sets the log file to exactly size bytes of x before a write.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QByteArray(size, 'x')) == size);
    }

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("ovra_startup.log"));
        // Each test starts with no log file.
        QFile::remove(m_path);
        test::setBootLogPath(m_path);
    }
    void cleanupTestCase() { test::setBootLogPath(QString()); }

    void defaultPathIsPerUser()
    {
        test::setBootLogPath(QString());
        const QString path = bootLogPath();
        QVERIFY(path.endsWith(QLatin1String("/ovra_startup.log")));
        // The test run points the state folder at its own temporary home.
        QVERIFY(path.startsWith(qEnvironmentVariable("XDG_STATE_HOME")));
    }

    void lineIsTimeBlankTextNewline()
    {
        bootLog(QStringLiteral("=== boot pid=42 ==="));
        const QString line = QString::fromUtf8(content());
        // Date and time with milliseconds, optionally three more digits for microseconds, then a
        // space, the text and one newline. The anchors make the whole file a single line.
        static const QRegularExpression form(QStringLiteral(
            R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})? === boot pid=42 ===\n$)"));
        QVERIFY2(form.match(line).hasMatch(), qPrintable(line));
    }

    void fileIsUserOnly()
    {
        bootLog(QStringLiteral("x"));
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &info), 0);
        // Only the owner may read and write; group and others get nothing.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }

    void limit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("emptied");
        // A file of exactly kBootLogLimit bytes keeps its content and gets the line added. One
        // byte more and it is emptied first, so only the new line remains.
        QTest::newRow("exactly the limit is appended to") << kBootLogLimit << false;
        QTest::newRow("one byte more is emptied first") << kBootLogLimit + 1 << true;
    }
    void limit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, emptied);
        fill(size);
        bootLog(QStringLiteral("next"));
        const QByteArray after = content();
        QVERIFY(after.endsWith(" next\n"));
        if (emptied) {
            // After emptying, the file must hold just the new line, with no x left before it.
            QCOMPARE(after.count('\n'), 1);
            QVERIFY(!after.startsWith('x'));
        } else {
            QVERIFY(after.startsWith(QByteArray(size, 'x')));
            QVERIFY(after.size() > size);
        }
    }

    void doesNotFollowLinks()
    {
        const QString target = m_dir.filePath(QStringLiteral("victim"));
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        // m_path is now a symlink to target. bootLog must not write through it, so target still
        // reads keep.
        QVERIFY(QFile::link(target, m_path));
        bootLog(QStringLiteral("planted"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep"));
        // Removes the link so no later test writes through it.
        QFile::remove(m_path);
    }

    void neverRaisesWithoutAFolder()
    {
        // The folder for this path cannot be created, so the test passes only if bootLog returns
        // without throwing.
        test::setBootLogPath(QStringLiteral("/proc/ovra-none/ovra_startup.log"));
        bootLog(QStringLiteral("lost"));
    }

    void timeForm_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("suffix");
        // 1700000000120000 µs has a whole 120 ms and shows .120. 1700000000120450 has 450 µs more
        // and shows all six digits.
        QTest::newRow("whole milliseconds") << qint64(1700000000120000) << QStringLiteral(".120");
        QTest::newRow("microseconds shown")
            << qint64(1700000000120450) << QStringLiteral(".120450");
        QTest::newRow("zero milliseconds") << qint64(1700000000000000) << QStringLiteral(".000");
    }
    void timeForm()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, suffix);
        const QString text = bootLogTime(micros);
        QVERIFY2(text.endsWith(suffix), qPrintable(text));
        // The date and time up to seconds are 19 characters, with T at index 10, followed by the
        // fraction.
        QCOMPARE(text.size(), 19 + suffix.size());
        QCOMPARE(text.at(10), QLatin1Char('T'));
    }

    void logUrlDropsQueryAndUser()
    {
        // User, password, query and fragment are dropped; scheme, host, port and path stay.
        QCOMPARE(logUrl(QUrl(QStringLiteral(
                     "https://user:pw@panel.example:8443/api/v1/client/subscribe?token=s3cret#x"))),
                 QStringLiteral("https://panel.example:8443/api/v1/client/subscribe"));
    }
};

QTEST_GUILESS_MAIN(TestBootLog)
#include "tst_boot_log.moc"
