/*
 * Tests that pausing the renderer freezes frame-driven work and that resuming restarts it. A
 * FrameDriver is installed fresh for each test and handed, with a Throttler, to a Render whose
 * _pause and _resume are the calls under test. The checks watch FrameTicker ticks, a looping
 * QVariantAnimation's current time, the driver's isTicking flag and callbacks queued with
 * FrameDriver::afterNextFrame.
 */
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>

#include "common/render.h"
#include "common/throttler.h"
#include "ui/widgets/frame_driver.h"

using namespace ovra;

class TestFrameDriver : public QObject
{
    Q_OBJECT

    FrameDriver *m_driver = nullptr;
    Throttler *m_throttler = nullptr;
    Render *m_render = nullptr;

    // Lets the event loop run for a while without expecting anything.
    static void idle(int ms) { QTest::qWait(ms); }

private slots:
    // init and cleanup run around every test. cleanup deletes the Render first, before the
    // throttler and driver it was given.
    void init()
    {
        m_driver = new FrameDriver;
        m_driver->install();
        m_throttler = new Throttler;
        m_render = new Render(m_driver, m_throttler);
    }

    void cleanup()
    {
        delete m_render;
        delete m_throttler;
        delete m_driver;
    }

    void pauseStopsEveryAnimationUntilResume()
    {
        QVariantAnimation spin;
        spin.setDuration(1000);
        spin.setStartValue(0.0);
        spin.setEndValue(1.0);
        spin.setLoopCount(-1);
        FrameTicker ticker;
        int ticks = 0;
        connect(&ticker, &FrameTicker::tick, this, [&ticks] { ++ticks; });
        spin.start();
        ticker.start();
        QTRY_VERIFY(ticks > 3);
        QVERIFY(m_driver->isTicking());

        // Pausing must stop ticking at once, and over 150 ms neither the ticker nor the animation
        // may advance.
        m_render->_pause();
        QVERIFY(!m_driver->isTicking());
        const int ticksAtPause = ticks;
        const int timeAtPause = spin.currentTime();
        idle(150);
        QCOMPARE(ticks, ticksAtPause);
        QCOMPARE(spin.currentTime(), timeAtPause);
        QVERIFY(!m_driver->isTicking());

        m_render->_resume();
        QVERIFY(m_driver->isTicking());
        QTRY_VERIFY(ticks > ticksAtPause + 3);
        QVERIFY(spin.currentTime() != timeAtPause);
    }

    void animationStartedWhilePausedWaitsForResume()
    {
        m_render->_pause();
        FrameTicker ticker;
        int ticks = 0;
        connect(&ticker, &FrameTicker::tick, this, [&ticks] { ++ticks; });
        ticker.start();
        idle(100);
        const int ticksWhilePaused = ticks; // at most the start's own update
        QVERIFY(ticksWhilePaused <= 1);
        QVERIFY(!m_driver->isTicking());
        m_render->_resume();
        QTRY_VERIFY(ticks > ticksWhilePaused + 2);
    }

    void withNothingToAnimateTheDriverStopsAfterOneFrame()
    {
        m_render->_pause();
        m_render->_resume();
        // Resuming schedules one frame, so the driver ticks briefly and then stops because nothing
        // is animating.
        QVERIFY(m_driver->isTicking()); // the resume's frame
        QTRY_VERIFY(!m_driver->isTicking());
        idle(100);
        QVERIFY(!m_driver->isTicking());

        // An animation that ends lets the driver stop again.
        QVariantAnimation once;
        once.setDuration(50);
        once.setStartValue(0.0);
        once.setEndValue(1.0);
        once.start();
        QTRY_COMPARE(once.state(), QAbstractAnimation::Stopped);
        QTRY_VERIFY(!m_driver->isTicking());
    }

    void afterNextFrameWaitsForFrames()
    {
        int runs = 0;
        FrameDriver::afterNextFrame(this, [&runs] { ++runs; });
        QTRY_COMPARE(runs, 1);

        m_render->_pause();
        // Queued while paused, this callback waits for the resume's frame.
        FrameDriver::afterNextFrame(this, [&runs] { ++runs; });
        idle(100);
        QCOMPARE(runs, 1);
        auto *gone = new QObject;
        // A callback whose context object is deleted before its frame must never run; adding 100
        // would make that visible.
        FrameDriver::afterNextFrame(gone, [&runs] { runs += 100; });
        delete gone;
        m_render->_resume();
        QTRY_COMPARE(runs, 2);
        idle(50);
        QCOMPARE(runs, 2);
    }
};

QTEST_MAIN(TestFrameDriver)
#include "tst_frame_driver.moc"
