/*
 * Drives Qt's animations from a 16 ms precise timer and runs the window's begin-frame and
 * draw-frame callbacks on each tick. A tick first calls the begin callback, which advances the
 * animations, then the draw callback, which flushes posted update requests. Queued after-frame
 * callbacks run only when both callbacks are set. The timer stops when the begin callback is
 * removed, or when no animation runs and nothing waits for a frame.
 */
#include "ui/widgets/frame_driver.h"

#include <utility>

#include <QCoreApplication>
#include <QEvent>

namespace ovra {

namespace {
constexpr int kFrameMs = 16;
// The most recently constructed driver; only that driver's destructor clears it.
FrameDriver *g_current = nullptr;
} // namespace

FrameDriver::FrameDriver(QObject *parent)
    : QAnimationDriver(parent)
{
    m_vsync.setInterval(kFrameMs);
    m_vsync.setTimerType(Qt::PreciseTimer);
    connect(&m_vsync, &QTimer::timeout, this, &FrameDriver::onFrame);
    // Advancing while nothing runs would make the animation timer start this driver again with
    // nothing to drive, and it would tick forever.
    m_beginFrame = [this] {
        if (isRunning())
            advance();
    };
    // The repaints the animations asked for land in the same frame.
    m_drawFrame = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); };
    g_current = this;
}

FrameDriver::~FrameDriver()
{
    if (g_current == this)
        g_current = nullptr;
}

FrameDriver *FrameDriver::current()
{
    return g_current;
}

void FrameDriver::afterNextFrame(QObject *context, std::function<void()> callback)
{
    // Without a driver the callback still waits for the event loop, but not for a frame.
    if (!g_current) {
        QTimer::singleShot(0, context, std::move(callback));
        return;
    }
    g_current->m_postFrame.push_back({QPointer<QObject>(context), std::move(callback)});
    // While paused (no begin callback) the request stays queued and the timer is not started.
    if (g_current->m_beginFrame)
        g_current->scheduleFrame();
}

void FrameDriver::setBeginFrameCallback(FrameCallback callback)
{
    m_beginFrame = std::move(callback);
    if (!m_beginFrame)
        m_vsync.stop();
}

void FrameDriver::setDrawFrameCallback(FrameCallback callback)
{
    m_drawFrame = std::move(callback);
}

void FrameDriver::scheduleFrame()
{
    if (!m_vsync.isActive())
        m_vsync.start();
}

void FrameDriver::start()
{
    QAnimationDriver::start();
    if (m_beginFrame)
        scheduleFrame();
}

void FrameDriver::stop()
{
    QAnimationDriver::stop();
    // Animations have stopped, but queued after-frame callbacks still need a frame, so the timer
    // keeps running for them.
    if (m_postFrame.isEmpty())
        m_vsync.stop();
}

void FrameDriver::onFrame()
{
    if (m_beginFrame)
        m_beginFrame();
    if (m_drawFrame)
        m_drawFrame();
    if (m_beginFrame && m_drawFrame) {
        // The queue is swapped out first, so callbacks that queue more wait for the next frame
        // instead of running in this one.
        const auto callbacks = std::exchange(m_postFrame, {});
        for (const auto &[context, callback] : callbacks) {
            // Callbacks whose context object was destroyed are dropped without running.
            if (context)
                callback();
        }
    }
    if (!m_beginFrame || (!isRunning() && m_postFrame.isEmpty()))
        m_vsync.stop();
}

} // namespace ovra
