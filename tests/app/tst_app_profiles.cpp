/*
 * Tests how profiles are added, replaced, deleted and auto-updated through the profile sync of a
 * fully wired `RunningApp` whose downloads, core, preferences, account and UI are fakes. A test
 * scripts those fakes: it holds downloads until `release()`, maps URLs to failure messages or
 * labels, sets dialog answers, and then checks the recorded downloads, core calls, prompts and
 * stored state. Each test builds its own `RunningApp`, and `init`/`cleanup` wrap every test in a
 * time scale of 0.01. Data-driven tests also pin the static rules `isSubscriptionValid` and
 * `isTrialSubscription`, and the reasons `autoAddProfileFromURL` gives for its re-sign-in prompt
 * in English and Chinese.
 */
#include <limits>

#include <QDir>
#include <QFile>
#include <QTest>

#include "app/app_controller.h"
#include "app/profile_sync.h"
#include "app/global_state.h"
#include "common/app_log.h"
#include "l10n/app_localizations.h"
#include "support/app_fakes.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;

namespace {

// Panel base URL that the tests put in `apiBaseUrl`, so subscribe URLs on this host count as this
// panel's profiles.
const QString kPanel = QStringLiteral("https://panel.example");

QString subscribeUrl(const QString &host, const QString &token)
{
    return host + QStringLiteral("/api/v1/client/subscribe?token=") + token;
}

// Subscription with a plan id and a non-empty token; traffic and expiry are left as constructed,
// and `autoAdd` overrides the token and usability per row.
AccountSubscription usableSubscription(qint64 planId = 7)
{
    AccountSubscription subscription;
    subscription.planId = planId;
    subscription.token = QStringLiteral("tok-new");
    return subscription;
}

// Reads the plan id the sync stored in preferences; an empty optional means nothing was recorded.
std::optional<QString> storedPlanId(RunningApp &app)
{
    return awaitTask(app.fx.prefs->getStringByKey(QStringLiteral("last_synced_plan_id")));
}

} // namespace

// Each slot drives the real `ProfileSync` inside a fresh `RunningApp` and checks the fakes'
// records afterwards.
class TstAppProfiles : public QObject
{
    Q_OBJECT

private slots:
    // Emplacing a `ScopedTimeScale` speeds up timing for the test; `cleanup` destroys it so the
    // scale does not outlive the test.
    void init() { m_scale.emplace(0.01); }
    void cleanup() { m_scale.reset(); }

    // Two adds of one URL while the first is still running share a single download and produce one
    // profile.
    void sameUrlSharesOneDownload()
    {
        RunningApp app;
        const QString url = QStringLiteral("https://example.test/a.yaml");
        // Holding keeps the download pending, so the second call is made while the first is in
        // flight.
        app.fx.profiles.hold = true;
        auto first = app.controller->profileSync().addProfileFormURL(url, true, ReplaceScope::none);
        // Options of a second call while the first runs are not used.
        auto second =
            app.controller->profileSync().addProfileFormURL(url, false, ReplaceScope::all);
        // Only one download was started before release, even though two calls were made.
        QCOMPARE(app.fx.profiles.downloads, QStringList{url});
        app.fx.profiles.release();
        QVERIFY(awaitTask(std::move(first)));
        QVERIFY(awaitTask(std::move(second)));
        QCOMPARE(app.fx.profiles.downloads.size(), 1);
        QCOMPARE(app.state->config.profiles.size(), 1);
        // One pop and the profiles page: the navigation of the shared run happens once, not once
        // per caller.
        QCOMPARE(app.ui.pops, 1);
        QCOMPARE(app.state->appState.pageLabel, QString("profiles"));
        // The shared entry is dropped once the run ends, which is what lets the next call below
        // download again.
        QVERIFY(!app.controller->profileSync().hasPendingProfileAdds());

        // Once finished, the same URL downloads again.
        QVERIFY(awaitTask(
            app.controller->profileSync().addProfileFormURL(url, false, ReplaceScope::none)));
        QCOMPARE(app.fx.profiles.downloads.size(), 2);
    }

    // A failing download leaves the existing profiles untouched, reports the error once and still
    // ends on the profiles page with loading cleared.
    void failedDownloadKeepsEveryProfile()
    {
        RunningApp app;
        app.addProfile("1", "https://example.test/old.yaml");
        const QString url = QStringLiteral("https://example.test/bad.yaml");
        // The fake profile source fails this URL with the given message, which becomes both the
        // notifier text and the log text.
        app.fx.profiles.failures.insert(url, "HTTP 404");
        QStringList lines;
        // The log sink is swapped to capture lines and restored right after the call, so later
        // tests log to the previous sink.
        const AppLogSink previous =
            setAppLogSink([&](AppLogLevel, const QString &line) { lines << line; });
        QVERIFY(!awaitTask(app.controller->profileSync().addProfileFormURL(url)));
        setAppLogSink(previous);
        QCOMPARE(app.profileIds(), QStringList{"1"});
        QCOMPARE(app.ui.notifiers, QStringList{"HTTP 404"});
        // Exactly one log line carries the marked error text.
        QVERIFY(lines.filter("===> HTTP 404").size() == 1);
        // Shown even after a failure.
        QCOMPARE(app.state->appState.pageLabel, QString("profiles"));
        QVERIFY(!app.state->appState.loading);
    }

    // Only the profile on this panel's subscribe endpoint is replaced; profiles on another host,
    // another path of the same host, a hand-made URL or no URL stay in their order.
    void subscriptionReplacesOnlyThisPanelsProfiles()
    {
        RunningApp app;
        app.state->apiBaseUrl = kPanel;
        app.addProfile("hand", "https://files.example/mine.yaml");
        app.addProfile("other-panel", subscribeUrl("https://other.example", "t1"));
        app.addProfile("old-token", subscribeUrl(kPanel, "tok-old"));
        app.addProfile("same-host-other-path", kPanel + "/files/sub.yaml");
        app.addProfile("local", QString());
        app.state->config.currentProfileId = "old-token";

        QVERIFY(
            awaitTask(app.controller->profileSync().replaceProfileFromSubscription("tok-new", 42)));
        QCOMPARE(app.fx.profiles.downloads, QStringList{subscribeUrl(kPanel, "tok-new")});
        QStringList ids = app.profileIds();
        // The new profile is appended at the end and its id is generated, so it is taken from the
        // list rather than named.
        const QString added = ids.takeLast();
        QCOMPARE(ids, (QStringList{"hand", "other-panel", "same-host-other-path", "local"}));
        // The current id had pointed at the removed "old-token" profile and now points at the
        // added one.
        QCOMPARE(app.state->config.currentProfileId, std::optional<QString>(added));
        // The plan id passed in, 42, is stored as the string "42".
        QCOMPARE(storedPlanId(app), std::optional<QString>("42"));
        // No navigation for a replacement.
        QCOMPARE(app.ui.pops, 0);
    }

    // A second replacement made while the first is held joins the first run: only "tok-a" is
    // downloaded and only plan 1 is stored, so the arguments of the second call are not used.
    void replacementsShareOneRun()
    {
        RunningApp app;
        app.state->apiBaseUrl = kPanel;
        app.fx.profiles.hold = true;
        auto first = app.controller->profileSync().replaceProfileFromSubscription("tok-a", 1);
        auto second = app.controller->profileSync().replaceProfileFromSubscription("tok-b", 2);
        app.fx.profiles.release();
        QVERIFY(awaitTask(std::move(first)));
        QVERIFY(awaitTask(std::move(second)));
        QCOMPARE(app.fx.profiles.downloads, QStringList{subscribeUrl(kPanel, "tok-a")});
        QCOMPARE(storedPlanId(app), std::optional<QString>("1"));
        QVERIFY(!app.controller->profileSync().isSubscriptionReplaceRunning());
    }

    // Replacing the one profile that the running proxy uses swaps it in place without stopping the
    // listener or leaving the current id dangling.
    void replacingTheRunningOnlyProfileKeepsTheProxyRunning()
    {
        RunningApp app;
        app.state->apiBaseUrl = kPanel;
        // The download of the new URL reports the label "Panel", the same label the old profile
        // carries.
        app.fx.profiles.labels.insert(subscribeUrl(kPanel, "tok-new"), "Panel");
        Profile old = app.addProfile("old", subscribeUrl(kPanel, "tok-old"));
        // With the old profile holding "Panel" too, the new one keeps "Panel" only if the old one
        // is gone before it is stored; otherwise it would get a suffix as in `labelsStayUnique`.
        app.state->config.profiles[0].label = QStringLiteral("Panel");
        // Starts the proxy so that `startTime` is set and a stop would be visible.
        awaitTask(app.controller->updateStatus(true));
        QVERIFY(app.state->startTime);
        // Every state seen on the way has a current profile that is in the list.
        bool emptySeen = false;
        // Checks every intermediate state: the current id must be set and found in the list at
        // each `changed` emission, not only at the end.
        QObject::connect(app.state.get(), &GlobalState::changed, app.state.get(), [&] {
            const auto &id = app.state->config.currentProfileId;
            if (!id || !getProfile(app.state->config.profiles, *id))
                emptySeen = true;
        });
        // Clearing the recorded core calls limits the `stopListener` check to calls made during
        // the replacement.
        app.fx.core.calls.clear();
        QVERIFY(
            awaitTask(app.controller->profileSync().replaceProfileFromSubscription("tok-new", 0)));
        QCOMPARE(app.state->config.profiles.size(), 1);
        const Profile &fresh = app.state->config.profiles[0];
        QVERIFY(fresh.id != old.id);
        QCOMPARE(app.state->config.currentProfileId, std::optional<QString>(fresh.id));
        QCOMPARE(fresh.label, std::optional<QString>("Panel"));
        QVERIFY(!emptySeen);
        // The old profile's providers folder is deleted through the core, asynchronously, hence
        // the retrying compare.
        QTRY_COMPARE(app.fx.core.deleted, QStringList{app.fx.profilesPath() + "/providers/old"});
        QVERIFY(!app.fx.core.calls.contains("stopListener"));
        QVERIFY(app.state->startTime);
        // A plan id of 0 is not recorded.
        QCOMPARE(storedPlanId(app), std::optional<QString>());
    }

    // A confirmed install link downloads the URL and removes every other profile, with or without
    // a URL, leaving only the new one.
    void deepLinkImportReplacesEveryOtherProfile()
    {
        RunningApp app;
        app.addProfile("1", "https://a.example/1.yaml");
        app.addProfile("2", QString());
        app.ui.answer = true;
        const QString url = QStringLiteral("https://b.example/new.yaml");
        awaitTask(app.controller->profileSync().handleInstallConfigLink(url));
        // The import goes on after `handleInstallConfigLink` returns, so the count is polled.
        QTRY_COMPARE(app.state->config.profiles.size(), 1);
        QCOMPARE(app.state->config.profiles[0].url, url);
        QCOMPARE(app.ui.messages.size(), 1);
        // The confirmation names only the host of the link, "b.example", and uses the import
        // title.
        QCOMPARE(app.ui.messages[0].text, appLocalizations.deepLinkImportConfirm("b.example"));
        QCOMPARE(app.ui.messages[0].title, appLocalizations.importUrl());
    }

    // Declining the confirmation starts no download at all.
    void declinedDeepLinkImportsNothing()
    {
        RunningApp app;
        app.ui.answer = false;
        awaitTask(
            app.controller->profileSync().handleInstallConfigLink("https://b.example/new.yaml"));
        // The short wait gives any late download a chance to appear before asserting none did.
        QTest::qWait(20);
        QVERIFY(app.fx.profiles.downloads.isEmpty());
    }

    // Deleting one profile moves the current id to a remaining profile and removes its file and
    // providers folder; deleting all of them clears the current id and stops the running proxy.
    void deletingProfiles()
    {
        RunningApp app;
        app.addProfile("1");
        app.addProfile("2");
        // The profile file is created on disk so that its removal can be observed.
        QDir().mkpath(app.fx.profilesPath());
        QFile file(app.fx.profilesPath() + "/1.yaml");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        awaitTask(app.controller->profileSync().deleteProfile("1"));
        QCOMPARE(app.state->config.currentProfileId, std::optional<QString>("2"));
        QTRY_VERIFY(!QFile::exists(app.fx.profilesPath() + "/1.yaml"));
        QTRY_COMPARE(app.fx.core.deleted,
                     QStringList{app.fx.profilesPath() + "/providers/1"});

        // The proxy is started first so that deleting all profiles has a listener to stop.
        awaitTask(app.controller->updateStatus(true));
        app.fx.core.calls.clear();
        awaitTask(app.controller->profileSync().deleteAllProfiles());
        QVERIFY(app.state->config.profiles.isEmpty());
        QVERIFY(!app.state->config.currentProfileId);
        QTRY_VERIFY(app.fx.core.calls.contains("stopListener"));
    }

    // An id containing "../" leads to no deletion request through the core, yet the profile still
    // leaves the list.
    void unsafeIdDeletesNoFile()
    {
        RunningApp app;
        app.addProfile("../x");
        awaitTask(app.controller->profileSync().deleteProfile("../x"));
        QTest::qWait(20);
        QVERIFY(app.fx.core.deleted.isEmpty());
        QVERIFY(app.state->config.profiles.isEmpty());
    }

    // Profiles stored with the same label get numbered suffixes in storing order: "Work",
    // "Work(1)", "Work(2)".
    void labelsStayUnique()
    {
        RunningApp app;
        Profile a;
        a.id = "a";
        a.label = "Work";
        Profile b = a;
        b.id = "b";
        Profile c = a;
        c.id = "c";
        app.controller->profileSync().setProfile(a);
        app.controller->profileSync().setProfile(b);
        app.controller->profileSync().setProfile(c);
        // Storing a profile again under its own label keeps it.
        app.controller->profileSync().setProfile(a);
        QStringList labels;
        for (const Profile &profile : app.state->config.profiles)
            labels << *profile.label;
        QCOMPARE(labels, (QStringList{"Work", "Work(1)", "Work(2)"}));
    }

    // Auto-update downloads only profiles with a URL, auto-update on and no update date or an old
    // one, in list order, and a failure does not stop the loop.
    void autoUpdate()
    {
        RunningApp app;
        Profile never = app.addProfile("never", "https://example.test/never.yaml");
        Profile recent = app.addProfile("recent", "https://example.test/recent.yaml");
        Profile due = app.addProfile("due", "https://example.test/due.yaml");
        Profile off = app.addProfile("off", "https://example.test/off.yaml");
        app.addProfile("local", QString());
        Profile broken = app.addProfile("broken", "https://example.test/broken.yaml");
        // Indices before the move: 0 never, 1 recent, 2 due, 3 off, 4 local, 5 broken.
        auto &profiles = app.state->config.profiles;
        profiles[1].lastUpdateDate = LocalDateTime::now();
        // Two hours back counts as due here, while an update made now does not.
        profiles[2].lastUpdateDate =
            LocalDateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-7200));
        profiles[3].autoUpdate = false;
        profiles[5].lastUpdateDate.reset();
        app.fx.profiles.failures.insert(broken.url, "offline");
        // The failing profile comes before a due one: the loop goes on.
        profiles.move(5, 1);

        QStringList lines;
        const AppLogSink previous =
            setAppLogSink([&](AppLogLevel, const QString &line) { lines << line; });
        awaitTask(app.controller->profileSync().autoUpdateProfiles());
        setAppLogSink(previous);
        // "recent" (just updated), "off" (auto-update disabled) and "local" (no URL) are skipped.
        QCOMPARE(app.fx.profiles.downloads, (QStringList{never.url, broken.url, due.url}));
        QVERIFY(lines.filter("offline").size() == 1);
        Q_UNUSED(recent)
        Q_UNUSED(off)
        // The current profile was updated: it is applied again, silently.
        QTRY_COMPARE(app.fx.core.count("setupConfig"), 1);
    }

    // A profile deleted while its update download is held must not come back when the download
    // finishes.
    void profileDeletedWhileDownloadingStaysDeleted()
    {
        RunningApp app;
        Profile profile = app.addProfile("1", "https://example.test/1.yaml");
        app.fx.profiles.hold = true;
        // The update is started and left pending; the delete completes before `release()`.
        auto update = app.controller->profileSync().updateProfile(profile);
        awaitTask(app.controller->profileSync().deleteProfile("1"));
        app.fx.profiles.release();
        awaitTask(std::move(update));
        QVERIFY(app.state->config.profiles.isEmpty());
    }

    // Rows for `isSubscriptionValid`: traffic used against allowed and an optional expiry compared
    // with a current time in milliseconds.
    void usability_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("allowed");
        QTest::addColumn<bool>("expires");
        // Now, in ms, relative to the expiry time × 1000.
        QTest::addColumn<qint64>("nowAfterExpiry");
        QTest::addColumn<bool>("usable");

        // An allowed traffic of 0 means no cap, so 500 used is still usable.
        QTest::newRow("unlimited, never expires") << qint64(500) << qint64(0) << false
                                                  << qint64(0) << true;
        // Used equal to allowed is used up; 99 of 100 is still usable.
        QTest::newRow("traffic used up") << qint64(100) << qint64(100) << false << qint64(0)
                                         << false;
        QTest::newRow("traffic left") << qint64(99) << qint64(100) << false << qint64(0) << true;
        // A current time exactly at the expiry is still usable; one millisecond later it is not.
        QTest::newRow("expires this millisecond") << qint64(0) << qint64(0) << true << qint64(0)
                                                  << true;
        QTest::newRow("expired") << qint64(0) << qint64(0) << true << qint64(1) << false;
    }

    // Used traffic is split over `u` and `d`, e.g. 99 gives u 49 and d 50, so only their sum can
    // decide the result.
    void usability()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, allowed);
        QFETCH(bool, expires);
        QFETCH(qint64, nowAfterExpiry);
        QFETCH(bool, usable);

        // Expiry is in seconds while `now` is in milliseconds, hence the factor of 1000 below.
        const qint64 expiry = 1'700'000'000;
        AccountSubscription subscription;
        subscription.u = used / 2;
        subscription.d = used - used / 2;
        subscription.transferEnable = allowed;
        if (expires)
            subscription.expiredAt = expiry;
        // E.g. an offset of 1 gives now 1'700'000'000'001 against an expiry of 1'700'000'000 s.
        const qint64 now = expiry * 1000 + nowAfterExpiry;
        QCOMPARE(ProfileSync::isSubscriptionValid(subscription, now), usable);
    }

    // Rows at the limits of qint64, where the traffic sum or expiry × 1000 does not fit in 64
    // bits.
    void usabilityAtExtremes_data()
    {
        QTest::addColumn<qint64>("u");
        QTest::addColumn<qint64>("d");
        QTest::addColumn<qint64>("allowed");
        QTest::addColumn<qint64>("expiredAt");
        QTest::addColumn<bool>("usable");

        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        // max + 1 is past qint64 and must count as used up rather than wrap to a small number.
        QTest::newRow("traffic sum past 64 bits") << max << qint64(1) << max << qint64(0)
                                                  << false;
        // max − 1 stays under an allowance of max; adding 1 reaches max, which is used up like the
        // equal case above.
        QTest::newRow("traffic sum at the limit") << max - 1 << qint64(0) << max << qint64(0)
                                                  << true;
        QTest::newRow("traffic sum reaches the limit") << max - 1 << qint64(1) << max
                                                       << qint64(0) << false;
        // An expiry of max seconds cannot be turned into milliseconds and counts as usable; max /
        // 1000 is the largest value whose milliseconds fit.
        QTest::newRow("expiry too far off") << qint64(0) << qint64(0) << qint64(0) << max
                                            << true;
        QTest::newRow("last expiry in range") << qint64(0) << qint64(0) << qint64(0)
                                              << max / 1000 << true;
        // An expiry of min is long past and is not usable.
        QTest::newRow("expiry far in the past") << qint64(0) << qint64(0) << qint64(0) << min
                                                << false;
    }

    void usabilityAtExtremes()
    {
        QFETCH(qint64, u);
        QFETCH(qint64, d);
        QFETCH(qint64, allowed);
        QFETCH(qint64, expiredAt);
        QFETCH(bool, usable);

        AccountSubscription subscription;
        subscription.u = u;
        subscription.d = d;
        subscription.transferEnable = allowed;
        subscription.expiredAt = expiredAt;
        // Fixed current time in milliseconds, so only the fields decide.
        QCOMPARE(ProfileSync::isSubscriptionValid(subscription, 1'700'000'000'000), usable);
    }

    // "trial" matches in any case, and the Chinese words for trial and experience mark a trial
    // too; other plan names do not.
    void trial_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("trial");
        QTest::newRow("english, any case") << "Free TRIAL" << true;
        QTest::newRow("chinese") << "七天试用" << true;
        QTest::newRow("experience") << "体验套餐" << true;
        QTest::newRow("paid") << "Premium" << false;
    }

    void trial()
    {
        QFETCH(QString, plan);
        QFETCH(bool, trial);
        AccountSubscription subscription;
        subscription.planName = plan;
        QCOMPARE(ProfileSync::isTrialSubscription(subscription), trial);
    }

    // Each reason for the re-sign-in prompt reads in the interface language; the Chinese texts
    // are the ones users of the Chinese interface have always seen.
    void autoAdd_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("hasSubscription");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("apiBaseUrl");
        QTest::addColumn<bool>("downloadFails");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("added");

        // One row per outcome with both language texts; empty texts mean no re-sign-in prompt is
        // expected.
        struct Case
        {
            const char *name;
            bool loggedIn, hasSubscription, usable;
            QString token, apiBaseUrl;
            bool downloadFails;
            QString english, chinese;
            bool added;
        };
        const QList<Case> cases{
            {"signed out", false, true, true, "t", kPanel, false, "", "", false},
            {"no subscription", true, false, true, "t", kPanel, false,
             "The subscription info has not loaded yet. Please sign in again to sync your "
             "subscription.",
             "订阅信息尚未加载，请重新登录以同步订阅。", false},
            {"not usable", true, true, false, "t", kPanel, false, "", "", false},
            {"no token", true, true, true, "", kPanel, false,
             "The subscription info is invalid. Please sign in again to sync your subscription.",
             "订阅信息异常，请重新登录以同步订阅。", false},
            {"no panel address", true, true, true, "t", "", false,
             "The service failed to initialize. Please sign in again to sync your subscription.",
             "服务初始化异常，请重新登录以同步订阅。", false},
            {"download fails", true, true, true, "t", kPanel, true,
             "Failed to fetch the subscription config. Please sign in again to sync your "
             "subscription.",
             "订阅配置获取失败，请重新登录以同步订阅。", false},
            {"added", true, true, true, "t", kPanel, false, "", "", true},
        };
        // Every case runs once per language, named e.g. "signed out, en" and "signed out, zh_CN".
        for (const QString language : {"en", "zh_CN"}) {
            for (const Case &c : cases) {
                QTest::addRow("%s, %s", c.name, qPrintable(language))
                    << language << c.loggedIn << c.hasSubscription << c.usable << c.token
                    << c.apiBaseUrl << c.downloadFails
                    << (language == "en" ? c.english : c.chinese) << c.added;
            }
        }
    }

    void autoAdd()
    {
        QFETCH(QString, language);
        QFETCH(bool, loggedIn);
        QFETCH(bool, hasSubscription);
        QFETCH(bool, usable);
        QFETCH(QString, token);
        QFETCH(QString, apiBaseUrl);
        QFETCH(bool, downloadFails);
        QFETCH(QString, prompt);
        QFETCH(bool, added);

        // The interface language is set for the whole test, before the app is built.
        const ScopedLanguage scoped(language);
        RunningApp app;
        app.state->isLoggedIn = loggedIn;
        app.state->apiBaseUrl = apiBaseUrl;
        if (hasSubscription) {
            AccountSubscription subscription = usableSubscription(9);
            subscription.token = token;
            // Used 1 of an allowed 1 makes the subscription used up and so not usable.
            if (!usable)
                subscription.transferEnable = 1, subscription.u = 1;
            app.account.subscription = subscription;
        }
        if (downloadFails)
            app.fx.profiles.failures.insert(subscribeUrl(kPanel, token), "timed out");

        QCOMPARE(awaitTask(app.controller->profileSync().autoAddProfileFromURL()), added);
        // Signed out and unusable rows add nothing and show no prompt; each other failing row
        // shows its one reason.
        QCOMPARE(app.ui.reloginPrompts, prompt.isEmpty() ? QStringList() : QStringList{prompt});
        QCOMPARE(storedPlanId(app), added ? std::optional<QString>("9") : std::nullopt);
        // A failed download is reported to the account once.
        QCOMPARE(app.account.fetchFailures, downloadFails ? 1 : 0);
        QCOMPARE(app.state->config.profiles.size(), added ? 1 : 0);
    }

    // The re-sign-in prompt shows once until it is reset, reads its default reason in the current
    // language and is skipped without a navigator.
    void reloginPromptShowsOnceUntilReset()
    {
        RunningApp app;
        app.state->isLoggedIn = true;
        app.ui.reloginAnswer = true;
        // The first call shows the default reason; the second, with its own reason, is suppressed
        // because the prompt was already shown.
        awaitTask(app.controller->profileSync().showReloginPromptIfNeeded());
        awaitTask(app.controller->profileSync().showReloginPromptIfNeeded("again"));
        QCOMPARE(app.ui.reloginPrompts,
                 QStringList{"No valid subscription config was received. Please sign in again "
                             "to sync your data."});
        // Answering yes navigates to the user info page.
        QCOMPARE(app.state->appState.pageLabel, QString("userInfo"));
        app.controller->profileSync().resetReloginPrompt();
        awaitTask(app.controller->profileSync().showReloginPromptIfNeeded("again"));
        // After the reset the prompt with the reason "again" is shown, making two prompts.
        QCOMPARE(app.ui.reloginPrompts.size(), 2);

        // The default reason is read when the prompt opens, in the language of that moment.
        app.controller->profileSync().resetReloginPrompt();
        {
            const ScopedLanguage chinese(QStringLiteral("zh_CN"));
            awaitTask(app.controller->profileSync().showReloginPromptIfNeeded());
        }
        QCOMPARE(app.ui.reloginPrompts.last(),
                 QString("未获取到有效订阅配置，请重新登录以同步数据。"));

        // No navigator: nothing is shown and the flag stays clear.
        app.controller->profileSync().resetReloginPrompt();
        // Without a navigator the prompt is not shown, so the shown flag stays clear for a later
        // attempt.
        app.ui.navigator = false;
        awaitTask(app.controller->profileSync().showReloginPromptIfNeeded());
        QVERIFY(!app.controller->profileSync().isReloginPromptShown());
    }

    // When listeners run on `changed`, the store already holds the new current id; the last id
    // seen equals the final one and is set.
    void listenersSeeTheNewProfileInTheStore()
    {
        RunningApp app;
        QList<std::optional<QString>> seen;
        QObject::connect(app.state.get(), &GlobalState::changed, app.state.get(),
                         [&] { seen << app.state->config.currentProfileId; });
        QVERIFY(awaitTask(app.controller->profileSync().addProfileFormURL(
            "https://example.test/n.yaml", false, ReplaceScope::none)));
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), app.state->config.currentProfileId);
        QVERIFY(seen.last().has_value());
    }

    // Logging out of the global state clears the account session exactly once.
    void clearUserSessionReachesTheAccount()
    {
        RunningApp app;
        app.state->logout();
        QCOMPARE(app.account.cleared, 1);
    }

private:
    // Set in `init`, cleared in `cleanup`; empty between tests.
    std::optional<ScopedTimeScale> m_scale;
};

QTEST_GUILESS_MAIN(TstAppProfiles)
#include "tst_app_profiles.moc"
