/*
 * Tests the process-wide KorvenaHttpOverrides singleton: the proxy directive it returns for each
 * URL, the set of auth hosts that go direct, and the extra root certificates it adds to Qt's
 * default SSL configuration. Every test works on the same instance, so cleanup clears the proxy
 * port source and the auth hosts after each one. The installed roots are not reset and stay in
 * place for later tests. fetch issues real requests through httpFetch, so the rule and the roots
 * are checked on live traffic against StubServer.
 */
#include <QFile>
#include <QNetworkAccessManager>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "platform/platform_error.h"
#include "services/http_client.h"
#include "services/http_overrides.h"
#include "support/await_task.h"
#include "services/support/stub_server.h"

using namespace ovra;

class TestHttpOverrides : public QObject
{
    Q_OBJECT

private:
    KorvenaHttpOverrides &overrides() { return KorvenaHttpOverrides::instance(); }

    // Uses a fresh QNetworkAccessManager on each call, so every fetch is a new client and picks up
    // whatever the overrides installed process-wide; the 5 s limit keeps a bad route from hanging
    // the test, and failures surface as HttpError.
    HttpResponse fetch(const QUrl &url)
    {
        QNetworkAccessManager manager;
        HttpOptions options;
        options.timeout = std::chrono::milliseconds(5000);
        return test::awaitTask(httpFetch(manager, url, options));
    }

private slots:
    void cleanup()
    {
        overrides().setProxyPortSource({});
        overrides().setAuthHosts({});
    }

    void proxyRule_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("directive");
        // With a port available, public hosts get "PROXY localhost:<port>" while loopback
        // addresses and the configured auth hosts get DIRECT, and localhost by name is still
        // proxied; with no port, every row is DIRECT.
        QTest::newRow("public host, started") << true << "https://example.com/a?b=c"
                                              << "PROXY localhost:7890";
        QTest::newRow("loopback address, started") << true << "http://127.0.0.1:47890/ping"
                                                   << "DIRECT";
        QTest::newRow("panel host, started") << true << "https://panel.example/api/v1/user/info"
                                             << "DIRECT";
        QTest::newRow("fallback panel host, started") << true << "https://backup.example/api"
                                                      << "DIRECT";
        QTest::newRow("localhost is not exempt") << true << "http://localhost:9090/"
                                                 << "PROXY localhost:7890";
        QTest::newRow("public host, stopped") << false << "https://example.com/"
                                              << "DIRECT";
        QTest::newRow("panel host, stopped") << false << "https://panel.example/"
                                             << "DIRECT";
    }
    void proxyRule()
    {
        QFETCH(bool, started);
        QFETCH(QString, url);
        QFETCH(QString, directive);
        // Auth hosts given as URLs are matched by host alone: backup.example is registered with
        // port 8443 yet a URL without that port still goes direct.
        overrides().setAuthHosts({QStringLiteral("https://panel.example/"),
                                  QStringLiteral("https://backup.example:8443")});
        // The source yields a port only while started is true; nullopt stands for a stopped proxy.
        overrides().setProxyPortSource([started]() -> std::optional<int> {
            return started ? std::optional(7890) : std::nullopt;
        });
        QCOMPARE(overrides().handleFindProxy(QUrl(url)), directive);
    }

    void ruleIsAskedOnEveryRequest()
    {
        std::optional<int> port;
        // Captures port by reference, so changing it between calls shows the rule re-reads the
        // source on each call instead of keeping the first answer.
        overrides().setProxyPortSource([&port] { return port; });
        const QUrl url(QStringLiteral("https://example.com/"));
        QCOMPARE(overrides().handleFindProxy(url), QStringLiteral("DIRECT"));
        port = 7891;
        QCOMPARE(overrides().handleFindProxy(url), QStringLiteral("PROXY localhost:7891"));
        port.reset();
        QCOMPARE(overrides().handleFindProxy(url), QStringLiteral("DIRECT"));
    }

    void authHosts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("hosts");
        // Expected results: a bare name is stored lowercased, a URL contributes only its host, and
        // unparsable, empty or host-less input adds nothing.
        QTest::newRow("bare host kept unchanged")
            << "Panel.Example" << QStringList{"panel.example"};
        QTest::newRow("url gives its host")
            << "https://a.example:8443/x?y" << QStringList{"a.example"};
        QTest::newRow("address that does not parse") << "https://[bad/" << QStringList{};
        QTest::newRow("empty text") << "" << QStringList{};
        QTest::newRow("url without host") << "file:///etc/passwd" << QStringList{};
    }
    void authHosts()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, hosts);
        // cleanup emptied the set before this row, so the comparison sees only what this one
        // address contributed.
        overrides().addAuthHost(address);
        const QSet<QString> expected(hosts.begin(), hosts.end());
        QCOMPARE(overrides().authHosts(), expected);
    }

    void setAuthHostsReplacesTheSet()
    {
        overrides().addAuthHost(QStringLiteral("old.example"));
        // The earlier old.example is dropped and the empty entry adds nothing, leaving exactly
        // new.example.
        overrides().setAuthHosts({QStringLiteral("https://new.example"), QString()});
        QCOMPARE(overrides().authHosts(), QSet<QString>{QStringLiteral("new.example")});
    }

    // Before the extra roots are added, the test server's certificate is not trusted; after,
    // it is, for every new client of the process. Reading the system's roots waits until they
    // are loaded or a request needs them: the first https request waits for them.
    void extraRootsAreTrustedByNewClients()
    {
        // StubServer(true) serves HTTPS with a certificate signed by the test root, so before that
        // root is added the fetch must throw HttpError.
        StubServer server(true);
        server.reply({200, "ok", {}, false});
        QVERIFY_THROWS_EXCEPTION(HttpError, fetch(server.url(QStringLiteral("/"))));

        // create rejects both a missing file and a file holding no certificate by throwing
        // PlatformError.
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 KorvenaHttpOverrides::create({QStringLiteral("/none/root.pem")}));
        QTemporaryDir dir;
        QFile empty(dir.filePath(QStringLiteral("empty.pem")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY_THROWS_EXCEPTION(PlatformError, KorvenaHttpOverrides::create({empty.fileName()}));

        // After a successful create the roots are installed lazily: neither the default
        // configuration nor trustedRootsInstalled changes until the first https fetch, which waits
        // for the roots and then succeeds.
        KorvenaHttpOverrides::create({StubServer::testRootPath()});
        const QSslCertificate root = QSslCertificate::fromPath(StubServer::testRootPath()).first();
        QVERIFY(!QSslConfiguration::defaultConfiguration().caCertificates().contains(root));
        QVERIFY(!overrides().trustedRootsInstalled());
        QCOMPARE(fetch(server.url(QStringLiteral("/"))).body, QByteArray("ok"));
        QVERIFY(overrides().trustedRootsInstalled());
        QVERIFY(QSslConfiguration::defaultConfiguration().caCertificates().contains(root));
    }

    // Requests that stay on this machine over http do not wait for the roots; the rest do.
    void whichRequestsWaitForTheRoots_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("waits");
        QTest::newRow("https") << "https://example.com/" << true;
        QTest::newRow("https on loopback") << "https://127.0.0.1:1/" << true;
        QTest::newRow("http elsewhere, may be redirected to https")
            << "http://example.com/" << true;
        QTest::newRow("http on loopback") << "http://127.0.0.1:47890/ping" << false;
        QTest::newRow("http on localhost") << "http://localhost:47890/ping" << false;
        QTest::newRow("http on ipv6 loopback") << "http://[::1]:47890/ping" << false;
    }
    void whichRequestsWaitForTheRoots()
    {
        QFETCH(QString, url);
        QFETCH(bool, waits);
        QCOMPARE(KorvenaHttpOverrides::needsTrustedRoots(QUrl(url)), waits);
    }

    // Setting the CA list turns off Qt's on-demand loading of the platform's roots, so they must
    // stay in the list beside the extra ones, each once, however often the roots are added.
    void extraRootsKeepThePlatformRoots()
    {
        // systemCaCertificates reads the platform roots directly, independent of what the default
        // configuration lists at this point.
        const QList<QSslCertificate> platform = QSslConfiguration::systemCaCertificates();
        QTemporaryDir dir;
        QStringList assets{StubServer::testRootPath()};
        // On a platform with no roots, only the test root is added and the duplicate and
        // containment checks below still apply.
        if (!platform.isEmpty()) {
            // An extra root the platform already trusts is not listed twice.
            QFile copy(dir.filePath(QStringLiteral("platform-root.pem")));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(platform.first().toPem());
            copy.close();
            assets << copy.fileName();
        }
        // Roots are installed more than once here (two create calls and an explicit
        // loadTrustedRoots), so comparing the set size with the list size shows that no
        // certificate ends up listed twice.
        KorvenaHttpOverrides::create(assets);
        test::awaitTask(overrides().trustedRootsReady());
        KorvenaHttpOverrides::create(assets);
        overrides().loadTrustedRoots();
        test::awaitTask(overrides().trustedRootsReady());

        const QList<QSslCertificate> trusted =
            QSslConfiguration::defaultConfiguration().caCertificates();
        const QSet<QSslCertificate> unique(trusted.begin(), trusted.end());
        QCOMPARE(unique.size(), trusted.size());
        for (const QSslCertificate &root : platform)
            QVERIFY2(unique.contains(root), qPrintable(root.subjectDisplayName()));
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(StubServer::testRootPath());
        // The test root file must hold exactly one certificate for the containment check to
        // identify it.
        QCOMPARE(extra.size(), 1);
        QVERIFY(unique.contains(extra.first()));
    }

    // Once installed, the rule steers real clients: a request to a public name reaches the
    // mixed port as a proxy request, a request to 127.0.0.1 goes straight to its server.
    void installedRuleRoutesRequests()
    {
        KorvenaHttpOverrides::create({StubServer::testRootPath()});
        StubServer proxy;
        proxy.reply({200, "via proxy", {}, false});
        StubServer direct;
        direct.reply({200, "direct", {}, false});
        const int port = proxy.port();
        // The proxy port points at a plain StubServer, which receives the forwarded request the
        // way a proxy would.
        overrides().setProxyPortSource([port] { return std::optional(port); });

        // A .invalid name cannot resolve, so the body can only have come through the proxy stub.
        QCOMPARE(fetch(QUrl(QStringLiteral("http://ovra-test.invalid/path?q=1"))).body,
                 QByteArray("via proxy"));
        QCOMPARE(proxy.seen().size(), 1);
        QCOMPARE(fetch(direct.url(QStringLiteral("/x"))).body, QByteArray("direct"));
        QCOMPARE(proxy.seen().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHttpOverrides)
#include "tst_http_overrides.moc"
