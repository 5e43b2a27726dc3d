// The demo panel executable: it names its address, signs the demo account in and serves a
// subscription whose proxies are on loopback.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

#include "support/test_support.h"

using json = nlohmann::ordered_json;

// One panel process serves every test: it is started in initTestCase(), ended in
// cleanupTestCase(), and reached through m_base.
class TestPanelStandin : public QObject
{
    Q_OBJECT

private:
    QProcess m_panel;
    QString m_base;
    QNetworkAccessManager m_network;

    // A null body, the default or QByteArray(), sends a GET; any other body, even an empty string
    // literal, sends a POST.
    QByteArray fetch(QNetworkRequest request, const QByteArray &body = {}, int *status = nullptr)
    {
        // Aborts a transfer that stalls for ten seconds, so the wait below cannot hang past that
        // time.
        request.setTransferTimeout(10000);
        QNetworkReply *reply =
            body.isNull() ? m_network.get(request) : m_network.post(request, body);
        // A reply that never finishes fails the test through the empty body it gives.
        [[maybe_unused]] const bool done =
            QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
        // Reads 0 when no HTTP status arrived.
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The deletion is deferred to the event loop, so reading the body on the next line is
        // still valid.
        reply->deleteLater();
        return reply->readAll();
    }

private slots:
    void initTestCase()
    {
        const QString program = ovra::test::binDir() + "/ovra-panel-standin";
        // With this flag the panel keeps running while its standard input stays open.
        m_panel.start(program, {"--watch-stdin"});
        QVERIFY2(m_panel.waitForStarted(10000), qPrintable(program));
        QTRY_VERIFY_WITH_TIMEOUT(m_panel.canReadLine(), 10000);
        const QString line = QString::fromUtf8(m_panel.readLine()).trimmed();
        QVERIFY2(line.startsWith("listening on http://127.0.0.1:"), qPrintable(line));
        m_base = line.mid(QString("listening on ").size());
    }

    void cleanupTestCase()
    {
        // Closing its input ends it.
        m_panel.closeWriteChannel();
        QVERIFY(m_panel.waitForFinished(10000));
        // A stop caused by closed input must end with exit code 0.
        QCOMPARE(m_panel.exitCode(), 0);
    }

    void candidateListNamesItself()
    {
        const json list =
            json::parse(fetch(QNetworkRequest(QUrl(m_base + "/config.json"))).toStdString());
        // The first entry of the candidate list must point back at this same panel.
        QCOMPARE(QString::fromStdString(list.at(0).at("url").get<std::string>()), m_base);
    }

    void demoAccountReachesALoopbackProfile()
    {
        QNetworkRequest login(QUrl(m_base + "/api/v1/passport/auth/login"));
        login.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const json answer = json::parse(
            fetch(login, "{\"email\": \"demo@ovra.test\", \"password\": \"demo-password\"}")
                .toStdString());
        // auth_data is what the subscription request sends as its Authorization header, unchanged.
        const std::string token = answer.at("data").at("auth_data").get<std::string>();

        QNetworkRequest subscription(QUrl(m_base + "/api/v1/user/getSubscribe"));
        subscription.setRawHeader("Authorization", QByteArray::fromStdString(token));
        const json data = json::parse(fetch(subscription).toStdString()).at("data");
        const QString link = QString::fromStdString(data.at("subscribe_url").get<std::string>());
        // The subscription link must be served by this same panel.
        QVERIFY2(link.startsWith(m_base + "/api/v1/client/subscribe?token="), qPrintable(link));

        int status = 0;
        const QByteArray yaml = fetch(QNetworkRequest(QUrl(link)), QByteArray(), &status);
        QCOMPARE(status, 200);
        // Every proxy in the returned YAML is expected on loopback, with no 0.x server and with
        // proxy groups present.
        QVERIFY(yaml.contains("server: 127.0.0.1"));
        QVERIFY(!yaml.contains("server: 0.") && yaml.contains("proxy-groups:"));
    }

    void wrongPasswordIsRefused()
    {
        QNetworkRequest login(QUrl(m_base + "/api/v1/passport/auth/login"));
        login.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        int status = 0;
        fetch(login, "{\"email\": \"demo@ovra.test\", \"password\": \"nope\"}", &status);
        // A wrong password must be answered with status 400.
        QCOMPARE(status, 400);
    }
};

QTEST_GUILESS_MAIN(TestPanelStandin)
#include "tst_panel_standin.moc"
