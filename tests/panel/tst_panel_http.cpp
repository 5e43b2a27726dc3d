/*
 * Runs HttpService against FakePanel in two parts. The first part is the one-time choice of API
 * base URL: HttpService::initialize reads the candidate list, probes each candidate in turn at the
 * guest config route, and settles on the first answer with status 200 or else on the fallback
 * address. The second part is how getRequest turns answers into JSON or into ApiException,
 * FormatException, JsonTypeError or HttpError. Each test gets a new ChosenPanel. Timing tests
 * shrink the limits with ScopedTimeScale, and LogCapture diverts log lines so tests can check that
 * they leak no token.
 */
#include <QElapsedTimer>
#include <QTest>

#include <memory>

#include "common/app_log.h"
#include "fakes/fake_panel.h"
#include "panel/http_service.h"
#include "panel/support/panel_test.h"
#include "services/http_client.h"
#include "services/http_overrides.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

namespace {
// Collects the application log lines while it lives.
class LogCapture
{
public:
    // Installs a sink that appends each log line to lines and keeps the sink it replaced. The
    // lambda holds a reference, so lines must outlive the capture.
    explicit LogCapture(QStringList &lines)
        : m_previous(setAppLogSink([&lines](AppLogLevel, const QString &line) { lines << line; }))
    {}
    // Puts back the sink that was active before this capture.
    ~LogCapture() { setAppLogSink(m_previous); }

private:
    AppLogSink m_previous;
};
} // namespace

// The panel's HTTP layer against the scripted panel: the one choice of the API base URL, and how
// answers become JSON or errors.
class TestPanelHttp : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ChosenPanel> m_panel;

    // Builds [{"url": ...}, ...], the same shape the panel serves as its candidate list.
    static Json candidateList(const QStringList &urls)
    {
        Json list = Json::array();
        for (const QString &url : urls)
            list.push_back(Json::object({{"url", url.toStdString()}}));
        return list;
    }

    // Runs the choice and gives the base URL it settled on.
    static QString choose()
    {
        // Waits for the choice; twoCallersShareOneSearch shows that later calls reuse the finished
        // result.
        awaitTask(HttpService::initialize());
        return HttpService::baseUrl();
    }

    // A probe is any logged request to the guest config route.
    int probesTo(const FakePanel &panel) const
    {
        return panel.requestsTo(QStringLiteral("/api/v1/guest/comm/config")).size();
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

    // ---- base-URL choice ----

    void firstAnsweringCandidateIsChosenAndSentDirect()
    {
        QStringList observed;
        // The observer receives the settled base URL, exactly once for one choice.
        HttpService::setBaseUrlObserver([&](const QString &url) { observed << url; });
        QCOMPARE(HttpService::baseUrl(), QStringLiteral("https://builtin.ovra.test"));
        QCOMPARE(choose(), m_panel->baseUrl());
        QCOMPARE(observed, QStringList{m_panel->baseUrl()});
        // Only the chosen host's name, without its port, is marked for direct access.
        QCOMPARE(KorvenaHttpOverrides::instance().authHosts(), QSet<QString>{"127.0.0.1"});
    }

    void onlyTheThirdCandidateAnswers()
    {
        ScopedTimeScale fast(0.05); // 200 ms per probe
        FakePanel silent;
        silent.setRoute("GET", QStringLiteral("/api/v1/guest/comm/config"), Reply::held());
        // Nothing listens on this port, so the first candidate is refused without a panel ever
        // logging it.
        const QString refused = QStringLiteral("http://localhost:%1").arg(closedPort());
        // The order is: refused, then silent until the probe time limit, then the answering panel,
        // which is the only one that can win.
        m_panel->candidates = {refused, silent.baseUrl(), m_panel->baseUrl()};

        QCOMPARE(choose(), m_panel->baseUrl());
        // The silent candidate is asked once, and its probe is abandoned at the time limit.
        QCOMPARE(probesTo(silent), 1);
        QCOMPARE(probesTo(*m_panel), 1);
        // Only the chosen host goes direct, not every candidate.
        QVERIFY(
            !KorvenaHttpOverrides::instance().authHosts().contains(QStringLiteral("localhost")));
        QVERIFY(KorvenaHttpOverrides::instance().authHosts().contains(QStringLiteral("127.0.0.1")));
    }

    void probesRunOneAfterAnother()
    {
        FakePanel second;
        // The first candidate answers 500, but only after 50 ms.
        m_panel->setRoute("GET", QStringLiteral("/api/v1/guest/comm/config"),
                          Reply(500).withDelay(std::chrono::milliseconds(50)));
        m_panel->candidates = {m_panel->baseUrl(), second.baseUrl()};
        QElapsedTimer clock;
        // Stays -1 until the second panel logs a request.
        qint64 secondAskedAt = -1;
        connect(&second, &FakePanel::requestReceived, this,
                [&] { secondAskedAt = clock.elapsed(); });
        clock.start();
        // The 500 disqualifies the first candidate, so the search moves to the second.
        QCOMPARE(choose(), second.baseUrl());
        // The second probe goes out only after the first one's slow answer.
        QVERIFY2(secondAskedAt >= 50, QByteArray::number(secondAskedAt));
    }

    void fallbackWhenNoCandidateServes_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("listStatus");
        QTest::addColumn<bool>("probeExpected");
        // Every row must end at the fallback without probing. A 404 or non-array list is ignored.
        // The first entry without a string url, or that is not an object, ends the search even
        // when a good entry follows. A plain-http entry for a non-loopback host is skipped.
        QTest::newRow("empty list") << QByteArray("[]") << 200 << false;
        QTest::newRow("list answered 404") << QByteArray("[{\"url\":\"SELF\"}]") << 404 << false;
        QTest::newRow("list is not JSON") << QByteArray("<html>") << 200 << false;
        QTest::newRow("list is an object") << QByteArray("{\"url\":\"SELF\"}") << 200 << false;
        QTest::newRow("entry without url ends the search")
            << QByteArray("[{\"name\":\"a\"},{\"url\":\"SELF\"}]") << 200 << false;
        QTest::newRow("entry url not a text")
            << QByteArray("[{\"url\":7},{\"url\":\"SELF\"}]") << 200 << false;
        QTest::newRow("entry not an object") << QByteArray("[\"SELF\"]") << 200 << false;
        QTest::newRow("plain http to another host is skipped")
            << QByteArray("[{\"url\":\"http://panel.example.invalid\"}]") << 200 << false;
    }
    void fallbackWhenNoCandidateServes()
    {
        QFETCH(QByteArray, list);
        QFETCH(int, listStatus);
        QFETCH(bool, probeExpected);
        // SELF becomes this panel's own address, so a probe would reach it if the list were
        // accepted.
        list.replace("SELF", m_panel->baseUrl().toUtf8());
        m_panel->setRoute("GET", QStringLiteral("/config.json"), Reply(listStatus, list));
        QCOMPARE(choose(), QStringLiteral("https://fallback.ovra.test"));
        QCOMPARE(probesTo(*m_panel) > 0, probeExpected);
        // With the fallback in use, its host is the only one marked for direct access.
        QCOMPARE(KorvenaHttpOverrides::instance().authHosts(),
                 QSet<QString>{QStringLiteral("fallback.ovra.test")});
    }

    void probeAnsweredWithAnErrorCountsAsUnreachable_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
        QTest::newRow("204") << 204;
    }
    void probeAnsweredWithAnErrorCountsAsUnreachable()
    {
        QFETCH(int, status);
        // The body says success, yet any status other than 200, including 204, makes the candidate
        // count as unreachable.
        m_panel->setRoute("GET", QStringLiteral("/api/v1/guest/comm/config"),
                          Reply::json(Json::object({{"status", "success"}}), status));
        QCOMPARE(choose(), QStringLiteral("https://fallback.ovra.test"));
        // A failed probe is not retried.
        QCOMPARE(probesTo(*m_panel), 1);
    }

    void listThatNeverAnswersEndsInTheFallback()
    {
        ScopedTimeScale fast(0.02);
        m_panel->setRoute("GET", QStringLiteral("/config.json"), Reply::held());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(choose(), QStringLiteral("https://fallback.ovra.test"));
        // The fallback comes only after the scaled list time limit has passed, allowing the timer
        // to fire up to 10 % early.
        QVERIFY(clock.elapsed() >= timing::kPanelDomainTimeout.ms() * 9 / 10);
    }

    void twoCallersShareOneSearch()
    {
        // The list answer is delayed 30 ms, so both callers start before the search finishes.
        m_panel->setRoute("GET", QStringLiteral("/config.json"),
                          Reply::json(candidateList({m_panel->baseUrl()}))
                              .withDelay(std::chrono::milliseconds(30)));
        int finished = 0;
        // A coroutine that counts each completed initialize; first and second hold the tasks while
        // the event loop runs them.
        auto call = [&]() -> QCoro::Task<void> {
            co_await HttpService::initialize();
            ++finished;
        };
        auto first = call();
        auto second = call();
        // Spins the event loop for up to 10 s until both callers are done.
        QVERIFY(QTest::qWaitFor([&] { return finished == 2; }, 10000));
        // Two concurrent callers caused just one list request.
        QCOMPARE(m_panel->requestsTo(QStringLiteral("/config.json")).size(), 1);
        // Later calls reuse the finished choice.
        awaitTask(HttpService::initialize());
        QCOMPARE(m_panel->requestsTo(QStringLiteral("/config.json")).size(), 1);
        QCOMPARE(HttpService::baseUrl(), m_panel->baseUrl());
    }

    void requestsWaitForTheChoice()
    {
        m_panel->setRoute("GET", QStringLiteral("/config.json"),
                          Reply::json(candidateList({m_panel->baseUrl()}))
                              .withDelay(std::chrono::milliseconds(30)));
        // No initialize is called first; getRequest waits for the choice by itself.
        HttpService http;
        const Json answer = awaitTask(
            http.getRequest(QStringLiteral("/api/v1/guest/comm/config"), HeaderSet::guest()));
        QCOMPARE(QString::fromStdString(answer["status"].get<std::string>()),
                 QStringLiteral("success"));
        const auto &log = m_panel->log();
        QCOMPARE(log.size(), 3); // list, probe, request: none went to the built-in address first
        QCOMPARE(log[0].path, QStringLiteral("/config.json"));
    }

    // ---- answers ----

    void nonOkAnswerBecomesApiException_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // "<none>" for no message
        const QString none = QStringLiteral("<none>");
        // Keys are searched in the order message, error, msg. A null value is skipped, but an
        // empty string ends the search with no message. A number or object gives no message, and
        // so does a non-object body. Statuses 201 and 204 are failures too, since only 200
        // succeeds.
        QTest::newRow("401 message")
            << 401 << QByteArray(R"({"message":"Token expired"})") << "Token expired";
        QTest::newRow("error key") << 422 << QByteArray(R"({"error":"bad field"})") << "bad field";
        QTest::newRow("msg key") << 400 << QByteArray(R"({"msg":"nope"})") << "nope";
        QTest::newRow("message kept as received")
            << 400 << QByteArray(R"({"message":"  <b>x</b> \u672a\u767b\u5f55 "})")
            << QStringLiteral("  <b>x</b> 未登录 ");
        QTest::newRow("null message, then error")
            << 400 << QByteArray(R"({"message":null,"error":"e"})") << "e";
        QTest::newRow("empty message stops the search")
            << 400 << QByteArray(R"({"message":"","msg":"later"})") << none;
        QTest::newRow("number message") << 400 << QByteArray(R"({"message":5})") << none;
        QTest::newRow("object message") << 400 << QByteArray(R"({"message":{"a":1}})") << none;
        QTest::newRow("html body") << 500 << QByteArray("<html><body>down</body></html>") << none;
        QTest::newRow("array body") << 400 << QByteArray(R"(["message"])") << none;
        QTest::newRow("201 is not 200") << 201 << QByteArray(R"({"status":"success"})") << none;
        QTest::newRow("204 is not 200") << 204 << QByteArray() << none;
    }
    void nonOkAnswerBecomesApiException()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_panel->setRoute("GET", QStringLiteral("/api/v1/user/info"), Reply(status, body));
        HttpService http;
        try {
            awaitTask(http.getRequest(QStringLiteral("/api/v1/user/info"), HeaderSet::guest()));
            QFAIL("no error");
        } catch (const ApiException &error) {
            QCOMPARE(error.statusCode(), status);
            QCOMPARE(error.message().value_or(QStringLiteral("<none>")), message);
            // For example, the first row gives "ApiException(401: Token expired)"; a row without a
            // message gives "ApiException(500)".
            QCOMPARE(error.toString(),
                     message == QLatin1String("<none>")
                         ? QStringLiteral("ApiException(%1)").arg(status)
                         : QStringLiteral("ApiException(%1: %2)").arg(status).arg(message));
        }
    }

    void okAnswerThatIsNotAnObjectFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("formatError"); // else a type error
        // A 200 body that parses but is not an object raises JsonTypeError. A body that fails to
        // parse (empty, invalid UTF-8, or 100000 open brackets) raises FormatException.
        QTest::newRow("array") << QByteArray("[1,2]") << false;
        QTest::newRow("text") << QByteArray("\"ok\"") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("not JSON") << QByteArray("<html>ok</html>") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("invalid UTF-8") << QByteArray("{\"a\":\"\xe9\"}") << true;
        QTest::newRow("nested too deep") << QByteArray(100000, '[') << true;
    }
    void okAnswerThatIsNotAnObjectFails()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, formatError);
        m_panel->setRoute("GET", QStringLiteral("/x"), Reply(200, body));
        HttpService http;
        // Runs the request and keeps whatever it threw as an exception_ptr.
        const std::exception_ptr error =
            errorOf(http.getRequest(QStringLiteral("/x"), HeaderSet::guest()));
        QVERIFY(error);
        try {
            // Rethrown so it can be sorted by type; the last handler fails the test with the text
            // of any other exception.
            std::rethrow_exception(error);
        } catch (const FormatException &) {
            QVERIFY(formatError);
        } catch (const JsonTypeError &) {
            QVERIFY(!formatError);
        } catch (const std::exception &other) {
            QFAIL(other.what());
        }
    }

    // A cut answer may end inside a token; the error text (which reaches the log) never quotes
    // what was read.
    void brokenJsonErrorQuotesNothing()
    {
        try {
            // The body is cut off inside a string value.
            decodePanelBody(QByteArray("{\"token\":\"s3cr3tT0k3n"), std::nullopt);
            QFAIL("a cut answer decoded");
        } catch (const FormatException &error) {
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(!text.contains(QStringLiteral("s3cr3t")), qPrintable(text));
        }
    }

    // A redirect to another host: a GET without a token follows it (the candidate list may sit
    // behind one); a call carrying the token never does.
    void redirectToAnotherHostOnlyWithoutAToken()
    {
        FakePanel other;
        other.setRoute("GET", QStringLiteral("/y"), Reply(200, "{\"moved\":true}"));
        m_panel->setRoute("GET", QStringLiteral("/x"),
                          Reply(302).withHeader("Location", (other.baseUrl() + "/y").toUtf8()));
        HttpService http;
        const Json followed = awaitTask(http.getRequest(QStringLiteral("/x"), HeaderSet::guest()));
        QCOMPARE(QString::fromStdString(followed.dump()), QStringLiteral("{\"moved\":true}"));

        // The token call fails, and the other panel still holds only the guest request.
        QVERIFY(errorOf(http.getRequest(QStringLiteral("/x"), HeaderSet::token("t0k"))));
        QCOMPARE(other.requestsTo(QStringLiteral("/y")).size(), 1);
    }

    void bodyIsDecodedByItsCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("bytes"); // the value of "name"
        QTest::addColumn<QString>("name");
        const QByteArray utf8 = QStringLiteral("é中").toUtf8();
        // The UTF-8 bytes read as Latin-1, one character per byte.
        const QString misread = QString::fromLatin1(utf8);
        // JSON without a charset, or with a plain or quoted UTF-8 charset, is read as UTF-8, and
        // an explicit Latin-1 charset is honoured. Other types, no type, or an unknown charset
        // fall back to Latin-1.
        QTest::newRow("json without charset is UTF-8")
            << QByteArray("application/json") << utf8 << QStringLiteral("é中");
        QTest::newRow("charset utf-8")
            << QByteArray("application/json; charset=utf-8") << utf8 << QStringLiteral("é中");
        QTest::newRow("quoted charset")
            << QByteArray("application/json;charset=\"UTF-8\"") << utf8 << QStringLiteral("é中");
        QTest::newRow("charset latin1") << QByteArray("application/json; charset=ISO-8859-1")
                                        << QByteArray("\xe9") << QStringLiteral("é");
        QTest::newRow("other type without charset is Latin-1")
            << QByteArray("text/plain") << utf8 << misread;
        QTest::newRow("no content type is Latin-1") << QByteArray() << utf8 << misread;
        QTest::newRow("unknown charset is Latin-1")
            << QByteArray("application/json; charset=x-unknown") << utf8 << misread;
    }
    void bodyIsDecodedByItsCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        m_panel->setRoute("GET", QStringLiteral("/x"),
                          Reply(200, "{\"name\":\"" + bytes + "\"}", contentType));
        HttpService http;
        const Json answer = awaitTask(http.getRequest(QStringLiteral("/x"), HeaderSet::guest()));
        QCOMPARE(QString::fromStdString(answer["name"].get<std::string>()), name);
    }

    void answerWithinTheCallLimit()
    {
        // The choice happens first, so the timing covers only the request.
        choose();
        ScopedTimeScale fast(0.01); // 200 ms
        // Never answers, so only the request time limit can end the call.
        m_panel->setRoute("GET", QStringLiteral("/api/v1/user/order/detail"), Reply::held());
        QStringList logged;
        LogCapture capture(logged);
        HttpService http;
        QElapsedTimer clock;
        clock.start();
        try {
            // The trade number in the query and the token header must show up neither in the error
            // text nor in any log line.
            awaitTask(http.getRequest(QStringLiteral("/api/v1/user/order/detail?trade_no=T-SECRET"),
                                      HeaderSet::token(FakePanel::kAccessToken)));
            QFAIL("no time-out");
        } catch (const HttpError &error) {
            QCOMPARE(error.kind(), HttpError::Kind::timeout);
            QVERIFY(!QString::fromUtf8(error.what()).contains(QLatin1String("T-SECRET")));
        }
        // Coarse timers may fire up to 5 % early.
        QVERIFY(clock.elapsed() >= timing::kPanelRequestTimeout.ms() * 9 / 10);
        // An upper bound that fails the test if the time limit was not applied.
        QVERIFY(clock.elapsed() < 10000);
        for (const QString &line : logged) {
            QVERIFY(!line.contains(FakePanel::kAccessToken));
            QVERIFY(!line.contains(QLatin1String("T-SECRET")));
        }
    }

    void repeatedHeadersAndSlowAnswersStillRead()
    {
        choose();
        // Repeated headers, including two Set-Cookie lines, and a 20 ms delay must not stop the
        // body from being read.
        m_panel->setRoute("GET", QStringLiteral("/x"),
                          Reply(200, "{\"a\":1}")
                              .withHeader("X-Dup", "1")
                              .withHeader("X-Dup", "2")
                              .withHeader("Set-Cookie", "a=1")
                              .withHeader("Set-Cookie", "b=2")
                              .withDelay(std::chrono::milliseconds(20)));
        HttpService http;
        const Json answer = awaitTask(http.getRequest(QStringLiteral("/x"), HeaderSet::guest()));
        QCOMPARE(answer["a"].get<int>(), 1);
    }

    void plainHttpToAnotherHostIsNeverUsed_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::newRow("token") << true;
        QTest::newRow("guest (passwords)") << false;
    }
    void plainHttpToAnotherHostIsNeverUsed()
    {
        QFETCH(bool, withToken);
        // The list address is one the panel has no route for, and the other address is plain http
        // to a non-loopback host. The request must fail with badUrl instead of being sent.
        usePanelAddresses(m_panel->url(QStringLiteral("/missing.json")),
                          QStringLiteral("http://panel.example.invalid"));
        HttpService http;
        try {
            awaitTask(http.getRequest(QStringLiteral("/api/v1/user/info"),
                                      withToken ? HeaderSet::token(FakePanel::kAccessToken)
                                                : HeaderSet::guest()));
            QFAIL("sent over plain http");
        } catch (const HttpError &error) {
            QCOMPARE(error.kind(), HttpError::Kind::badUrl);
        }
    }

    void allowedPanelAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://panel.example.com" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8080" << true;
        QTest::newRow("http localhost") << "http://localhost:1" << true;
        QTest::newRow("http elsewhere") << "http://panel.example.com" << false;
        QTest::newRow("http private address") << "http://192.168.1.2" << false;
        QTest::newRow("ftp") << "ftp://panel.example.com" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void allowedPanelAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedPanelUrl(QUrl(url)), allowed);
    }
};

QTEST_GUILESS_MAIN(TestPanelHttp)
#include "tst_panel_http.moc"
