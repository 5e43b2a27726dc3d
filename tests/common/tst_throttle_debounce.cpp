/*
 * Exercises Throttler and Debouncer, which run jobs keyed by FunctionTag after a delay, under a
 * time scale so the waits stay short. Throttler::call returns true when it drops a call because
 * the tag is still busy. With fire set, the first job runs at once; otherwise it runs at the end
 * of the window. Debouncer::call replaces the tag's pending job and restarts the wait, so only the
 * last job of a burst runs. Timing checks skip rather than fail when the event loop lags past the
 * window, and a swapped log sink captures what failing jobs report.
 */
#include <QElapsedTimer>
#include <QTest>

#include "common/app_log.h"
#include "common/debouncer.h"
#include "common/throttler.h"
#include "support/test_support.h"

using namespace ovra;
using namespace std::chrono_literals;

namespace {

// This scale is given to every ScopedTimeScale. Waits and checks go through the ms helpers, so
// they measure lengths the same way as the code under test.
constexpr double kScale = 0.1;

// A scaled length in milliseconds, as the helpers see it.
qint64 ms(timing::Interval interval)
{
    return interval.get().count();
}

// A plain chrono length goes through timing::scaled, so a nominal 100ms is read under the same
// scale as the Interval constants.
qint64 ms(std::chrono::milliseconds length)
{
    return timing::scaled(length).count();
}

} // namespace

class TestThrottleDebounce : public QObject
{
    Q_OBJECT

private slots:
    void throttleDropsCallsWhileBusy()
    {
        test::ScopedTimeScale scale(kScale);
        Throttler throttler;
        QElapsedTimer clock;
        clock.start();
        qint64 firstRanAt = -1;
        bool secondRan = false;

        // false means the call was accepted. Without fire the job waits for the end of the window,
        // so firstRanAt is still -1 right after the call.
        QVERIFY(!throttler.call(FunctionTag::updateGroups, [&] { firstRanAt = clock.elapsed(); }));
        QCOMPARE(firstRanAt, -1); // not at once without `fire`
        QTest::qWait(int(ms(100ms)));
        // The second call must land while the first window is still open; if the wait has already
        // outlasted kThrottleDefault, dropping cannot be shown.
        if (clock.elapsed() >= ms(timing::kThrottleDefault))
            QSKIP("the event loop was too slow to place the second call inside the window");
        // true reports that the call was dropped because the tag is busy.
        QVERIFY(throttler.call(FunctionTag::updateGroups, [&] { secondRan = true; }));

        QTRY_VERIFY(firstRanAt >= 0);
        // The first job ran no earlier than the end of its window.
        QVERIFY(firstRanAt >= ms(timing::kThrottleDefault));
        QTRY_VERIFY(!throttler.isBusy(FunctionTag::updateGroups));
        // Waiting one more full window shows that the dropped job was not queued to run later.
        QTest::qWait(int(ms(timing::kThrottleDefault)));
        QVERIFY(!secondRan);
    }

    void throttleWithFireRunsAtOnceThenOpensAgain()
    {
        test::ScopedTimeScale scale(kScale);
        Throttler throttler;
        int runs = 0;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!throttler.call(
            FunctionTag::checkIp, [&] { ++runs; }, timing::kThrottleDefault, true));
        QCOMPARE(runs, 1);
        QTest::qWait(int(ms(100ms)));
        // The margin here is 90% of the raw window, because the second call must arrive before the
        // already-fired window ends.
        if (clock.elapsed() >= timing::kThrottleDefault.get().count() * 9 / 10)
            QSKIP("the event loop was too slow to place the second call inside the window");
        QVERIFY(throttler.call(
            FunctionTag::checkIp, [&] { ++runs; }, timing::kThrottleDefault, true));
        // With fire, the dropped call does not run either, so runs stays at 1.
        QCOMPARE(runs, 1);

        QTRY_VERIFY(!throttler.isBusy(FunctionTag::checkIp));
        // Once the tag is idle, a fired call runs at once again, which makes runs 2.
        QVERIFY(!throttler.call(
            FunctionTag::checkIp, [&] { ++runs; }, timing::kThrottleDefault, true));
        QCOMPARE(runs, 2);
    }

    void throttleCancelMakesTheTagIdleAtOnce()
    {
        test::ScopedTimeScale scale(kScale);
        Throttler throttler;
        bool ran = false;
        throttler.call(
            FunctionTag::renderPause, [&] { ran = true; }, timing::kRenderPause);
        // cancel removes the waiting job and frees the tag at once, so the next call is accepted
        // (false) instead of dropped.
        throttler.cancel(FunctionTag::renderPause);
        QVERIFY(!throttler.isBusy(FunctionTag::renderPause));
        QVERIFY(!throttler.call(
            FunctionTag::renderPause, [] {}, timing::kRenderPause));
        throttler.cancel(FunctionTag::renderPause);
        QTest::qWait(int(ms(timing::kThrottleDefault)));
        QVERIFY(!ran);
    }

    void debounceRunsTheLastCallOnce()
    {
        test::ScopedTimeScale scale(kScale);
        Debouncer debouncer;
        QElapsedTimer clock;
        clock.start();
        QList<int> received;
        qint64 ranAt = -1;
        qint64 lastCallAt = 0;
        // Three calls 400 ms apart, each gap shorter than the debounce delay, form one burst. Each
        // lambda captures its own arg.
        for (int arg = 1; arg <= 3; ++arg) {
            if (arg > 1)
                QTest::qWait(int(ms(400ms)));
            // If a job has already run, a gap outlasted the delay and split the burst, so the rest
            // of the check would mean nothing.
            if (!received.isEmpty())
                QSKIP("the event loop was too slow to keep the calls inside one burst");
            lastCallAt = clock.elapsed();
            debouncer.call(FunctionTag::applyProfile, [&, arg] {
                received << arg;
                ranAt = clock.elapsed();
            });
        }
        QTRY_COMPARE(received, QList<int>{3});
        // 1,400 ms after the first call when the calls come at 0, 400 and 800 ms.
        QVERIFY(ranAt - lastCallAt >= ms(timing::kDebounceDefault));
        // This allows 2 ms of slack below the nominal 1,400 ms.
        QVERIFY(ranAt >= ms(1400ms) - 2);
        QVERIFY(!debouncer.isPending(FunctionTag::applyProfile));
        // A further wait shows that no earlier call runs late.
        QTest::qWait(int(ms(timing::kDebounceDefault)));
        QCOMPARE(received, QList<int>{3});
    }

    void debounceTagsAreIndependent()
    {
        test::ScopedTimeScale scale(kScale);
        Debouncer debouncer;
        QStringList ran;
        // Tags keep separate timers: the second updateDelay call replaces only the first one, so
        // two jobs run and 'delay' never does.
        debouncer.call(
            FunctionTag::updateDelay, [&] { ran << "delay"; }, 100ms);
        debouncer.call(
            FunctionTag::loadedProvider, [&] { ran << "provider"; }, 150ms);
        debouncer.call(
            FunctionTag::updateDelay, [&] { ran << "delay again"; }, 100ms);
        QTRY_COMPARE(ran.size(), 2);
        // Sorting removes any dependence on which tag's job fires first.
        ran.sort();
        QCOMPARE(ran, (QStringList{"delay again", "provider"}));
    }

    void debounceCancel()
    {
        test::ScopedTimeScale scale(kScale);
        Debouncer debouncer;
        // Nothing pending: nothing happens.
        debouncer.cancel(FunctionTag::handleWill);
        QVERIFY(!debouncer.isPending(FunctionTag::handleWill));

        bool ran = false;
        debouncer.call(
            FunctionTag::handleWill, [&] { ran = true; }, timing::kHandleWillDebounce);
        QVERIFY(debouncer.isPending(FunctionTag::handleWill));
        debouncer.cancel(FunctionTag::handleWill);
        QVERIFY(!debouncer.isPending(FunctionTag::handleWill));
        // Waiting twice the delay gives the cancelled job ample time to run if cancel had left it
        // in place.
        QTest::qWait(int(ms(timing::kHandleWillDebounce) * 2));
        QVERIFY(!ran);
    }

    void debouncedJobMayDebounceItsOwnTag()
    {
        test::ScopedTimeScale scale(kScale);
        Debouncer debouncer;
        int runs = 0;
        // job calls the debouncer again under its own tag while it is running. The second run must
        // happen, so the tag has to accept a new call while its job runs.
        std::function<void()> job = [&] {
            if (++runs == 1)
                debouncer.call(FunctionTag::updateGroups, job, 50ms);
        };
        debouncer.call(FunctionTag::updateGroups, job, 50ms);
        QTRY_COMPARE(runs, 2);
        QTRY_VERIFY(!debouncer.isPending(FunctionTag::updateGroups));
    }

    // A failing job is logged; its tag is free again afterwards.
    void failingJobsAreLoggedAndFreeTheirTag()
    {
        test::ScopedTimeScale scale(kScale);
        QStringList lines;
        // setAppLogSink returns the previous sink, which is put back before the later comparisons.
        const AppLogSink previous =
            setAppLogSink([&](AppLogLevel, const QString &line) { lines << line; });
        Throttler throttler;
        Debouncer debouncer;
        throttler.call(
            FunctionTag::savePreferences, [] { throw std::runtime_error("disk full"); }, 50ms);
        debouncer.call(
            FunctionTag::savePreferences, [] { throw std::runtime_error("no home"); }, 50ms);
        // One line per failed job: the exceptions are caught and logged rather than ending the
        // test.
        QTRY_COMPARE(lines.size(), 2);
        QTRY_VERIFY(!throttler.isBusy(FunctionTag::savePreferences));
        QVERIFY(!debouncer.isPending(FunctionTag::savePreferences));
        setAppLogSink(previous);
        lines.sort();
        QCOMPARE(lines, (QStringList{"[APP] debounced job savePreferences failed: no home",
                                     "[APP] throttled job savePreferences failed: disk full"}));
        // After the failure, the throttle tag accepts a new call.
        QVERIFY(!throttler.call(
            FunctionTag::savePreferences, [] {}, 50ms));
    }

    void everyTagHasItsDelay()
    {
        // Nominal lengths are compared, so these checks hold whatever scale is set.
        QCOMPARE(functionTagDelay(FunctionTag::renderPause).nominal(), 5000ms);
        QCOMPARE(functionTagDelay(FunctionTag::checkIp).nominal(), 1200ms);
        QCOMPARE(functionTagDelay(FunctionTag::savePreferences).nominal(), 3000ms);
        QCOMPARE(functionTagDelay(FunctionTag::loadedProvider).nominal(), 5000ms);
        QCOMPARE(functionTagDelay(FunctionTag::updateDelay).nominal(), 5000ms);
        QCOMPARE(functionTagDelay(FunctionTag::handleWill).nominal(), 300ms);
        QCOMPARE(functionTagDelay(FunctionTag::applyProfile).nominal(), 600ms);
        // Twelve tags exist; seven of their delays are checked here.
        QCOMPARE(enumCount<FunctionTag>(), std::size_t(12));
    }
};

QTEST_GUILESS_MAIN(TestThrottleDebounce)
#include "tst_throttle_debounce.moc"
