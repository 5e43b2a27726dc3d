/*
 * Tests DeploymentSettings::load on JSON files written into a temporary folder, with app log lines
 * caught through setAppLogSink. A missing file gives the defaults and logs nothing. Known keys
 * override defaults and unknown keys are skipped without a line. Any input that cannot be used
 * gives the full defaults and exactly one log line. The last test checks that CommonPrint hands
 * log entries to a receiver only after one is set.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "common/app_log.h"
#include "model/log.h"
#include "services/common_print.h"
#include "services/deployment_settings.h"

using namespace ovra;

class TestDeploymentSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStringList m_lines;

    QString write(const QByteArray &content)
    {
        // Every call rewrites the same file, and Truncate drops the previous test's content.
        const QString path = m_dir.filePath(QStringLiteral("deployment.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }

private slots:
    void init()
    {
        m_lines.clear();
        // Catches each log line for the current test. cleanup removes the sink because it captures
        // this.
        setAppLogSink([this](AppLogLevel, const QString &line) { m_lines << line; });
    }
    void cleanup() { setAppLogSink({}); }

    void missingFileGivesDefaults()
    {
        QCOMPARE(DeploymentSettings::load(m_dir.filePath(QStringLiteral("none.json"))),
                 DeploymentSettings{});
        QVERIFY(m_lines.isEmpty());
    }

    void valuesOverrideDefaults()
    {
        const auto settings = DeploymentSettings::load(write(
            "{\"helperPort\": 40001, \"helperPingReply\": \"abc\", \"updateManifestUrl\": "
            "\"https://127.0.0.1:9/update.json\", \"ipCheckHosts\": [\"a\",\"b\",\"c\",\"d\",\"e\","
            "\"f\",\"g\"], \"downloadUrl\": \"https://d.example\", \"later\": {\"x\": 1}, "
            "\"supportChatId\": \"site-1\", \"groupInviteUrl\": \"https://g.example/+abc\", "
            "\"clientDownloadUrl\": \"https://c.example\"}"));
        QCOMPARE(settings.helperPort, 40001);
        QCOMPARE(settings.helperPingReply, QStringLiteral("abc"));
        QCOMPARE(settings.updateManifestUrl, QStringLiteral("https://127.0.0.1:9/update.json"));
        // Seven hosts are taken, and the last one is g.
        QCOMPARE(settings.ipCheckHosts.last(), QStringLiteral("g"));
        QCOMPARE(settings.downloadUrl, QStringLiteral("https://d.example"));
        // alternateDownloadUrl is absent from the file, so it keeps its default.
        QCOMPARE(settings.alternateDownloadUrl, DeploymentSettings{}.alternateDownloadUrl);
        QCOMPARE(settings.supportChatId, QStringLiteral("site-1"));
        QCOMPARE(settings.groupInviteUrl, QStringLiteral("https://g.example/+abc"));
        QCOMPARE(settings.clientDownloadUrl, QStringLiteral("https://c.example"));
        QVERIFY(m_lines.isEmpty()); // unknown keys belong to later readers
    }

    void wrongTypeKeepsTheDefaultWithOneLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("port as text") << QByteArray("{\"helperPort\": \"47890\"}");
        // 70000 is above 65535, the largest port number.
        QTest::newRow("port out of range") << QByteArray("{\"helperPort\": 70000}");
        // Six hosts are rejected here while seven are accepted above, so the count itself is
        // checked.
        QTest::newRow("six hosts")
            << QByteArray("{\"ipCheckHosts\": [\"a\",\"b\",\"c\",\"d\",\"e\",\"f\"]}");
        QTest::newRow("ping as number") << QByteArray("{\"helperPingReply\": 5}");
        QTest::newRow("not JSON") << QByteArray("{");
        QTest::newRow("not an object") << QByteArray("[]");
    }
    void wrongTypeKeepsTheDefaultWithOneLine()
    {
        QFETCH(QByteArray, content);
        // Even when only one key is bad, the whole result equals the defaults; nothing is partly
        // applied.
        QCOMPARE(DeploymentSettings::load(write(content)), DeploymentSettings{});
        QCOMPARE(m_lines.size(), 1);
        QVERIFY(m_lines[0].startsWith(QLatin1String("[APP] deployment settings ")));
    }

    void commonPrintHandsLogsToTheReceiverOnceInstalled()
    {
        // With no sink and no receiver, the line before is dropped. The count of 2 below shows it
        // is not passed on later.
        setAppLogSink({});
        commonPrint().log(QStringLiteral("before"));
        QList<Log> logs;
        CommonPrint::setLogReceiver([&logs](const Log &log) { logs << log; });
        commonPrint().log(QStringLiteral("x"));
        commonPrint().log(QStringLiteral("careful"), LogLevel::warning);
        CommonPrint::setLogReceiver({});
        QCOMPARE(logs.size(), 2);
        // The payload gets the [APP] prefix, the level defaults to info and the date and time are
        // filled in.
        QCOMPARE(logs[0].payload, QStringLiteral("[APP] x"));
        QCOMPARE(logs[0].logLevel, LogLevel::info);
        QVERIFY(!logs[0].dateTime.isEmpty());
        QCOMPARE(logs[1].logLevel, LogLevel::warning);
    }
};

QTEST_GUILESS_MAIN(TestDeploymentSettings)
#include "tst_deployment_settings.moc"
