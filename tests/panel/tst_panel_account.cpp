/*
 * Builds a GlobalState over a TestStore with no controller, initialises it, and wraps it in a
 * PanelAccount. cleanup tears these down in reverse order, so the account goes before the state
 * and the state before the store. signIn stores both tokens in preferences and then marks the
 * state logged in with the access token. The tests cover how the chosen base URL and the token
 * reach service calls, sign-out, the two views of a subscription, how fetch results map to
 * outcomes, the first-connection state in Notifiers, and reading the Windows release from the
 * manifest.
 */
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "app/global_state.h"
#include "fakes/fake_panel.h"
#include "panel/account_state.h"
#include "panel/http_service.h"
#include "panel/panel_account.h"
#include "panel/panel_keys.h"
#include "panel/panel_services.h"
#include "state/notifiers.h"
#include "panel/support/panel_test.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

// Lets SubscriptionFetchOutcome travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(ovra::SubscriptionFetchOutcome)

// The panel account over a global state without a controller: what it installs, what the
// application core and the first-connection state read through it, and the sign-out.
class TestPanelAccount : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ChosenPanel> m_panel;
    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<GlobalState> m_state;
    std::unique_ptr<PanelAccount> m_account;

    // The one preferences store that the state and the tests share.
    Preferences &prefs() { return *m_store->preferences; }
    void signIn()
    {
        // Both tokens are written before login so that sign-out has something to remove.
        awaitTask(storeSessionTokens(prefs(), FakePanel::kUserToken, FakePanel::kAccessToken));
        m_state->login(FakePanel::kAccessToken);
    }

private slots:
    void init()
    {
        m_panel = std::make_unique<ChosenPanel>();
        m_store = std::make_unique<TestStore>();
        GlobalStateServices services;
        services.preferences = m_store->preferences.get();
        services.profilesPath = m_store->dir.filePath(QStringLiteral("profiles"));
        m_state = std::make_unique<GlobalState>(services);
        awaitTask(m_state->init());
        m_account = std::make_unique<PanelAccount>(*m_state);
    }
    void cleanup()
    {
        // Reverse of construction order: each object is released before the one it was built on.
        m_account.reset();
        m_state.reset();
        m_store.reset();
        m_panel.reset();
    }

    void theChosenBaseUrlAndTheTokenReachThePanelCalls()
    {
        // Before initialize the state holds the built-in address; afterwards it holds the chosen
        // panel's address.
        QCOMPARE(m_state->apiBaseUrl, QStringLiteral("https://builtin.ovra.test"));
        awaitTask(HttpService::initialize());
        QCOMPARE(m_state->apiBaseUrl, m_panel->baseUrl());

        // The in-memory token (the settings store holds none).
        m_state->accessToken = FakePanel::kAccessToken;
        awaitTask(purchaseService().fetchPlanData());
        const auto sent = m_panel->requestsTo(QStringLiteral("/api/v1/user/plan/fetch"));
        QCOMPARE(sent.size(), 1);
        // The Authorization header carries the bare access token, with no scheme prefix.
        QCOMPARE(sent[0].header("Authorization"),
                 std::optional<QByteArray>(FakePanel::kAccessToken.toUtf8()));

        // Gone with the account: nothing reaches a state that may be gone too.
        m_account.reset();
        m_panel->clearLog();
        // With the account gone, the call still returns, but no request reaches the panel.
        awaitTask(purchaseService().fetchPlanData());
        QVERIFY(m_panel->log().isEmpty());
    }

    void aSignOutWithoutControllerRemovesBothTokensAndForgetsTheAccount()
    {
        signIn();
        // User info and a subscription are loaded first so that sign-out has both to clear.
        awaitTask(m_account->userInfo().fetchUserInfo());
        QCOMPARE(awaitTask(m_account->fetchSubscription()), SubscriptionFetchOutcome::ok);
        QVERIFY(m_account->currentSubscription());

        m_account->bridge().signOut();
        QVERIFY(!m_state->isLoggedIn);
        QVERIFY(!m_state->accessToken);
        QVERIFY(!m_account->userInfo().state().userInfo);
        QVERIFY(!m_account->currentSubscription());
        // Secrets are cleared later than the rest, so this check polls.
        QTRY_VERIFY(m_store->secrets->secrets().isEmpty());
        QVERIFY(!awaitTask(prefs().getStringByKey(panel_keys::userToken)));
        QVERIFY(!awaitTask(prefs().getStringByKey(panel_keys::userInfo)));
        // The subscription's cache stays for the next launch.
        QVERIFY(awaitTask(prefs().getStringByKey(panel_keys::userSubscribe)));
    }

    void theSubscriptionAsTheCoreAndTheFirstConnectionSeeIt()
    {
        // The spy reaches PanelAccount through its FirstConnectAccount signal.
        QSignalSpy changed(m_account.get(), &FirstConnectAccount::subscriptionChanged);
        QVERIFY(!m_account->subscription());
        signIn();
        QCOMPARE(awaitTask(m_account->fetchSubscription()), SubscriptionFetchOutcome::ok);
        QCOMPARE(changed.size(), 1);

        // currentSubscription is the full record; subscription() is the smaller allowance view,
        // whose u, d and expiredAt must match it.
        const std::optional<AccountSubscription> held = m_account->currentSubscription();
        QVERIFY(held);
        QCOMPARE(held->token, FakePanel::kSubscriptionToken);
        QCOMPARE(held->planId, 1);
        QCOMPARE(held->planName, QStringLiteral("Standard"));
        QCOMPARE(held->transferEnable, Q_INT64_C(107374182400));
        const std::optional<SubscriptionAllowance> allowance = m_account->subscription();
        QVERIFY(allowance);
        QCOMPARE(allowance->u, held->u);
        QCOMPARE(allowance->d, held->d);
        QCOMPARE(allowance->expiredAt, held->expiredAt);

        // The same subscription again, or a failed fetch that keeps it: no news.
        QCOMPARE(awaitTask(m_account->fetchSubscription()), SubscriptionFetchOutcome::ok);
        // A 502 gives transient: the held subscription is kept and no change is signalled.
        m_panel->setRoute("GET", QStringLiteral("/api/v1/user/getSubscribe"), Reply(502));
        QCOMPARE(awaitTask(m_account->fetchSubscription()), SubscriptionFetchOutcome::transient);
        QCOMPARE(changed.size(), 1);
    }

    void fetchOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<SubscriptionFetchOutcome>("outcome");
        // A 403 maps to authInvalid, a 500 with an empty body to transient, and a 200 that is not
        // JSON to malformed.
        QTest::newRow("403") << 403 << QByteArray(R"({"message":"no"})")
                             << SubscriptionFetchOutcome::authInvalid;
        QTest::newRow("500") << 500 << QByteArray() << SubscriptionFetchOutcome::transient;
        QTest::newRow("not JSON") << 200 << QByteArray("{") << SubscriptionFetchOutcome::malformed;
    }
    void fetchOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(SubscriptionFetchOutcome, outcome);
        signIn();
        m_panel->setRoute("GET", QStringLiteral("/api/v1/user/getSubscribe"), Reply(status, body));
        QCOMPARE(awaitTask(m_account->fetchSubscription()), outcome);
    }

    // The process-wide notifiers outlive the account of a run; its first-connection state goes
    // with it, and the next account can be installed.
    void theFirstConnectionStateGoesWithTheAccount()
    {
        // installInto returns the first-connection state it placed into the notifiers, as the last
        // comparison shows.
        Notifiers all(*m_state);
        m_account->installInto(all);
        QVERIFY(all.firstConnect());
        m_account.reset();
        // Destroying the account removes its state from the notifiers, which outlive it.
        QVERIFY(!all.firstConnect());
        signIn();
        m_account = std::make_unique<PanelAccount>(*m_state);
        QCOMPARE(all.firstConnect(), &m_account->installInto(all));
    }

    void windowsRelease()
    {
        // A copy of the panel's manifest that each case below edits.
        const Json manifest = m_panel->manifest;
        const std::optional<UpdateRelease> release = m_account->windowsRelease(manifest);
        QVERIFY(release);
        QCOMPARE(release->version, QStringLiteral("0.2.0"));
        QCOMPARE(release->releaseNotes, QStringLiteral("Faster start; fixes."));
        // The download URL resolves against the panel's own address.
        QCOMPARE(release->downloadUrl, m_panel->url(QStringLiteral("/download/ovra-0.2.0.exe")));

        Json other = manifest;
        other["platforms"].erase("windows");
        // A manifest without a Windows entry gives an empty optional rather than an error.
        QVERIFY(!m_account->windowsRelease(other));
        // One bad entry fails the manifest, whichever platform it describes.
        Json bad = manifest;
        // A text value for buildNumber in the macOS entry is enough to make the Windows lookup
        // throw.
        bad["platforms"]["macos"]["buildNumber"] = "42";
        QVERIFY_THROWS_EXCEPTION(std::exception, m_account->windowsRelease(bad));
    }
};

QTEST_GUILESS_MAIN(TestPanelAccount)
#include "tst_panel_account.moc"
