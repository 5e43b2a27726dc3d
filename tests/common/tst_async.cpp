/*
 * Exercises the asynchronous helpers (retry, FutureExt::withTimeout, handleWatch, Completer and
 * runDetached), driving each to its end through test::waitTask so a coroutine's value or error
 * reaches the test body. Time-based cases shrink the library's delays with test::ScopedTimeScale
 * and compare QElapsedTimer readings against timing constants read back through get(). Two local
 * coroutines, later and failingLater, supply a value or an error after a scaled single-shot timer.
 */
#include <QElapsedTimer>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include "common/app_log.h"
#include "common/async.h"
#include "common/utils.h"
#include "support/test_support.h"
#include "support/wait_task.h"

using namespace ovra;
using namespace std::chrono_literals;

namespace {

// A task that finishes with `value` after `delay` (scaled).
QCoro::Task<int> later(int value, std::chrono::milliseconds delay)
{
    // The timer lives in the coroutine frame, so it stays alive across the suspension at co_await
    // until it fires.
    QTimer timer;
    timer.setSingleShot(true);
    // timing::scaled applies the current test time scale: under a 0.001 scale a 1 s delay waits
    // about 1 ms.
    timer.start(timing::scaled(delay));
    co_await timer;
    co_return value;
}

QCoro::Task<int> failingLater(std::chrono::milliseconds delay)
{
    // Awaiting first makes the error come from a resumed coroutine after the delay, not from the
    // first call.
    co_await later(0, delay);
    throw std::runtime_error("core went away");
}

} // namespace

class TestAsync : public QObject
{
    Q_OBJECT

private slots:
    void retryStopsAtTheFirstAcceptedResult()
    {
        int attempts = 0;
        // The lambda yields 1, then 2, and so on, counting each call in attempts.
        auto task = [&]() -> QCoro::Task<int> { co_return ++attempts; };
        // The predicate returns true for a result that must be tried again: 1 < 2 asks for another
        // attempt, 2 is accepted and returned.
        const int result = test::waitTask(retry(task, [](const int &value) { return value < 2; }));
        QCOMPARE(result, 2);
        QCOMPARE(attempts, 2);
    }

    void retryFailsAfterThreeAttempts()
    {
        int attempts = 0;
        // Every attempt returns an empty list, which the predicate always rejects, so retry runs
        // out of attempts.
        auto task = [&]() -> QCoro::Task<QList<int>> {
            ++attempts;
            co_return QList<int>{};
        };
        try {
            test::waitTask(retry(task, [](const QList<int> &groups) { return groups.isEmpty(); }));
            QFAIL("retry did not fail");
        } catch (const RetryError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("retry error"));
        }
        // Three calls in all before RetryError, counting the first one.
        QCOMPARE(attempts, 3);
    }

    void retryPassesTaskErrorsThroughAtOnce()
    {
        int attempts = 0;
        auto task = [&]() -> QCoro::Task<int> {
            ++attempts;
            // The throw comes before co_return, whose only job is to make the lambda a coroutine.
            throw std::runtime_error("no listener");
            co_return 0;
        };
        // Although the predicate would ask for another try, an exception from the task ends retry
        // after a single attempt.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 test::waitTask(retry(task, [](const int &) { return true; })));
        QCOMPARE(attempts, 1);
    }

    // With no limit given the default 180 s applies; cleanup follows 300 ms after the limit,
    // once, whether or not the future was in time.
    void withTimeoutGivesTheFallbackAtTheLimit()
    {
        test::ScopedTimeScale scale(0.001);
        QElapsedTimer clock;
        clock.start();
        Completer<int> never;
        int cleanups = 0;
        qint64 cleanedAt = -1;
        // never is completed only at the end, so here only the timeout can answer; std::nullopt
        // selects the default limit.
        const int value = test::waitTask(FutureExt::withTimeout<int>(
            never.future(), std::nullopt, [] { return -1; },
            [&] {
                ++cleanups;
                cleanedAt = clock.elapsed();
            }));
        const qint64 answeredAt = clock.elapsed();
        QCOMPARE(value, -1);
        QVERIFY(answeredAt >= timing::kDefaultTimeout.get().count());
        // Cleanup runs after the answer, so QTRY_COMPARE spins the event loop until it happens.
        QTRY_COMPARE(cleanups, 1);
        QVERIFY(cleanedAt >=
                (timing::kDefaultTimeout.get() + timing::kTimeoutCleanupGrace.get()).count());
        // A further wait checks that cleanup does not run a second time.
        QTest::qWait(50);
        QCOMPARE(cleanups, 1);
        // The watcher still waits on the abandoned completer: let it finish, or its coroutine
        // frames are never freed.
        never.complete(0);
    }

    void withTimeoutGivesTheValueInTimeAndStillCleansUp()
    {
        test::ScopedTimeScale scale(0.001);
        QElapsedTimer clock;
        clock.start();
        int cleanups = 0;
        bool timedOut = false;
        // later(42, 1s) under the 0.001 scale finishes after about 1 ms, well inside the default
        // limit, so the fallback is never called.
        const int value = test::waitTask(FutureExt::withTimeout<int>(
            later(42, 1s), std::nullopt,
            [&] {
                timedOut = true;
                return -1;
            },
            [&] { ++cleanups; }));
        QCOMPARE(value, 42);
        QVERIFY(clock.elapsed() < timing::kDefaultTimeout.get().count());
        QTRY_COMPARE(cleanups, 1);
        QVERIFY(!timedOut);
    }

    void withTimeoutHonoursTheGivenLimit()
    {
        // At scale 0.01 the future needs about 100 ms and the given limit is about 60 ms, so the
        // fallback -1 wins.
        test::ScopedTimeScale scale(0.01);
        const int value = test::waitTask(
            FutureExt::withTimeout<int>(later(1, 10s), timing::scaled(6s), [] { return -1; }));
        QCOMPARE(value, -1);
    }

    void withTimeoutPassesErrorsThrough()
    {
        test::ScopedTimeScale scale(0.001);
        int cleanups = 0;
        // The task's own error reaches the caller rather than being replaced by the fallback, and
        // cleanup still runs once.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::waitTask(FutureExt::withTimeout<int>(
                                                         failingLater(1s), std::nullopt,
                                                         [] { return -1; }, [&] { ++cleanups; })));
        QTRY_COMPARE(cleanups, 1);
    }

    void handleWatchGivesTheResult()
    {
        test::ScopedTimeScale scale(0.01);
        // handleWatch is given a factory that makes the task, and hands back that task's value.
        QCOMPARE(test::waitTask(utils().handleWatch([] { return later(5, 10ms); })), 5);
    }

    void safeCompleterIgnoresASecondValue()
    {
        Completer<int> completer;
        // The second safeCompleter call is ignored and the first value kept, while complete on a
        // finished completer throws std::logic_error.
        completer.safeCompleter(1);
        completer.safeCompleter(2);
        QVERIFY(completer.isCompleted());
        QCOMPARE(test::waitTask(completer.future()), 1);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, completer.complete(3));
    }

    void everyWaiterGetsTheValue()
    {
        Completer<QString> completer;
        QStringList seen;
        // Each call starts a coroutine that suspends on a future of the same completer.
        auto waiter = [&]() -> QCoro::Task<> { seen << co_await completer.future(); };
        waiter();
        waiter();
        // Neither waiter has resumed before the value is set.
        QVERIFY(seen.isEmpty());
        completer.complete("done");
        // complete resumes both waiters before it returns, as this check right after it shows.
        QCOMPARE(seen, (QStringList{"done", "done"}));
    }

    // A task nobody waits for: its error is logged with the operation's name, after the task
    // got as far as it could; a task that ends well logs nothing.
    void detachedTaskErrorsAreLogged()
    {
        QStringList lines;
        // Only warning lines are kept; the earlier sink is saved so it can be put back.
        const AppLogSink previous = setAppLogSink(
            [&lines](AppLogLevel level, const QString &line) {
                if (level == AppLogLevel::warning)
                    lines << line;
            });
        Completer<bool> gate;
        // gate is passed by value, yet completing the caller's gate still resumes this coroutine,
        // so the copy shares its completion.
        auto failing = [](Completer<bool> gate) -> QCoro::Task<> {
            auto open = gate.future();
            co_await std::move(open);
            throw std::runtime_error("the core did not connect");
        };
        auto fine = []() -> QCoro::Task<> { co_return; };
        // The operation name given here is what the logged warning must contain.
        runDetached(failing(gate), QStringLiteral("updateStatus"));
        runDetached(fine(), QStringLiteral("updateGroups"));
        // The failing task is still suspended on the gate and the fine task has ended without
        // logging.
        QVERIFY(lines.isEmpty());
        gate.complete(true);
        // The sink is put back right after complete, so the count of 1 below requires the failure
        // to be logged during complete itself.
        setAppLogSink(previous);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("the core did not connect")) &&
                     lines.first().contains(QStringLiteral("updateStatus")),
                 qPrintable(lines.first()));
    }
};

// Runs the test object under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
