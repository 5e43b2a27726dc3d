/*
 * Checks each panel service against a scripted fake panel. A table of cases drives every operation
 * once and compares the single request it sends (method, path, query, three headers and the JSON
 * body) with the expected one. Further slots set odd or failing replies on the fake's routes to
 * see how each service reads its answers. Every slot gets a new fake panel from init, after which
 * the HTTP layer is initialized and the request log cleared, so each test sees only its own
 * traffic.
 */
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "fakes/fake_panel.h"
#include "panel/auth_response_handler.h"
#include "panel/http_service.h"
#include "panel/panel_services.h"
#include "panel/support/panel_test.h"
#include "services/http_client.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

namespace {

// Token every token-taking call passes; the Authorization header is compared with it byte for
// byte, so it must go out with no scheme prefix.
const QString kToken = FakePanel::kAccessToken;

// Which of the three checked headers a request must carry, decoded in requestsAsThePanelSeesThem.
// guest means Content-Type application/json and the app header, but no Authorization; token means
// Authorization alone; the App and Json suffixes add the app header and the JSON content type on
// top of it. Any header not implied must be absent.
enum class Headers
{
    guest,
    token,
    tokenApp,
    tokenJson,
    tokenJsonApp
};

// One row of the table test: the call to make and the request the fake panel should log for it.
struct Case
{
    // Also used as the QTest data row name.
    const char *name;
    // Runs the service call; built with run() so calls of any result type fit one vector.
    std::function<QCoro::Task<void>()> call;
    QByteArray method;
    QString path;
    // Expected query string without a leading question mark, empty when the call sends none.
    QString query;
    Headers headers;
    // Compared with the logged body parsed and dumped again, so key order and spacing must match
    // that dump exactly.
    const char *body; // nullptr: no body
};

// Drops the result type: the wrapper awaits the typed task and discards its value, while an
// exception thrown by the call still reaches whoever awaits the wrapper. The std::function is
// copied into the lambda, so it outlives the caller's argument.
template <class T> std::function<QCoro::Task<void>()> run(std::function<QCoro::Task<T>()> call)
{
    return [call]() -> QCoro::Task<void> { co_await call(); };
}

// Built once, on first use, as a function-local static; both the data function and the test index
// into it, so its order fixes each row's index.
const std::vector<Case> &cases()
{
    // Rows to note: login passes a padded email and password and expects them sent untrimmed,
    // while the recharge-card redeem row expects its code trimmed of spaces and tabs and
    // upper-cased. createOrder's absent coupon and deposit go out as JSON null rather than being
    // left out.
    static const std::vector<Case> all{
        {"login", run<Json>([] { return AuthService().login(" a@b.cc", " pw "); }), "POST",
         "/api/v1/passport/auth/login", "", Headers::guest,
         R"({"email":" a@b.cc","password":" pw "})"},
        {"registerAccount",
         run<Json>([] { return AuthService().registerAccount("a@b.cc", "pw", "INV", "123456"); }),
         "POST", "/api/v1/passport/auth/register", "", Headers::guest,
         R"({"email":"a@b.cc","password":"pw","invite_code":"INV","email_code":"123456"})"},
        {"resetPassword",
         run<Json>([] { return AuthService().resetPassword("a@b.cc", "pw", "42"); }), "POST",
         "/api/v1/passport/auth/forget", "", Headers::guest,
         R"({"email":"a@b.cc","password":"pw","email_code":"42"})"},
        {"sendVerificationCode",
         run<Json>([] { return AuthService().sendVerificationCode("a@b.cc"); }), "POST",
         "/api/v1/passport/comm/sendEmailVerify", "", Headers::guest, R"({"email":"a@b.cc"})"},
        {"fetchGuestConfig", run<GuestConfig>([] { return AuthService().fetchGuestConfig(); }),
         "GET", "/api/v1/guest/comm/config", "", Headers::guest, nullptr},
        {"fetchUserInfo", run<UserInfo>([] { return UserService().fetchUserInfo(kToken); }), "GET",
         "/api/v1/user/info", "", Headers::token, nullptr},
        {"getSubscriptionInfo",
         run<UserSubscribe>([] { return UserService().getSubscriptionInfo(kToken); }), "GET",
         "/api/v1/user/getSubscribe", "", Headers::token, nullptr},
        {"updateInfo",
         run<Json>([] { return UserService().updateInfo(kToken, "remind_expire", true); }), "POST",
         "/api/v1/user/update", "", Headers::tokenJsonApp, R"({"remind_expire":true})"},
        {"PlanService.fetchPlanData",
         run<std::vector<shop::Plan>>([] { return PlanService().fetchPlanData(kToken); }), "GET",
         "/api/v1/user/plan/fetch", "", Headers::tokenApp, nullptr},
        {"PurchaseService.fetchPlanData", run<std::vector<shop::Plan>>([] {
             // The token provider always yields kToken, so this service's request carries the same
             // Authorization header as the services that take the token as an argument.
             static PurchaseService purchase({}, [] { return std::optional<QString>(kToken); });
             return purchase.fetchPlanData();
         }),
         "GET", "/api/v1/user/plan/fetch", "", Headers::tokenApp, nullptr},
        {"createOrder for a plan without coupon", run<Json>([] {
             // After the period come no coupon and no deposit amount, then the flag that is sent
             // as defer_balance.
             return OrderService().createOrder(kToken, 3, "month_price", std::nullopt, std::nullopt,
                                               true);
         }),
         "POST", "/api/v1/user/order/save", "", Headers::tokenJson,
         R"({"plan_id":3,"period":"month_price","coupon_code":null,"deposit_amount":null,"defer_balance":true})"},
        {"createOrder for a top-up", run<Json>([] {
             // A top-up: plan 0, period "deposit" and a deposit amount, with defer_balance false.
             return OrderService().createOrder(kToken, 0, "deposit", std::nullopt, 5000, false);
         }),
         "POST", "/api/v1/user/order/save", "", Headers::tokenJson,
         R"({"plan_id":0,"period":"deposit","coupon_code":null,"deposit_amount":5000,"defer_balance":false})"},
        {"PurchaseService.createOrder", run<Json>([] {
             // This call takes the token third, after plan and period, and its request carries
             // defer_balance false.
             return purchaseService().createOrder(3, "year_price", kToken, QString("X"),
                                                  std::nullopt);
         }),
         "POST", "/api/v1/user/order/save", "", Headers::tokenJson,
         R"({"plan_id":3,"period":"year_price","coupon_code":"X","deposit_amount":null,"defer_balance":false})"},
        {"couponCheck", run<Json>([] {
             // The coupon check sends the code under "code", not "coupon_code", and sends no
             // deposit or defer fields.
             return purchaseService().couponCheck(kToken, 3, "month_price", "DEMO10");
         }),
         "POST", "/api/v1/user/coupon/check", "", Headers::tokenJson,
         R"({"plan_id":3,"period":"month_price","code":"DEMO10"})"},
        {"cancelOrder", run<Json>([] { return OrderService().cancelOrder("T1", kToken); }), "POST",
         "/api/v1/user/order/cancel", "", Headers::tokenJson, R"({"trade_no":"T1"})"},
        {"fetchUserOrders",
         run<std::vector<Order>>([] { return OrderService().fetchUserOrders(kToken); }), "GET",
         "/api/v1/user/order/fetch", "", Headers::token, nullptr},
        {"getOrderDetails",
         run<Json>([] { return OrderService().getOrderDetails("2024A", kToken); }), "GET",
         "/api/v1/user/order/detail", "trade_no=2024A", Headers::token, nullptr},
        {"getPaymentMethods", run<Json>([] { return PaymentService().getPaymentMethods(kToken); }),
         "GET", "/api/v1/user/order/getPaymentMethod", "", Headers::token, nullptr},
        {"getPaymentMinAmount",
         run<qint64>([] { return PaymentService().getPaymentMinAmount(kToken); }), "GET",
         "/api/v1/user/comm/config", "", Headers::token, nullptr},
        {"submitOrder",
         run<Json>([] { return PaymentService().submitOrder("T1", "0", kToken, true); }), "POST",
         "/api/v1/user/order/checkout", "", Headers::tokenJson,
         R"({"trade_no":"T1","method":"0","use_balance":true})"},
        {"generateInviteCode",
         run<bool>([] { return InviteCodeService().generateInviteCode(kToken); }), "GET",
         "/api/v1/user/invite/save", "", Headers::token, nullptr},
        {"fetchInviteCodes", run<Json>([] { return InviteCodeService().fetchInviteCodes(kToken); }),
         "GET", "/api/v1/user/invite/fetch", "", Headers::token, nullptr},
        {"gift-card check",
         run<GiftCardCheckResult>([] { return GiftCardService().check(kToken, "GIFTDEMO"); }),
         "POST", "/api/v1/user/gift-card/check", "", Headers::tokenJsonApp,
         R"({"code":"GIFTDEMO"})"},
        {"gift-card redeem",
         run<GiftCardRedeemResult>([] { return GiftCardService().redeem(kToken, "GIFTDEMO"); }),
         "POST", "/api/v1/user/gift-card/redeem", "", Headers::tokenJsonApp,
         R"({"code":"GIFTDEMO"})"},
        {"fetchMyCards", run<std::vector<RechargeCardItem>>([] {
             // Recharge-card reads carry the JSON content type even without a body, unlike the
             // other GET calls.
             return RechargeCardService().fetchMyCards(kToken);
         }),
         "GET", "/api/v1/user/recharge-card/list", "", Headers::tokenJsonApp, nullptr},
        {"fetchConfig",
         run<RechargeCardConfig>([] { return RechargeCardService().fetchConfig(kToken); }), "GET",
         "/api/v1/user/recharge-card/config", "", Headers::tokenJsonApp, nullptr},
        {"recharge-card redeem normalises the code",
         run<qint64>([] { return RechargeCardService().redeem(kToken, " rcabcdefghjkmnpqrs\t"); }),
         "POST", "/api/v1/user/recharge-card/redeem", "", Headers::tokenJsonApp,
         R"({"code":"RCABCDEFGHJKMNPQRS"})"},
        {"recharge-card create",
         run<RechargeCardCreateResult>([] { return RechargeCardService().create(kToken, 5000); }),
         "POST", "/api/v1/user/recharge-card/create", "", Headers::tokenJsonApp,
         R"({"amount":5000})"},
    };
    // Returned by reference; the static lives until program exit, so the Case references taken in
    // the test stay valid.
    return all;
}

} // namespace

// Every panel operation's request as the panel sees it, and how the answers are read.
class TestPanelServices : public QObject
{
    Q_OBJECT

private:
    // Fake panel for the current test, made in init and reset in cleanup, so routes changed by one
    // test don't carry over to the next.
    std::unique_ptr<ChosenPanel> m_panel;

    // Awaits the task and returns the exception's message, or "<no error>" when the task
    // completes. A comparison against an expected message then fails with readable text instead of
    // ending on an uncaught exception. The task is taken by value and moved into awaitTask, so it
    // is consumed.
    template <class T> static QString failureText(QCoro::Task<T> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("<no error>");
    }

private slots:
    // Order matters: the panel exists before HttpService::initialize runs, and the log is cleared
    // only after it. Requests made during initialization, if any, therefore don't count against
    // checks such as the log size of one below.
    void init()
    {
        m_panel = std::make_unique<ChosenPanel>();
        awaitTask(HttpService::initialize());
        m_panel->clearLog();
    }
    void cleanup()
    {
        // Destroys the fake panel after each test; the next init builds a fresh one.
        m_panel.reset();
    }

    // One row per case, named after the case and carrying only its index into cases().
    void requestsAsThePanelSeesThem_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << int(i);
    }
    // Makes the call, ignores its outcome, and requires exactly one logged request whose method,
    // path and query match the case.
    void requestsAsThePanelSeesThem()
    {
        QFETCH(int, index);
        const Case &expected = cases()[std::size_t(index)];
        // The result or error is discarded, because this test checks only what was sent.
        errorOf(expected.call());
        QCOMPARE(m_panel->log().size(), 1);
        const FakePanel::Request &seen = m_panel->log().front();
        QCOMPARE(seen.method, expected.method);
        QCOMPARE(seen.path, expected.path);
        QCOMPARE(seen.query, expected.query);

        // Decodes the Headers value into three flags. For example, tokenJson gives token and json
        // true but app false, so the app header must be missing.
        const bool token = expected.headers != Headers::guest;
        const bool json = expected.headers == Headers::guest ||
                          expected.headers == Headers::tokenJson ||
                          expected.headers == Headers::tokenJsonApp;
        const bool app = expected.headers == Headers::guest ||
                         expected.headers == Headers::tokenApp ||
                         expected.headers == Headers::tokenJsonApp;
        // A header the case doesn't expect is compared with nullopt, so an extra Authorization,
        // Content-Type or app header fails the row too.
        QCOMPARE(seen.header("Authorization"),
                 token ? std::optional<QByteArray>(kToken.toUtf8()) : std::nullopt);
        QCOMPARE(seen.header("Content-Type"),
                 json ? std::optional<QByteArray>("application/json") : std::nullopt);
        QCOMPARE(seen.header("app"), app ? std::optional<QByteArray>("client") : std::nullopt);

        // A case with a body compares the fake's parsed body, dumped again, with the expected
        // text; a case with no body demands an empty one.
        if (expected.body)
            QCOMPARE(QString::fromStdString(seen.json().dump()), QString::fromUtf8(expected.body));
        else
            QVERIFY(seen.body.isEmpty());
    }

    // Reads the fake panel's default data through each service. The order steps depend on each
    // other: createOrder returns the new trade number under "data", the order list then holds
    // exactly that one order, and submitOrder with use_balance true gets an answer of type -1.
    void answersAreRead()
    {
        const UserSubscribe subscription = awaitTask(UserService().getSubscriptionInfo(kToken));
        QCOMPARE(subscription.token, FakePanel::kSubscriptionToken);
        QCOMPARE(awaitTask(UserService().fetchUserInfo(kToken)).email, FakePanel::kEmail);
        const auto plans = awaitTask(PlanService().fetchPlanData(kToken));
        QCOMPARE(plans.size(), std::size_t(2));
        QCOMPARE(plans[0].content, std::optional<QString>("100 GB a month, every region & device"));
        QCOMPARE(awaitTask(AuthService().fetchGuestConfig()).appDescription,
                 QStringLiteral("Ovra demo panel"));

        const Json created = awaitTask(
            OrderService().createOrder(kToken, 1, "month_price", std::nullopt, std::nullopt, true));
        // The trade number comes back as a JSON string; get<std::string> throws if "data" holds
        // anything else, failing the test.
        const QString tradeNo = QString::fromStdString(created["data"].get<std::string>());
        const auto orders = awaitTask(OrderService().fetchUserOrders(kToken));
        QCOMPARE(orders.size(), std::size_t(1));
        QCOMPARE(orders[0].tradeNo, std::optional<QString>(tradeNo));
        QCOMPARE(orders[0].totalAmount, std::optional<double>(1500));
        const Json paid = awaitTask(PaymentService().submitOrder(tradeNo, "0", kToken, true));
        QCOMPARE(paid["type"].get<int>(), -1);

        QCOMPARE(awaitTask(PaymentService().getPaymentMethods(kToken)).size(), std::size_t(1));
        QCOMPARE(awaitTask(PaymentService().getPaymentMinAmount(kToken)), 200);
        QCOMPARE(awaitTask(GiftCardService().check(kToken, "GIFTDEMO")).name,
                 QStringLiteral("Demo gift"));
        QCOMPARE(awaitTask(GiftCardService().redeem(kToken, "GIFTDEMO")).rewards.balance, 1000);
        QCOMPARE(awaitTask(RechargeCardService().fetchMyCards(kToken)).size(), std::size_t(1));
        // Redeeming the fake's known code credits 5000. The creation below checks only the
        // generated code's format, through isRechargeCardCode, and that the amount is echoed.
        QCOMPARE(awaitTask(RechargeCardService().redeem(kToken, "RCABCDEFGHJKMNPQRS")), 5000);
        const RechargeCardCreateResult card = awaitTask(RechargeCardService().create(kToken, 800));
        QVERIFY(isRechargeCardCode(card.code));
        QCOMPARE(card.amount, 800);
    }

    // User info takes "data" even when status is "fail"; only a missing "data" fails, and its
    // message is checked. The guest config fails without "data" and also with a null one, whose
    // message is not checked.
    void userInfoReadsDataWhateverTheStatus()
    {
        m_panel->setRoute(
            "GET", "/api/v1/user/info",
            Reply::json(Json::parse(R"({"status":"fail","data":{"email":"x@y.zz"}})")));
        QCOMPARE(awaitTask(UserService().fetchUserInfo(kToken)).email, QStringLiteral("x@y.zz"));
        m_panel->setRoute("GET", "/api/v1/user/info",
                          Reply::json(Json::parse(R"({"status":"success"})")));
        QCOMPARE(failureText(UserService().fetchUserInfo(kToken)),
                 QStringLiteral("Failed to retrieve user info"));
        m_panel->setRoute("GET", "/api/v1/guest/comm/config",
                          Reply::json(Json::parse(R"({"x":1})")));
        QCOMPARE(failureText(AuthService().fetchGuestConfig()),
                 QStringLiteral("Failed to retrieve guest config"));
        m_panel->setRoute("GET", "/api/v1/guest/comm/config",
                          Reply::json(Json::parse(R"({"data":null})")));
        QVERIFY(errorOf(AuthService().fetchGuestConfig()));
    }

    void subscriptionNeedsSuccess()
    {
        // Taken before the failing reads, so the test can show that they leave the session end
        // time unchanged.
        const quint64 endsBefore = AuthResponseHandler::instance().sessionEnds();
        m_panel->setRoute("GET", "/api/v1/user/getSubscribe",
                          Reply::json(Json::parse(R"({"status":"fail","data":{"plan_id":1}})")));
        // A "fail" status makes the read fail even though "data" holds an object.
        QCOMPARE(failureText(UserService().getSubscriptionInfo(kToken)),
                 QStringLiteral("Failed to retrieve subscribe info"));
        m_panel->setRoute("GET", "/api/v1/user/getSubscribe",
                          Reply::json(Json::parse(R"({"status":"success","data":[1]})")));
        // A success whose "data" is an array rather than an object fails the same way.
        QCOMPARE(failureText(UserService().getSubscriptionInfo(kToken)),
                 QStringLiteral("Failed to retrieve subscribe info"));
        QCOMPARE(AuthResponseHandler::instance().sessionEnds(), endsBefore);
    }

    // Rows of reply status, body, whether the answer is held, and the expected minimum. A number
    // is rounded down (300.7 gives 300), while text, a missing "data", a server error or a held
    // answer all fall back to 200.
    void paymentMinimum_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hold");
        QTest::addColumn<qint64>("minimum");
        QTest::newRow("300.7") << 200 << QByteArray(R"({"data":{"payment_min_amount":300.7}})")
                               << false << qint64(300);
        QTest::newRow("1000") << 200 << QByteArray(R"({"data":{"payment_min_amount":1000}})")
                              << false << qint64(1000);
        QTest::newRow("a text") << 200 << QByteArray(R"({"data":{"payment_min_amount":"300"}})")
                                << false << qint64(200);
        QTest::newRow("no data") << 200 << QByteArray(R"({"status":"success"})") << false
                                 << qint64(200);
        QTest::newRow("500") << 500 << QByteArray(R"({"message":"down"})") << false << qint64(200);
        QTest::newRow("time-out") << 200 << QByteArray() << true << qint64(200);
    }
    void paymentMinimum()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hold);
        QFETCH(qint64, minimum);
        // Only the held answer needs the shortened call limit.
        ScopedTimeScale fast(hold ? 0.01 : 1.0);
        // A held reply is never answered, which drives the call into its time limit and so to the
        // fallback.
        m_panel->setRoute("GET", "/api/v1/user/comm/config",
                          hold ? Reply::held() : Reply(status, body));
        QCOMPARE(awaitTask(PaymentService().getPaymentMinAmount(kToken)), minimum);
    }

    // Odd reply shapes, each set on a route just before one call. A list read tolerates a non-list
    // and foreign entries, while other reads fail with messages that carry the panel's text or the
    // whole reply.
    void listsAndOtherShapes()
    {
        // An object where a list is expected yields an empty list, not an error.
        m_panel->setRoute("GET", "/api/v1/user/recharge-card/list",
                          Reply::json(Json::parse(R"({"data":{"code":"RC"}})")));
        QVERIFY(awaitTask(RechargeCardService().fetchMyCards(kToken)).empty());
        m_panel->setRoute("GET", "/api/v1/user/recharge-card/list",
                          Reply::json(Json::parse(R"({"data":[{"code":"A","amount":5},7,"x"]})")));
        // Of the three entries only the object survives; the number and the text are skipped,
        // giving size 1.
        QCOMPARE(awaitTask(RechargeCardService().fetchMyCards(kToken)).size(), std::size_t(1));

        m_panel->setRoute("GET", "/api/v1/user/invite/save",
                          Reply::json(Json::parse(R"({"status":"fail","message":"limit"})")));
        // Generating an invite code reports true even though the panel answered "fail".
        QVERIFY(awaitTask(InviteCodeService().generateInviteCode(kToken)));

        m_panel->setRoute("GET", "/api/v1/user/order/fetch",
                          Reply::json(Json::parse(R"({"status":"fail"})")));
        // The failure text ends in "null" when the reply has no message, and in the panel's
        // message otherwise.
        QCOMPARE(failureText(OrderService().fetchUserOrders(kToken)),
                 QStringLiteral("Failed to fetch user orders: null"));
        m_panel->setRoute("GET", "/api/v1/user/order/fetch",
                          Reply::json(Json::parse(R"({"status":"fail","message":"busy"})")));
        QCOMPARE(failureText(OrderService().fetchUserOrders(kToken)),
                 QStringLiteral("Failed to fetch user orders: busy"));

        m_panel->setRoute("POST", "/api/v1/user/gift-card/check",
                          Reply::json(Json::parse(R"({"status":"fail","data":null})")));
        // Unexpected-response messages embed the whole reply as dumped JSON.
        QCOMPARE(failureText(GiftCardService().check(kToken, "x")),
                 QStringLiteral(R"(Unexpected gift card response: {"status":"fail","data":null})"));
        m_panel->setRoute("GET", "/api/v1/user/recharge-card/config",
                          Reply::json(Json::parse(R"({"data":true})")));
        QCOMPARE(failureText(RechargeCardService().fetchConfig(kToken)),
                 QStringLiteral(R"(Unexpected recharge card response: {"data":true})"));
        m_panel->setRoute("POST", "/api/v1/user/recharge-card/redeem",
                          Reply::json(Json::parse(R"({"data":{"amount":"50"}})")));
        // An amount sent as text reads as 0 instead of failing.
        QCOMPARE(awaitTask(RechargeCardService().redeem(kToken, "RC")), 0);

        m_panel->setRoute("GET", "/api/v1/user/plan/fetch",
                          Reply::json(Json::parse(R"({"data":{}})")));
        // Plan lists are stricter: an object, or a list holding a number, fails the read. Payment
        // methods likewise fail on an object.
        QVERIFY(errorOf(PlanService().fetchPlanData(kToken)));
        m_panel->setRoute("GET", "/api/v1/user/plan/fetch",
                          Reply::json(Json::parse(R"({"data":[5]})")));
        QVERIFY(errorOf(PlanService().fetchPlanData(kToken)));
        m_panel->setRoute("GET", "/api/v1/user/order/getPaymentMethod",
                          Reply::json(Json::parse(R"({"data":{}})")));
        QVERIFY(errorOf(PaymentService().getPaymentMethods(kToken)));
    }

    void purchaseWithoutTokenSendsNothing()
    {
        // The token provider returns nothing, so the service answers an empty list without any
        // request reaching the panel.
        PurchaseService purchase({}, [] { return std::optional<QString>(); });
        QVERIFY(awaitTask(purchase.fetchPlanData()).empty());
        QVERIFY(m_panel->log().isEmpty());
    }

    // The share link is built on the panel's base address and percent-encodes the code, so "RC
    // A&B" becomes "RC%20A%26B". The invite link is compared with fixed text.
    void links()
    {
        QCOMPARE(InviteCodeService::getInviteLink("AB12"),
                 QStringLiteral("https://site.ovra.test/#/register?code=AB12"));
        QCOMPARE(RechargeCardService::shareLink("RC A&B"),
                 m_panel->baseUrl() + QStringLiteral("/#/recharge-card?redeem=RC%20A%26B"));
    }
};

// Creates a QCoreApplication with no GUI and runs every slot of the class.
QTEST_GUILESS_MAIN(TestPanelServices)
#include "tst_panel_services.moc"
