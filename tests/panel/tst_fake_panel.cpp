/*
 * Tests the scripted panel by sending real HTTP requests from a QNetworkAccessManager. Each test
 * gets a new ChosenPanel in init, which cleanup destroys, so routes and the request log never
 * carry over to the next test. The get helper builds the URL from the live panel and blocks on
 * httpFetch through awaitTask. Other tests go through AuthService and UserService, which take no
 * address, so they reach the panel only while it is the current one.
 */
#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

#include "fakes/fake_panel.h"
#include "panel/client_update.h"
#include "panel/http_service.h"
#include "panel/panel_services.h"
#include "panel/support/panel_test.h"
#include "services/http_client.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

// The scripted panel itself: what the demo serves and how routes are scripted, as later tests
// (the application's sign-in road) rely on it.
class TestFakePanel : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and reset in cleanup; get dereferences it, so it must only be used between
    // the two.
    std::unique_ptr<ChosenPanel> m_panel;
    QNetworkAccessManager m_client;

    // Fetches pathAndQuery with default options and waits for the response. A rejected status such
    // as 403 still comes back as an HttpResponse, which the wrong-token check below relies on.
    HttpResponse get(const QString &pathAndQuery)
    {
        return awaitTask(httpFetch(m_client, QUrl(m_panel->url(pathAndQuery)), HttpOptions{}));
    }

private slots:
    void init()
    {
        m_panel = std::make_unique<ChosenPanel>();
    }
    void cleanup()
    {
        m_panel.reset();
    }

    void servesTheSubscriptionWithItsHeaders()
    {
        const HttpResponse yaml =
            get(QStringLiteral("/api/v1/client/subscribe?token=") + FakePanel::kSubscriptionToken);
        QCOMPARE(yaml.statusCode, 200);
        QVERIFY(yaml.body.contains("proxy-groups:"));
        // Only the start of the usage header is pinned, up to the upload figure; the rest of the
        // value may change.
        QVERIFY(yaml.header("subscription-userinfo")->startsWith("upload=1073741824; download="));
        QCOMPARE(*yaml.header("content-disposition"),
                 QByteArray("attachment; filename*=UTF-8''Ovra%20Demo.yaml"));
        QCOMPARE(get(QStringLiteral("/api/v1/client/subscribe?token=wrong")).statusCode, 403);
        // A refused request is still logged, with its query kept apart from the path.
        QCOMPARE(m_panel->log().back().query, QStringLiteral("token=wrong"));
    }

    void servesTheManifestAndTheCandidateList()
    {
        const HttpResponse manifest = get(QStringLiteral("/update.json"));
        const ClientUpdate update =
            ClientUpdate::fromJson(Json::parse(manifest.body.toStdString()));
        // The manifest must list exactly these two platforms, in this order.
        QCOMPARE(update.platforms.keys(), (QList<QString>{"windows", "macos"}));
        const Json list = Json::parse(get(QStringLiteral("/config.json")).body.toStdString());
        // The candidate list has a single entry that points back at this panel, so a base-URL
        // search over it settles here.
        QCOMPARE(QString::fromStdString(list.dump()),
                 QStringLiteral("[{\"url\":\"%1\"}]").arg(m_panel->baseUrl()));
    }

    void playsTheDemoAccount()
    {
        const Json signedIn =
            awaitTask(AuthService().login(FakePanel::kEmail, FakePanel::kPassword));
        // The demo login answer carries the access token under data.auth_data.
        QCOMPARE(QString::fromStdString(signedIn["data"]["auth_data"].get<std::string>()),
                 FakePanel::kAccessToken);
        try {
            awaitTask(AuthService().login(FakePanel::kEmail, QStringLiteral("wrong")));
            QFAIL("signed in with a wrong password");
        } catch (const ApiException &error) {
            // A wrong password is thrown as ApiException with status 400 and some message; no
            // half-filled result is returned.
            QCOMPARE(error.statusCode(), 400);
            QVERIFY(error.message());
        }
        // Signed-in routes want the access token.
        try {
            awaitTask(UserService().fetchUserInfo(QStringLiteral("someone-else")));
            QFAIL("served without the token");
        } catch (const ApiException &error) {
            QCOMPARE(error.statusCode(), 403);
        }
    }

    void scriptsRoutes()
    {
        m_panel->setRoute("GET", QStringLiteral("/x"),
                          Reply(418, "teapot", "text/plain; charset=utf-8")
                              .withHeader("X-Twice", "a")
                              .withHeader("X-Twice", "b"));
        // A queued reply wins over the route for one request only; the next GET /x falls back to
        // the 418 route.
        m_panel->queueReply("GET", QStringLiteral("/x"), Reply(200, "first"));
        QCOMPARE(get(QStringLiteral("/x")).body, QByteArray("first"));
        // The query string does not stop the route from matching.
        const HttpResponse scripted = get(QStringLiteral("/x?q=1"));
        QCOMPARE(scripted.statusCode, 418);
        QCOMPARE(scripted.body, QByteArray("teapot"));
        QCOMPARE(*scripted.header("Content-Type"), QByteArray("text/plain; charset=utf-8"));
        // The two X-Twice values reach the client as one joined header.
        QCOMPARE(*scripted.header("X-Twice"), QByteArray("a, b")); // Qt joins repeated headers
        m_panel->clearRoutes();
        // Once the routes are cleared, /x is unknown and the panel answers 404.
        QCOMPARE(get(QStringLiteral("/x")).statusCode, 404);

        const auto &log = m_panel->log();
        // Three requests were made: the queued one, the scripted one with q=1, and the 404. So
        // index 1 is the only entry with a query.
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[1].method, QByteArray("GET"));
        QCOMPARE(log[1].path, QStringLiteral("/x"));
        QCOMPARE(log[1].query, QStringLiteral("q=1"));
        // The log keeps the request headers the real client sent, such as host.
        QVERIFY(log[1].header("host"));
    }
};

QTEST_GUILESS_MAIN(TestFakePanel)
#include "tst_fake_panel.moc"
