/*
 * Qt tests that check how a rejected token ends the signed-in session, and how failures are sorted
 * into kinds and turned into messages and emails are checked. Each test gets a fresh
 * AccountFixture in init: it holds the fake panel, a recording bridge and the secret store, and
 * tokens are stored before HttpService is initialized. Session tests set a failing route on
 * FakePanel, make service calls, then wait for the shared AuthResponseHandler to go idle before
 * reading the bridge's stop-proxy, sign-out and notice counts and checking whether tokens remain.
 * The last three tests call the classify, message and email helpers directly, with no requests.
 */
#include <QElapsedTimer>
#include <QTest>

#include <memory>

#include "fakes/fake_panel.h"
#include "l10n/app_localizations.h"
#include "panel/auth_response_handler.h"
#include "panel/fetch_result.h"
#include "panel/http_service.h"
#include "panel/panel_keys.h"
#include "panel/panel_services.h"
#include "panel/support/account_fixture.h"
#include "services/http_client.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

// Registering std::exception_ptr as a metatype lets it serve as a QTest data column type in the
// failure tables below.
Q_DECLARE_METATYPE(std::exception_ptr)

// A rejected token ends the session once, whichever signed-in call meets it; the payment and
// signed-out calls end nothing. Also how failures are sorted and shown.
class TestSessionEnd : public QObject
{
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup, so no test sees another's routes, counts or stored
    // secrets.
    std::unique_ptr<AccountFixture> m_account;

    FakePanel &panel() { return m_account->panel; }
    void storeTokens() { m_account->storeTokens(); }
    // Tokens count as stored while the secret store holds any entry, so an empty store means the
    // session end cleared them.
    bool tokensStored() const { return !m_account->store.secrets->secrets().isEmpty(); }

private slots:
    void init()
    {
        m_account = std::make_unique<AccountFixture>();
        // The handler is a single shared instance, so each init wires it to this test's fresh
        // bridge and preferences.
        installSessionEndHandler(AuthResponseHandler::instance(), m_account->bridge,
                                 m_account->preferences());
        storeTokens();
        // Blocks until initialization finishes, so no test sends a request before HttpService is
        // ready.
        awaitTask(HttpService::initialize());
    }
    void cleanup() { m_account.reset(); }

    void threeConcurrentRejectionsEndTheSessionOnce()
    {
        panel().setRoute("GET", QStringLiteral("/api/v1/user/info"),
                         Reply::failure(401, QStringLiteral("expired")));
        int failures = 0;
        // Counts only a 401 carrying "expired"; any other outcome keeps failures below 3, and the
        // wait below then times out.
        auto call = [&]() -> QCoro::Task<void> {
            UserService users;
            try {
                co_await users.fetchUserInfo(FakePanel::kAccessToken);
            } catch (const ApiException &error) {
                if (error.statusCode() == 401 && error.message() == QStringLiteral("expired"))
                    ++failures;
            }
        };
        // All three calls start before the event loop delivers any reply, so their rejections
        // overlap, yet exactly one stop, one sign-out and one notice are expected.
        auto a = call();
        auto b = call();
        auto c = call();
        QVERIFY(QTest::qWaitFor([&] { return failures == 3; }, 10000));
        // The end runs after the failures reach the callers, so the counts are read only once the
        // handler is idle.
        QVERIFY(QTest::qWaitFor([&] { return !AuthResponseHandler::instance().isBusy(); }, 10000));
        QCOMPARE(m_account->bridge.stopProxyCalls, 1);
        QCOMPARE(m_account->bridge.signOutCalls, 1);
        QCOMPARE(m_account->bridge.notices, QStringList{appLocalizations.sessionExpiredNotice()});
        QVERIFY(!tokensStored());
    }

    void aRejectionAfterACompletedEndRunsItAgain()
    {
        // A 403 counts as a rejection too, so this route ends the session just as a 401 does.
        panel().setRoute("GET", QStringLiteral("/api/v1/user/getSubscribe"),
                         Reply::failure(403, QStringLiteral("forbidden")));
        UserService users;
        // Each round waits for the sign-out count to reach the round number and for the handler to
        // go idle, so the second rejection arrives after the first end has finished; two stops and
        // two notices show a finished end does not block the next.
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(errorOf(users.getSubscriptionInfo(FakePanel::kAccessToken)));
            QVERIFY(
                QTest::qWaitFor([&] { return m_account->bridge.signOutCalls == round; }, 10000));
            QVERIFY(QTest::qWaitFor([&] { return !AuthResponseHandler::instance().isBusy(); }));
        }
        QCOMPARE(m_account->bridge.stopProxyCalls, 2);
        QCOMPARE(m_account->bridge.notices.size(), 2);
    }

    // The end ran while this slow call was under way: its late rejection changes nothing, not
    // even a session begun since.
    void aLateRejectionFromBeforeTheEndIsCovered()
    {
        panel().setRoute("GET", QStringLiteral("/api/v1/user/info"),
                         Reply::failure(401, QStringLiteral("expired")));
        // The 100 ms delay makes this rejection land after the immediate user/info rejection has
        // already ended the session.
        panel().setRoute("GET", QStringLiteral("/api/v1/user/plan/fetch"),
                         Reply::failure(401, QStringLiteral("expired"))
                             .withDelay(std::chrono::milliseconds(100)));
        bool slowDone = false;
        auto slow = [&]() -> QCoro::Task<void> {
            try {
                co_await PlanService().fetchPlanData(FakePanel::kAccessToken);
            } catch (const ApiException &) {
            }
            slowDone = true;
        };
        auto running = slow();
        QVERIFY(errorOf(UserService().fetchUserInfo(FakePanel::kAccessToken)));
        QVERIFY(QTest::qWaitFor([&] { return m_account->bridge.signOutCalls == 1; }, 10000));
        // A new session begins here, and the final tokensStored check shows the late rejection did
        // not clear it.
        storeTokens(); // signed in again
        QVERIFY(QTest::qWaitFor([&] { return slowDone; }, 10000));
        // A short extra wait gives any end the late rejection might have queued time to run before
        // the counts are read.
        QTest::qWait(20);
        QCOMPARE(m_account->bridge.signOutCalls, 1);
        QCOMPARE(m_account->bridge.notices.size(), 1);
        QVERIFY(tokensStored());
    }

    void aProxyStopThatHangsOrFailsIsCutShort_data()
    {
        QTest::addColumn<int>("mode");
        // The mode is stored as an int column and cast back to RecordingBridge::StopMode in the
        // test.
        QTest::newRow("never completes") << int(RecordingBridge::StopMode::never);
        QTest::newRow("fails") << int(RecordingBridge::StopMode::fails);
    }
    void aProxyStopThatHangsOrFailsIsCutShort()
    {
        QFETCH(int, mode);
        ScopedTimeScale fast(0.02); // 60 ms
        m_account->bridge.stopMode = RecordingBridge::StopMode(mode);
        QElapsedTimer clock;
        clock.start();
        // The end is started directly, with no HTTP call, so only the stop-proxy behaviour is
        // under test.
        awaitTask(AuthResponseHandler::instance().onAuthInvalidated());
        if (m_account->bridge.stopMode == RecordingBridge::StopMode::never)
            QVERIFY(clock.elapsed() >= timing::kSessionEndStopProxyLimit.ms() * 9 / 10);
        // The upper bound shows a hanging stop does not hold up the end, and the checks after it
        // show every later step still ran.
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(m_account->bridge.stopProxyCalls, 1);
        QVERIFY(!tokensStored());
        QCOMPARE(m_account->bridge.signOutCalls, 1);
        QCOMPARE(m_account->bridge.notices.size(), 1);
        QVERIFY(!AuthResponseHandler::instance().isBusy());
    }

    void aFailingStepDoesNotStopTheLaterOnes()
    {
        AuthResponseHandler &handler = AuthResponseHandler::instance();
        // The sign-out step throws, yet a notice is still shown and the handler is no longer busy
        // afterwards.
        handler.signOutCallback = [] { throw std::runtime_error("sign-out failed"); };
        awaitTask(handler.onAuthInvalidated());
        QCOMPARE(m_account->bridge.notices.size(), 1);
        QVERIFY(!handler.isBusy());
    }

    void withoutCallbacksNothingHappens()
    {
        // After resetPanel the end must not stop the proxy or clear tokens, and it must not leave
        // the handler busy.
        resetPanel();
        awaitTask(AuthResponseHandler::instance().onAuthInvalidated());
        QVERIFY(!AuthResponseHandler::instance().isBusy());
        QCOMPARE(m_account->bridge.stopProxyCalls, 0);
        QVERIFY(tokensStored());
    }

    // Which calls end the session on a 401.
    void onlySessionAwareCallsEndTheSession_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // call selects a case in the switch below, so the indices in these rows must match its
        // cases.
        QTest::addColumn<int>("call");
        QTest::addColumn<bool>("ends");
        QTest::newRow("cancelOrder")
            << QByteArray("POST") << "/api/v1/user/order/cancel" << 0 << true;
        QTest::newRow("fetchPlanData")
            << QByteArray("GET") << "/api/v1/user/plan/fetch" << 1 << true;
        QTest::newRow("generateInviteCode")
            << QByteArray("GET") << "/api/v1/user/invite/save" << 2 << true;
        QTest::newRow("recharge-card redeem")
            << QByteArray("POST") << "/api/v1/user/recharge-card/redeem" << 3 << true;
        QTest::newRow("submitOrder")
            << QByteArray("POST") << "/api/v1/user/order/checkout" << 4 << false;
        QTest::newRow("getPaymentMethods")
            << QByteArray("GET") << "/api/v1/user/order/getPaymentMethod" << 5 << false;
        QTest::newRow("getPaymentMinAmount")
            << QByteArray("GET") << "/api/v1/user/comm/config" << 6 << false;
        QTest::newRow("login") << QByteArray("POST") << "/api/v1/passport/auth/login" << 7 << false;
        QTest::newRow("guest config")
            << QByteArray("GET") << "/api/v1/guest/comm/config" << 8 << false;
    }
    void onlySessionAwareCallsEndTheSession()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, call);
        QFETCH(bool, ends);
        panel().clearLog();
        panel().setRoute(method, path, Reply::failure(401, QStringLiteral("expired")));
        const QString token = FakePanel::kAccessToken;
        // Each case makes exactly one service call against the route set above; only its side
        // effects on the session are checked.
        switch (call) {
        case 0:
            errorOf(OrderService().cancelOrder(QStringLiteral("T1"), token));
            break;
        case 1:
            errorOf(PlanService().fetchPlanData(token));
            break;
        case 2:
            errorOf(InviteCodeService().generateInviteCode(token));
            break;
        case 3:
            errorOf(RechargeCardService().redeem(token, QStringLiteral("rc")));
            break;
        case 4:
            errorOf(PaymentService().submitOrder(QStringLiteral("T1"), QStringLiteral("1"), token,
                                                 false));
            break;
        case 5:
            errorOf(PaymentService().getPaymentMethods(token));
            break;
        case 6:
            // On a 401 this call yields 200 rather than an error, and the session still stays
            // intact.
            QCOMPARE(awaitTask(PaymentService().getPaymentMinAmount(token)), 200);
            break;
        case 7:
            errorOf(AuthService().login(FakePanel::kEmail, QStringLiteral("x")));
            break;
        case 8:
            errorOf(AuthService().fetchGuestConfig());
            break;
        }
        // Exactly one request shows the rejected call was not retried.
        QCOMPARE(panel().requestsTo(path).size(), 1);
        QVERIFY(QTest::qWaitFor([] { return !AuthResponseHandler::instance().isBusy(); }));
        // One more event-loop pass lets an end that was queued just as the idle check passed start
        // before the counts are read.
        QTest::qWait(1);
        QCOMPARE(m_account->bridge.signOutCalls, ends ? 1 : 0);
        // Tokens are cleared exactly when the session ends.
        QCOMPARE(tokensStored(), !ends);
    }

    // ---- sorting and showing failures ----

    void failuresAreSorted_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("kind");
        // Wraps an exception of any type into an exception_ptr so that rows of different error
        // types share one column.
        auto ptr = [](auto error) { return std::make_exception_ptr(error); };
        // 401 and 403 sort as authInvalid with their code, whatever the message; 404 and 5xx are
        // transient, and only FormatException is malformed, while a JsonTypeError stays transient.
        QTest::newRow("401") << ptr(ApiException(401, std::nullopt)) << "authInvalid(401)";
        QTest::newRow("403") << ptr(ApiException(403, QStringLiteral("x"))) << "authInvalid(403)";
        QTest::newRow("502") << ptr(ApiException(502, std::nullopt)) << "transient";
        QTest::newRow("404") << ptr(ApiException(404, std::nullopt)) << "transient";
        QTest::newRow("time-out") << ptr(HttpError(HttpError::Kind::timeout, "t")) << "transient";
        QTest::newRow("network") << ptr(HttpError(HttpError::Kind::network, "n")) << "transient";
        QTest::newRow("JSON format") << ptr(FormatException("bad")) << "malformed";
        QTest::newRow("type error") << ptr(JsonTypeError("data", "expected object")) << "transient";
        QTest::newRow("service's own error")
            << ptr(PanelError("Failed to retrieve subscribe info")) << "transient";
        QTest::newRow("anything else") << ptr(std::runtime_error("?")) << "transient";
    }
    void failuresAreSorted()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, kind);
        QCOMPARE(fetchResultText(classifyFetchException(error)), kind);
    }

    void failureMessages_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("shown");
        auto ptr = [](auto error) { return std::make_exception_ptr(error); };
        // A panel message is returned as received, untrimmed and unescaped; a whitespace-only or
        // missing message, an HttpError or a PanelError gives the fallback.
        QTest::newRow("panel message kept as received")
            << ptr(ApiException(500, QStringLiteral(" Server <b>busy</b> ")))
            << " Server <b>busy</b> ";
        QTest::newRow("blank message")
            << ptr(ApiException(500, QStringLiteral("   "))) << "fallback";
        QTest::newRow("no message") << ptr(ApiException(401, std::nullopt)) << "fallback";
        QTest::newRow("time-out") << ptr(HttpError(HttpError::Kind::timeout, "t")) << "fallback";
        QTest::newRow("service's own error")
            << ptr(PanelError("Failed to retrieve user info")) << "fallback";
    }
    void failureMessages()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, shown);
        QCOMPARE(errorToMessage(error, QStringLiteral("fallback")), shown);
    }

    void emailCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Per these rows, surrounding whitespace is ignored, the domain needs a dot, and its last
        // label needs two or more characters starting with a letter, after which digits and
        // hyphens may follow; a second @, inner whitespace or an empty text is invalid.
        QTest::newRow("plain") << "user@example.com" << true;
        QTest::newRow("spaces around") << "  user@example.com \t" << true;
        QTest::newRow("no dot after @") << "user@localhost" << false;
        QTest::newRow("one-letter label") << "user@example.c" << false;
        QTest::newRow("letter then digits") << "user@example.c0m9" << true;
        QTest::newRow("hyphen in label") << "user@example.x-y" << true;
        QTest::newRow("label starting with digit") << "user@example.1com" << false;
        QTest::newRow("space inside") << "us er@example.com" << false;
        QTest::newRow("two @") << "a@b@example.com" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("trailing line break inside") << "user@example.com\nx" << false;
    }
    void emailCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidEmail(text), valid);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSessionEnd)
#include "tst_session_end.moc"
