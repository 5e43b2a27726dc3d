/*
 * Drives the purchase view models and pricing helpers against a scripted fake panel, and checks
 * texts, cents arithmetic, plan caching in preferences, request bodies and failure messages. Each
 * slot and each data row gets a fresh PurchaseFixture from init, which cleanup drops, so routes,
 * stored preferences, sign-in state and the panel's request log start over for every case. A test
 * first scripts the panel through setRoute, orders or plans. It then builds a view model from the
 * fixture's context, waits on tasks with awaitTask or on state with the QTRY macros, and reads the
 * panel's request log. Each data-driven slot pairs a _data table with a body that fetches each
 * column by name.
 */
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "fakes/fake_panel.h"
#include "l10n/app_localizations.h"
#include "viewmodel/account/orders_view_model.h"
#include "panel/panel_keys.h"
#include "viewmodel/account/plan_detail_view_model.h"
#include "viewmodel/account/plans_view_model.h"
#include "panel/purchase_figures.h"
#include "panel/support/purchase_fixture.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

namespace {

// Thin wrapper so tests build plans with the same parser the view models use; each case passes
// only the keys it needs and leaves the others absent.
shop::Plan planFromJson(const Json &json)
{
    return shop::Plan::fromJson(json);
}

// Builds a panel-shaped plan with traffic 100 and a monthly price of 1500 cents. sell defaults to
// true, and a discarded Json leaves the key out entirely, which lets the plan-list test check that
// a missing sell counts as on sale.
Json planJson(qint64 id, qint64 sort, const Json &sell = true)
{
    Json plan = Json::object({{"id", id},
                              {"name", "Plan " + std::to_string(id)},
                              {"sort", sort},
                              {"transfer_enable", 100},
                              {"month_price", 1500}});
    // is_discarded separates leaving the key out from the explicit false, 0 and null values, which
    // are all written into the object.
    if (!sell.is_discarded())
        plan["sell"] = sell;
    return plan;
}

// Keeps list order, so comparisons also check the view model's sorting and filtering; for example,
// stored plans 3, 1 and 9 come back as {1, 3}.
QList<qint64> idsOf(const std::vector<shop::Plan> &plans)
{
    QList<qint64> ids;
    for (const shop::Plan &plan : plans)
        ids << plan.id;
    return ids;
}

} // namespace

// The plans, plan detail and orders view models over the scripted panel, and the arithmetic
// they show.
class TestPurchase : public QObject
{
    Q_OBJECT

private:
    // Owns the fake panel, preferences, session and stores for one case; init recreates it, so no
    // state carries over between slots or data rows.
    std::unique_ptr<PurchaseFixture> m_world;

    // The reference is valid only between init and cleanup, because cleanup destroys the fixture
    // that owns the panel.
    FakePanel &panel() { return m_world->panel; }

private slots:
    // QtTest calls this before every slot and every data row, so each case starts signed out with
    // the panel's default routes.
    void init() { m_world = std::make_unique<PurchaseFixture>(); }
    // Drops the fixture so no preferences, routes or request log reach the next case.
    void cleanup() { m_world.reset(); }

    // ---- arithmetic ----

    void summary_data()
    {
        // Amounts are in cents except finalYuan. The discount is what the coupon asks for and can
        // exceed the price, while the final price is clamped at zero.
        QTest::addColumn<QString>("period");
        QTest::addColumn<QByteArray>("coupon");
        QTest::addColumn<double>("original");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("finalYuan");
        // The plan: monthly 3,000 cents, yearly 10,000 cents.
        QTest::newRow("percent") << "year_price" << QByteArray(R"({"type":2,"value":20})")
                                 << 10000.0 << 2000.0 << 80.0;
        // A fixed coupon (type 1) of 5000 cents on a 3000-cent month: the discount is reported
        // unclamped at 5000, but the final price stops at 0 instead of -20 yuan.
        QTest::newRow("fixed above the price is clamped")
            << "month_price" << QByteArray(R"({"type":1,"value":5000})") << 3000.0 << 5000.0
            << 0.0;
        // Type and value given as strings are read as numbers: 25 percent of 10000 is 2500 off,
        // which leaves 75 yuan.
        QTest::newRow("type as text") << "year_price" << QByteArray(R"({"type":"2","value":"25"})")
                                      << 10000.0 << 2500.0 << 75.0;
        // Type 3 is neither fixed nor percent, so it takes nothing off and 10000 cents stays 100
        // yuan.
        QTest::newRow("unknown type takes nothing")
            << "year_price" << QByteArray(R"({"type":3,"value":20})") << 10000.0 << 0.0 << 100.0;
        QTest::newRow("no coupon") << "month_price" << QByteArray() << 3000.0 << 0.0 << 30.0;
        // With no chosen period the original is 0, yet the fixed 100-cent coupon still reports its
        // discount; the final price is clamped to 0.
        QTest::newRow("no period") << "" << QByteArray(R"({"type":1,"value":100})") << 0.0
                                   << 100.0 << 0.0;
        // A period key the plan has no price for counts as 0 cents, with no discount.
        QTest::newRow("period without a price") << "onetime_price" << QByteArray() << 0.0 << 0.0
                                                << 0.0;
    }
    void summary()
    {
        QFETCH(QString, period);
        QFETCH(QByteArray, coupon);
        QFETCH(double, original);
        QFETCH(double, discount);
        QFETCH(double, finalYuan);
        // Only monthly 3000 and yearly 10000 cents are set, matching the table's note; every other
        // period key is absent.
        const shop::Plan plan =
            planFromJson(Json::object({{"id", 1}, {"month_price", 3000}, {"year_price", 10000}}));
        // An empty period column means no selection and maps to nullopt, not to an empty key.
        const std::optional<QString> chosen =
            period.isEmpty() ? std::nullopt : std::optional<QString>(period);
        // An empty coupon column means no applied coupon; any other value is parsed as the panel's
        // coupon object.
        const std::optional<Json> applied =
            coupon.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(coupon.toStdString()));
        const PaymentSummary summary = paymentSummary(plan, chosen, applied);
        QCOMPARE(summary.originalCents, original);
        QCOMPARE(summary.discountCents, discount);
        // The final price is in yuan: for the percent row, (10000 - 2000) / 100 = 80.
        QCOMPARE(summary.finalPriceYuan, finalYuan);
    }

    void balance_data()
    {
        // Each row fixes the order total and the funds in cents; balance() sets the minimum
        // gateway charge to 200 cents.
        QTest::addColumn<qint64>("order");
        QTest::addColumn<qint64>("funds");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("useBalance");
        QTest::addColumn<bool>("canUse");
        QTest::addColumn<bool>("below");
        QTest::addColumn<qint64>("due");
        QTest::addColumn<bool>("gateway");
        // 6000 cents of funds cover a 5000-cent order, so nothing is due and no gateway is needed.
        QTest::newRow("funds cover all") << 5000LL << 6000LL << true << true << true << false
                                         << 0LL << false;
        // Paying 4900 of 5000 from the balance would leave 100 cents, under the 200 minimum. The
        // balance is therefore not used, and the whole 5000 goes to the gateway.
        QTest::newRow("remainder below the minimum")
            << 5000LL << 4900LL << true << false << false << true << 5000LL << true;
        // 4800 of 5000 leaves exactly 200 cents. A remainder equal to the minimum is accepted, so
        // 200 cents go to the gateway.
        QTest::newRow("remainder equal to the minimum")
            << 5000LL << 4800LL << true << true << true << false << 200LL << true;
        // With no funds, nothing counts as below the minimum and the full amount is due.
        QTest::newRow("no funds") << 5000LL << 0LL << true << false << false << false << 5000LL
                                  << true;
        // allowed false turns balance use off even when the funds cover the order.
        QTest::newRow("top-up never uses the balance")
            << 5000LL << 6000LL << false << false << false << false << 5000LL << true;
        // A zero-cost order with zero funds still reports the gateway as required, with 0 due.
        QTest::newRow("free order without funds")
            << 0LL << 0LL << true << false << false << false << 0LL << true;
        // With any funds, a free order is settled from the balance and needs no gateway.
        QTest::newRow("free order with funds") << 0LL << 100LL << true << true << true << false
                                               << 0LL << false;
        // A 100-cent order is itself under the 200 minimum, so belowMinimum holds even with no
        // funds.
        QTest::newRow("small order straight to the gateway")
            << 100LL << 0LL << true << false << false << true << 100LL << true;
    }
    void balance()
    {
        QFETCH(qint64, order);
        QFETCH(qint64, funds);
        QFETCH(bool, allowed);
        QFETCH(bool, useBalance);
        QFETCH(bool, canUse);
        QFETCH(bool, below);
        QFETCH(qint64, due);
        QFETCH(bool, gateway);
        // The fields, in order, are the order total, the funds, the 200-cent minimum, whether the
        // balance was chosen, and whether it is allowed. In every row the chosen flag equals the
        // expected canUseBalance.
        BalancePayment payment{order, funds, 200, useBalance, allowed};
        QCOMPARE(payment.canUseBalance(), canUse);
        QCOMPARE(payment.belowMinimum(), below);
        QCOMPARE(payment.amountDueCents(), due);
        QCOMPARE(payment.gatewayRequired(), gateway);
    }

    void centsFromYuan()
    {
        // Rounds to the nearest cent instead of truncating: 19.999 yuan is 1999.9 cents, which
        // gives 2000.
        QCOMPARE(yuanToCents(19.999), qint64(2000));
        // Half a cent rounds up to 1.
        QCOMPARE(yuanToCents(0.005), qint64(1));
        QCOMPARE(yuanToCents(80), qint64(8000));
        // roundCents rounds .5 up, so 1250.5 gives 1251.
        QCOMPARE(roundCents(1250.5), qint64(1251));
    }

    void planListTexts()
    {
        // The only price is a one-time 0 and the traffic is 0. Zero traffic reads as unlimited,
        // and missing speed and device limits read as no limit.
        const shop::Plan free = planFromJson(
            Json::object({{"id", 2}, {"onetime_price", 0}, {"transfer_enable", 0}}));
        // A zero price still shows as ¥0 and is not treated as absent.
        QCOMPARE(PlansViewModel::lowestPriceText(free), QStringLiteral("¥0"));
        QCOMPARE(PlansViewModel::priceChips(free), QStringList{QStringLiteral("One-time: ¥0")});
        QCOMPARE(PlansViewModel::trafficChip(free), QStringLiteral("Unlimited traffic"));
        QCOMPARE(PlansViewModel::speedChip(free), QStringLiteral("No speed limit"));
        QCOMPARE(PlansViewModel::deviceChip(free), QStringLiteral("Devices Unlimited"));
        // Without a yearly price, the plan is not recommended yearly.
        QVERIFY(!PlansViewModel::isYearlyRecommended(free));

        // A plan with no price keys gives no lowest-price text and no chips.
        const shop::Plan none = planFromJson(Json::object({{"id", 3}}));
        QVERIFY(!PlansViewModel::lowestPriceText(none));
        QVERIFY(PlansViewModel::priceChips(none).isEmpty());

        // Monthly 1250 and yearly 15000 cents, with explicit traffic, speed and device limits.
        const shop::Plan full = planFromJson(Json::object({{"id", 1},
                                                           {"transfer_enable", 100},
                                                           {"speed_limit", 50},
                                                           {"device_limit", 3},
                                                           {"year_price", 15000},
                                                           {"month_price", 1250}}));
        // The lowest price is the monthly 12.5 yuan, shown without trailing zeros.
        QCOMPARE(PlansViewModel::lowestPriceText(full), QStringLiteral("¥12.5"));
        // The chips list monthly before yearly.
        QCOMPARE(PlansViewModel::priceChips(full),
                 (QStringList{QStringLiteral("Monthly: ¥12.5"), QStringLiteral("Yearly: ¥150")}));
        QCOMPARE(PlansViewModel::trafficChip(full), QStringLiteral("Traffic 100 GB"));
        QCOMPARE(PlansViewModel::speedChip(full), QStringLiteral("Speed 50 Mbps"));
        // The plan is recommended yearly even though 12 × 1250 equals the 15000 yearly price here.
        QVERIFY(PlansViewModel::isYearlyRecommended(full));
    }

    // ---- plans page ----

    void storedPlansShowWhileTheNetworkAnswerIsHeld()
    {
        // Plans load only when signed in; see signedOutShowsNoPlansAfterTheStoredOnes.
        m_world->signIn();
        // Stored out of order, with plan 9 not on sale, so the shown {1, 3} proves that stored
        // plans are filtered by sell and sorted by sort.
        const Json stored = Json::array({planJson(3, 3), planJson(1, 1), planJson(9, 2, false)});
        awaitTask(m_world->preferences().saveStringByKey(panel_keys::purchasePlans,
                                                         QString::fromStdString(stored.dump())));
        // The network fetch is held so the stored list can be seen on its own.
        panel().setRoute("GET", QStringLiteral("/api/v1/user/plan/fetch"), Reply::held());

        PlansViewModel model(m_world->context());
        // QTRY polls the event loop, since the stored list is read asynchronously from
        // preferences.
        QTRY_VERIFY(model.plans().has_value());
        // Stored plans count as loaded, so there is no loading state while the network fetch still
        // runs.
        QVERIFY(!model.isLoading());
        QCOMPARE(idsOf(*model.plans()), (QList<qint64>{1, 3}));
        // The model starts its network fetch on its own; no call from the test is needed.
        QTRY_VERIFY(model.isFetching());

        // The panel's list: no "sell" key counts as on sale, false, 0 and null do not.
        const Json answer = Json::array({planJson(7, 3, Json(Json::value_t::discarded)),
                                         planJson(5, 1), planJson(6, 2), planJson(8, 0, 0),
                                         planJson(10, 0, nullptr), planJson(11, 0, false)});
        // The held answer fails: the stored list stays.
        panel().setRoute("GET", QStringLiteral("/api/v1/user/plan/fetch"),
                         Reply::failure(500, QStringLiteral("down")));
        // Once released, the held request completes under the failure route now in place, and the
        // stored list stays shown.
        panel().releaseHeld();
        QTRY_VERIFY(!model.isFetching());
        QCOMPARE(idsOf(*model.plans()), (QList<qint64>{1, 3}));
        panel().setRoute("GET", QStringLiteral("/api/v1/user/plan/fetch"), Reply::success(answer));
        // A fresh fetch gets the success answer. Plans 5 (sort 1), 6 (sort 2) and 7 (sort 3, no
        // sell key) stay; 8, 10 and 11 are dropped.
        awaitTask(model.fetchPlansFromNetwork());
        QVERIFY(model.plans());
        QCOMPARE(idsOf(*model.plans()), (QList<qint64>{5, 6, 7}));
        // The stored copy is rewritten from the network answer in its filtered, sorted form: three
        // plans, starting with 5.
        const std::optional<QString> rewritten =
            awaitTask(m_world->preferences().getStringByKey(panel_keys::purchasePlans));
        QVERIFY(rewritten);
        const Json list = Json::parse(rewritten->toStdString());
        QCOMPARE(list.size(), size_t(3));
        QCOMPARE(list[0]["id"].get<int>(), 5);
    }

    void aFetchWhileOneRunsIsDropped()
    {
        m_world->signIn();
        // The 100 ms delay keeps the constructor's fetch in flight while the test asks for
        // another.
        panel().setRoute("GET", QStringLiteral("/api/v1/user/plan/fetch"),
                         Reply::success(Json::array({planJson(1, 1)})).withDelay(
                             std::chrono::milliseconds(100)));
        PlansViewModel model(m_world->context());
        QTRY_VERIFY(model.isFetching());
        // The second fetch finishes without a request of its own, so the request count below stays
        // at one.
        awaitTask(model.fetchPlansFromNetwork());
        QTRY_VERIFY(!model.isFetching());
        QCOMPARE(panel().requestsTo(QStringLiteral("/api/v1/user/plan/fetch")).size(), 1);
        QVERIFY(model.plans());
        QCOMPARE(idsOf(*model.plans()), QList<qint64>{1});
    }

    void anEmptyStoredListWaitsForThePanel_data()
    {
        QTest::addColumn<QString>("stored");
        // Each of these counts as no stored plans: an empty array, whitespace only, or text that
        // is not JSON.
        QTest::newRow("empty list") << "[]";
        QTest::newRow("blank") << "  ";
        QTest::newRow("not JSON") << "{broken";
    }
    void anEmptyStoredListWaitsForThePanel()
    {
        QFETCH(QString, stored);
        m_world->signIn();
        awaitTask(m_world->preferences().saveStringByKey(panel_keys::purchasePlans, stored));
        panel().setRoute("GET", QStringLiteral("/api/v1/user/plan/fetch"), Reply::held());
        PlansViewModel model(m_world->context());
        QTRY_VERIFY(model.isFetching());
        // With no usable stored plans, the model stays loading and shows no list until the panel
        // answers.
        QVERIFY(model.isLoading());
        QVERIFY(!model.plans());
        // Releases the held request before the slot ends.
        panel().releaseHeld();
    }

    void signedOutShowsNoPlansAfterTheStoredOnes()
    {
        // Plans are stored, but nobody is signed in.
        const Json stored = Json::array({planJson(1, 1)});
        awaitTask(m_world->preferences().saveStringByKey(panel_keys::purchasePlans,
                                                         QString::fromStdString(stored.dump())));
        PlansViewModel model(m_world->context());
        // Signed out, the stored list is not shown, and loading ends with no plans.
        QTRY_VERIFY(!model.isLoading() && !model.plans());
        QVERIFY(!model.isSignedIn());
        // No plan fetch is made without a session.
        QVERIFY(panel().requestsTo(QStringLiteral("/api/v1/user/plan/fetch")).isEmpty());
        // pleaseSignIn reports through the fixture's bridge notices, not the model's snack bar.
        model.pleaseSignIn();
        QCOMPARE(m_world->bridge.notices, QStringList{QStringLiteral("Please sign in first")});
    }

    void emptyOrFailedAnswersKeepTheStoredCopy()
    {
        m_world->signIn();
        const QString stored = QString::fromStdString(Json::array({planJson(1, 1)}).dump());
        awaitTask(m_world->preferences().saveStringByKey(panel_keys::purchasePlans, stored));
        panel().setRoute("GET", QStringLiteral("/api/v1/user/plan/fetch"),
                         Reply::success(Json::array()));
        PlansViewModel model(m_world->context());
        // The empty answer is shown as an empty list, which differs from having no list.
        QTRY_VERIFY(model.plans() && model.plans()->empty());
        QTRY_VERIFY(!model.isFetching());
        // The empty answer does not overwrite the stored copy.
        QCOMPARE(awaitTask(m_world->preferences().getStringByKey(panel_keys::purchasePlans)),
                 stored);

        QSignalSpy snacks(&model, &PlansViewModel::snackBar);
        panel().setRoute("GET", QStringLiteral("/api/v1/user/plan/fetch"),
                         Reply::failure(500, QStringLiteral("Maintenance")));
        // For a failure envelope with a message, the panel's message is shown as is, and the list
        // on screen stays as it was.
        awaitTask(model.fetchPlansFromNetwork());
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("Maintenance"));
        QVERIFY(model.plans() && model.plans()->empty());
        // An HTML body is not JSON and has no message to show, so the generic text is used.
        panel().setRoute("GET", QStringLiteral("/api/v1/user/plan/fetch"),
                         Reply(500, "<html>", "text/html"));
        awaitTask(model.fetchPlansFromNetwork());
        QCOMPARE(snacks.at(1).at(0).toString(),
                 QStringLiteral("Failed to load plans, please try again later"));
        // Neither failure touches the stored copy.
        QCOMPARE(awaitTask(m_world->preferences().getStringByKey(panel_keys::purchasePlans)),
                 stored);
    }

    void signingOutAndInAgainReloads()
    {
        m_world->signIn();
        // After fetchAccount, the model can show the account's plan name and traffic.
        m_world->fetchAccount();
        PlansViewModel model(m_world->context());
        QTRY_VERIFY(model.plans() && !model.plans()->empty());
        QVERIFY(model.isSignedIn());
        QCOMPARE(model.currentPlanName(), QStringLiteral("Standard"));
        // Traffic is shown as used over total in GB, with one decimal.
        QCOMPARE(model.trafficText(), QStringLiteral("6.0 / 100.0 GB"));

        // Signing out clears the list, returns to the loading state and falls back to placeholder
        // texts.
        m_world->signOut();
        QVERIFY(model.isLoading());
        QVERIFY(!model.plans());
        QCOMPARE(model.currentPlanName(), QStringLiteral("No active plan"));
        QCOMPARE(model.trafficText(), QStringLiteral("—"));
        // Baseline count, so the reload after signing in can be checked as exactly one new fetch.
        const int fetches = panel().requestsTo(QStringLiteral("/api/v1/user/plan/fetch")).size();

        m_world->signIn();
        // Fresh user info is fetched after signing in again, and the model then reloads plans from
        // the panel.
        awaitTask(m_world->userInfo.fetchUserInfo());
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(panel().requestsTo(QStringLiteral("/api/v1/user/plan/fetch")).size(),
                 fetches + 1);
        QVERIFY(model.plans());
        // The fake panel's default plans, ids 1 and 2.
        QCOMPARE(idsOf(*model.plans()), (QList<qint64>{1, 2}));
    }

    void expiryText()
    {
        m_world->signIn();
        // expired_at 0 in the subscription means no expiry.
        panel().subscription["expired_at"] = 0;
        m_world->fetchAccount();
        PlansViewModel model(m_world->context());
        // The account record has an expiry; the subscription's "never" wins.
        QCOMPARE(model.expiryText(), QStringLiteral("No expiry"));
        // Without a subscription, the account's expiredAt is used, formatted in local time as
        // yyyy-MM-dd.
        m_world->userSubscribe.clearSubscription();
        const qint64 expiry = *m_world->userInfo.state().userInfo->expiredAt;
        QCOMPARE(model.expiryText(),
                 QStringLiteral("Expires ") + QDateTime::fromSecsSinceEpoch(expiry).toString(
                                                  QStringLiteral("yyyy-MM-dd")));
    }

    // ---- plan detail ----

    void periodsAndTheInitialChoice()
    {
        // The fake panel's first plan has monthly, quarterly and yearly prices.
        const shop::Plan yearly = planFromJson(panel().plans[0]);
        PlanDetailViewModel withYear(m_world->context(), yearly);
        // The yearly period is chosen first when the plan has one.
        QCOMPARE(withYear.selectedPeriod(), QStringLiteral("year_price"));
        QStringList keys;
        for (const PlanPeriod &period : withYear.periods())
            keys << period.key;
        // Periods are listed month, quarter, year.
        QCOMPARE(keys, (QStringList{QStringLiteral("month_price"), QStringLiteral("quarter_price"),
                                    QStringLiteral("year_price")}));
        QCOMPARE(withYear.planLine(), QStringLiteral("Traffic: 100.0 GB  |  Devices: 3 devices"));

        // The second plan has no yearly price, so nothing is selected and buying stays off until a
        // period is picked.
        const shop::Plan trial = planFromJson(panel().plans[1]);
        PlanDetailViewModel withoutYear(m_world->context(), trial);
        QVERIFY(!withoutYear.selectedPeriod());
        QVERIFY(!withoutYear.canBuy());
        // With no period, the summary is the default-constructed one.
        QCOMPARE(withoutYear.summary(), PaymentSummary{});
        // A one-time price gets no suffix and a zero price still prints; monthly prices get /mo.
        QCOMPARE(periodPriceText(QStringLiteral("onetime_price"), 0), QStringLiteral("¥0"));
        QCOMPARE(periodPriceText(QStringLiteral("month_price"), 1250), QStringLiteral("¥12.5/mo"));
    }

    void couponCheck()
    {
        m_world->signIn();
        PlanDetailViewModel model(m_world->context(), planFromJson(panel().plans[0]));
        QSignalSpy snacks(&model, &PlanDetailViewModel::snackBar);

        // Verifying with an empty field prompts for a code.
        awaitTask(model.verifyCoupon());
        QCOMPARE(snacks.takeFirst().at(0).toString(), QStringLiteral("Please enter a coupon code"));

        // Spaces around the code are trimmed before it is sent.
        model.setCouponText(QStringLiteral("  ") + FakePanel::kCouponCode + u' ');
        awaitTask(model.verifyCoupon());
        QCOMPARE(snacks.takeFirst().at(0).toString(),
                 QStringLiteral("Coupon applied: Demo ten percent"));
        // The check carries the trimmed code and the period selected at that moment.
        const Json sent = panel().requestsTo(QStringLiteral("/api/v1/user/coupon/check"))[0].json();
        QVERIFY(sent["code"] == Json(FakePanel::kCouponCode.toStdString()));
        QVERIFY(sent["period"] == Json("year_price"));
        // A 15000-cent yearly price with 10 percent off gives 1500 off and 135 yuan to pay.
        QCOMPARE(model.summary(), (PaymentSummary{15000, 1500, 135}));
        QCOMPARE(model.appliedCouponName(), QStringLiteral("Demo ten percent"));

        // A refused check by error status keeps the coupon; another period drops it.
        model.setCouponText(QStringLiteral("WRONG"));
        // The refusal comes as an error status, and the coupon applied earlier stays in place.
        awaitTask(model.verifyCoupon());
        QCOMPARE(snacks.takeFirst().at(0).toString(), QStringLiteral("The coupon is not valid"));
        QVERIFY(model.appliedCoupon());
        model.selectPeriod(QStringLiteral("month_price"));
        QVERIFY(!model.appliedCoupon());
        // The summary falls back to the monthly 1500 cents, 15 yuan, with no discount, while the
        // typed text is kept.
        QCOMPARE(model.summary(), (PaymentSummary{1500, 0, 15}));
        QCOMPARE(model.couponText(), QStringLiteral("WRONG"));

        // A success envelope without data is an invalid coupon and drops the applied one.
        model.setCouponText(FakePanel::kCouponCode);
        // Reapplies the valid code, so the empty answer below has an applied coupon to drop.
        awaitTask(model.verifyCoupon());
        QVERIFY(model.appliedCoupon());
        panel().setRoute("POST", QStringLiteral("/api/v1/user/coupon/check"),
                         Reply::success(nullptr));
        awaitTask(model.verifyCoupon());
        // last() is used because the reapply above also posted a snack.
        QCOMPARE(snacks.last().at(0).toString(), QStringLiteral("Invalid coupon"));
        QVERIFY(!model.appliedCoupon());
    }

    void purchaseCancelsPendingPlanOrdersFirst()
    {
        m_world->signIn();
        // Four orders: a pending plan order, a pending top-up, a paid order (status 3) and one
        // with no status.
        panel().orders = Json::array({panelOrderJson("OLD-PLAN", 0, "month_price"),
                                      panelOrderJson("OLD-TOPUP", 0, "deposit", 1500, ""),
                                      panelOrderJson("PAID", 3, "year_price"),
                                      panelOrderJson("NO-STATUS", nullptr, "year_price")});
        PlanDetailViewModel model(m_world->context(), planFromJson(panel().plans[0]));
        QSignalSpy payments(&model, &PlanDetailViewModel::paymentRequested);
        // Typed, never applied: the order goes without it and the amount has no discount.
        model.setCouponText(FakePanel::kCouponCode);
        awaitTask(model.purchase());

        const QList<FakePanel::Request> cancels =
            panel().requestsTo(QStringLiteral("/api/v1/user/order/cancel"));
        // Only the pending order for a plan period is cancelled; the deposit, paid and status-less
        // orders are left alone.
        QCOMPARE(cancels.size(), 1);
        QVERIFY(cancels[0].json()["trade_no"] == Json("OLD-PLAN"));
        const QList<FakePanel::Request> saves =
            panel().requestsTo(QStringLiteral("/api/v1/user/order/save"));
        QCOMPARE(saves.size(), 1);
        const Json body = saves[0].json();
        QVERIFY(body["plan_id"] == Json(1));
        QVERIFY(body["period"] == Json("year_price"));
        // Only an applied coupon is sent, so typed text alone leaves coupon_code null.
        QVERIFY(body["coupon_code"].is_null());
        QCOMPARE(payments.size(), 1);
        const auto request = payments[0][0].value<PaymentRequest>();
        // The payment carries the trade number of the saved order, which the fake records as the
        // last entry in orders.
        QCOMPARE(request.tradeNo, QString::fromStdString(panel().orders.back()["trade_no"].get<std::string>()));
        // The full yearly price of 15000 cents, in yuan.
        QCOMPARE(request.amountYuan, 150.0);
        QCOMPARE(request.title.text(), QStringLiteral("Plan purchase: Standard"));
        // Plan orders may be paid from the balance, unlike the top-up in orderTexts.
        QVERIFY(request.allowBalance);
        // The buying flag is cleared once the payment request has been emitted.
        QVERIFY(!model.isBuying());
        QVERIFY(panel().orders[1]["status"] == Json(0)); // the top-up stays pending
    }

    // The order of a plan without a name is titled in the language of the moment: the payment
    // page stays open over a switch of language.
    void anUnnamedPlansOrderIsTitledInTheLanguageOfTheMoment()
    {
        m_world->signIn();
        Json unnamed = panel().plans[0];
        // A null name falls back to the localized unknown-plan text.
        unnamed["name"] = nullptr;
        PlanDetailViewModel model(m_world->context(), planFromJson(unnamed));
        QSignalSpy payments(&model, &PlanDetailViewModel::paymentRequested);
        awaitTask(model.purchase());
        QCOMPARE(payments.size(), 1);
        // The title is kept from the emitted request; the comparisons below show that text()
        // follows whichever locale is loaded when it is called.
        const PaymentTitle title = payments[0][0].value<PaymentRequest>().title;
        QCOMPARE(title.text(), QStringLiteral("Plan purchase: Unknown plan"));
        // Restores English however the slot ends, since a failed QCOMPARE returns early and later
        // cases compare English strings.
        const auto english = qScopeGuard([] {
            AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        });
        AppLocalizations::load(l10n::Locale{QStringLiteral("ja"), std::nullopt, std::nullopt});
        QCOMPARE(title.text(), QStringLiteral("プラン購入：不明なプラン"));
        AppLocalizations::load(l10n::Locale{QStringLiteral("zh_CN"), std::nullopt, std::nullopt});
        QCOMPARE(title.text(), QStringLiteral("购买套餐：未知套餐"));
    }

    void anAppliedCouponGoesWithTheOrder()
    {
        m_world->signIn();
        PlanDetailViewModel model(m_world->context(), planFromJson(panel().plans[0]));
        QSignalSpy payments(&model, &PlanDetailViewModel::paymentRequested);
        model.setCouponText(FakePanel::kCouponCode);
        // The check succeeds, so this code becomes the applied coupon.
        awaitTask(model.verifyCoupon());
        // Edited after the check: the checked code is what was applied.
        model.setCouponText(QStringLiteral("EDITED"));
        awaitTask(model.purchase());
        const Json body = panel().requestsTo(QStringLiteral("/api/v1/user/order/save"))[0].json();
        QVERIFY(body["coupon_code"] == Json(FakePanel::kCouponCode.toStdString()));
        // 15000 cents less the 10 percent coupon gives 135 yuan.
        QCOMPARE(payments[0][0].value<PaymentRequest>().amountYuan, 135.0);
    }

    void aCouponCheckedForAnotherPeriodIsNotSent()
    {
        m_world->signIn();
        // The 200 ms delay keeps the check in flight while the period is changed.
        panel().setRoute("POST", QStringLiteral("/api/v1/user/coupon/check"),
                         Reply::success(Json::object({{"name", "Ten"}, {"type", 2}, {"value", 10}}))
                             .withDelay(std::chrono::milliseconds(200)));
        PlanDetailViewModel model(m_world->context(), planFromJson(panel().plans[0]));
        model.setCouponText(FakePanel::kCouponCode);
        // Not awaited, so the period change below happens mid-check.
        model.verifyCoupon();
        // Waits until the check has actually been sent, with the yearly period.
        QTRY_COMPARE(panel().requestsTo(QStringLiteral("/api/v1/user/coupon/check")).size(), 1);
        model.selectPeriod(QStringLiteral("month_price"));
        // When the late answer arrives, it was for the yearly period and is not applied to the
        // monthly one.
        QTRY_VERIFY(!model.isCheckingCoupon());
        QVERIFY(!model.appliedCoupon());
        QCOMPARE(model.summary().discountCents, 0.0);
        QSignalSpy payments(&model, &PlanDetailViewModel::paymentRequested);
        awaitTask(model.purchase());
        const Json body = panel().requestsTo(QStringLiteral("/api/v1/user/order/save"))[0].json();
        QVERIFY(body["coupon_code"].is_null());
        QVERIFY(body["period"] == Json("month_price"));
        // Monthly 1500 cents with no discount: 15 yuan.
        QCOMPARE(payments[0][0].value<PaymentRequest>().amountYuan, 15.0);
    }

    void purchaseFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each row breaks one step of the purchase: the order list fetch, the cancel of the
        // pending order, the save, and a save that answers success without a trade number.
        QTest::newRow("order list") << "/api/v1/user/order/fetch" << QByteArray("GET") << 500
                                    << QByteArray(R"({"message":"down"})");
        QTest::newRow("cancellation") << "/api/v1/user/order/cancel" << QByteArray("POST") << 500
                                      << QByteArray("{}");
        QTest::newRow("creation") << "/api/v1/user/order/save" << QByteArray("POST") << 400
                                  << QByteArray(R"({"message":"Sold out"})");
        // A success envelope whose data is an empty string counts as a failure, since there is no
        // trade number to pay.
        QTest::newRow("no trade number") << "/api/v1/user/order/save" << QByteArray("POST") << 200
                                         << QByteArray(R"({"status":"success","data":""})");
    }
    void purchaseFailures()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_world->signIn();
        // A pending plan order makes the flow reach the cancel step.
        panel().orders = Json::array({panelOrderJson("OLD-PLAN", 0, "month_price")});
        panel().setRoute(method, path, Reply(status, body));
        PlanDetailViewModel model(m_world->context(), planFromJson(panel().plans[0]));
        QSignalSpy payments(&model, &PlanDetailViewModel::paymentRequested);
        QSignalSpy snacks(&model, &PlanDetailViewModel::snackBar);
        awaitTask(model.purchase());
        QVERIFY(payments.isEmpty());
        QCOMPARE(snacks.size(), 1);
        // Every failing step shows the same generic text, not the panel's own message such as Sold
        // out.
        QCOMPARE(snacks[0][0].toString(),
                 QStringLiteral("Failed to create order, please try again later"));
        // After a failure, buying is possible again.
        QVERIFY(model.canBuy());
    }

    void purchaseWithoutTokenOrPeriod()
    {
        // Not signed in, and the second plan has no initial period.
        PlanDetailViewModel trial(m_world->context(), planFromJson(panel().plans[1]));
        QSignalSpy snacks(&trial, &PlanDetailViewModel::snackBar);
        awaitTask(trial.purchase());
        // The missing period is reported before the missing token.
        QCOMPARE(snacks.takeFirst()[0].toString(),
                 QStringLiteral("Please choose a billing period first"));
        trial.selectPeriod(QStringLiteral("onetime_price"));
        awaitTask(trial.purchase());
        QCOMPARE(snacks.takeFirst()[0].toString(), QStringLiteral("Access token not available"));
        // Neither refusal reaches the panel.
        QVERIFY(panel().log().isEmpty());
    }

    // ---- orders ----

    void ordersAreHeldForTheRun()
    {
        m_world->signIn();
        panel().orders = Json::array({panelOrderJson("A1", 0, "month_price")});
        {
            OrdersViewModel model(m_world->context());
            // A fresh session starts in the loading view.
            QCOMPARE(model.view(), OrdersViewModel::View::loading);
            QTRY_COMPARE(model.view(), OrdersViewModel::View::list);
            QCOMPARE(model.orders().size(), size_t(1));
        }
        // A second model in the same session shows the list at once from the shared orders store,
        // without a new request.
        OrdersViewModel again(m_world->context());
        QCOMPARE(again.view(), OrdersViewModel::View::list);
        QCOMPARE(panel().requestsTo(QStringLiteral("/api/v1/user/order/fetch")).size(), 1);

        // A refresh keeps the list until the answer.
        panel().orders = Json::array();
        // The delay keeps the refresh in flight long enough to see the old list still shown.
        panel().setRoute("GET", QStringLiteral("/api/v1/user/order/fetch"),
                         Reply::success(Json::array()).withDelay(std::chrono::milliseconds(50)));
        again.refresh();
        QVERIFY(again.isRefreshing());
        QCOMPARE(again.view(), OrdersViewModel::View::list);
        // The empty answer then replaces the list with the empty view.
        QTRY_COMPARE(again.view(), OrdersViewModel::View::empty);
    }

    void aSecondAccountSeesNoStaleOrders()
    {
        m_world->signIn();
        panel().orders = Json::array({panelOrderJson("FIRST-ACCOUNT", 0, "month_price")});
        {
            OrdersViewModel model(m_world->context());
            QTRY_COMPARE(model.view(), OrdersViewModel::View::list);
        }
        m_world->signOut();
        OrdersViewModel signedOut(m_world->context());
        // A model built after signing out starts in the signedOut view.
        QCOMPARE(signedOut.view(), OrdersViewModel::View::signedOut);

        // The next account: its own orders load; the first account's never show.
        panel().orders = Json::array();
        panel().setRoute("GET", QStringLiteral("/api/v1/user/order/fetch"),
                         Reply::success(Json::array()).withDelay(std::chrono::milliseconds(50)));
        m_world->signIn();
        OrdersViewModel next(m_world->context());
        // The next account starts loading with no orders, so the first account's list is not
        // reused while its own load is delayed.
        QCOMPARE(next.view(), OrdersViewModel::View::loading);
        QVERIFY(next.orders().empty());
        QTRY_COMPARE(next.view(), OrdersViewModel::View::empty);
    }

    void signedOutMakesNoRequest()
    {
        OrdersViewModel model(m_world->context());
        QCOMPARE(model.view(), OrdersViewModel::View::signedOut);
        // A refresh while signed out sends nothing; the short wait gives any stray request time to
        // reach the log.
        awaitTask(model.refresh());
        QTest::qWait(20);
        QVERIFY(panel().log().isEmpty());
    }

    void failedLoadsAreRetriedThenShown()
    {
        m_world->signIn();
        panel().setRoute("GET", QStringLiteral("/api/v1/user/order/fetch"),
                         Reply::failure(500, QStringLiteral("down")));
        OrdersViewModel model(m_world->context());
        // Retries take time, so the timeout is raised to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(model.view(), OrdersViewModel::View::failed, 20000);
        // One first attempt plus ten retries, 11 requests in all, before the failed view shows.
        QCOMPARE(panel().requestsTo(QStringLiteral("/api/v1/user/order/fetch")).size(), 11);
        QCOMPARE(model.failedTitle(), QStringLiteral("Failed to load orders"));

        // The token went away meanwhile: the retry's title says so.
        m_world->accessToken.reset();
        // Refreshes through the fixture's shared orders store rather than the model; the model
        // still shows the result.
        awaitTask(m_world->orders->refresh());
        QCOMPARE(model.view(), OrdersViewModel::View::failed);
        QCOMPARE(model.failedTitle(), QStringLiteral("You are not signed in"));

        // A later success shows the list.
        m_world->accessToken = FakePanel::kAccessToken;
        // With the routes cleared, the fake answers from its own orders, which are empty here.
        panel().clearRoutes();
        awaitTask(model.refresh());
        QCOMPARE(model.view(), OrdersViewModel::View::empty);
    }

    void cancelAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refreshed");
        // Only a success envelope with true data counts as cancelled and refreshes the list.
        QTest::newRow("cancelled") << 200 << QByteArray(R"({"status":"success","data":true})")
                                   << "The order has been cancelled" << true;
        // An HTTP 200 with status fail is a refusal, and its message is shown.
        QTest::newRow("refused in a success status")
            << 200 << QByteArray(R"({"status":"fail","message":"The order is being paid"})")
            << "The order is being paid" << false;
        // A refusal with no message falls back to the generic text.
        QTest::newRow("refused without a message")
            << 200 << QByteArray(R"({"status":"fail"})")
            << "Failed to cancel the order, please try again later" << false;
        // An error status shows the panel's message.
        QTest::newRow("error status") << 400 << QByteArray(R"({"message":"Order not found"})")
                                      << "Order not found" << false;
    }
    void cancelAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(bool, refreshed);
        m_world->signIn();
        panel().orders = Json::array({panelOrderJson("A1", 0, "month_price")});
        OrdersViewModel model(m_world->context());
        QTRY_COMPARE(model.view(), OrdersViewModel::View::list);
        panel().setRoute("POST", QStringLiteral("/api/v1/user/order/cancel"), Reply(status, body));
        QSignalSpy snacks(&model, &OrdersViewModel::snackBar);
        awaitTask(model.cancelOrder(QStringLiteral("A1")));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0][0].toString(), shown);
        // The list's refresh is a request of its own, not waited for by the cancel.
        const auto fetches = [this] {
            return panel().requestsTo(QStringLiteral("/api/v1/user/order/fetch")).size();
        };
        // The first fetch is the model's initial load; a successful cancel adds exactly one more.
        QTRY_COMPARE(fetches(), refreshed ? 2 : 1);
        // Waits a little longer and checks again, so a late extra fetch would be caught.
        QTest::qWait(30);
        QCOMPARE(fetches(), refreshed ? 2 : 1);
    }

    void cancelWithoutToken()
    {
        m_world->signIn();
        OrdersViewModel model(m_world->context());
        // The token is cleared after the model exists, so cancelOrder itself has to notice.
        m_world->accessToken.reset();
        QSignalSpy snacks(&model, &OrdersViewModel::snackBar);
        awaitTask(model.cancelOrder(QStringLiteral("A1")));
        QCOMPARE(snacks[0][0].toString(),
                 QStringLiteral("Access token not found, please sign in again"));
        QVERIFY(panel().requestsTo(QStringLiteral("/api/v1/user/order/cancel")).isEmpty());
    }

    void orderTexts()
    {
        // The deposit period marks a top-up, and there is no total amount.
        const Order topUp = Order::fromJson(
            Json::object({{"trade_no", "T"}, {"period", "deposit"}, {"status", 0}}));
        QCOMPARE(OrdersViewModel::planLabel(topUp), QStringLiteral("Top-up"));
        const PaymentRequest topUpPayment = OrdersViewModel::paymentRequest(topUp);
        // Top-ups may not be paid from the balance, and with no amount the payment is 0 yuan.
        QVERIFY(!topUpPayment.allowBalance);
        QCOMPARE(topUpPayment.amountYuan, 0.0);
        // This path titles with Buy plan, not the Plan purchase wording used by
        // PlanDetailViewModel.
        QCOMPARE(topUpPayment.title.text(), QStringLiteral("Buy plan: Top-up"));
        QCOMPARE(OrdersViewModel::amountText(std::nullopt), QStringLiteral("¥--"));
        // Cents are shown as yuan with trailing zeros dropped: 1200 is ¥12, 1250 is ¥12.5 and 1234
        // is ¥12.34.
        QCOMPARE(OrdersViewModel::amountText(1200), QStringLiteral("¥12"));
        QCOMPARE(OrdersViewModel::amountText(1250), QStringLiteral("¥12.5"));
        QCOMPARE(OrdersViewModel::amountText(1234), QStringLiteral("¥12.34"));
        QCOMPARE(OrdersViewModel::formatTimestamp(std::nullopt), QStringLiteral("--"));

        // An empty plan name and no trade_no.
        const Order unnamed = Order::fromJson(Json::object(
            {{"period", "month_price"}, {"status", 0}, {"plan", {{"id", 1}, {"name", ""}}}}));
        QCOMPARE(OrdersViewModel::planLabel(unnamed), QStringLiteral("Unknown plan"));
        // A pending order shows actions, yet for this one, with no trade_no and an empty plan
        // name, they are disabled.
        QVERIFY(OrdersViewModel::hasActions(unnamed));
        QVERIFY(!OrdersViewModel::actionsEnabled(unnamed));

        // Statuses 1 to 4 carry no actions, even with a trade number.
        for (int status : {1, 2, 3, 4})
            QVERIFY(!OrdersViewModel::hasActions(
                Order::fromJson(Json::object({{"trade_no", "T"}, {"status", status}}))));
        // A missing status gets the outline role and the unknown text; status 4 reads Credited
        // with the secondary role.
        QVERIFY(OrdersViewModel::statusRole(std::nullopt) == OrderStatusRole::outline);
        QCOMPARE(OrdersViewModel::statusText(std::nullopt), QStringLiteral("Unknown status"));
        QVERIFY(OrdersViewModel::statusRole(4) == OrderStatusRole::secondary);
        QCOMPARE(OrdersViewModel::statusText(4), QStringLiteral("Credited"));
    }
};

// The tests only need an event loop, so no GUI application is created.
QTEST_GUILESS_MAIN(TestPurchase)
#include "tst_purchase.moc"
