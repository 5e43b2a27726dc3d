/*
 * Tests Render, which pauses drawing by taking the begin and draw frame callbacks off a
 * FrameDispatcher after a throttled countdown, and puts them back on resume. FakeDispatcher stores
 * the callbacks and counts scheduleFrame calls. init builds a fresh dispatcher, Throttler and
 * Render for each test, scales time to 0.02 and routes the app log into m_log, noting when "[APP]
 * pause" arrives; cleanup puts back the previous sink and deletes Render before the throttler and
 * dispatcher it was given.
 */
#include <QElapsedTimer>
#include <QTest>

#include "common/app_log.h"
#include "common/render.h"
#include "support/test_support.h"

using namespace ovra;

namespace {

class FakeDispatcher : public FrameDispatcher
{
public:
    // The accessors only store and return, so the test can see whether Render cleared or restored
    // each callback.
    FrameCallback beginFrameCallback() const override { return begin; }
    FrameCallback drawFrameCallback() const override { return draw; }
    void setBeginFrameCallback(FrameCallback callback) override { begin = std::move(callback); }
    void setDrawFrameCallback(FrameCallback callback) override { draw = std::move(callback); }
    // Counts frame requests instead of drawing.
    void scheduleFrame() override { ++scheduled; }

    FrameCallback begin;
    FrameCallback draw;
    int scheduled = 0;
};

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

    FakeDispatcher *m_dispatcher = nullptr;
    Throttler *m_throttler = nullptr;
    Render *m_render = nullptr;
    QStringList m_log;
    QElapsedTimer m_clock;
    // Stays -1 until "[APP] pause" is logged.
    qint64 m_pausedAt = -1;
    int m_beginCalls = 0;
    int m_drawCalls = 0;
    AppLogSink m_previousSink;
    std::unique_ptr<test::ScopedTimeScale> m_scale;

    // The pause countdown in milliseconds, already scaled by the current time scale.
    qint64 window() const { return timing::kRenderPause.get().count(); }

private slots:
    void init()
    {
        // The 0.02 scale shortens the countdown so the tests wait briefly.
        m_scale = std::make_unique<test::ScopedTimeScale>(0.02);
        m_dispatcher = new FakeDispatcher;
        m_dispatcher->begin = [this] { ++m_beginCalls; };
        m_dispatcher->draw = [this] { ++m_drawCalls; };
        m_throttler = new Throttler;
        m_render = new Render(m_dispatcher, m_throttler);
        m_log.clear();
        m_pausedAt = -1;
        m_beginCalls = m_drawCalls = 0;
        m_clock.start();
        // The sink captures this, so it is swapped out in cleanup before the objects are deleted.
        m_previousSink = setAppLogSink([this](AppLogLevel, const QString &line) {
            m_log << line;
            if (line == "[APP] pause")
                m_pausedAt = m_clock.elapsed();
        });
    }

    void cleanup()
    {
        setAppLogSink(m_previousSink);
        delete m_render;
        delete m_throttler;
        delete m_dispatcher;
        m_scale.reset();
    }

    void pauseTakesTheCallbacksAwayAfterTheWindow()
    {
        const qint64 calledAt = m_clock.elapsed();
        m_render->pause();
        // pause only starts a countdown; the second call leaves it running, so the window is
        // measured from the first call.
        QVERIFY(!m_render->isPaused());
        m_render->pause(); // dropped: the countdown is not moved
        QTRY_VERIFY(m_render->isPaused());
        // The pause takes effect no sooner than one full window.
        QVERIFY(m_pausedAt - calledAt >= window());
        QVERIFY(!m_dispatcher->begin);
        QVERIFY(!m_dispatcher->draw);
        QCOMPARE(m_log, QStringList{"[APP] pause"});
    }

    void resumePutsTheSameCallbacksBackAndAsksForAFrame()
    {
        // _pause and _resume act at once, with no countdown.
        m_render->_pause();
        m_render->_resume();
        QVERIFY(!m_render->isPaused());
        // Resume asks for exactly one frame, and the restored callbacks still reach the counters.
        QCOMPARE(m_dispatcher->scheduled, 1);
        m_dispatcher->begin();
        m_dispatcher->draw();
        QCOMPARE(m_beginCalls, 1);
        QCOMPARE(m_drawCalls, 1);
        QCOMPARE(m_log, (QStringList{"[APP] pause", "[APP] resume"}));
    }

    void resumeWhileRunningOnlyCancelsThePendingPause()
    {
        m_render->pause();
        m_render->resume();
        // Resuming before the countdown ends cancels the throttled pause: no frame, no log line,
        // still drawing after two windows.
        QVERIFY(!m_throttler->isBusy(FunctionTag::renderPause));
        QTest::qWait(int(window() * 2));
        QVERIFY(!m_render->isPaused());
        QCOMPARE(m_dispatcher->scheduled, 0);
        QVERIFY(m_log.isEmpty());
    }

    // A second pause while paused must not save the emptied callbacks over the real ones.
    void pauseWhilePausedChangesNothing()
    {
        m_render->_pause();
        m_render->pause();
        // Once the throttled pause has run it finds Render already paused and logs nothing.
        QTRY_VERIFY(!m_throttler->isBusy(FunctionTag::renderPause));
        QCOMPARE(m_log, QStringList{"[APP] pause"});
        m_render->resume();
        QVERIFY(m_dispatcher->begin && m_dispatcher->draw);
        m_dispatcher->begin();
        QCOMPARE(m_beginCalls, 1);
        // A resume while already running asks for no frame and logs nothing.
        m_render->resume();
        QCOMPARE(m_dispatcher->scheduled, 1);
        QCOMPARE(m_log, (QStringList{"[APP] pause", "[APP] resume"}));
    }

    void activeRestartsTheCountdown()
    {
        m_render->pause();
        QTest::qWait(int(window() / 2));
        // If half a window took longer than a window, the pause has already happened and the
        // restart cannot be tested.
        if (m_render->isPaused())
            QSKIP("the event loop was too slow to act inside the window");
        const qint64 activeAt = m_clock.elapsed();
        // Activity during the countdown restarts it, so the pause comes a full window after this
        // call.
        m_render->active();
        QVERIFY(m_throttler->isBusy(FunctionTag::renderPause));
        QTRY_VERIFY(m_render->isPaused());
        QVERIFY(m_pausedAt - activeAt >= window());
    }

    void activeWhilePausedResumesThenPausesAgain()
    {
        m_render->_pause();
        // Activity while paused resumes at once with one frame, then a new countdown pauses again.
        m_render->active();
        QVERIFY(!m_render->isPaused());
        QCOMPARE(m_dispatcher->scheduled, 1);
        QTRY_VERIFY(m_render->isPaused());
        QCOMPARE(m_log, (QStringList{"[APP] pause", "[APP] resume", "[APP] pause"}));
    }

    // Render::instance() and render() give the same object.
    void theProcessWideInstanceIsOne() { QCOMPARE(&Render::instance(), &render()); }
};

QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
