/*
 * Drives UserCenterViewModel against a scripted FakePanel and a FakeAccountSession, both owned by
 * a SignedInSession. init builds that session fresh for every test and cleanup destroys it, so
 * routes, JSON bodies and request logs never carry over. Each test shapes the panel's userInfo and
 * subscription JSON or replaces a route, then either awaits the model's coroutine tasks with
 * awaitTask or polls with the QTRY macros. It then checks displayed strings, emitted signals and
 * the panel's request log. clearLog is called just before the step under test, so request counts
 * cover only that step.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "fakes/fake_account_session.h"
#include "fakes/fake_panel.h"
#include "l10n/app_localizations.h"
#include "panel/account_state.h"
#include "panel/http_service.h"
#include "panel/support/panel_test.h"
#include "panel/support/signed_in_session.h"
#include "viewmodel/account/user_center_view_model.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;
using View = UserCenterViewModel::View;

namespace {

// One gibibyte, 2^30 bytes; traffic figures below are given as multiples of it and shown as GB.
constexpr qint64 kGib = 1073741824LL;

// Collects the first argument of every emission, in order; used on the message signal, whose first
// argument is the text shown to the user.
QStringList messagesOf(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &args : spy)
        out << args.at(0).toString();
    return out;
}

// Compact JSON dump, so a body can be compared with an exact string such as {"auto_renewal":true}.
QString centreJson(const FakePanel::Json &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

// The user centre against the scripted panel: what it shows, the switches, the top-up, the
// refresh timer and the sign-out.
class TestUserCenter : public QObject
{
    Q_OBJECT

private:
    // Owns the fake panel and session; m_panel and m_session only borrow from it and are valid
    // only between init and cleanup.
    std::unique_ptr<SignedInSession> m_signedIn;
    FakePanel *m_panel = nullptr;
    FakeAccountSession *m_session = nullptr;

    // Counts logged requests to one path since the last clearLog or since the session was made.
    int requests(const QString &path) const { return m_panel->requestsTo(path).size(); }

private slots:
    void init()
    {
        m_signedIn = std::make_unique<SignedInSession>();
        m_panel = m_signedIn->panel.get();
        m_session = m_signedIn->session.get();
    }
    void cleanup() { m_signedIn.reset(); }

    void opensWithTheAccountFiguresAndAddsTheProfile()
    {
        UserCenterViewModel vm(*m_session);
        QCOMPARE(vm.view(), View::signIn); // nothing held, nothing loading yet
        // start triggers the first load; the QTRY macros poll until the asynchronous info and
        // subscription replies have been applied.
        vm.start();
        QTRY_COMPARE(vm.view(), View::account);
        QTRY_VERIFY(!vm.syncing());
        QCOMPARE(vm.email(), FakePanel::kEmail);
        QCOMPARE(vm.avatarLetter(), QStringLiteral("D"));
        QCOMPARE(vm.planTag(), QStringLiteral("Plan: Standard"));
        QCOMPARE(vm.balanceText(), QStringLiteral("¥12.5 / 3"));
        QCOMPARE(vm.trafficText(), QStringLiteral("6 GB / 100 GB"));
        // The expiry is formatted as a date and time to the minute; only its shape is checked, not
        // its value.
        QVERIFY2(QRegularExpression(QStringLiteral("^Expires: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                     .match(vm.expiryTag())
                     .hasMatch(),
                 qPrintable(vm.expiryTag()));
        QVERIFY(!vm.autoRenewal());
        QVERIFY(vm.remindExpire());
        // The first load makes exactly one call to each of the info and subscription endpoints.
        QCOMPARE(requests(QStringLiteral("/api/v1/user/info")), 1);
        QCOMPARE(requests(QStringLiteral("/api/v1/user/getSubscribe")), 1);
        // Loading also adds exactly one profile: the subscription link built from the panel's base
        // URL and the fake token.
        QTRY_COMPARE(m_session->profiles, QStringList{subscriptionLink(
                                              m_panel->baseUrl(), FakePanel::kSubscriptionToken)});
    }

    void tagsAndTraffic_data()
    {
        QTest::addColumn<bool>("withSubscription");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("subscriptionExpiry");
        QTest::addColumn<qint64>("infoExpiry");
        QTest::addColumn<QString>("planName");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("traffic");
        QTest::addColumn<QString>("expiry");
        // 100 seconds before now, so the date is already past whenever the test runs.
        const qint64 past = QDateTime::currentSecsSinceEpoch() - 100;
        // Without a subscription reply, traffic reads Loading... and the plan is unknown; an info
        // expiry of 0 means no expiry.
        QTest::newRow("no subscription, no expiry") << false << 0LL << 0LL << 0LL << ""
                                                    << "Plan: Unknown"
                                                    << "Loading..."
                                                    << "Validity: No expiry";
        QTest::newRow("no subscription, expired account")
            << false << 0LL << 0LL << past << ""
            << "Plan: Unknown"
            << "Loading..."
            << "Expires: Plan expired, please purchase a plan";
        // 1.5 GiB of 100 GiB shows as 2 GB, so the used figure is rounded rather than cut off;
        // with a subscription, its expiry of 0 overrides the account's past expiry.
        QTest::newRow("1.5 GiB used reads 2, subscription's expiry wins")
            << true << kGib + kGib / 2 << 0LL << past << "Pro"
            << "Plan: Pro"
            << "2 GB / 100 GB"
            << "Validity: No expiry";
        // An empty plan name reads as Unknown, and a past subscription expiry gives the expired
        // notice.
        QTest::newRow("plan without a name, expired subscription")
            << true << 0LL << past << 0LL << ""
            << "Plan: Unknown"
            << "0 GB / 100 GB"
            << "Expires: Plan expired, please purchase a plan";
    }
    void tagsAndTraffic()
    {
        QFETCH(bool, withSubscription);
        QFETCH(qint64, used);
        QFETCH(qint64, subscriptionExpiry);
        QFETCH(qint64, infoExpiry);
        QFETCH(QString, planName);
        m_panel->userInfo["expired_at"] = infoExpiry;
        m_panel->subscription["u"] = used;
        // Download is zeroed so the used figure comes from u alone.
        m_panel->subscription["d"] = 0;
        m_panel->subscription["transfer_enable"] = 100 * kGib;
        m_panel->subscription["expired_at"] = subscriptionExpiry;
        m_panel->subscription["plan"]["name"] = planName.toStdString();
        // Failing the subscription route with 500 leaves only the info reply, yet the view still
        // switches to the account page.
        if (!withSubscription)
            m_panel->setRoute("GET", "/api/v1/user/getSubscribe",
                              Reply::failure(500, QStringLiteral("down")));

        UserCenterViewModel vm(*m_session);
        // Awaiting the sync directly, without start, loads both replies once and returns when
        // done.
        awaitTask(vm.syncUserDataFromRemote());
        QCOMPARE(vm.view(), View::account);
        QTEST(vm.planTag(), "plan");
        QTEST(vm.trafficText(), "traffic");
        QTEST(vm.expiryTag(), "expiry");
    }

    void switchSendsItsOneFieldAndShowsTheRefetchedValue()
    {
        UserCenterViewModel vm(*m_session);
        awaitTask(vm.syncUserDataFromRemote());
        QSignalSpy messages(&vm, &UserCenterViewModel::message);
        // Clearing the log here means the info count below covers only the refetch after the
        // update.
        m_panel->clearLog();

        // The task is kept and awaited later so the in-flight state can be checked in between.
        auto running = vm.updateSetting(QStringLiteral("auto_renewal"), true);
        QVERIFY(vm.updatingSetting());
        QVERIFY(!vm.autoRenewal()); // shows the held value until the refetch lands
        awaitTask(std::move(running));

        const auto sent = m_panel->requestsTo(QStringLiteral("/api/v1/user/update"));
        QCOMPARE(sent.size(), 1);
        // Only the changed field is sent, not the whole settings object.
        QCOMPARE(centreJson(sent[0].json()), QStringLiteral(R"({"auto_renewal":true})"));
        QCOMPARE(requests(QStringLiteral("/api/v1/user/info")), 1);
        QVERIFY(vm.autoRenewal());
        // The other switch keeps its value through the refetch.
        QVERIFY(vm.remindExpire());
        QVERIFY(!vm.updatingSetting());
        QVERIFY(messages.isEmpty());
    }

    void switchRefusedOrFailed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // A refusal comes as status fail in a 200 reply; the panel's message is shown if present,
        // otherwise a generic update failure.
        QTest::newRow("refused with the panel's text")
            << 200 << QByteArray(R"({"status":"fail","message":"Not now"})") << "Not now";
        QTest::newRow("refused without a text")
            << 200 << QByteArray(R"({"status":"fail"})") << "Update failed";
        // For an error status a message in the JSON body is still shown; a body that is not JSON
        // gives the network error text.
        QTest::newRow("server error with a text")
            << 500 << QByteArray(R"({"message":"Busy"})") << "Busy";
        QTest::newRow("no usable answer")
            << 502 << QByteArray("<html>bad gateway</html>") << "Network error, update failed";
    }
    void switchRefusedOrFailed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        UserCenterViewModel vm(*m_session);
        awaitTask(vm.syncUserDataFromRemote());
        m_panel->setRoute("POST", "/api/v1/user/update", Reply(status, body));
        QSignalSpy messages(&vm, &UserCenterViewModel::message);
        m_panel->clearLog();

        awaitTask(vm.updateSetting(QStringLiteral("remind_traffic"), false));
        QTEST(messagesOf(messages).join(u'|'), "shown");
        // A failed update triggers no refetch, so the switch stays as loaded.
        QCOMPARE(requests(QStringLiteral("/api/v1/user/info")), 0);
        QVERIFY(vm.remindTraffic()); // keeps its old position
        QVERIFY(!vm.updatingSetting());
    }

    void topUp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents"); // -1: refused before any request
        QTest::addColumn<double>("yuan");
        // Amounts below 10, non-numbers and blank input are all refused before any request, with
        // the same minimum-amount message.
        QTest::newRow("9.99") << "9.99" << -1LL << 0.0;
        QTest::newRow("not a number") << "ten" << -1LL << 0.0;
        QTest::newRow("empty") << "  " << -1LL << 0.0;
        QTest::newRow("exactly 10") << "10" << 1000LL << 10.0;
        // 10.01 yuan is sent as 1001 integer cents; surrounding blanks are trimmed, so " 12.5 "
        // sends 1250.
        QTest::newRow("10.01") << "10.01" << 1001LL << 10.01;
        QTest::newRow("blanks around") << " 12.5 " << 1250LL << 12.5;
    }
    void topUp()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        QFETCH(double, yuan);
        UserCenterViewModel vm(*m_session);
        QSignalSpy messages(&vm, &UserCenterViewModel::message);
        QSignalSpy payments(&vm, &UserCenterViewModel::paymentRequested);

        awaitTask(vm.recharge(typed));
        const auto sent = m_panel->requestsTo(QStringLiteral("/api/v1/user/order/save"));
        QVERIFY(!vm.depositing());
        // Refused rows end here: one message, no order request and no payment signal.
        if (cents < 0) {
            QCOMPARE(messagesOf(messages),
                     QStringList{QStringLiteral("Top-up amount must be at least 10 CNY")});
            QCOMPARE(sent.size(), 0);
            QCOMPARE(payments.size(), 0);
            return;
        }
        QCOMPARE(sent.size(), 1);
        const auto body = sent[0].json();
        // deposit_amount is sent in cents as a JSON integer, together with plan id 0, period
        // "deposit" and defer_balance false.
        QCOMPARE(centreJson(body["deposit_amount"]), QString::number(cents));
        QCOMPARE(centreJson(body["plan_id"]), QStringLiteral("0"));
        QCOMPARE(centreJson(body["period"]), QStringLiteral("\"deposit\""));
        QCOMPARE(centreJson(body["defer_balance"]), QStringLiteral("false"));
        QVERIFY(messages.isEmpty());
        QCOMPARE(payments.size(), 1);
        // The payment request carries the trade number returned by the fake panel and the amount
        // back in yuan, and forbids paying from the balance.
        const auto request = payments[0][0].value<PaymentRequest>();
        QVERIFY(request.tradeNo.startsWith(QLatin1String("DEMO")));
        QCOMPARE(request.amountYuan, yuan);
        QCOMPARE(request.title.text(), QStringLiteral("Account top-up"));
        QVERIFY(!request.allowBalance);
    }

    void topUpOrderNotMade_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // A refusal and a success with an empty trade number get the same generic failure text; a
        // panel error message is shown as is; an unreadable body gets the try-again text.
        QTest::newRow("refused") << 200 << QByteArray(R"({"status":"fail","data":null})")
                                 << "Failed to create the top-up order, please try again later";
        QTest::newRow("empty trade number")
            << 200 << QByteArray(R"({"status":"success","data":""})")
            << "Failed to create the top-up order, please try again later";
        QTest::newRow("panel error")
            << 400 << QByteArray(R"({"message":"Deposits are paused"})") << "Deposits are paused";
        QTest::newRow("no usable answer")
            << 502 << QByteArray("bad gateway") << "Top-up failed, please try again later";
    }
    void topUpOrderNotMade()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_panel->setRoute("POST", "/api/v1/user/order/save", Reply(status, body));
        UserCenterViewModel vm(*m_session);
        QSignalSpy messages(&vm, &UserCenterViewModel::message);
        QSignalSpy payments(&vm, &UserCenterViewModel::paymentRequested);
        // 20 clears the minimum, so any failure here comes from the order reply.
        awaitTask(vm.recharge(QStringLiteral("20")));
        QTEST(messagesOf(messages).join(u'|'), "shown");
        QCOMPARE(payments.size(), 0);
        QVERIFY(!vm.depositing());
    }

    void signOutLeavesNoProfileAndShowsTheSignInForm()
    {
        UserCenterViewModel vm(*m_session);
        vm.start();
        // Waits until the first load has added its profile, so the sign-out has something to
        // remove.
        QTRY_COMPARE(m_session->profiles.size(), 1);
        QCOMPARE(vm.view(), View::account);
        QSignalSpy changed(&vm, &UserCenterViewModel::changed);

        // logout clears the login state, token and cached user info, deletes all profiles in one
        // call, returns the view to the sign-in form and emits changed.
        awaitTask(vm.logout());
        QVERIFY(!m_session->isLoggedIn());
        QVERIFY(!m_session->accessToken());
        QVERIFY(!m_session->userInfo().state().userInfo);
        QCOMPARE(m_session->deleteAllCalls, 1);
        QVERIFY(m_session->profiles.isEmpty());
        QCOMPARE(vm.view(), View::signIn);
        QVERIFY(!changed.isEmpty());
    }

    void timerRefreshesWhileSignedInAndEndsAfterSignOut()
    {
        ScopedTimeScale scale(0.00002); // 1,800 s → 36 ms
        UserCenterViewModel vm(*m_session);
        vm.start();
        // Three or more info requests show that the refresh repeats on the scaled timer rather
        // than running once.
        QTRY_VERIFY(requests(QStringLiteral("/api/v1/user/info")) >= 3);
        QTRY_VERIFY(!vm.syncing());

        // Signing out through the session, not the view model, must also stop the timer.
        m_session->logout();
        QTRY_VERIFY(!vm.refreshTimerActive());
        QTRY_VERIFY(!vm.syncing()); // a refresh begun before the sign-out has ended
        m_panel->clearLog();
        // 100 ms is more than two scaled 36 ms intervals, so a timer still running would have sent
        // requests.
        QTest::qWait(100);
        QCOMPARE(requests(QStringLiteral("/api/v1/user/info")), 0);
        QCOMPARE(requests(QStringLiteral("/api/v1/user/getSubscribe")), 0);
    }

    // The access token did not outlast the last run: an action says to sign in again instead
    // of doing nothing.
    void withoutTokenActionsAskToSignInAgain()
    {
        UserCenterViewModel vm(*m_session);
        awaitTask(vm.syncUserDataFromRemote());
        // Dropping the token after loading leaves the view signed in but without credentials.
        m_session->token.reset();
        m_panel->clearLog();
        QSignalSpy messages(&vm, &UserCenterViewModel::message);
        awaitTask(vm.updateSetting(QStringLiteral("auto_renewal"), true));
        awaitTask(vm.recharge(QStringLiteral("10")));
        QCOMPARE(messages.size(), 2);
        for (const QList<QVariant> &sent : messages)
            QCOMPARE(sent[0].toString(), appLocalizations.sessionExpiredNotice());
        // Neither action reaches the panel, so the token check comes before any request.
        QVERIFY(m_panel->log().isEmpty());
        QVERIFY(!vm.depositing());
    }

    void aRefreshWhileOneRunsReturnsAtOnce()
    {
        // Delaying the info reply by 200 ms keeps the first sync running while the second is
        // started.
        m_panel->setRoute(
            "GET", "/api/v1/user/info",
            Reply::success(m_panel->userInfo).withDelay(std::chrono::milliseconds(200)));
        UserCenterViewModel vm(*m_session);
        auto first = vm.syncUserDataFromRemote();
        QVERIFY(vm.syncing());
        awaitTask(vm.syncUserDataFromRemote()); // returns at once
        QVERIFY(vm.syncing());
        awaitTask(std::move(first));
        QVERIFY(!vm.syncing());
        // Only the first sync reached the panel; the second did not queue a request of its own.
        QCOMPARE(requests(QStringLiteral("/api/v1/user/info")), 1);
    }
};

QTEST_GUILESS_MAIN(TestUserCenter)
#include "tst_user_center.moc"
