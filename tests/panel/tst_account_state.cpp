/*
 * Tests the account state layer against the scripted FakePanel and a settings store backed by a
 * temporary file. Each test gets a fresh AccountFixture. Its bridge stands in for the application:
 * it takes the API base, records the plans recorded, the profiles replaced and added, and runs a
 * sign-out that clears keys, user info and subscription. A session-end handler is installed on the
 * AuthResponseHandler singleton so that a 401 or 403 from a fetch signs the bridge out. The tests
 * cover the subscription fetch, its cache and result kinds, the user info fetch, the plan-sync
 * decision, profile creation, and keeping tokens in the secret store rather than the settings
 * file.
 */
#include <QTest>

#include <memory>

#include "fakes/fake_panel.h"
#include "panel/account_state.h"
#include "panel/auth_response_handler.h"
#include "panel/http_service.h"
#include "panel/panel_keys.h"
#include "panel/support/account_fixture.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

// Registered so that these types can be used as QTest data columns in planSyncAction_data.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(ovra::PlanSyncAction)

// The account state over the scripted panel and a settings store on a temporary file: fetches,
// caches, the plan kept in step with the profile, the tokens kept out of the settings file.
class TestAccountState : public QObject
{
    Q_OBJECT

private:
    // Recreated in every init and destroyed in cleanup, so no panel route, stored key or bridge
    // record carries over between tests.
    std::unique_ptr<AccountFixture> m_account;

    FakePanel &panel() { return m_account->panel; }
    Preferences &prefs() { return m_account->preferences(); }
    // Puts the access and user tokens in place. Without it every fetch stops early with
    // authInvalid(401) and sends nothing.
    void signIn() { m_account->storeTokens(); }
    std::optional<QString> stored(const QString &key) { return m_account->stored(key); }
    // A subscription already held (from the cache of an earlier run).
    void holdCachedSubscription(qint64 planId)
    {
        UserSubscribe cached;
        cached.planId = planId;
        cached.token = QStringLiteral("cached-token");
        awaitTask(prefs().saveStringByKey(panel_keys::userSubscribe,
                                          QString::fromStdString(cached.toJson().dump())));
        awaitTask(m_account->userSubscribe.loadSubscription());
        QVERIFY(m_account->userSubscribe.state().subscription);
    }
    // Runs one subscription fetch to completion and returns its result kind, which fetchResultText
    // turns into text such as ok or authInvalid(403).
    FetchResult fetch() { return awaitTask(m_account->userSubscribe.fetchSubscription()); }

private slots:
    void init()
    {
        m_account = std::make_unique<AccountFixture>();
        // Points profile work at the fake panel's address. ensureProfile overrides it per row,
        // including an empty base.
        m_account->bridge.apiBase = panel().baseUrl();
        // What the application's sign-out does.
        m_account->bridge.onSignOut = [this] {
            clearSignOutKeys(prefs());
            m_account->userInfo.clearUserInfo();
            m_account->userSubscribe.clearSubscription();
        };
        // Hooks the session end into the singleton handler. The failedFetches rows rely on it to
        // count sign-outs after a 401 or 403.
        installSessionEndHandler(AuthResponseHandler::instance(), m_account->bridge, prefs());
        awaitTask(HttpService::initialize());
        // Drops whatever HttpService::initialize requested, so that log checks in the tests see
        // only their own requests.
        panel().clearLog();
    }
    void cleanup() { m_account.reset(); }

    // ---- subscription ----

    void fetchWithoutTokenSendsNothing()
    {
        // No tokens are stored, so the fetch answers authInvalid(401) without a request and leaves
        // the cached plan 5 in place.
        holdCachedSubscription(5);
        QCOMPARE(fetchResultText(fetch()), QStringLiteral("authInvalid(401)"));
        QVERIFY(panel().log().isEmpty());
        QVERIFY(!m_account->userSubscribe.state().isLoading);
        QCOMPARE(m_account->userSubscribe.state().subscription->planId, 5);
    }

    void fetchCachesAndRecordsTheFirstPlan()
    {
        signIn();
        int changes = 0;
        connect(&m_account->userSubscribe, &UserSubscribeNotifier::stateChanged, this,
                [&] { ++changes; });
        QCOMPARE(fetchResultText(fetch()), QStringLiteral("ok"));
        // At least one change for entering loading and one for the loaded result.
        QVERIFY(changes >= 2); // loading, then loaded
        const UserSubscribeState &state = m_account->userSubscribe.state();
        QVERIFY(!state.isLoading);
        QCOMPARE(state.subscription->token, FakePanel::kSubscriptionToken);
        const std::optional<QString> cache = stored(panel_keys::userSubscribe);
        QVERIFY(cache);
        QCOMPARE(UserSubscribe::fromJson(Json::parse(cache->toStdString())), *state.subscription);
        // Recording the plan happens after the fetch returns, so the test polls for up to five
        // seconds.
        QVERIFY(
            QTest::qWaitFor([&] { return !m_account->bridge.recordedPlanIds.isEmpty(); }, 5000));
        // Nothing was stored as the last synced plan, so the fetched plan 1 is recorded rather
        // than replacing a profile.
        QCOMPARE(m_account->bridge.recordedPlanIds, QList<qint64>{1});
        QVERIFY(m_account->bridge.replaced.isEmpty());
    }

    void aChangedPlanReplacesTheProfile_data()
    {
        QTest::addColumn<QString>("lastSynced");
        QTest::addColumn<int>("replacements");
        // The fake panel answers with plan 1. A stored 7 differs and triggers one replacement, a
        // stored 1 matches, and 01 counts as different because the stored value is compared as
        // text.
        QTest::newRow("other plan") << "7" << 1;
        QTest::newRow("same plan") << "1" << 0;
        QTest::newRow("same plan with a leading zero") << "01" << 1;
    }
    void aChangedPlanReplacesTheProfile()
    {
        QFETCH(QString, lastSynced);
        QFETCH(int, replacements);
        signIn();
        awaitTask(prefs().saveStringByKey(panel_keys::lastSyncedPlanId, lastSynced));
        QCOMPARE(fetchResultText(fetch()), QStringLiteral("ok"));
        // Gives the profile replacement, which runs after the fetch, time to happen before
        // counting.
        QTest::qWait(20);
        QCOMPARE(m_account->bridge.replaced.size(), replacements);
        if (replacements)
            QCOMPARE(m_account->bridge.replaced.front().planId, 1);
        // A plan already synced, the same or another, is never recorded again.
        QVERIFY(m_account->bridge.recordedPlanIds.isEmpty());
    }

    void failedFetches_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hold");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("keepsSubscription");
        // The 401 and 403 rows drop the subscription and end the session. Bad statuses, bodies of
        // the wrong shape and time-outs are transient, and a non-JSON body is malformed; all of
        // these keep the cached plan 5 and the tokens.
        QTest::newRow("403") << 403 << QByteArray(R"({"message":"expired"})") << false
                             << "authInvalid(403)" << false;
        QTest::newRow("401") << 401 << QByteArray("{}") << false << "authInvalid(401)" << false;
        QTest::newRow("status not success")
            << 200 << QByteArray(R"({"status":"fail"})") << false << "transient" << true;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << "malformed" << true;
        QTest::newRow("502") << 502 << QByteArray("bad gateway") << false << "transient" << true;
        // The panel never answers, and the scaled clock makes the request time-out pass at a
        // hundredth of its length.
        QTest::newRow("time-out") << 200 << QByteArray() << true << "transient" << true;
        QTest::newRow("wrong shape")
            << 200 << QByteArray(R"({"status":"success","data":{"u":"1"}})") << false << "transient"
            << true;
    }
    void failedFetches()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hold);
        QFETCH(QString, result);
        QFETCH(bool, keepsSubscription);
        signIn();
        holdCachedSubscription(5);
        // Time runs at full speed except in the held row.
        ScopedTimeScale fast(hold ? 0.01 : 1.0);
        panel().setRoute("GET", "/api/v1/user/getSubscribe",
                         hold ? Reply::held() : Reply(status, body));
        QCOMPARE(fetchResultText(fetch()), result);
        QVERIFY(!m_account->userSubscribe.state().isLoading);
        QCOMPARE(m_account->userSubscribe.state().subscription.has_value(), keepsSubscription);
        // A rejected token also ends the session.
        QVERIFY(QTest::qWaitFor([] { return !AuthResponseHandler::instance().isBusy(); }));
        QCOMPARE(m_account->bridge.signOutCalls, keepsSubscription ? 0 : 1);
        // The access token remains stored only in the rows where the session did not end.
        QCOMPARE(stored(panel_keys::accessToken).has_value(), keepsSubscription);
    }

    // Decided: a fetch that completes after a sign-out is dropped.
    void aFetchThatCompletesAfterSignOutIsDropped()
    {
        signIn();
        // The answer is held back 60 ms so that the sign-out triggered by its arrival comes first.
        panel().setRoute("GET", "/api/v1/user/getSubscribe",
                         Reply::success(Json::object({{"plan_id", 9}, {"token", "late"}}))
                             .withDelay(std::chrono::milliseconds(60)));
        connect(&panel(), &FakePanel::requestReceived, this, [this](const QString &path) {
            if (path == QLatin1String("/api/v1/user/getSubscribe"))
                m_account->bridge.signOut();
        });
        // The late plan 9 is discarded: the fetch reports authInvalid(401), and nothing is cached,
        // loaded, recorded, replaced or added.
        QCOMPARE(fetchResultText(fetch()), QStringLiteral("authInvalid(401)"));
        QVERIFY(!m_account->userSubscribe.state().subscription);
        QVERIFY(!m_account->userSubscribe.state().isLoading);
        QVERIFY(!stored(panel_keys::userSubscribe));
        // Leaves time for any profile work that would wrongly follow the dropped answer.
        QTest::qWait(20);
        QVERIFY(m_account->bridge.recordedPlanIds.isEmpty());
        QVERIFY(m_account->bridge.replaced.isEmpty());
        QCOMPARE(m_account->bridge.autoAddCalls, 0);
    }

    void clearingKeepsTheCache()
    {
        signIn();
        QCOMPARE(fetchResultText(fetch()), QStringLiteral("ok"));
        // Clearing empties the in-memory state only; the cached JSON remains under its key.
        m_account->userSubscribe.clearSubscription();
        QVERIFY(!m_account->userSubscribe.state().subscription);
        QVERIFY(stored(panel_keys::userSubscribe));
    }

    void unreadableCacheIsIgnored_data()
    {
        QTest::addColumn<QString>("cache");
        QTest::newRow("not JSON") << "{{{";
        QTest::newRow("a list") << "[1]";
        // A plan_id given as a string is refused just like text that isn't JSON or a list. In each
        // case loading leaves no subscription and raises nothing.
        QTest::newRow("wrong kind inside") << R"({"plan_id":"1"})";
    }
    void unreadableCacheIsIgnored()
    {
        QFETCH(QString, cache);
        awaitTask(prefs().saveStringByKey(panel_keys::userSubscribe, cache));
        awaitTask(m_account->userSubscribe.loadSubscription());
        QVERIFY(!m_account->userSubscribe.state().subscription);
    }

    // ---- account information ----

    void userInfoIsFetchedAndCached()
    {
        signIn();
        awaitTask(m_account->userInfo.fetchUserInfo());
        QCOMPARE(m_account->userInfo.state().userInfo->email, FakePanel::kEmail);
        QVERIFY(!m_account->userInfo.state().isLoading);
        // A second notifier over the same preferences reads back what the first one cached.
        UserInfoNotifier later(prefs());
        awaitTask(later.loadUserInfo());
        QCOMPARE(later.state().userInfo, m_account->userInfo.state().userInfo);
    }

    void userInfoClearedDuringItsFetchIsDropped()
    {
        signIn();
        panel().setRoute("GET", "/api/v1/user/info",
                         Reply::success(panel().userInfo).withDelay(std::chrono::milliseconds(60)));
        // The user info is cleared when the request arrives, during the 60 ms delay, so the answer
        // that follows is neither kept nor cached.
        connect(&panel(), &FakePanel::requestReceived, this,
                [this] { m_account->userInfo.clearUserInfo(); });
        awaitTask(m_account->userInfo.fetchUserInfo());
        QVERIFY(!m_account->userInfo.state().userInfo);
        QVERIFY(!m_account->userInfo.state().isLoading);
        QVERIFY(!stored(panel_keys::userInfo));
    }

    void userInfoFailuresReachTheCaller()
    {
        // Without tokens the fetch returns quietly and sends no request, unlike a failed fetch
        // with tokens.
        awaitTask(m_account->userInfo.fetchUserInfo()); // no token: nothing happens
        QVERIFY(panel().log().isEmpty());
        QVERIFY(!m_account->userInfo.state().isLoading);

        signIn();
        panel().setRoute("GET", "/api/v1/user/info", Reply(500, "{}"));
        // A 500 reaches the caller as an exception, and the loading flag is still reset.
        QVERIFY(errorOf(m_account->userInfo.fetchUserInfo()));
        QVERIFY(!m_account->userInfo.state().isLoading);

        awaitTask(prefs().saveStringByKey(panel_keys::userInfo, QStringLiteral("not json")));
        // Unlike the subscription cache, an unreadable user info cache makes the load fail.
        QVERIFY(errorOf(m_account->userInfo.loadUserInfo()));
    }

    // ---- profile ----

    void planSyncAction_data()
    {
        QTest::addColumn<qint64>("planId");
        QTest::addColumn<std::optional<QString>>("lastSynced");
        QTest::addColumn<PlanSyncAction>("action");
        using A = PlanSyncAction;
        // Plan 0 never needs syncing. With a real plan, a missing or empty stored value means
        // record, the same text means none, and any other text, including 012 for 12, means
        // resync.
        QTest::newRow("plan 0, something stored")
            << qint64(0) << std::optional<QString>("3") << A::none;
        QTest::newRow("plan 0, nothing stored") << qint64(0) << std::optional<QString>() << A::none;
        QTest::newRow("nothing stored") << qint64(12) << std::optional<QString>() << A::record;
        QTest::newRow("empty text") << qint64(12) << std::optional<QString>("") << A::record;
        QTest::newRow("same") << qint64(12) << std::optional<QString>("12") << A::none;
        QTest::newRow("leading zero") << qint64(12) << std::optional<QString>("012") << A::resync;
        QTest::newRow("other") << qint64(12) << std::optional<QString>("7") << A::resync;
    }
    void planSyncAction()
    {
        QFETCH(qint64, planId);
        QFETCH(std::optional<QString>, lastSynced);
        QFETCH(PlanSyncAction, action);
        QCOMPARE(planSyncActionFor(planId, lastSynced), action);
    }

    void ensureProfile_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("expiredAt");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("apiBase");
        QTest::addColumn<bool>("alreadyAProfile");
        QTest::addColumn<int>("adds");
        // One hour ahead, so the subscription counts as unexpired. An expiry of 0 is read as no
        // expiry, and 1000 seconds after the epoch is long past.
        const qint64 future = QDateTime::currentSecsSinceEpoch() + 3600;
        const QString base = QStringLiteral("https://panel.example.com");
        QTest::newRow("usable, no profile yet") << true << future << "tok" << base << false << 1;
        QTest::newRow("no expiry") << true << qint64(0) << "tok" << base << false << 1;
        QTest::newRow("no subscription") << false << future << "tok" << base << false << 0;
        QTest::newRow("expired") << true << qint64(1000) << "tok" << base << false << 0;
        QTest::newRow("empty token") << true << future << "" << base << false << 0;
        QTest::newRow("no API base yet") << true << future << "tok"
                                         << "" << false << 0;
        // A profile is added only when there is a subscription that isn't expired, a non-empty
        // token and an API base, and its link isn't already a profile.
        QTest::newRow("link already a profile") << true << future << "tok" << base << true << 0;
    }
    void ensureProfile()
    {
        QFETCH(bool, present);
        QFETCH(qint64, expiredAt);
        QFETCH(QString, token);
        QFETCH(QString, apiBase);
        QFETCH(bool, alreadyAProfile);
        QFETCH(int, adds);
        UserSubscribe subscription;
        subscription.expiredAt = expiredAt;
        subscription.token = token;
        m_account->bridge.apiBase = apiBase;
        // The same token on another host, which must not count as a match.
        m_account->bridge.profiles = {QStringLiteral("https://other.example.com/sub?token=tok")};
        if (alreadyAProfile)
            m_account->bridge.profiles << subscriptionLink(apiBase, token);
        awaitTask(ensureSubscriptionProfile(present ? std::optional(subscription) : std::nullopt,
                                            m_account->bridge));
        QCOMPARE(m_account->bridge.autoAddCalls, adds);
    }

    // ---- tokens ----

    void tokensNeverReachTheSettingsFile()
    {
        signIn();
        QCOMPARE(fetchResultText(fetch()), QStringLiteral("ok"));
        awaitTask(m_account->userInfo.fetchUserInfo());
        const QByteArray file = m_account->store.fileBytes();
        // The subscription cache proves the file was written, so the missing token values and
        // access_token key below mean something.
        QVERIFY(file.contains("user_subscribe")); // the file is written
        QVERIFY(!file.contains(FakePanel::kAccessToken.toUtf8()));
        QVERIFY(!file.contains(FakePanel::kUserToken.toUtf8()));
        QVERIFY(!file.contains("access_token"));
        QCOMPARE(m_account->store.secrets->secrets().value(panel_keys::accessToken),
                 FakePanel::kAccessToken);
        QCOMPARE(m_account->store.secrets->secrets().value(panel_keys::userToken),
                 FakePanel::kUserToken);
    }

    // Decided: a plain token left in the settings file by an earlier version is read once, moved
    // to the secret store and removed from the file.
    void aPlainTokenInTheSettingsFileMovesToTheSecretStore()
    {
        // A settings file of the older layout, holding both tokens as plain text next to an
        // ordinary key.
        TestStore legacy(
            R"({"access_token":"plain-access","user_token":"plain-user","user_info":"{}"})");
        auto storedThere = [&legacy](const QString &key) {
            return awaitTask(legacy.preferences->getStringByKey(key));
        };
        QCOMPARE(storedThere(panel_keys::accessToken), std::optional<QString>("plain-access"));
        // The first read moved the token: it is gone from the file, the other key stays, and the
        // secret store now has it.
        QVERIFY(!legacy.fileBytes().contains("plain-access"));
        QVERIFY(legacy.fileBytes().contains("user_info"));
        QCOMPARE(legacy.secrets->secrets().value(panel_keys::accessToken),
                 QStringLiteral("plain-access"));
        // The second read comes from the secret store and still gives the same value.
        QCOMPARE(storedThere(panel_keys::accessToken), std::optional<QString>("plain-access"));
        // A sign-out removes a plain copy that was never read, too.
        awaitTask(clearSignOutKeys(*legacy.preferences));
        QVERIFY(!legacy.fileBytes().contains("plain-user"));
        QVERIFY(!storedThere(panel_keys::userToken));
        QVERIFY(legacy.secrets->secrets().isEmpty());
    }

    void everySignOutRemovesBothTokens()
    {
        signIn();
        awaitTask(prefs().saveStringByKey(panel_keys::lastSyncedPlanId, QStringLiteral("1")));
        awaitTask(prefs().saveStringByKey(panel_keys::userSubscribe, QStringLiteral("{}")));
        awaitTask(prefs().saveStringByKey(panel_keys::purchasePlans, QStringLiteral("[]")));
        awaitTask(prefs().saveIsLoggedIn(true));
        // Signing out removes both secret tokens, the last synced plan and the logged-in flag. The
        // subscription and plan caches stay, as the last two checks show.
        awaitTask(clearSignOutKeys(prefs()));
        QVERIFY(m_account->store.secrets->secrets().isEmpty());
        QVERIFY(!stored(panel_keys::lastSyncedPlanId));
        QVERIFY(!awaitTask(prefs().getIsLoggedIn()));
        QVERIFY(stored(panel_keys::userSubscribe));
        QVERIFY(stored(panel_keys::purchasePlans));
    }
};

QTEST_GUILESS_MAIN(TestAccountState)
#include "tst_account_state.moc"
