/*
 * Tests the order payment watcher on scaled time, and the payment page's view model over a
 * scripted panel. The watcher tests give it a fetcher that answers from a shared WatchedOrder
 * script, then count which of its three handlers fire. They check that one outcome ends the watch,
 * failures never do, checks never overlap and a new start voids the earlier watch. The page tests
 * sign in through a fresh PurchaseFixture, build the model with paymentPage, then drive payment,
 * gateway hand-over, order status changes and the later subscription sync. Results are read from
 * signals, the fixture's notices and the fake panel's request log.
 */
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include "fakes/fake_panel.h"
#include "panel/order_payment_watcher.h"
#include "viewmodel/account/payment_view_model.h"
#include "panel/support/purchase_fixture.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

namespace {

// An order the watcher asks about: the replies it gives, how long each takes, how many checks
// ran at once.
struct WatchedOrder
{
    // Default answer to every check: a success whose order status 0 doesn't settle, so the watch
    // runs until it times out or is stopped.
    Json reply = Json::object({{"status", "success"}, {"data", {{"status", 0}}}});
    // Replies for the first checks, before `reply`.
    std::vector<Json> firstReplies;
    // How long each check waits before answering; at zero it answers without suspending.
    std::chrono::milliseconds delay{0};
    // When set, every check throws after its delay instead of answering.
    bool fails = false;
    // calls counts checks started, inFlight the checks running now, and mostInFlight the highest
    // inFlight seen, which aSlowCheckMakesTicksSkip expects to stay 1.
    int calls = 0;
    int inFlight = 0;
    int mostInFlight = 0;
};

// One check of the script, which picks its reply by call index: with two firstReplies, calls 0 and
// 1 get those and every later call gets reply. The counters rise on entry, before the delay.
// inFlight drops before a possible throw, so a failing check doesn't leave it raised.
QCoro::Task<Json> answerCheck(std::shared_ptr<WatchedOrder> order)
{
    const int call = order->calls++;
    order->mostInFlight = std::max(order->mostInFlight, ++order->inFlight);
    const Json reply = call < int(order->firstReplies.size()) ? order->firstReplies[call]
                                                              : order->reply;
    if (order->delay.count() > 0)
        co_await QCoro::sleepFor(order->delay);
    --order->inFlight;
    if (order->fails)
        throw std::runtime_error("network down");
    co_return reply;
}

// Adapts the script to the watcher's fetcher type, ignoring both string arguments; the shared
// pointer keeps the script alive while checks are still running.
OrderPaymentWatcher::Fetcher fetcherOf(std::shared_ptr<WatchedOrder> order)
{
    return [order](QString, QString) { return answerCheck(order); };
}

// Success reply carrying the given order status under data.status.
Json orderStatusReply(int status)
{
    return Json::object({{"status", "success"}, {"data", {{"status", status}}}});
}

// What the handlers of one watch were called.
struct Calls
{
    int cancelled = 0;
    int paid = 0;
    int timedOut = 0;
    // Lets a test check that exactly one outcome fired and nothing else.
    int total() const { return cancelled + paid + timedOut; }
};

// The handlers capture calls by reference, so calls must outlive the watch. Arguments to start go
// in order: token, cancelled, paid, timed out, then the trade number.
void startWatch(OrderPaymentWatcher &watcher, Calls &calls, const QString &tradeNo = "T1")
{
    watcher.start(
        QStringLiteral("token"), [&calls] { ++calls.cancelled; }, [&calls] { ++calls.paid; },
        [&calls] { ++calls.timedOut; }, tradeNo);
}

} // namespace

// The payment watcher on scaled time, and the payment page's view model over the scripted
// panel: funds, gateway hand-over, the watch's outcomes and the post-payment sync.
class TestPayment : public QObject
{
    Q_OBJECT

private:
    // Fresh fixture per test, from init; panel() and the helpers below reach its fake panel,
    // bridge and context.
    std::unique_ptr<PurchaseFixture> m_world;

    FakePanel &panel() { return m_world->panel; }

    // Builds the page for an order of the given yuan and waits until its payment methods have
    // loaded, so each test starts from a settled model. QTRY_VERIFY sits in an immediately called
    // lambda because its failure path returns without a value, which a function returning the
    // model can't do.
    std::unique_ptr<PaymentViewModel> paymentPage(const QString &tradeNo, double yuan,
                                                  bool allowBalance = true)
    {
        auto model = std::make_unique<PaymentViewModel>(
            m_world->context(),
            PaymentRequest{tradeNo, yuan, QStringLiteral("Plan purchase: Standard"),
                           allowBalance});
        [&] { QTRY_VERIFY(!model->isLoadingMethods()); }();
        return model;
    }
    // The last notice the fixture's bridge recorded, or an empty string when there is none.
    QString lastNotice() const
    {
        return m_world->bridge.notices.isEmpty() ? QString() : m_world->bridge.notices.last();
    }
    // Counts logged subscription requests, which show that a post-payment sync or a later fetch
    // ran.
    int subscriptionFetches()
    {
        return panel().requestsTo(QStringLiteral("/api/v1/user/getSubscribe")).size();
    }

private slots:
    void init() { m_world = std::make_unique<PurchaseFixture>(); }
    void cleanup() { m_world.reset(); }

    // ---- watcher ----

    void anUnsettledOrderTimesOutOnThe240thTick()
    {
        // At a thousandth of real time the watcher's ticks come fast enough to reach the time-out
        // within the test.
        ScopedTimeScale fast(0.001);
        auto order = std::make_shared<WatchedOrder>();
        order->reply = orderStatusReply(1);
        OrderPaymentWatcher watcher(fetcherOf(order));
        Calls calls;
        startWatch(watcher, calls);
        QTRY_COMPARE_WITH_TIMEOUT(calls.timedOut, 1, 60000);
        // The 240th tick ends the watch instead of checking, so 239 checks ran.
        QCOMPARE(order->calls, 239);
        QCOMPARE(calls.total(), 1);
        QVERIFY(!watcher.isWatching());
        // A short wait shows that no check runs after the end.
        QTest::qWait(30);
        QCOMPARE(order->calls, 239);
    }

    // Settling order statuses: 3 and 4 count as paid, 2 as cancelled.
    void settledOrdersEndTheWatch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("paid");
        QTest::newRow("completed") << 3 << true;
        QTest::newRow("credited") << 4 << true;
        QTest::newRow("cancelled") << 2 << false;
    }
    void settledOrdersEndTheWatch()
    {
        ScopedTimeScale fast(0.001);
        QFETCH(int, status);
        QFETCH(bool, paid);
        auto order = std::make_shared<WatchedOrder>();
        // Statuses 0 and 1 keep the watch going, so the settling status arrives on the third
        // check.
        order->firstReplies = {orderStatusReply(0), orderStatusReply(1)};
        order->reply = orderStatusReply(status);
        OrderPaymentWatcher watcher(fetcherOf(order));
        Calls calls;
        startWatch(watcher, calls);
        QTRY_COMPARE(calls.total(), 1);
        QCOMPARE(calls.paid, paid ? 1 : 0);
        QCOMPARE(calls.cancelled, paid ? 0 : 1);
        QCOMPARE(order->calls, 3);
        // No check follows the settling one, and the handler count stays at one.
        QTest::qWait(30);
        QCOMPARE(order->calls, 3);
        QCOMPARE(calls.total(), 1);
    }

    // Replies the watcher must treat as a failed check: status not "success", "data" not an
    // object, a status given as text, and a thrown error, whose reply is unused.
    void failedChecksNeverEndTheWatch_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("fails");
        QTest::newRow("not success") << QByteArray(R"({"status":"fail","data":{"status":3}})")
                                     << false;
        QTest::newRow("data not an object") << QByteArray(R"({"status":"success","data":3})")
                                            << false;
        QTest::newRow("status as text")
            << QByteArray(R"({"status":"success","data":{"status":"3"}})") << false;
        QTest::newRow("error") << QByteArray("{}") << true;
    }
    void failedChecksNeverEndTheWatch()
    {
        ScopedTimeScale fast(0.001);
        QFETCH(QByteArray, reply);
        QFETCH(bool, fails);
        auto order = std::make_shared<WatchedOrder>();
        order->reply = Json::parse(reply.toStdString());
        order->fails = fails;
        OrderPaymentWatcher watcher(fetcherOf(order));
        Calls calls;
        startWatch(watcher, calls);
        // Twenty checks without an outcome show that each failure is skipped. stop() then ends the
        // watch, and the wait shows that nothing fires afterwards.
        QTRY_VERIFY(order->calls >= 20);
        QVERIFY(watcher.isWatching());
        watcher.stop();
        QTest::qWait(30);
        QCOMPARE(calls.total(), 0);
    }

    // A check longer than the tick interval means the ticks falling within it start nothing, so
    // only one check is ever in flight.
    void aSlowCheckMakesTicksSkip()
    {
        ScopedTimeScale fast(0.001);
        auto order = std::make_shared<WatchedOrder>();
        order->delay = std::chrono::milliseconds(40); // eight intervals
        OrderPaymentWatcher watcher(fetcherOf(order));
        Calls calls;
        startWatch(watcher, calls);
        QTRY_VERIFY(order->calls >= 3);
        QCOMPARE(order->mostInFlight, 1);
        watcher.stop();
    }

    // The first watch's slow check answers status 3 after the second start, and that result must
    // reach neither watch. The second watch's checks answer 0, so no handler fires; the wait after
    // stop covers any check still running.
    void aNewStartMakesTheEarlierWatchVoid()
    {
        ScopedTimeScale fast(0.001);
        auto order = std::make_shared<WatchedOrder>();
        // The first watch's check is slow and would report the order paid.
        order->firstReplies = {orderStatusReply(3)};
        order->reply = orderStatusReply(0);
        order->delay = std::chrono::milliseconds(60);
        OrderPaymentWatcher watcher(fetcherOf(order));
        Calls first;
        startWatch(watcher, first, QStringLiteral("T1"));
        // Waiting for the first call ensures the slow check is running when the watch restarts.
        QTRY_COMPARE(order->calls, 1);
        Calls second;
        startWatch(watcher, second, QStringLiteral("T2"));
        QTRY_VERIFY(order->calls >= 3);
        QCOMPARE(first.total(), 0);
        QCOMPARE(second.total(), 0);
        QVERIFY(watcher.isWatching());
        watcher.stop();
        QTest::qWait(100);
        QCOMPARE(second.total(), 0);
    }

    // A watcher built without a fetcher asks the panel's order detail route, with the trade number
    // in the query. Waiting for two requests shows that it repeats; status 3, set afterwards, is
    // then reported as paid once.
    void theProgramsFetcherAsksThePanel()
    {
        m_world->signIn();
        m_world->addOrder("W1", 1500);
        OrderPaymentWatcher watcher;
        Calls calls;
        watcher.start(
            FakePanel::kAccessToken, [&calls] { ++calls.cancelled; }, [&calls] { ++calls.paid; },
            [&calls] { ++calls.timedOut; }, QStringLiteral("W1"));
        QTRY_VERIFY(panel().requestsTo(QStringLiteral("/api/v1/user/order/detail")).size() >= 2);
        QCOMPARE(panel().requestsTo(QStringLiteral("/api/v1/user/order/detail"))[0].query,
                 QStringLiteral("trade_no=W1"));
        m_world->setOrderStatus("W1", 3);
        QTRY_COMPARE(calls.paid, 1);
        QCOMPARE(calls.total(), 1);
    }

    // ---- payment page ----

    void fundsCoverTheOrder()
    {
        m_world->signIn();
        m_world->fetchAccount(); // funds: 1,250 + 300 cents
        m_world->addOrder("P1", 1000);
        auto page = paymentPage("P1", 10);
        // The order is 1,000 cents, against the 1,550 cents of funds noted above.
        QVERIFY(page->balance().canUseBalance());
        // Until the switch is turned on, the whole amount goes to a gateway.
        QVERIFY(page->balance().gatewayRequired());
        QCOMPARE(page->dueCaption(), QStringLiteral("Amount payable"));
        page->setUseBalance(true);
        QVERIFY(!page->balance().gatewayRequired());
        QCOMPARE(page->dueCaption(), QStringLiteral("Payable after balance"));
        // The funds cover the whole order, so nothing is left for a gateway.
        QCOMPARE(page->dueText(), QStringLiteral("¥0"));

        // The subscription shows the purchase at once.
        panel().subscription["expired_at"] = panel().subscription["expired_at"].get<qint64>() + 86400;
        // The spies are made before pay, so signals emitted during it are caught.
        QSignalSpy opened(page.get(), &PaymentViewModel::syncDialogOpened);
        QSignalSpy closed(page.get(), &PaymentViewModel::syncDialogClosed);
        QSignalSpy home(page.get(), &PaymentViewModel::returnHome);
        // The checkout is sent with method "0" and use_balance true, and the sync follows. Because
        // the subscription had already changed, one attempt finds the change, and the dialog opens
        // and closes once.
        awaitTask(page->pay());
        const Json checkout =
            panel().requestsTo(QStringLiteral("/api/v1/user/order/checkout"))[0].json();
        QVERIFY(checkout["method"] == Json("0"));
        QVERIFY(checkout["use_balance"] == Json(true));
        QTRY_COMPARE(home.size(), 1);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(page->syncAttempt(), 1);
        // The bridge records one replacement before the notice arrives.
        QTRY_COMPARE(m_world->bridge.replaced.size(), 1);
        QTRY_COMPARE(lastNotice(), QStringLiteral("Plan activated"));
    }

    void aGatewayPaymentIsWatchedToTheEnd()
    {
        m_world->signIn();
        m_world->fetchAccount();
        // 10,000 cents against the funds, with the balance switch left off.
        m_world->addOrder("G1", 10000);
        auto page = paymentPage("G1", 100);
        QSignalSpy gateway(page.get(), &PaymentViewModel::openGateway);
        QSignalSpy dismissed(page.get(), &PaymentViewModel::dismissGateway);
        awaitTask(page->pay());
        // Paying with no method chosen only shows a notice and sends no checkout.
        QCOMPARE(lastNotice(), QStringLiteral("Please choose a payment method"));
        page->selectMethod(1);
        awaitTask(page->pay());
        QCOMPARE(gateway.size(), 1);
        // openGateway carries the gateway address, whose path the fake panel builds from the trade
        // number, and the list of return addresses, here only the page's returnUrl.
        const QUrl url = gateway[0][0].toUrl();
        QCOMPARE(url.path(), QStringLiteral("/pay/G1"));
        const auto results = gateway[0][1].value<QList<QUrl>>();
        QCOMPARE(results, QList<QUrl>{page->returnUrl()});
        // While the gateway is open, pay is disabled and further presses send no checkout.
        QVERIFY(page->isAwaitingGateway());
        QVERIFY(!page->payEnabled());
        const Json checkout =
            panel().requestsTo(QStringLiteral("/api/v1/user/order/checkout"))[0].json();
        QVERIFY(checkout["method"] == Json("1"));
        QVERIFY(checkout["use_balance"] == Json(false));
        // Pressing again while watching does nothing.
        awaitTask(page->pay());
        QCOMPARE(panel().requestsTo(QStringLiteral("/api/v1/user/order/checkout")).size(), 1);

        // The plan changes before the order settles, so the sync that follows the paid status sees
        // plan id 2.
        panel().subscription["plan_id"] = 2;
        m_world->setOrderStatus("G1", 3);
        // The spy is made after the status change but before the event loop runs, so it still
        // catches the watcher's asynchronous report.
        QSignalSpy home(page.get(), &PaymentViewModel::returnHome);
        QTRY_COMPARE(home.size(), 1);
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(page->isPaymentHandled());
        QTRY_COMPARE(m_world->bridge.replaced.size(), 1);
        QCOMPARE(m_world->bridge.replaced[0].planId, qint64(2));
        QTRY_COMPARE(lastNotice(), QStringLiteral("Plan activated"));
        // A success from the gateway page afterwards does nothing.
        awaitTask(page->onPaymentSuccess());
        QCOMPARE(home.size(), 1);
    }

    // The subscription never changes, so the sync fetches a few times (between one and six) and
    // then times out. Two more fetches still happen after the page is gone.
    void aSyncWithoutChangeTimesOutAndFetchesLater()
    {
        m_world->signIn();
        m_world->fetchAccount();
        auto page = paymentPage("S1", 1);
        QSignalSpy home(page.get(), &PaymentViewModel::returnHome);
        const int before = subscriptionFetches();
        page->onPaymentSuccess();
        QTRY_COMPARE(home.size(), 1);
        const int during = subscriptionFetches() - before;
        QVERIFY(during >= 1 && during <= 6);
        QTRY_COMPARE(lastNotice(),
                     QStringLiteral("Sync timed out — pull down on the dashboard to refresh manually"));
        QVERIFY(m_world->bridge.replaced.isEmpty());
        page.reset(); // the later fetches outlive the page
        // Waits up to 30 s for two fetches beyond those made during the sync.
        QTRY_COMPARE_WITH_TIMEOUT(subscriptionFetches() - before, during + 2, 30000);
    }

    void cancellingTheSync()
    {
        m_world->signIn();
        m_world->fetchAccount();
        auto page = paymentPage("S1", 1);
        // With the route held, the first sync fetch stays unanswered until it is released.
        panel().setRoute("GET", QStringLiteral("/api/v1/user/getSubscribe"), Reply::held());
        QSignalSpy home(page.get(), &PaymentViewModel::returnHome);
        QSignalSpy closed(page.get(), &PaymentViewModel::syncDialogClosed);
        const int before = subscriptionFetches();
        page->onPaymentSuccess();
        QVERIFY(page->isSyncing());
        QTRY_COMPARE(subscriptionFetches(), before + 1);
        // Cancelling closes the dialog at once. Releasing the held answer afterwards neither
        // closes it again nor starts another fetch, while home and the notice still follow.
        page->cancelSync();
        QCOMPARE(closed.size(), 1);
        panel().releaseHeld();
        QTRY_COMPARE(home.size(), 1);
        QCOMPARE(closed.size(), 1);
        QTRY_COMPARE(lastNotice(),
                     QStringLiteral("Sync cancelled — pull down on the dashboard to refresh manually"));
        // The wait shows that no fetch follows the first one.
        QTest::qWait(200);
        QCOMPARE(subscriptionFetches(), before + 1);
    }

    // Addresses the checkout may return that are not web links with a host; each must fail the
    // checkout.
    void aGatewayAddressThatIsNotWebIsAFailedCheckout_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("deep link") << "ovra://install-config?url=http://x";
        QTest::newRow("no host") << "https:///pay";
    }
    // Type 1 with an address in "data" asks for a gateway. A rejected address opens nothing,
    // starts no watch, re-enables pay and shows the generic failure.
    void aGatewayAddressThatIsNotWebIsAFailedCheckout()
    {
        QFETCH(QString, address);
        m_world->signIn();
        auto page = paymentPage("X1", 100);
        panel().setRoute("POST", QStringLiteral("/api/v1/user/order/checkout"),
                         Reply::json(Json::object({{"type", 1}, {"data", address.toStdString()}})));
        QSignalSpy gateway(page.get(), &PaymentViewModel::openGateway);
        page->selectMethod(1);
        awaitTask(page->pay());
        QVERIFY(gateway.isEmpty());
        QVERIFY(!page->watcher().isWatching());
        QVERIFY(page->payEnabled());
        QCOMPARE(lastNotice(),
                 QStringLiteral("Failed to submit order, please try again later"));
    }

    // Replies that fail the checkout, with the notice shown for each. Only the 400 with a message
    // shows that message; every other row, the 403 included, shows the generic text.
    void checkoutReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        const QString failed = QStringLiteral("Failed to submit order, please try again later");
        QTest::newRow("funds, not paid") << 200 << QByteArray(R"({"type":-1,"data":false})")
                                         << failed;
        QTest::newRow("empty gateway") << 200 << QByteArray(R"({"type":1,"data":""})") << failed;
        QTest::newRow("no type") << 200 << QByteArray("{\"data\":\"https://pay.test\"}") << failed;
        QTest::newRow("other type") << 200 << QByteArray(R"({"type":0,"data":"x"})") << failed;
        QTest::newRow("error with message")
            << 400 << QByteArray(R"({"message":"Order expired"})") << "Order expired";
        QTest::newRow("rejected token") << 403 << QByteArray("{}") << failed;
    }
    void checkoutReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        m_world->signIn();
        auto page = paymentPage("X1", 100);
        panel().setRoute("POST", QStringLiteral("/api/v1/user/order/checkout"),
                         Reply(status, body));
        page->selectMethod(1);
        awaitTask(page->pay());
        QCOMPARE(lastNotice(), shown);
        QVERIFY(page->payEnabled());
        QVERIFY(!page->isSyncing());
        // The payment calls never end the session.
        QCOMPARE(m_world->bridge.signOutCalls, 0);
    }

    // Status 2 while the gateway is open closes it and re-enables pay. The payment is marked
    // handled and the cancellation notice shows.
    void aCancelledOrderClosesTheGateway()
    {
        m_world->signIn();
        m_world->addOrder("C1", 10000);
        auto page = paymentPage("C1", 100);
        QSignalSpy dismissed(page.get(), &PaymentViewModel::dismissGateway);
        page->selectMethod(1);
        awaitTask(page->pay());
        QVERIFY(page->isAwaitingGateway());
        m_world->setOrderStatus("C1", 2);
        QTRY_COMPARE(dismissed.size(), 1);
        QVERIFY(page->payEnabled());
        QVERIFY(page->isPaymentHandled());
        QCOMPARE(lastNotice(), QStringLiteral("The order has been cancelled"));
    }

    void aWatchThatTimesOutFetchesTheSubscription()
    {
        m_world->signIn();
        m_world->addOrder("L1", 10000);
        auto page = paymentPage("L1", 100);
        // Ten checks of the documented pace, then the limit.
        page->watcher().setTiming(timing::kPaymentWatchInterval, timing::Interval{std::chrono::seconds(50)});
        page->selectMethod(1);
        // Counted before pay, so only the fetch after the time-out is measured.
        const int before = subscriptionFetches();
        awaitTask(page->pay());
        // After the shortened limit the page stops awaiting the gateway and fetches the
        // subscription once, without marking the payment handled.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isAwaitingGateway(), 30000);
        QTRY_COMPARE(subscriptionFetches(), before + 1);
        QVERIFY(!page->isPaymentHandled());
    }

    // A balance of 1,450 plus 300 commission gives 1,750 cents against a 1,700-cent order, so the
    // switch can go on. Dropping the balance to 1,300 gives 1,600 cents, leaving 100 for a
    // gateway, below its 200 minimum. The switch then turns itself off, the below-minimum note
    // shows, and the switch can't be turned back on.
    void methodsAndTheBalanceSwitch()
    {
        m_world->signIn();
        panel().userInfo["balance"] = 1450; // with the commission: 1,750 cents
        m_world->fetchAccount();
        auto page = paymentPage("M1", 17);
        QCOMPARE(page->methods().size(), size_t(1));
        QCOMPARE(page->methods()[0].name, QStringLiteral("Demo gateway"));
        QCOMPARE(page->gatewayMinimum(), qint64(200));
        page->setUseBalance(true);
        QVERIFY(page->useBalance());

        // Lower funds leave 100 cents for a gateway: below its minimum, the switch goes off.
        panel().userInfo["balance"] = 1300;
        // Refreshing user info alone re-evaluates the switch on the open page.
        awaitTask(m_world->userInfo.fetchUserInfo());
        QVERIFY(!page->useBalance());
        QVERIFY(page->showBelowMinimumNote());
        page->setUseBalance(true);
        QVERIFY(!page->useBalance());

        // The chosen method disappears on a refresh.
        page->selectMethod(1);
        // The refreshed list lacks id 1, so the selection is cleared and pay asks for a method
        // again.
        panel().paymentMethods = Json::array(
            {Json::object({{"id", 2}, {"name", "Other"}, {"payment", "x"}, {"icon", nullptr}})});
        awaitTask(page->fetchPaymentMethods());
        QVERIFY(!page->selectedMethod());
        awaitTask(page->pay());
        QCOMPARE(lastNotice(), QStringLiteral("Please choose a payment method"));
    }

    // Building the page with allowBalance false, as for this deposit order, keeps the switch off
    // however large the balance, and the checkout sends use_balance false.
    void aTopUpNeverUsesTheBalance()
    {
        m_world->signIn();
        panel().userInfo["balance"] = 100000;
        m_world->fetchAccount();
        m_world->addOrder("D1", 5000, "deposit");
        auto page = paymentPage("D1", 50, false);
        QVERIFY(!page->balance().canUseBalance());
        page->setUseBalance(true);
        QVERIFY(!page->useBalance());
        page->selectMethod(1);
        awaitTask(page->pay());
        const Json checkout =
            panel().requestsTo(QStringLiteral("/api/v1/user/order/checkout"))[0].json();
        QVERIFY(checkout["use_balance"] == Json(false));
    }

    // Without signing in, the page loads no methods, shows a single notice, keeps the 200 minimum
    // and sends no request.
    void withoutToken()
    {
        auto page = paymentPage("N1", 10);
        QVERIFY(page->methods().empty());
        QCOMPARE(m_world->bridge.notices, QStringList{QStringLiteral("Access token not available")});
        QCOMPARE(page->gatewayMinimum(), qint64(200));
        QVERIFY(panel().log().isEmpty());
    }

    // PlanSnapshot equality: a subscription differs from none, a changed token counts as a change,
    // and traffic used does not.
    void snapshots()
    {
        UserSubscribe subscription;
        subscription.planId = 1;
        subscription.token = QStringLiteral("a");
        const PlanSnapshot base = PlanSnapshot::from(subscription);
        QVERIFY(base != PlanSnapshot::from(std::nullopt));
        subscription.token = QStringLiteral("b");
        QVERIFY(PlanSnapshot::from(subscription) != base); // a new token alone is a change
        subscription.token = QStringLiteral("a");
        subscription.u = 99; // traffic used is not
        QVERIFY(PlanSnapshot::from(subscription) == base);
    }
};

// Creates a QCoreApplication with no GUI and runs every slot of the class.
QTEST_GUILESS_MAIN(TestPayment)
#include "tst_payment.moc"
