#pragma once

#include <functional>

#include "common/throttler.h"

namespace ovra {

// The window layer's frame source: it owns the per-frame callbacks and can be asked for a frame.
class FrameDispatcher
{
public:
    using FrameCallback = std::function<void()>;

    virtual ~FrameDispatcher() = default;
    virtual FrameCallback beginFrameCallback() const = 0;
    virtual FrameCallback drawFrameCallback() const = 0;
    virtual void setBeginFrameCallback(FrameCallback callback) = 0;
    virtual void setDrawFrameCallback(FrameCallback callback) = 0;
    virtual void scheduleFrame() = 0;
};

// Stops frame production 5 s after the window was hidden or minimised, and restarts it when the
// window comes back. Pausing takes the dispatcher's frame callbacks away; resuming puts the same
// ones back and asks for a frame.
class Render
{
public:
    explicit Render(FrameDispatcher *dispatcher = nullptr, Throttler *throttler = nullptr);
    Render(const Render &) = delete;
    Render &operator=(const Render &) = delete;

    // The process-wide instance (`render`), created at first use.
    static Render &instance();

    // The window layer hands over its dispatcher once it exists.
    void setDispatcher(FrameDispatcher *dispatcher);

    // Pauses 5 s after the first request; further requests in those 5 s are dropped.
    void pause();
    // Cancels a pending pause and resumes when paused.
    void resume();
    // Rendering runs now and stops again 5 s later unless something resumes it in between.
    void active();

    bool isPaused() const { return m_paused; }

    // The switching itself; each does nothing when already in the target state.
    void _pause();
    void _resume();

private:
    bool m_paused = false;
    FrameDispatcher *m_dispatcher;
    FrameDispatcher::FrameCallback m_beginFrame;
    FrameDispatcher::FrameCallback m_drawFrame;
    Throttler &m_throttler;
};

inline Render &render()
{
    return Render::instance();
}

} // namespace ovra
