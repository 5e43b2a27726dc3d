/*
 * Tests how FirstConnectNotifier derives the first-connection state (stage, sync phase, error
 * kind, retry count) from the login flag, the stored profiles and the account's subscription, and
 * how its retry step behaves. FakeAccount scripts subscription fetches and automatic profile adds.
 * ConnectionFixture wires a GlobalState, its Notifiers and one FirstConnectNotifier that reads its
 * time from kNowMs. Tests change login, subscription or profiles through the fixture and then
 * check the derived state and the start-control key from startControlKey. Retries are driven to
 * completion with test::awaitTask, except in one test that holds a fetch open on a Completer so
 * two retries overlap.
 */
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

#include "app/global_state.h"
#include "common/async.h"
#include "state/notifiers.h"
#include "support/await_task.h"

using namespace ovra;

namespace {

// Fixed clock in milliseconds for the notifier; the usability rows give expiries in seconds and
// compare them with kNowMs / 1000.
constexpr qint64 kNowMs = 1'700'000'000'000;

// The account as the panel layer would offer it: a subscription that tests set, scripted fetch
// results, and an automatic profile add that reports its failures like the controller does.
class FakeAccount : public FirstConnectAccount
{
public:
    // What subscription() reports. Writing it directly, rather than through setSubscription,
    // changes it without emitting subscriptionChanged, which one test relies on.
    std::optional<SubscriptionAllowance> loaded;
    // Outcomes are taken from the front, one per fetch; once the queue is empty every fetch yields
    // ok.
    std::deque<SubscriptionFetchOutcome> fetchResults;
    // What a fetch with the result ok loads.
    SubscriptionAllowance fetched;
    // When false, an add reports a profile fetch failure to the notifier and returns false.
    bool addSucceeds = false;
    // Checked before addSucceeds, so a throwing add neither reports a failure nor writes a
    // profile.
    bool addThrows = false;
    // When set, the next fetch waits for it.
    std::optional<Completer<bool>> hold;
    // Incremented on entry, before any hold or throw, so a fetch still waiting on hold is already
    // counted.
    int fetches = 0;
    int adds = 0;
    // Set by ConnectionFixture; a successful add dereferences it without a check, so it must be
    // set before addSucceeds is turned on.
    SettingNotifiers *settings = nullptr;
    FirstConnectNotifier *notifier = nullptr;

    // The notifier rederives its state on subscriptionChanged, so the new value is visible to it
    // before this returns.
    void setSubscription(std::optional<SubscriptionAllowance> subscription)
    {
        loaded = subscription;
        emit subscriptionChanged();
    }

    std::optional<SubscriptionAllowance> subscription() const override { return loaded; }

    // Counts the call, waits on hold if one is set, then takes the next scripted outcome. Only an
    // ok outcome loads `fetched`, and it does so through setSubscription, so the notifier has
    // already rederived when the task completes.
    QCoro::Task<SubscriptionFetchOutcome> fetchSubscription() override
    {
        ++fetches;
        if (hold) {
            QCoro::Task<bool> wait = hold->future();
            co_await wait;
        }
        const SubscriptionFetchOutcome result =
            fetchResults.empty() ? SubscriptionFetchOutcome::ok : fetchResults.front();
        if (!fetchResults.empty())
            fetchResults.pop_front();
        if (result == SubscriptionFetchOutcome::ok)
            setSubscription(fetched);
        co_return result;
    }

    // Mimics the controller's automatic add: it counts the call, then either throws, reports a
    // failure and yields false, or stores a fixed profile and yields true.
    QCoro::Task<bool> autoAddProfileFromURL() override
    {
        ++adds;
        if (addThrows)
            throw std::runtime_error("no controller");
        if (!addSucceeds) {
            // The controller reports a failed download and ignores what that raises.
            try {
                if (notifier)
                    notifier->reportProfileFetchFailure();
            } catch (...) {
            }
            co_return false;
        }
        Profile profile;
        profile.id = QStringLiteral("sub");
        profile.label = QStringLiteral("Subscription");
        // Going through the profiles notifier lets FirstConnectNotifier see a stored profile and
        // move to ready.
        settings->profiles.setProfile(profile);
        co_return true;
    }
};

// Members are built in declaration order, and each one takes the one before it, so the store must
// come first and the notifier last.
struct ConnectionFixture
{
    GlobalState store{GlobalStateServices{}};
    Notifiers all{store};
    FakeAccount account;
    // The last argument is the clock, so derivation never depends on real time.
    FirstConnectNotifier notifier{all.login, all.settings.profiles, account, nullptr,
                                  [] { return kNowMs; }};

    // Back-links the fake needs for its profile writes and its failure reports.
    ConnectionFixture()
    {
        account.settings = &all.settings;
        account.notifier = &notifier;
    }

    // Both the store flag and the signal carry the new value, so the login notifier sees it
    // whichever one it reads.
    void setLoggedIn(bool loggedIn)
    {
        store.isLoggedIn = loggedIn;
        emit store.loginStateChanged(loggedIn);
    }
    void addProfile()
    {
        Profile profile;
        profile.id = QStringLiteral("p1");
        all.settings.profiles.setProfile(profile);
    }
    const FirstConnectState &state() const { return notifier.value(); }
    // In the ready stage `running` shows in the key as "ready-true" or "ready-false"; the other
    // keys shown here do not carry it.
    QString key(bool running = false) const { return startControlKey(state(), running); }
    // Blocks until the retry step has finished, so the checks that follow see its final state.
    void retry() { test::awaitTask(notifier.retry()); }
};

// Upload u and download d are checked against transferEnable; expiredAt is in seconds.
SubscriptionAllowance allowance(qint64 expiredAt, qint64 u, qint64 d, qint64 transferEnable)
{
    return SubscriptionAllowance{expiredAt, u, d, transferEnable};
}

} // namespace

Q_DECLARE_METATYPE(ovra::SubscriptionAllowance)
Q_DECLARE_METATYPE(ovra::SubscriptionFetchOutcome)
Q_DECLARE_METATYPE(ovra::FirstConnectErrorKind)

class TstFirstConnection : public QObject
{
    Q_OBJECT

private slots:
    // Rows say that an expiry of 0 and a non-positive transferEnable mean no limit. A subscription
    // expiring exactly now is still usable, and traffic is used up once u + d reaches
    // transferEnable, e.g. 40 + 60 = 100 of 100 is unusable while 40 + 59 = 99 is usable.
    void usability_data()
    {
        QTest::addColumn<SubscriptionAllowance>("subscription");
        QTest::addColumn<bool>("usable");
        const qint64 nowS = kNowMs / 1000;

        QTest::newRow("no limits") << allowance(0, 5, 5, 0) << true;
        QTest::newRow("expires exactly now") << allowance(nowS, 0, 0, 0) << true;
        QTest::newRow("expired a second ago") << allowance(nowS - 1, 0, 0, 0) << false;
        QTest::newRow("traffic just below") << allowance(0, 40, 59, 100) << true;
        QTest::newRow("traffic exactly used up") << allowance(0, 40, 60, 100) << false;
        QTest::newRow("negative allowance is no limit") << allowance(0, 900, 900, -1) << true;
        // max + 10 overflows qint64, yet the row expects unusable, so an overflowing sum must not
        // wrap round to a small or negative total.
        QTest::newRow("used-up sum past 64 bits")
            << allowance(0, std::numeric_limits<qint64>::max(), 10, 100) << false;
        // This expiry times 1000 would overflow a qint64 of milliseconds; the row expects it to
        // stay usable, not wrap into the past.
        QTest::newRow("expiry past 64 bits of milliseconds")
            << allowance(std::numeric_limits<qint64>::max() / 10, 0, 0, 0) << true;
        QTest::newRow("expired and out of traffic") << allowance(nowS - 1, 1, 1, 1) << false;
    }
    // Also checks the same verdict through the notifier: signed in with no profile, a subscription
    // moves the phase to profile, and the key chooses the progress key or the purchase prompt.
    void usability()
    {
        QFETCH(SubscriptionAllowance, subscription);
        QFETCH(bool, usable);
        QCOMPARE(isSubscriptionUsable(subscription, kNowMs), usable);

        // The same test decides between the profile step and the purchase prompt.
        ConnectionFixture f;
        f.setLoggedIn(true);
        f.account.setSubscription(subscription);
        QCOMPARE(f.state().stage, FirstConnectStage::syncing);
        QCOMPARE(f.state().phase, std::optional<SyncPhase>(SyncPhase::profile));
        QCOMPARE(f.key(),
                 usable ? QStringLiteral("prog-SyncPhase.profile") : QStringLiteral("sub-invalid"));
    }

    void derivation()
    {
        ConnectionFixture f;
        QCOMPARE(f.state().stage, FirstConnectStage::unauthenticated);
        QCOMPARE(f.key(), QStringLiteral("login"));

        f.setLoggedIn(true);
        QCOMPARE(f.state().stage, FirstConnectStage::syncing);
        QCOMPARE(f.state().phase, std::optional<SyncPhase>(SyncPhase::subscription));
        QVERIFY(!f.state().hasError);

        // Unusable with no profile: the purchase prompt, the recorded failures kept aside.
        f.notifier.reportProfileFetchFailure();
        // 10 + 0 reaches the limit of 10, so the subscription is unusable: the kind is
        // subscriptionInvalid and the recorded failure stays hidden, with no error and a count of
        // 0.
        f.account.setSubscription(allowance(0, 10, 0, 10));
        QCOMPARE(f.state().errorKind, FirstConnectErrorKind::subscriptionInvalid);
        QVERIFY(!f.state().hasError);
        QCOMPARE(f.state().retryCount, 0);
        // 0 + 0 of 10 is usable, so the recorded failure comes back as a transient error with
        // count 1.
        f.account.setSubscription(allowance(0, 0, 0, 10));
        QCOMPARE(f.state().errorKind, FirstConnectErrorKind::networkTransient);
        QVERIFY(f.state().hasError);
        QCOMPARE(f.state().retryCount, 1);
        QCOMPARE(f.key(), QStringLiteral("err-FirstConnectErrorKind.networkTransient-1"));

        // Signed out: the recorded kind stays, without error or count.
        f.setLoggedIn(false);
        QCOMPARE(f.state().stage, FirstConnectStage::unauthenticated);
        QCOMPARE(f.state().errorKind, FirstConnectErrorKind::networkTransient);
        QVERIFY(!f.state().hasError);
        QCOMPARE(f.state().retryCount, 0);

        // A stored profile makes it ready and forgets the failures.
        f.setLoggedIn(true);
        f.addProfile();
        QCOMPARE(f.state().stage, FirstConnectStage::ready);
        QCOMPARE(f.state().errorKind, FirstConnectErrorKind::none);
        // Only the ready key reflects the running flag.
        QCOMPARE(f.key(true), QStringLiteral("ready-true"));
        QCOMPARE(f.key(false), QStringLiteral("ready-false"));

        // Every profile deleted while signed in: back to syncing, from a clean slate.
        f.all.settings.profiles.deleteProfileById("p1");
        QCOMPARE(f.state().stage, FirstConnectStage::syncing);
        QCOMPARE(f.state().phase, std::optional<SyncPhase>(SyncPhase::profile));
        QVERIFY(!f.state().hasError);
        QCOMPARE(f.state().retryCount, 0);
    }

    // Writing the subscription emits one change, and the new state compares unequal to the old one
    // although the stage is the same, so every derivation counts as a new value.
    void everyDerivationIsNew()
    {
        ConnectionFixture f;
        QSignalSpy spy(&f.notifier, &Observable::changed);
        const FirstConnectState before = f.state();
        f.account.setSubscription(std::nullopt);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!(f.state() == before));
        QCOMPARE(f.state().stage, before.stage);
    }

    // The sign-in road as the user walks it, with the start control's keys.
    void scriptedSignInReachesReady()
    {
        ConnectionFixture f;
        QStringList keys;
        // Records the key on each change, so the expected list below also shows that no extra
        // change is emitted.
        QObject::connect(&f.notifier, &Observable::changed, &f.notifier, [&] { keys << f.key(); });
        QCOMPARE(f.key(), QStringLiteral("login"));

        f.setLoggedIn(true);
        f.account.fetched = allowance(0, 0, 0, 0);
        // Calls the fake directly, as the panel layer would, rather than through retry.
        test::awaitTask(f.account.fetchSubscription());
        f.account.addSucceeds = true;
        QVERIFY(test::awaitTask(f.account.autoAddProfileFromURL()));

        QCOMPARE(keys, (QStringList{"prog-SyncPhase.subscription", "prog-SyncPhase.profile",
                                    "ready-false"}));
        QCOMPARE(f.state().stage, FirstConnectStage::ready);
    }

    // Each fetch outcome maps to an error kind. A failed retry raises the count from 1 to 2, while
    // an ok fetch keeps 1 and moves on to the profile phase.
    void subscriptionRetry_data()
    {
        QTest::addColumn<SubscriptionFetchOutcome>("outcome");
        QTest::addColumn<FirstConnectErrorKind>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("key");

        QTest::newRow("ok") << SubscriptionFetchOutcome::ok << FirstConnectErrorKind::none << 1
                            << "prog-SyncPhase.profile";
        QTest::newRow("auth") << SubscriptionFetchOutcome::authInvalid
                              << FirstConnectErrorKind::authInvalid << 2
                              << "err-FirstConnectErrorKind.authInvalid-2";
        QTest::newRow("transient")
            << SubscriptionFetchOutcome::transient << FirstConnectErrorKind::networkTransient << 2
            << "err-FirstConnectErrorKind.networkTransient-2";
        QTest::newRow("malformed")
            << SubscriptionFetchOutcome::malformed << FirstConnectErrorKind::profileMalformed << 2
            << "err-FirstConnectErrorKind.profileMalformed-2";
    }
    void subscriptionRetry()
    {
        QFETCH(SubscriptionFetchOutcome, outcome);
        QFETCH(FirstConnectErrorKind, kind);
        QFETCH(int, count);
        QFETCH(QString, key);
        ConnectionFixture f;
        f.setLoggedIn(true);
        // A recorded failure while no subscription is loaded: the retry step that follows is the
        // subscription fetch.
        f.notifier.reportProfileFetchFailure();
        QCOMPARE(f.state().retryCount, 1);

        // While the step runs the watchers see progress, count unchanged.
        QStringList seen;
        QObject::connect(&f.notifier, &Observable::changed, &f.notifier, [&] { seen << f.key(); });
        f.account.fetchResults = {outcome};
        // The first change is the progress key, emitted before the fetch result is known.
        f.retry();
        QCOMPARE(seen.value(0), QStringLiteral("prog-SyncPhase.subscription"));
        QCOMPARE(f.account.fetches, 1);
        QCOMPARE(f.state().errorKind, kind);
        // An ok fetch keeps the count.
        QCOMPARE(f.state().retryCount, count);
        QCOMPARE(f.key(), key);
        // The count kept through an ok step is still there: the next failure raises it to 2.
        if (outcome == SubscriptionFetchOutcome::ok) {
            f.notifier.reportProfileFetchFailure();
            QCOMPARE(f.state().retryCount, 2);
        }
    }

    // The subscription is usable, so a retry runs the profile add. The fake's failed add both
    // reports a failure and returns false, and the count goes from 1 to 3.
    void profileRetryFailureCountsTwice()
    {
        ConnectionFixture f;
        f.setLoggedIn(true);
        f.account.setSubscription(allowance(0, 0, 0, 0));
        f.notifier.reportProfileFetchFailure();
        QCOMPARE(f.state().retryCount, 1);
        f.retry();
        QCOMPARE(f.account.adds, 1);
        QCOMPARE(f.state().errorKind, FirstConnectErrorKind::networkTransient);
        QCOMPARE(f.state().retryCount, 3);
        QCOMPARE(f.key(), QStringLiteral("err-FirstConnectErrorKind.networkTransient-3"));

        // A retry that adds the profile ends ready.
        f.account.addSucceeds = true;
        f.retry();
        QCOMPARE(f.state().stage, FirstConnectStage::ready);
    }

    // A throwing add is counted once as a transient error: the count goes from 1 to 2.
    void profileRetryErrorIsTransient()
    {
        ConnectionFixture f;
        f.setLoggedIn(true);
        f.account.setSubscription(allowance(0, 0, 0, 0));
        f.notifier.reportProfileFetchFailure();
        f.account.addThrows = true;
        f.retry();
        QCOMPARE(f.state().errorKind, FirstConnectErrorKind::networkTransient);
        QCOMPARE(f.state().retryCount, 2);
    }

    // The retry reads subscription() at the time it runs, sees the silently written expiry of 1 s,
    // and skips the add.
    void profileRetryWithUnusableSubscriptionDownloadsNothing()
    {
        ConnectionFixture f;
        f.setLoggedIn(true);
        f.account.setSubscription(allowance(0, 0, 0, 0));
        f.notifier.reportProfileFetchFailure();
        f.account.loaded = allowance(1, 0, 0, 0); // expired, not announced
        f.retry();
        QCOMPARE(f.account.adds, 0);
        QCOMPARE(f.state().errorKind, FirstConnectErrorKind::subscriptionInvalid);
    }

    // Retry does nothing when signed out or when ready: no fetch and no add is made.
    void retryOutsideSyncingDoesNothing()
    {
        ConnectionFixture f;
        f.retry();
        QCOMPARE(f.account.fetches, 0);
        f.setLoggedIn(true);
        f.account.setSubscription(allowance(0, 0, 0, 0));
        f.addProfile();
        QCOMPARE(f.state().stage, FirstConnectStage::ready);
        f.retry();
        QCOMPARE(f.account.fetches, 0);
        QCOMPARE(f.account.adds, 0);
    }

    // The first retry's fetch waits on hold. The second retry joins the running step instead of
    // fetching again, both finish when hold completes, and the single transient failure raises the
    // count from 1 to 2.
    void twoQuickRetriesRunOneStep()
    {
        ConnectionFixture f;
        f.setLoggedIn(true);
        f.notifier.reportProfileFetchFailure();
        Completer<bool> hold;
        // The fake holds a copy; completing the local completer later releases the waiting fetch.
        f.account.hold = hold;
        f.account.fetchResults = {SubscriptionFetchOutcome::transient};

        bool firstDone = false;
        bool secondDone = false;
        auto first = [&]() -> QCoro::Task<> {
            QCoro::Task<> run = f.notifier.retry();
            co_await run;
            firstDone = true;
        };
        auto second = [&]() -> QCoro::Task<> {
            QCoro::Task<> run = f.notifier.retry();
            co_await run;
            secondDone = true;
        };
        QCoro::Task<> a = first();
        QCoro::Task<> b = second();
        QVERIFY(!firstDone);
        QVERIFY(!secondDone);
        QCOMPARE(f.account.fetches, 1);

        hold.complete(true);
        // Polls while processing events, since the coroutines resume only after the hold
        // completes.
        QTRY_VERIFY(firstDone && secondDone);
        QCOMPARE(f.account.fetches, 1);
        QCOMPARE(f.state().retryCount, 2);

        // After the step a new retry runs again.
        f.account.hold.reset();
        f.retry();
        QCOMPARE(f.account.fetches, 2);
    }

    // installAccount builds the FirstConnectNotifier over the store; a second install throws
    // std::logic_error.
    void installedOnceOverTheStore()
    {
        GlobalState store{GlobalStateServices{}};
        Notifiers all(store);
        FakeAccount account;
        // Loaded before install, so once signed in the phase is profile at once.
        account.loaded = allowance(0, 0, 0, 0);
        FirstConnectNotifier &notifier = all.installAccount(account);
        QCOMPARE(all.firstConnect(), &notifier);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, all.installAccount(account));

        store.isLoggedIn = true;
        emit store.loginStateChanged(true);
        QCOMPARE(notifier.value().phase, std::optional<SyncPhase>(SyncPhase::profile));
        // A profile written below this layer reaches it through the store's announcement.
        Profile profile;
        profile.id = QStringLiteral("1");
        // Written straight into the store; only notifyChanged brings it to the notifiers.
        store.config.profiles.append(profile);
        store.notifyChanged();
        QCOMPARE(notifier.value().stage, FirstConnectStage::ready);
    }

    // The process-wide notifiers outlive the account of a run: once it is removed, store
    // changes no longer reach it, and a new account can be installed.
    void removedAccountIsNoLongerRead()
    {
        GlobalState store{GlobalStateServices{}};
        Notifiers all(store);
        FakeAccount other;
        {
            FakeAccount account;
            all.installAccount(account);
            // Removing an account that is not installed leaves the installed one in place.
            all.removeAccount(other); // not the installed one: kept
            QVERIFY(all.firstConnect());
            all.removeAccount(account);
            QVERIFY(!all.firstConnect());
        }
        store.isLoggedIn = true;
        emit store.loginStateChanged(true);
        store.notifyChanged();
        other.loaded = allowance(0, 0, 0, 0);
        FirstConnectNotifier &notifier = all.installAccount(other);
        QCOMPARE(notifier.value().phase, std::optional<SyncPhase>(SyncPhase::profile));
    }

    // LoginStateNotifier emits only when the login value actually differs; repeating the current
    // value is silent.
    void loginNotifierSignalsOnlyOnChange()
    {
        GlobalState store{GlobalStateServices{}};
        store.isLoggedIn = true;
        LoginStateNotifier login(store);
        QVERIFY(login.value());
        QSignalSpy spy(&login, &Observable::changed);
        emit store.loginStateChanged(true);
        QCOMPARE(spy.count(), 0);
        emit store.loginStateChanged(false);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!login.value());
    }
};

QTEST_GUILESS_MAIN(TstFirstConnection)
#include "tst_first_connection.moc"
