#include <memory>

#include <QElapsedTimer>
#include <QTest>

#include "app/detection_state.h"
#include "common/async.h"
#include "common/timing.h"
#include "support/test_support.h"

using namespace ovra;

namespace {

// Every check waits until the test answers it. A cancelled token answers "cancelled" at once,
// as the HTTP layer does, unless `honourCancel` is off (an answer that arrives late anyway).
class FakeIpChecker : public IpChecker
{
public:
    struct Call
    {
        std::shared_ptr<CancelToken> token;
        Completer<Result<IpInfo>> answer;
        qint64 startedAt = 0;
    };

    QList<std::shared_ptr<Call>> calls;
    bool honourCancel = true;
    QElapsedTimer clock;

    FakeIpChecker() { clock.start(); }

    QCoro::Task<Result<IpInfo>> checkIp(std::shared_ptr<CancelToken> cancelToken) override
    {
        auto call = std::make_shared<Call>();
        call->token = cancelToken;
        call->startedAt = clock.elapsed();
        calls.append(call);
        if (honourCancel) {
            // Weakly: the call holds the token, which holds this connection.
            QObject::connect(cancelToken.get(), &CancelToken::cancelled, cancelToken.get(),
                             [weak = std::weak_ptr<Call>(call)] {
                                 if (const auto c = weak.lock())
                                     c->answer.safeCompleter(
                                         Result<IpInfo>::error(QStringLiteral("cancelled")));
                             });
        }
        const Completer<Result<IpInfo>> answer = call->answer;
        Result<IpInfo> result = co_await answer.future();
        co_return result;
    }

    void answer(int index, std::optional<IpInfo> info)
    {
        calls[index]->answer.safeCompleter(Result<IpInfo>::success(std::move(info)));
    }
};

const IpInfo kHongKong{QStringLiteral("203.0.113.7"), QStringLiteral("HK")};
const IpInfo kJapan{QStringLiteral("198.51.100.9"), QStringLiteral("JP")};

NetworkDetectionState found(const IpInfo &info)
{
    return NetworkDetectionState{false, info};
}

const NetworkDetectionState kNoAnswer{false, std::nullopt};

} // namespace

class TestDetectionState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fiveCallsMakeOneCheckAfterTheLast();
    void nothingBeforeTheRuntimeIsBuilt();
    void foundAddress();
    void noServiceAnswered();
    void stoppedWithKnownAddressDoesNotLookUpAgain();
    void newerCheckWins_data();
    void newerCheckWins();
    void tryStartCheck();

private:
    // Runs one check through the debounce and waits until the checker was asked.
    void runCheck(DetectionState &state, int expectedCalls);

    std::unique_ptr<test::ScopedTimeScale> m_scale;
    std::unique_ptr<Debouncer> m_debouncer;
    std::shared_ptr<FakeIpChecker> m_checker;
    DetectionRuntime m_runtime;
    std::unique_ptr<DetectionState> m_state;
};

void TestDetectionState::init()
{
    // 1.2 s of debounce become 60 ms, the 300 ms no-answer delay 15 ms.
    m_scale = std::make_unique<test::ScopedTimeScale>(0.05);
    m_debouncer = std::make_unique<Debouncer>();
    m_checker = std::make_shared<FakeIpChecker>();
    m_runtime = DetectionRuntime{true, false};
    m_state = std::make_unique<DetectionState>(
        m_checker, [this] { return m_runtime; }, *m_debouncer);
}

void TestDetectionState::cleanup()
{
    m_state.reset();
    m_debouncer.reset();
    m_checker.reset();
    m_scale.reset();
}

void TestDetectionState::runCheck(DetectionState &state, int expectedCalls)
{
    state.startCheck();
    QTRY_COMPARE(m_checker->calls.size(), expectedCalls);
}

void TestDetectionState::fiveCallsMakeOneCheckAfterTheLast()
{
    qint64 lastCall = 0;
    const qint64 debounce = timing::kCheckIpDebounce.get().count();
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            QTest::qWait(10);
            if (m_checker->clock.elapsed() - lastCall >= debounce * 9 / 10)
                QSKIP("the event loop was too slow to keep the calls inside one debounce");
        }
        m_state->startCheck();
        lastCall = m_checker->clock.elapsed();
        QCOMPARE(m_checker->calls.size(), 0);
    }
    QTRY_COMPARE(m_checker->calls.size(), 1);
    // Timers may fire a little early; never a whole debounce early.
    QVERIFY2(m_checker->calls.first()->startedAt - lastCall >= debounce * 9 / 10,
             qPrintable(QString::number(m_checker->calls.first()->startedAt - lastCall)));
    QTest::qWait(int(debounce * 2));
    QCOMPARE(m_checker->calls.size(), 1);
}

void TestDetectionState::nothingBeforeTheRuntimeIsBuilt()
{
    m_runtime.isInit = false;
    m_state->startCheck();
    QTRY_VERIFY(!m_debouncer->isPending(FunctionTag::checkIp));
    QCOMPARE(m_checker->calls.size(), 0);
    QVERIFY(m_state->state() == NetworkDetectionState::loading());
}

void TestDetectionState::foundAddress()
{
    QList<NetworkDetectionState> seen;
    connect(m_state.get(), &DetectionState::stateChanged, this,
            [&](const NetworkDetectionState &s) { seen.append(s); });
    runCheck(*m_state, 1);
    QVERIFY(m_state->state().isLoading);
    m_checker->answer(0, kHongKong);
    QVERIFY(m_state->state() == found(kHongKong));
    QCOMPARE(seen.size(), 1);

    // The next check passes through loading again.
    m_runtime.isStarted = true;
    runCheck(*m_state, 2);
    QVERIFY(m_state->state() == NetworkDetectionState::loading());
    m_checker->answer(1, kJapan);
    QVERIFY(m_state->state() == found(kJapan));
    QCOMPARE(seen.size(), 3);
}

void TestDetectionState::noServiceAnswered()
{
    runCheck(*m_state, 1);
    m_checker->answer(0, std::nullopt);
    // Still loading for a moment, then the no-answer state.
    QVERIFY(m_state->state() == NetworkDetectionState::loading());
    QTRY_VERIFY(m_state->state() == kNoAnswer);
}

void TestDetectionState::stoppedWithKnownAddressDoesNotLookUpAgain()
{
    runCheck(*m_state, 1);
    m_checker->answer(0, kHongKong);

    // Stopped before and now, address known: nothing.
    m_state->startCheck();
    QTRY_VERIFY(!m_debouncer->isPending(FunctionTag::checkIp));
    QCOMPARE(m_checker->calls.size(), 1);
    QVERIFY(m_state->state() == found(kHongKong));

    // The proxy started: a new lookup.
    m_runtime.isStarted = true;
    runCheck(*m_state, 2);
    m_checker->answer(1, kJapan);

    // Stopped again: the last check began while started, so one more lookup.
    m_runtime.isStarted = false;
    runCheck(*m_state, 3);
    m_checker->answer(2, kHongKong);
    m_state->startCheck();
    QTRY_VERIFY(!m_debouncer->isPending(FunctionTag::checkIp));
    QCOMPARE(m_checker->calls.size(), 3);
}

void TestDetectionState::newerCheckWins_data()
{
    QTest::addColumn<bool>("honourCancel");
    QTest::addColumn<bool>("lateAnswerFound");
    QTest::newRow("older cancelled") << true << true;
    QTest::newRow("older answers late with an address") << false << true;
    QTest::newRow("older answers late with nothing") << false << false;
}

// Starting a check cancels the one still running; whatever the older one answers later never
// replaces the newer check's state.
void TestDetectionState::newerCheckWins()
{
    QFETCH(bool, honourCancel);
    QFETCH(bool, lateAnswerFound);
    m_checker->honourCancel = honourCancel;

    runCheck(*m_state, 1);
    m_runtime.isStarted = true;
    runCheck(*m_state, 2);
    QVERIFY(m_checker->calls[0]->token->isCancelled());
    QVERIFY(!m_checker->calls[1]->token->isCancelled());

    m_checker->answer(0, lateAnswerFound ? std::optional(kHongKong) : std::nullopt);
    QTest::qWait(int(timing::kIpNoAnswerDelay.get().count() * 3));
    QVERIFY(m_state->state() == NetworkDetectionState::loading());

    m_checker->answer(1, kJapan);
    QVERIFY(m_state->state() == found(kJapan));
}

void TestDetectionState::tryStartCheck()
{
    // Loading since creation: no check.
    m_state->tryStartCheck();
    QVERIFY(!m_debouncer->isPending(FunctionTag::checkIp));

    // Loading during a check: no second one.
    runCheck(*m_state, 1);
    m_state->tryStartCheck();
    QVERIFY(!m_debouncer->isPending(FunctionTag::checkIp));

    // No answer: back in the foreground, a new check.
    m_checker->answer(0, std::nullopt);
    QTRY_VERIFY(m_state->state() == kNoAnswer);
    m_state->tryStartCheck();
    QTRY_COMPARE(m_checker->calls.size(), 2);

    // A known address: no check.
    m_checker->answer(1, kHongKong);
    m_state->tryStartCheck();
    QVERIFY(!m_debouncer->isPending(FunctionTag::checkIp));
    QCOMPARE(m_checker->calls.size(), 2);
}

QTEST_GUILESS_MAIN(TestDetectionState)
#include "tst_detection_state.moc"
