#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "common/timing.h"
#include "services/deployment_settings.h"
#include "services/http_client.h"
#include "services/http_overrides.h"
#include "services/request.h"
#include "support/await_task.h"
#include "services/support/stub_server.h"
#include "support/test_support.h"

using namespace ovra;

// Seven loopback services in the check's order: the fifth is plain HTTP, the others HTTPS with a
// certificate signed by the test root, which reaches the client through the extra-roots path.
class TestIpCheck : public QObject
{
    Q_OBJECT

private:
    std::vector<std::unique_ptr<StubServer>> m_servers;

    StubServer &service(int order) { return *m_servers.at(order - 1); }
    void failAll()
    {
        for (auto &server : m_servers)
            server->reply({500, "down", {}, false});
    }
    void holdAll()
    {
        for (auto &server : m_servers)
            server->reply({200, {}, {}, true});
    }

private slots:
    void initTestCase()
    {
        KorvenaHttpOverrides::create({StubServer::testRootPath()});
        DeploymentSettings settings;
        settings.ipCheckHosts.clear();
        for (int order = 1; order <= 7; ++order) {
            m_servers.push_back(std::make_unique<StubServer>(order != 5));
            settings.ipCheckHosts << m_servers.back()->hostPort();
        }
        test::setDeploymentSettings(settings);
    }
    void cleanupTestCase() { test::resetDeploymentSettings(); }

    void servicesFollowTheFixedTable()
    {
        const auto services = Request::ipServices(deploymentSettings().ipCheckHosts);
        QCOMPARE(services.size(), 7);
        QCOMPARE(services[0].url, service(1).url(QString()));
        QCOMPARE(services[4].url.scheme(), QStringLiteral("http"));
        QCOMPARE(services[4].url.path(), QStringLiteral("/json"));
        QCOMPARE(services[5].url.path(), QStringLiteral("/geoip"));
    }

    // Every service answers; the only one with a readable 200 answer decides, whatever its place.
    void readableAnswerWins_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("country");
        QTest::newRow("ip and country_code over https")
            << 1 << QByteArray(R"({"ip":"1.1.1.1","country_code":"AU"})") << "1.1.1.1"
            << "AU";
        QTest::newRow("ip and cc") << 4 << QByteArray(R"({"ip":"2.2.2.2","cc":"FR"})") << "2.2.2.2"
                                   << "FR";
        QTest::newRow("query and countryCode over http")
            << 5 << QByteArray(R"({"query":"3.3.3.3","countryCode":"NL","x":1})") << "3.3.3.3"
            << "NL";
        QTest::newRow("ip and country, last after six failures")
            << 7 << QByteArray(R"({"ip":"4.4.4.4","country":"JP"})") << "4.4.4.4"
            << "JP";
    }
    void readableAnswerWins()
    {
        QFETCH(int, order);
        QFETCH(QByteArray, body);
        QFETCH(QString, ip);
        QFETCH(QString, country);
        failAll();
        // A 200 whose shape its reader rejects counts as a failure, not a win.
        service(order == 2 ? 3 : 2).reply({200, R"({"ip":"9.9.9.9"})", {}, false});
        service(order).reply({200, body, {}, false});
        const auto token = CancelToken::create();
        const Result<IpInfo> result = test::awaitTask(request().checkIp(token));
        QVERIFY(result.isSuccess());
        QVERIFY(result.data.has_value());
        QCOMPARE(result.data->ip, ip);
        QCOMPARE(result.data->countryCode, country);
        QVERIFY(token->isCancelled());
    }

    void browserUserAgentIsSent()
    {
        failAll();
        test::awaitTask(request().checkIp(CancelToken::create()));
        QCOMPARE(service(6).seen().constLast().userAgent, kBrowserUserAgent.toUtf8());
        QCOMPARE(service(6).seen().constLast().path, QStringLiteral("/geoip"));
    }

    // The first answer ends the check while the others still wait; they are stopped.
    void firstAnswerEndsTheCheck()
    {
        holdAll();
        service(3).reply({200, R"({"ip":"5.5.5.5","country_code":"DE"})", {}, false});
        const auto token = CancelToken::create();
        QElapsedTimer clock;
        clock.start();
        const Result<IpInfo> result = test::awaitTask(request().checkIp(token));
        QVERIFY(clock.elapsed() < timing::kIpCheckTimeout.nominal().count());
        QCOMPARE(result.data->ip, QStringLiteral("5.5.5.5"));
        QVERIFY(token->isCancelled());
    }

    void allFailGiveSuccessWithoutData()
    {
        failAll();
        service(2).reply({200, QByteArray(), {}, false}); // no body
        service(4).reply({200, "not json", {}, false});
        const Result<IpInfo> result = test::awaitTask(request().checkIp(CancelToken::create()));
        QVERIFY(result.isSuccess());
        QVERIFY(!result.data.has_value());
        QCOMPARE(result.message, QString());
    }

    void timeOutsCountAsFailures()
    {
        test::ScopedTimeScale fast(0.005); // 10 s → 50 ms
        holdAll();
        const Result<IpInfo> result = test::awaitTask(request().checkIp(CancelToken::create()));
        QVERIFY(result.isSuccess());
        QVERIFY(!result.data.has_value());
    }

    // The check ends (another service answered) while a service's failure is on its way: either
    // already told (the reply failed and is about to finish) or still sent from the network
    // thread. Neither reaches the reply as a second error, which Qt refuses with a warning, and
    // the request ends as cancelled.
    void aFailureOnItsWayMeetsTheEndOfTheCheck_data()
    {
        QTest::addColumn<bool>("told");
        QTest::newRow("failure told") << true;
        QTest::newRow("failure still on its way") << false;
    }
    void aFailureOnItsWayMeetsTheEndOfTheCheck()
    {
        QFETCH(bool, told);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/json").arg(closedPort));
        const auto token = CancelToken::create();
        HttpOptions options;
        options.cancel = token;
        QCoro::Task<HttpResponse> fetch = httpFetch(request().plainClient(), url, options);
        QNetworkReply *reply = nullptr;
        for (QNetworkReply *r : request().plainClient().findChildren<QNetworkReply *>())
            if (r->url() == url)
                reply = r;
        QVERIFY(reply);
        const QPointer<QNetworkReply> watched(reply);
        bool failed = false;
        connect(reply, &QNetworkReply::errorOccurred, token.get(), [&failed, told, token] {
            failed = true;
            if (told)
                token->cancel();
        });
        if (!told) {
            // The refusal reaches the network thread, which sends it on while this thread is
            // busy; the check then ends before it is read.
            QThread::msleep(300);
            token->cancel();
        }
        try {
            test::awaitTask(std::move(fetch));
            QFAIL("a refused connection gave an answer");
        } catch (const HttpError &error) {
            QCOMPARE(error.kind(), HttpError::Kind::cancelled);
        }
        if (told)
            QVERIFY(failed);
        // Once the reply is gone nothing the network thread sent for it can reach it; what was
        // already queued has been read by then, and a second error would have warned.
        QTRY_VERIFY(watched.isNull());
    }

    void cancellingGivesCancelled()
    {
        holdAll();
        const auto token = CancelToken::create();
        QTimer::singleShot(50, token.get(), [token] { token->cancel(); });
        const Result<IpInfo> result = test::awaitTask(request().checkIp(token));
        QVERIFY(result.isError());
        QCOMPARE(result.message, QStringLiteral("cancelled"));
    }
};

QTEST_GUILESS_MAIN(TestIpCheck)
#include "tst_ip_check.moc"
