#pragma once

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QList>
#include <QPointer>
#include <QTimer>

#include "common/render.h"

namespace ovra {

// The window's frame source. Every animation of the interface (Qt's animations and the
// `FrameTicker`s of charts and spinners) advances from its frames, so taking its callbacks away
// (`Render._pause`) stops all of them and leaves no timer running; while nothing animates it
// stops ticking by itself.
class FrameDriver : public QAnimationDriver, public FrameDispatcher
{
    Q_OBJECT

public:
    explicit FrameDriver(QObject *parent = nullptr);
    ~FrameDriver() override;

    // The driver the window runs on, if one was made.
    static FrameDriver *current();
    // Runs the callback after the next frame: at once when no driver runs (tests), never while
    // frames are paused (it then waits for the resume). Dropped when the context goes.
    static void afterNextFrame(QObject *context, std::function<void()> callback);

    FrameCallback beginFrameCallback() const override { return m_beginFrame; }
    FrameCallback drawFrameCallback() const override { return m_drawFrame; }
    void setBeginFrameCallback(FrameCallback callback) override;
    void setDrawFrameCallback(FrameCallback callback) override;
    void scheduleFrame() override;

    // Whether a frame is due: animations run and the callbacks are in place, or a frame was
    // asked for.
    bool isTicking() const { return m_vsync.isActive(); }

protected:
    void start() override;
    void stop() override;

private:
    void onFrame();

    FrameCallback m_beginFrame;
    FrameCallback m_drawFrame;
    QTimer m_vsync;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_postFrame;
};

// A tick on every frame of the window while started: the clock of spinners and other drawings
// that move on their own. It stops with the window's frames.
class FrameTicker : public QAbstractAnimation
{
    Q_OBJECT

public:
    using QAbstractAnimation::QAbstractAnimation;

    int duration() const override { return -1; }
    bool isActive() const { return state() == QAbstractAnimation::Running; }

signals:
    void tick();

protected:
    void updateCurrentTime(int) override { emit tick(); }
};

} // namespace ovra
