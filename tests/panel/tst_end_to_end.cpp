/*
 * Walks the path from sign-in to a running profile over the real application core, against a
 * scripted fake panel. Each test gets a new ChosenPanel in init and builds its own PanelLaunch,
 * signs in and adds the subscription profile. It then checks the files on disk, the panel's
 * request log, the stored preferences and the state the core reports. The three cases are a first
 * sign-in, a changed plan that replaces the profile, and a 401 that ends the session. Each test
 * runs under a time scale of 0.05, and the whole suite is skipped when the test core is not built.
 */
#include <QTest>

#include <memory>

#include <QFile>

#include "fakes/fake_panel.h"
#include "fakes/panel_launch.h"
#include "l10n/app_localizations.h"
#include "panel/account_state.h"
#include "panel/fetch_result.h"
#include "panel/panel_keys.h"
#include "panel/support/panel_test.h"
#include "support/test_support.h"

// The road a new user walks, over the real application core: sign in against the scripted
// panel, the subscription is fetched, its link becomes a profile downloaded from the panel, and
// the application core has the stand-in core (KorvenaCore, built beside the tests) load it.

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails a contains check
// instead of throwing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects group names in order; they are used both to wait for Proxy and to print on failure.
QStringList groupNames(const AppState &state)
{
    QStringList names;
    for (const Group &group : state.groups)
        names << group.name;
    return names;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Created new for each test and reset in cleanup, so routes changed in one test and its
    // request log never carry into the next.
    std::unique_ptr<ChosenPanel> m_panel;

private slots:
    void initTestCase()
    {
        if (!PanelLaunch::coreBuilt())
            QSKIP("the stand-in core is not built");
    }
    void init() { m_panel = std::make_unique<ChosenPanel>(); }
    void cleanup() { m_panel.reset(); }

    void signInTurnsTheSubscriptionIntoTheRunningProfile()
    {
        ScopedTimeScale scale(0.05);
        PanelLaunch launch;
        GlobalState &state = *launch.state;
        QVERIFY(state.config.profiles.isEmpty());
        QCOMPARE(state.appState.coreStatus, CoreStatus::connected);
        QCOMPARE(launch.firstConnect->value().stage, FirstConnectStage::unauthenticated);

        launch.signInAccount();
        // Signing in records the panel's base URL as the API base.
        QCOMPARE(state.apiBaseUrl, m_panel->baseUrl());
        const std::optional<UserSubscribe> subscription =
            launch.account->userSubscribe().state().subscription;
        QVERIFY(subscription);
        QCOMPARE(subscription->token, FakePanel::kSubscriptionToken);

        // Cleared first so the later checks see only the service calls made while adding the
        // profile.
        launch.service.methods.clear();
        QVERIFY(awaitTask(launch.account->bridge().autoAddProfileFromURL()));

        // The profile is the subscription link, downloaded from the panel and made current.
        const QString link = subscriptionLink(m_panel->baseUrl(), FakePanel::kSubscriptionToken);
        QCOMPARE(state.config.profiles.size(), 1);
        const Profile profile = state.config.profiles.first();
        QCOMPARE(profile.url, link);
        QCOMPARE(state.config.currentProfileId, std::optional<QString>(profile.id));
        QCOMPARE(readFile(launch.paths.getProfilePath(profile.id)), m_panel->subscriptionYaml);
        QCOMPARE(m_panel->requestsTo(QStringLiteral("/api/v1/client/subscribe")).size(), 1);
        // The plan id stored after the sync is "1"; the plan-change test waits for this value to
        // become "2".
        QCOMPARE(awaitTask(launch.prefs.getStringByKey(panel_keys::lastSyncedPlanId)),
                 std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(launch.firstConnect->value().stage, FirstConnectStage::ready);

        // The application core applies it: the stand-in loads the generated configuration and
        // reports the subscription's groups.
        QTRY_VERIFY2(groupNames(state.appState).contains(QStringLiteral("Proxy")),
                     qPrintable(launch.service.methods.join(u' ') + QStringLiteral(" | ") +
                                groupNames(state.appState).join(u' ')));
        QVERIFY(launch.service.methods.contains(QStringLiteral("setupConfig")));
        const QByteArray config = readFile(launch.paths.configFilePath());
        QVERIFY(config.contains("Demo Loopback A"));
        QVERIFY(config.contains("MATCH,Proxy"));

        // The sign-in's requests, in order, and the tokens nowhere in the settings file.
        QStringList paths;
        for (const FakePanel::Request &request : m_panel->log())
            paths << request.path;
        // The exact order of the requests is checked, so any new, missing or reordered request
        // fails the test.
        QCOMPARE(paths, (QStringList{"/config.json", "/api/v1/guest/comm/config",
                                     "/api/v1/passport/auth/login", "/api/v1/user/info",
                                     "/api/v1/user/getSubscribe", "/api/v1/client/subscribe"}));
        const QByteArray settings = readFile(launch.paths.sharedPreferencesPath());
        QVERIFY(!settings.contains(FakePanel::kAccessToken.toUtf8()));
        QVERIFY(!settings.contains(FakePanel::kUserToken.toUtf8()));

        // A profile holding the link already: nothing is downloaded again.
        awaitTask(ensureSubscriptionProfile(subscription, launch.account->bridge()));
        // The count stays at 1 because a profile with this link already exists, so
        // ensureSubscriptionProfile does not download again.
        QCOMPARE(m_panel->requestsTo(QStringLiteral("/api/v1/client/subscribe")).size(), 1);
    }

    void aChangedPlanReplacesTheSubscriptionProfile()
    {
        ScopedTimeScale scale(0.05);
        PanelLaunch launch;
        GlobalState &state = *launch.state;
        launch.signInAccount();
        QVERIFY(awaitTask(launch.account->bridge().autoAddProfileFromURL()));
        const QString firstId = state.config.profiles.first().id;
        launch.settle();

        // Changing both the plan id and the YAML makes the next fetch replace the profile, which
        // gets a new id while remaining the only profile.
        m_panel->subscription["plan_id"] = 2;
        m_panel->subscriptionYaml.replace("Demo Loopback B", "Demo Loopback C");
        QCOMPARE(fetchResultText(awaitTask(launch.account->userSubscribe().fetchSubscription())),
                 QStringLiteral("ok"));
        // The reconciliation runs after the fetch; the new plan is recorded once it is in.
        QTRY_COMPARE(awaitTask(launch.prefs.getStringByKey(panel_keys::lastSyncedPlanId)),
                     std::optional<QString>(QStringLiteral("2")));
        // A second download happened, once for the first profile and once for its replacement.
        QCOMPARE(m_panel->requestsTo(QStringLiteral("/api/v1/client/subscribe")).size(), 2);
        QCOMPARE(state.config.profiles.size(), 1);
        const Profile replaced = state.config.profiles.first();
        QVERIFY(replaced.id != firstId);
        QCOMPARE(state.config.currentProfileId, std::optional<QString>(replaced.id));
        QVERIFY(readFile(launch.paths.getProfilePath(replaced.id)).contains("Demo Loopback C"));
        // Polled, because the core writes the new configuration after the profile is replaced.
        QTRY_VERIFY(readFile(launch.paths.configFilePath()).contains("Demo Loopback C"));
        launch.settle();
    }

    void aRejectedTokenEndsTheRunningSession()
    {
        ScopedTimeScale scale(0.05);
        PanelLaunch launch;
        GlobalState &state = *launch.state;
        launch.signInAccount();
        QVERIFY(awaitTask(launch.account->bridge().autoAddProfileFromURL()));
        launch.settle();
        // Starts the run so runTime is set before the 401; the test then checks that the 401
        // clears it.
        awaitTask(launch.app->updateStatus(true));
        QVERIFY(state.appState.runTime);

        // Only getSubscribe now answers 401; the fetch reports this as authInvalid(401).
        m_panel->setRoute("GET", QStringLiteral("/api/v1/user/getSubscribe"),
                          Reply::failure(401, QStringLiteral("Session expired")));
        launch.service.methods.clear();
        // Both lists are cleared so the only notice recorded afterwards comes from the rejected
        // token.
        launch.ui.notifiers.clear();
        QCOMPARE(fetchResultText(awaitTask(launch.account->userSubscribe().fetchSubscription())),
                 QStringLiteral("authInvalid(401)"));

        // Polled, because signing out follows the failed fetch instead of happening inside it.
        QTRY_VERIFY(!state.isLoggedIn);
        QVERIFY(!state.accessToken);
        QVERIFY(!state.appState.runTime);
        QVERIFY(launch.service.methods.contains(QStringLiteral("stopListener")));
        // The stored secrets are emptied along with the token and the cached user data.
        QVERIFY(launch.secrets->secrets().isEmpty());
        QVERIFY(!launch.account->userSubscribe().state().subscription);
        QVERIFY(!launch.account->userInfo().state().userInfo);
        QCOMPARE(launch.firstConnect->value().stage, FirstConnectStage::unauthenticated);
        QCOMPARE(launch.ui.notifiers, QStringList{appLocalizations.sessionExpiredNotice()});
        // The profile stays; only a sign-out from the user centre deletes profiles.
        QCOMPARE(state.config.profiles.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
